"""Pillow opens and saves 6RN once korv is imported, as its own formats."""

import io
import subprocess
import sys

import numpy
import pytest
from PIL import Image, UnidentifiedImageError

import korv  # noqa: F401  (registers the format)
from conftest import Made, picture, png_pixels, sixrntool

LAYOUTS = ["encoded", "plain"]


def test_the_format_is_registered():
    assert Image.registered_extensions()[".6rn"] == "6RN"
    assert Image.MIME["6RN"] == "image/x-6rn"
    assert "6RN" in Image.OPEN and "6RN" in Image.SAVE


@pytest.mark.parametrize("layout", LAYOUTS)
def test_open_knows_the_size_before_decoding(made, layout):
    with Image.open(made.layout(layout)) as im:
        assert (im.format, im.mode, im.size, im.info["layout"]) == ("6RN", "RGB", (97, 61), layout)
        assert im.tile, "nothing is decoded before load()"
        assert im.get_format_mimetype() == "image/x-6rn"
        im.load()
        assert numpy.array_equal(numpy.asarray(im), made.shown)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_open_from_bytes_io_and_an_open_file(made, layout):
    data = made.layout(layout).read_bytes()
    with Image.open(io.BytesIO(data)) as im:
        assert numpy.array_equal(numpy.asarray(im), made.shown)
    with open(made.layout(layout), "rb") as f, Image.open(f) as im:
        assert numpy.array_equal(numpy.asarray(im), made.shown)


@pytest.mark.parametrize("layout,options", [("encoded", {}), ("plain", {"encoded": False})])
def test_save_writes_6rntools_bytes(made, tmp_path, layout, options):
    expected = made.layout(layout).read_bytes()
    with Image.open(made.png) as im:
        im.save(tmp_path / "out.6rn", **options)
        stream = io.BytesIO()
        im.save(stream, format="6RN", **options)
    assert (tmp_path / "out.6rn").read_bytes() == expected
    assert stream.getvalue() == expected


def test_save_of_a_tga_gives_6rntools_encode_of_the_tga(made, tmp_path):
    sixrntool("encode", made.tga, tmp_path / "tool.6rn")
    with Image.open(made.tga) as im:
        im.save(tmp_path / "pillow.6rn")
    assert (tmp_path / "pillow.6rn").read_bytes() == (tmp_path / "tool.6rn").read_bytes()


@pytest.mark.parametrize("mode", ["RGBA", "L", "P", "1", "CMYK", "LA"])
def test_other_modes_are_saved_as_rgb(made, mode):
    with Image.open(made.png) as im:
        other = im.convert(mode)
    stream = io.BytesIO()
    other.save(stream, format="6RN")
    stream.seek(0)
    with Image.open(stream) as back:
        assert numpy.array_equal(numpy.asarray(back), numpy.asarray(other.convert("RGB")))


def test_a_round_trip_of_both_layouts_through_pillow(tmp_path):
    pixels = picture(333, 117, seed=5)
    for options in ({}, {"encoded": False}):
        Image.fromarray(pixels).save(tmp_path / "x.6rn", **options)
        with Image.open(tmp_path / "x.6rn") as im:
            assert numpy.array_equal(numpy.asarray(im), pixels)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_draft_decodes_smaller_as_6rntool_shrinks(made, tmp_path, layout):
    sixrntool("png", made.encoded, tmp_path / "small.png", "--size", 33)
    with Image.open(made.layout(layout)) as im:
        assert im.draft("RGB", (30, 20)) == ("RGB", (0, 0, 33, 21))
        assert im.size == (33, 21)
        assert numpy.array_equal(numpy.asarray(im), png_pixels(tmp_path / "small.png"))
    with Image.open(made.encoded) as im:
        assert im.draft("RGB", (60, 40)) is None and im.size == (97, 61)  # not half as large


def test_thumbnail_convert_and_crop_work_as_for_pillows_formats(made):
    with Image.open(made.encoded) as im:
        im.thumbnail((32, 32))
        assert im.size == (32, 20)
        with Image.open(made.png) as png:
            png.thumbnail((32, 32))
            assert numpy.array_equal(numpy.asarray(im), numpy.asarray(png))
    with Image.open(made.encoded) as im:
        im.thumbnail((16, 16))  # drafted to 33 x 21 first
        assert im.size == (16, 10)
        with Image.open(made.png) as png:
            png.thumbnail((16, 16))
            difference = numpy.abs(numpy.asarray(im, int) - numpy.asarray(png, int))
            assert difference.mean() < 8, "near Pillow's own (noise), from a picture averaged first"
    with Image.open(made.plain) as im:
        assert im.convert("L").size == (97, 61)
        assert numpy.array_equal(numpy.asarray(im.crop((10, 5, 20, 15))), made.shown[5:15, 10:20])


def test_a_cut_or_damaged_file_opens_and_fails_on_load_with_an_os_error(made):
    encoded = made.encoded.read_bytes()
    for data, words in [
        (encoded[:2000], "encoded data of 976 bytes is not a whole number of 6-byte records"),
        (made.plain.read_bytes()[:5000], "plain data of 3976 bytes"),
        (encoded[:1024] + b"\xff" * 1998, ""),
    ]:
        with Image.open(io.BytesIO(data)) as im:
            assert im.size == (97, 61)
            with pytest.raises(OSError, match=words):
                im.load()


def test_a_file_changed_between_open_and_load_is_an_os_error(made, tmp_path):
    path = tmp_path / "changing.6rn"
    path.write_bytes(made.encoded.read_bytes())
    with Image.open(path) as im:
        Image.fromarray(picture(30, 20)).save(path)
        with pytest.raises(OSError, match="the file changed since it was opened"):
            im.load()


def test_what_is_not_a_6rn_is_left_to_other_formats(made, tmp_path):
    # Each goes to its own plugin, the BMP even with 11 (a pixel's byte) at byte 168.
    pixels = picture(64, 48)
    for fmt in ["PNG", "JPEG", "GIF", "BMP", "TIFF"]:
        stream = io.BytesIO()
        Image.fromarray(pixels).save(stream, format=fmt)
        data = bytearray(stream.getvalue())
        if fmt == "BMP":
            data[168] = 11
        stream = io.BytesIO(bytes(data))
        with Image.open(stream) as im:
            assert im.format == fmt
            im.load()
    for data in [b"", b"short", made.encoded.read_bytes()[:1023], b"\0" * 2048]:
        with pytest.raises(UnidentifiedImageError):
            Image.open(io.BytesIO(data))
    with pytest.raises(UnidentifiedImageError):
        Image.open(made.png, formats=["6RN"])


def test_a_larger_picture_round_trips_against_6rntool(tmp_path):
    big = Made(tmp_path, picture(1501, 203, seed=9), name="big")
    for path in (big.encoded, big.plain):
        with Image.open(path) as im:
            assert numpy.array_equal(numpy.asarray(im), big.shown)
    assert numpy.array_equal(png_pixels(big.png), big.shown)


def test_imported_after_all_of_pillows_formats_6rn_is_still_found(made):
    # The format then comes last: no format of Pillow's takes a 6RN before.
    script = (
        "import sys\n"
        "from PIL import Image\n"
        "Image.init()\n"
        "import korv\n"
        "print(*(Image.open(p).format for p in sys.argv[1:]))\n"
    )
    done = subprocess.run(
        [sys.executable, "-c", script, made.encoded, made.plain, made.tga, made.png],
        capture_output=True,
        text=True,
    )
    assert done.stdout.split() == ["6RN", "6RN", "TGA", "PNG"], done.stderr
