"""Pillow's rule against decompression bombs, in korv.read and the plugin:
a warning beyond Image.MAX_IMAGE_PIXELS, an error beyond twice as many,
decided on the header before anything is allocated for the pixels."""

import io
import warnings

import numpy
import pytest
from PIL import Image

import korv


def header_only(width, height, layout=11):
    """A header claiming width x height, and no data (a picture a header
    alone makes large)."""
    header = bytearray(1024)
    header[160:162] = height.to_bytes(2, "little")
    header[162:164] = width.to_bytes(2, "little")
    header[168] = layout
    return bytes(header)


def test_a_header_of_more_than_twice_the_limit_is_an_error_before_any_allocation():
    huge = header_only(65535, 65535)  # 12 GiB of pixels, were they allocated
    with pytest.raises(Image.DecompressionBombError, match=r"\(4294836225 pixels\) exceeds limit"):
        korv.read(huge)
    with pytest.raises(Image.DecompressionBombError):
        korv.read(io.BytesIO(huge))
    with pytest.raises(Image.DecompressionBombError):
        Image.open(io.BytesIO(huge))


@pytest.mark.parametrize("limit,outcome", [(6000, "quiet"), (5000, "warning"), (2000, "error")])
def test_the_rule_follows_max_image_pixels(made, monkeypatch, limit, outcome):
    monkeypatch.setattr(Image, "MAX_IMAGE_PIXELS", limit)  # the picture has 97 x 61 = 5917
    for open_and_load in (korv.read, lambda p: numpy.asarray(Image.open(p))):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            if outcome == "error":
                with pytest.raises(Image.DecompressionBombError):
                    open_and_load(made.encoded)
                continue
            assert numpy.array_equal(open_and_load(made.encoded), made.shown)
        bombs = [w for w in caught if issubclass(w.category, Image.DecompressionBombWarning)]
        assert len(bombs) == (1 if outcome == "warning" else 0)


def test_without_a_limit_the_library_decides(monkeypatch):
    monkeypatch.setattr(Image, "MAX_IMAGE_PIXELS", None)
    with pytest.raises(ValueError, match="0 records cannot make 65535 lines"):
        korv.read(header_only(65535, 65535))


def test_info_is_not_held_to_the_rule():
    facts = korv.info(header_only(65535, 65535, layout=2))
    assert (facts.width, facts.height, facts.layout) == (65535, 65535, "plain")
    assert facts.fault.startswith("plain data of 0 bytes")
