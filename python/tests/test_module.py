"""korv.info, korv.read and korv.write against 6rntool's files and pixels."""

import io
import os
import threading
from pathlib import Path

import numpy
import pytest

import korv

LAYOUTS = ["encoded", "plain"]


def sources(path):
    """The same picture as every kind of source korv takes."""
    data = path.read_bytes()
    return {
        "str": str(path),
        "PathLike": Path(path),
        "bytes": data,
        "bytearray": bytearray(data),
        "memoryview": memoryview(data),
        "BytesIO": io.BytesIO(data),
        "open file": open(path, "rb"),
        "file past its start": _behind(b"junk in front", data),
        "non-contiguous memoryview": memoryview(bytes(b for b in data for _ in (0, 1)))[::2],
    }


def _behind(prefix, data):
    stream = io.BytesIO(prefix + data)
    stream.seek(len(prefix))
    return stream


@pytest.mark.parametrize("layout", LAYOUTS)
def test_read_gives_6rntools_pixels_from_every_source(made, layout):
    for kind, src in sources(made.layout(layout)).items():
        pixels = korv.read(src)
        assert pixels.dtype == numpy.uint8 and pixels.shape == (61, 97, 3), kind
        assert numpy.array_equal(pixels, made.shown), kind
        if hasattr(src, "close"):
            src.close()


@pytest.mark.parametrize("layout", LAYOUTS)
def test_info_says_what_the_header_and_data_hold(made, layout):
    path = made.layout(layout)
    facts = korv.info(path)
    size = path.stat().st_size
    assert (facts.width, facts.height, facts.layout) == (97, 61, layout)
    assert (facts.file_size, facts.data_length) == (size, size - 1024)
    assert facts.records == (size - 1024) // 6 if layout == "encoded" else facts.records == 0
    assert (facts.fault, facts.oddities) == ("", "")
    assert korv.info(io.BytesIO(path.read_bytes())) == facts


def test_info_names_the_oddities_imgconv_converts_all_the_same(made):
    header = made.plain.read_bytes()[:1024]
    padded = header + bytes(8) + made.plain.read_bytes()[1024:]
    facts = korv.info(padded)
    assert (facts.unused_bytes, facts.oddities, facts.fault) == (
        8,
        "8 data bytes in front of the first line",
        "",
    )
    assert numpy.array_equal(korv.read(padded), made.shown)


def test_info_of_a_damaged_picture_gives_its_fault(made):
    facts = korv.info(made.encoded.read_bytes()[:2000])
    assert (facts.width, facts.height, facts.layout) == (97, 61, "encoded")
    assert facts.fault == "encoded data of 976 bytes is not a whole number of 6-byte records"


@pytest.mark.parametrize("layout,flag", [("encoded", []), ("plain", ["--plain"])])
def test_write_makes_6rntools_bytes(made, tmp_path, layout, flag):
    expected = made.layout(layout).read_bytes()
    encoded = layout == "encoded"
    korv.write(tmp_path / "out.6rn", made.pixels, encoded=encoded)
    assert (tmp_path / "out.6rn").read_bytes() == expected
    stream = io.BytesIO()
    korv.write(stream, made.pixels, encoded=encoded)
    assert stream.getvalue() == expected
    with open(tmp_path / "file.6rn", "wb") as f:
        korv.write(f, made.pixels, encoded=encoded)
    assert (tmp_path / "file.6rn").read_bytes() == expected
    into = bytearray(b"older contents")
    korv.write(into, made.pixels, encoded=encoded)
    assert into == expected
    with pytest.raises(TypeError, match="a path, a binary file object or a bytearray"):
        korv.write(bytes(10), made.pixels)


def test_write_takes_any_strides_and_drops_alpha(made):
    alpha = numpy.full(made.pixels.shape[:2] + (1,), 7, numpy.uint8)
    rgba = numpy.concatenate([made.pixels, alpha], axis=2)
    expected = made.encoded.read_bytes()
    flipped = numpy.ascontiguousarray(made.pixels[::-1, ::-1])
    cases = {
        "RGBA": (rgba, expected),
        "Fortran order": (numpy.asfortranarray(made.pixels), expected),
        "every other column": (numpy.repeat(made.pixels, 2, axis=1)[:, ::2], expected),
        "BGR reversed": (made.pixels[:, :, ::-1][:, :, ::-1], expected),
        "negative strides": (flipped[::-1, ::-1], expected),
    }
    for kind, (pixels, want) in cases.items():
        stream = io.BytesIO()
        korv.write(stream, pixels)
        assert stream.getvalue() == want, kind


