"""What the korv tests share: the built 6rntool, and pictures it made.

KORV_BIN names the folder of the built programs (ctest sets it); the korv
module itself comes from PYTHONPATH (the build tree's python/ folder).
"""

import os
import subprocess
from pathlib import Path

import numpy
import pytest
from PIL import Image

SOURCE_DIR = Path(os.environ.get("KORV_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BIN = Path(os.environ.get("KORV_BIN", SOURCE_DIR / "build" / "debug" / "bin"))


def sixrntool(*args):
    """Runs the built 6rntool; its standard output."""
    done = subprocess.run([BIN / "6rntool", *map(str, args)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def picture(width, height, seed=0):
    """Flat bands over the top half, noise of a few levels below: runs of
    every length for the encoded layout."""
    rng = numpy.random.default_rng(seed)
    pixels = numpy.empty((height, width, 3), numpy.uint8)
    top = height // 2
    pixels[:top] = (numpy.arange(top, dtype=numpy.uint8)[:, None, None] * 37) // 8 * 8
    pixels[:top, : width // 3] = (200, 30, 90)
    pixels[top:] = rng.integers(0, 4, (height - top, width, 3), dtype=numpy.uint8) * 85
    return pixels


def png_pixels(path):
    with Image.open(path) as im:
        return numpy.asarray(im.convert("RGB"))


class Made:
    """A picture as a PNG, its 6RN of both layouts by 6rntool, and the
    pixels 6rntool shows for it."""

    def __init__(self, folder, pixels, name="p"):
        self.pixels = pixels
        self.png = folder / f"{name}.png"
        self.tga = folder / f"{name}.tga"
        self.encoded = folder / f"{name}.6rn"
        self.plain = folder / f"{name}-plain.6rn"
        Image.fromarray(pixels).save(self.png)
        Image.fromarray(pixels).save(self.tga)
        sixrntool("encode", self.png, self.encoded)
        sixrntool("encode", self.png, self.plain, "--plain")
        shown = folder / f"{name}-shown.png"
        sixrntool("png", self.encoded, shown)
        self.shown = png_pixels(shown)

    def layout(self, name):
        return {"encoded": self.encoded, "plain": self.plain}[name]


@pytest.fixture(scope="session")
def made(tmp_path_factory):
    return Made(tmp_path_factory.mktemp("pictures"), picture(97, 61))
