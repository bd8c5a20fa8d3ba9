"""The 6RN format for Pillow, registered when korv is imported.

Image.open reads the 1024-byte header only (size, mode "RGB"); the pixels are
decoded on load() by the decoder "korv6rn", which hands the whole input to
libkorv6rn (a file in place through its descriptor, anything else gathered
into memory) and sets the picture from the rows it gives. draft(), which
thumbnail() calls, makes the library shrink the picture as it decodes. A 6RN has no magic
number: a file is taken for one when its header is complete and its layout
byte (offset 168) is 2 (plain) or 11 (encoded), unless it starts as a PNG,
JPEG, GIF, BMP or TIFF does, so that Pillow's own formats get those. Saving
writes an encoded 6RN, or a plain one with encoded=False; a picture of
another mode is converted to RGB first.
"""

import numpy
from PIL import Image, ImageFile

import korv

FORMAT = "6RN"
_DECODER = "korv6rn"

# The first bytes of the formats a 6RN is never taken for.
_OTHER_FORMATS = (
    b"\x89PNG\r\n\x1a\n",
    b"\xff\xd8\xff",
    b"GIF87a",
    b"GIF89a",
    b"BM",
    b"II*\x00",
    b"MM\x00*",
)


def _accept(prefix):
    return not prefix.startswith(_OTHER_FORMATS)


class SixRnImageFile(ImageFile.ImageFile):
    format = FORMAT
    format_description = "KORV 6RN true-colour picture"

    def _open(self):
        header = self.fp.read(korv.HEADER_SIZE)
        if not _accept(header[:16]):
            raise SyntaxError("not a 6RN picture (the signature of another format)")
        size = korv.header_size(header)
        if size is None:
            raise SyntaxError(
                f"not a 6RN picture ({len(header)} bytes, fewer than its 1024-byte header)"
            )
        width, height, layout = size
        if layout not in korv._LAYOUTS:
            raise SyntaxError(f"not a 6RN picture (layout {layout} at byte 168, only 2 or 11)")
        if width == 0 or height == 0:
            raise SyntaxError(f"not a 6RN picture Pillow can hold ({width} x {height} pixels)")
        self.mode = "RGB"
        self._size = (width, height)
        self.info["layout"] = korv._LAYOUTS[layout]
        self.tile = [(_DECODER, (0, 0) + self.size, 0, self.size)]

    def draft(self, mode, size):
        """For thumbnails: the picture decoded at the smallest whole fraction
        of its size (1/2, 1/3, ...) that still covers `size`, each pixel the
        average of the area it covers (the library shrinks as it decodes).
        The mode stays RGB."""
        if not self.tile or size is None:
            return None
        width, height = self.tile[0][3]
        # thumbnail() asks for a size of floats.
        scale = min(width // max(1, int(size[0])), height // max(1, int(size[1])))
        if scale < 2:
            return None
        self._size = (-(-width // scale), -(-height // scale))
        self.tile = [(_DECODER, (0, 0) + self.size, 0, (width, height))]
        return self.mode, (0, 0) + self.size


class SixRnDecoder(ImageFile.PyDecoder):
    """The whole picture from the file Pillow opened, a few rows at a time
    straight into the image (rows that stay in the cache between the
    library and Pillow's unpacking). A damaged or cut file is an OSError, as
    Pillow's own formats make it."""

    _pulls_fd = True
    ROWS_BYTES = 256 * 1024

    def decode(self, buffer):
        try:
            # Pillow has applied its bomb rule when the picture was opened.
            reader = korv.open_reader(self.fd, bomb_check=False)
            facts = reader.info()
            if (facts["width"], facts["height"]) != self.args:
                raise OSError("the file changed since it was opened")
            if self.args != (self.state.xsize, self.state.ysize):  # drafted smaller
                reader.set_output_size(self.state.xsize, self.state.ysize)
            row_bytes = 3 * self.state.xsize
            height = self.state.ysize
            step = max(1, self.ROWS_BYTES // row_bytes)
            # Pillow's decoders take bytes or an array, not a bytearray.
            rows = numpy.empty(step * row_bytes, numpy.uint8)
            unpack = Image._getdecoder(self.mode, "raw", "RGB")
            unpack.setimage(self.im, self.state.extents())
            for top in range(0, height, step):
                count = min(step, height - top)
                reader.read_rows(rows, count)
                unpack.decode(rows[: count * row_bytes])
        except ValueError as e:
            raise OSError(str(e)) from e
        return -1, 0


def _save(im, fp, filename):
    encoded = im.encoderinfo.get("encoded", True)
    if im.mode != "RGB":
        im = im.convert("RGB")
    korv.write(fp, numpy.asarray(im), encoded=encoded)


Image.register_open(FORMAT, SixRnImageFile, _accept)
Image.register_save(FORMAT, _save)
Image.register_extension(FORMAT, ".6rn")
Image.register_mime(FORMAT, "image/x-6rn")
Image.register_decoder(_DECODER, SixRnDecoder)
