"""Whatever the bytes, korv and the plugin answer with an exception of their
own kinds or a picture, and never bring the interpreter down."""

import io
import random
import warnings

from PIL import Image

import korv

KORV_ERRORS = (ValueError, Image.DecompressionBombError)
# UnidentifiedImageError is an OSError.
PILLOW_ERRORS = (OSError, SyntaxError, Image.DecompressionBombError)


def mutated(rng, seeds):
    """A real file with a few bytes changed, cut, lengthened or its header's
    fields set at random; or random bytes behind a header of a known layout;
    or random bytes alone."""
    kind = rng.randrange(6)
    data = bytearray(rng.choice(seeds))
    if kind == 0:
        for _ in range(rng.randrange(1, 20)):
            data[rng.randrange(len(data))] = rng.randrange(256)
    elif kind == 1:
        del data[rng.randrange(len(data)) :]
    elif kind == 2:
        data += rng.randbytes(rng.randrange(1, 600))
    elif kind == 3:
        field = rng.choice([(160, 2), (162, 2), (168, 1)])
        data[field[0] : field[0] + field[1]] = rng.randbytes(field[1])
        if rng.random() < 0.5:
            data[168] = rng.choice([2, 11])
    elif kind == 4:
        data = bytearray(data[:1024] + rng.randbytes(rng.randrange(0, 4000)))
    else:
        data = bytearray(rng.randbytes(rng.randrange(0, 3000)))
    return bytes(data)


def test_a_few_thousand_inputs_never_crash(made, monkeypatch):
    # Pictures beyond a million pixels are bombs here, so that a header made
    # large by chance is refused rather than decoded for long.
    monkeypatch.setattr(Image, "MAX_IMAGE_PIXELS", 1 << 19)
    seeds = [made.encoded.read_bytes(), made.plain.read_bytes()]
    rng = random.Random(6)
    decoded = refused = 0
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", Image.DecompressionBombWarning)
        for _ in range(3000):
            data = mutated(rng, seeds)
            try:
                pixels = korv.read(data)
                assert pixels.shape[2] == 3
                decoded += 1
            except KORV_ERRORS:
                refused += 1
            try:
                korv.info(data)
            except ValueError:
                pass
            try:
                with Image.open(io.BytesIO(data)) as im:
                    if rng.random() < 0.3:  # shrunk as it is decoded
                        im.draft("RGB", (im.width // 3, im.height // 3))
                    im.load()
            except PILLOW_ERRORS:
                pass
    assert decoded > 100 and refused > 100  # both ways were taken