@pytest.mark.parametrize(
    "pixels,error,words",
    [
        (numpy.zeros((4, 4, 3), numpy.uint16), TypeError, "uint8"),
        (numpy.zeros((4, 4), numpy.uint8), ValueError, "H x W x 3 or 4"),
        (numpy.zeros((4, 4, 2), numpy.uint8), ValueError, "H x W x 3 or 4"),
        (numpy.zeros((0, 4, 3), numpy.uint8), ValueError, "1 to 65535"),
        (numpy.zeros((1, 65536, 3), numpy.uint8), ValueError, "1 to 65535"),
    ],
)
def test_write_refuses_what_a_6rn_cannot_hold(pixels, error, words):
    with pytest.raises(error, match=words):
        korv.write(io.BytesIO(), pixels)


def test_a_write_that_cannot_be_made_is_an_os_error(made, tmp_path):
    with pytest.raises(OSError):
        korv.write(tmp_path / "missing" / "out.6rn", made.pixels)
    with pytest.raises(OSError, match="cannot be written"):
        korv.write("/dev/full", made.pixels)


def damaged(made):
    """Inputs korv refuses, with the library's words for each."""
    encoded, plain = made.encoded.read_bytes(), made.plain.read_bytes()
    junk = encoded[:1024] + b"\xff" * 1998
    return {
        "cut encoded": (
            encoded[:2000],
            "encoded data of 976 bytes is not a whole number of 6-byte records",
        ),
        "cut plain": (plain[:5000], "plain data of 3976 bytes, not 4 x 97 x 61 = 23668"),
        "short header": (encoded[:500], "the file has 500 bytes, fewer than its 1024-byte header"),
        "empty": (b"", "the file has 0 bytes, fewer than its 1024-byte header"),
        "foreign (PNG)": (made.png.read_bytes(), "unknown layout "),
        "junk runs": (junk, ""),
    }


def test_every_damaged_or_foreign_input_is_a_value_error_with_the_librarys_words(made):
    for kind, (data, words) in damaged(made).items():
        for src in (data, io.BytesIO(data)):
            with pytest.raises(ValueError) as raised:
                korv.read(src)
            assert str(raised.value).startswith(words) and str(raised.value), kind
        if kind in ("short header", "empty", "foreign (PNG)"):
            with pytest.raises(ValueError, match=words):
                korv.info(data)


def test_what_cannot_be_read_is_an_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        korv.read(tmp_path / "missing.6rn")
    with pytest.raises(IsADirectoryError):
        korv.read(tmp_path)
    with pytest.raises(TypeError):
        korv.read(42)
    with pytest.raises(TypeError, match="binary mode"):
        korv.read(io.StringIO("text"))


class Trickle(io.RawIOBase):
    """A raw stream giving at most 100 bytes a read, as a pipe may."""

    def __init__(self, data):
        self.data = io.BytesIO(data)

    def readable(self):
        return True

    def readinto(self, buffer):
        piece = self.data.read(min(len(buffer), 100))
        buffer[: len(piece)] = piece
        return len(piece)


def test_a_stream_giving_little_at_a_time_is_read_whole(made, monkeypatch):
    assert numpy.array_equal(korv.read(Trickle(made.encoded.read_bytes())), made.shown)
    # Its header is whole before the rule against bombs looks at it.
    monkeypatch.setattr(korv.Image, "MAX_IMAGE_PIXELS", 1000)
    with pytest.raises(korv.Image.DecompressionBombError):
        korv.read(Trickle(made.encoded.read_bytes()))


def test_a_fifo_is_read_to_its_end(made, tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    writer = threading.Thread(target=lambda: fifo.write_bytes(made.encoded.read_bytes()))
    writer.start()
    pixels = korv.read(fifo)
    writer.join()
    assert numpy.array_equal(pixels, made.shown)


def test_a_device_is_refused_and_an_endless_stream_ends(made, monkeypatch):
    with pytest.raises(OSError, match="/dev/zero: not a regular file"):
        korv.read("/dev/zero")

    class Endless(io.RawIOBase):
        def readable(self):
            return True

        def readinto(self, buffer):
            buffer[:] = bytes(len(buffer))
            return len(buffer)

    monkeypatch.setattr(korv, "_GATHER_LIMIT", 1 << 22)
    with pytest.raises(ValueError, match="longer than any 6RN picture is read"):
        korv.read(io.BufferedReader(Endless()))


def test_a_folder_is_named_as_a_folder(tmp_path):
    for call in (korv.read, korv.info):
        with pytest.raises(IsADirectoryError, match=str(tmp_path)):
            call(tmp_path)


def test_threads_decode_at_once(made):
    """The GIL is released while pixels are decoded: threads reading at once
    each get the whole picture."""
    results = [None] * 8

    def work(k):
        results[k] = korv.read(made.layout(LAYOUTS[k % 2]))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(numpy.array_equal(r, made.shown) for r in results)


def test_the_library_loaded_is_this_version():
    assert korv.library_version() == "1.0.0"
