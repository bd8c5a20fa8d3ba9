"""6RN pictures in Python, on libkorv6rn.

    korv.info(src)                        what the picture says about itself (an Info)
    korv.read(src)                        its pixels, an H x W x 3 uint8 numpy array
    korv.write(dst, pixels, encoded=True) an H x W x 3 or 4 uint8 array as a 6RN

src is a path (str or os.PathLike), bytes-like (bytes, bytearray, memoryview)
or a binary file object; dst a path, a binary file object or a bytearray. Importing korv
also makes Pillow open and save 6RN pictures (korv._pillow).

A damaged or foreign file is a ValueError with the library's words, a file
that cannot be read or written an OSError. korv.read applies Pillow's rule
against decompression bombs (Image.MAX_IMAGE_PIXELS) to the header before
anything is allocated for the pixels.
"""

import dataclasses
import errno
import os
import stat
import warnings

import numpy
from PIL import Image

from korv import _korv

__all__ = ["Info", "info", "read", "write", "library_version"]

HEADER_SIZE = 1024
_LAYOUT_OFFSET = 168
_LAYOUTS = {2: "plain", 11: "encoded"}
# What is gathered at most from an input that is read to its end (a pipe, a
# file object that is no regular file): the largest file a picture of the
# library's pixel budget (2^28) can be, one 6-byte record a pixel. An
# endless stream is refused there instead of filling the memory.
_GATHER_LIMIT = HEADER_SIZE + 6 * (1 << 28)


def library_version():
    """The version of libkorv6rn loaded ("1.0.0")."""
    return _korv.library_version()


@dataclasses.dataclass(frozen=True)
class Info:
    """What a 6RN says about itself. fault is "" for a picture that decodes;
    oddities names what is odd but decoded all the same."""

    width: int
    height: int
    layout: str  # "plain" or "encoded"
    file_size: int
    data_length: int  # bytes after the 1024-byte header
    records: int  # encoded: whole 6-byte run records
    unused_bytes: int  # data bytes in front of the first line
    empty_runs: int  # encoded: runs of count 0
    fault: str

    @property
    def oddities(self):
        parts = []
        if self.unused_bytes:
            parts.append(f"{self.unused_bytes} data bytes in front of the first line")
        if self.empty_runs:
            runs = "run" if self.empty_runs == 1 else "runs"
            parts.append(f"{self.empty_runs} {runs} of count 0")
        return ", ".join(parts)


def header_size(header):
    """(width, height, layout byte) of a complete header, else None."""
    if len(header) < HEADER_SIZE:
        return None
    height = int.from_bytes(header[160:162], "little")
    width = int.from_bytes(header[162:164], "little")
    return width, height, header[_LAYOUT_OFFSET]


def check_bomb(width, height):
    """Pillow's rule: a warning beyond Image.MAX_IMAGE_PIXELS, an error beyond
    twice as many; the same exceptions and words as Pillow's own formats."""
    limit = Image.MAX_IMAGE_PIXELS
    if limit is None:
        return
    pixels = width * height
    if pixels > 2 * limit:
        raise Image.DecompressionBombError(
            f"Image size ({pixels} pixels) exceeds limit of {2 * limit} "
            "pixels, could be decompression bomb DOS attack."
        )
    if pixels > limit:
        warnings.warn(
            f"Image size ({pixels} pixels) exceeds limit of {limit} pixels, "
            "could be decompression bomb DOS attack.",
            Image.DecompressionBombWarning,
            stacklevel=3,
        )


class _Input:
    """A source's header, then a library reader of all of it. A regular file
    (by path, or a file object at its start) is read in place through its
    descriptor; bytes are read where they are; anything else is read to its
    end into memory, after the header has passed the caller's check."""

    def __init__(self, src):
        self._owned_fd = None  # opened here from a path, closed by close()
        self._fd = None  # read in place
        self._bytes = None
        self._stream = None
        if isinstance(src, (str, os.PathLike)):
            self._owned_fd = os.open(src, os.O_RDONLY | os.O_CLOEXEC)
            mode = os.fstat(self._owned_fd).st_mode
            if stat.S_ISREG(mode):
                self._fd = self._owned_fd
            elif stat.S_ISCHR(mode) or stat.S_ISBLK(mode):
                # A device (a terminal, /dev/zero) would be read forever.
                self.close()
                raise OSError(f"{os.fsdecode(src)}: not a regular file")
            elif stat.S_ISDIR(mode):
                self.close()
                raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fsdecode(src))
            else:
                self._stream = os.fdopen(self._owned_fd, "rb", closefd=False)
        elif isinstance(src, (bytes, bytearray, memoryview)):
            view = memoryview(src)
            self._bytes = view.cast("B") if view.c_contiguous else memoryview(view.tobytes())
        elif hasattr(src, "read"):
            self._fd = _regular_fd_at_start(src)
            if self._fd is None:
                self._stream = src
        else:
            raise TypeError(
                "a 6RN source is a path, bytes or a binary file object, "
                f"not {type(src).__name__}"
            )
        try:
            if self._fd is not None:
                self.header = os.pread(self._fd, HEADER_SIZE, 0)
            elif self._bytes is not None:
                self.header = bytes(self._bytes[:HEADER_SIZE])
            else:
                self.header = _read_bytes(self._stream, HEADER_SIZE)
        except BaseException:
            self.close()
            raise

    def open(self):
        """A _korv.Reader of the whole input (its open may have failed)."""
        if self._fd is not None:
            return _korv.Reader.from_fd(self._fd)
        if self._bytes is not None:
            return _korv.Reader.from_buffer(self._bytes)
        rest = _read_bytes(self._stream, -1, _GATHER_LIMIT - len(self.header))
        return _korv.Reader.from_buffer(self.header + rest)

    def close(self):
        if self._owned_fd is not None:
            os.close(self._owned_fd)
            self._owned_fd = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _regular_fd_at_start(stream):
    """The descriptor of a file object that stands at the start of a regular
    file, else None."""
    try:
        fd = stream.fileno()
        if stream.tell() != 0:
            return None
        return fd if stat.S_ISREG(os.fstat(fd).st_mode) else None
    except (AttributeError, OSError, ValueError):
        return None


def _read_bytes(stream, count, limit=None):
    """count bytes, fewer only at the end (a raw stream or a pipe may give
    less at a time); count -1: all that is left, up to limit bytes (an
    ValueError beyond it)."""
    data = bytearray()
    while count < 0 or len(data) < count:
        piece = stream.read(count - len(data) if count >= 0 else 1 << 20)
        if not isinstance(piece, bytes):
            raise TypeError("the file object must be opened in binary mode, and block")
        if not piece:
            break
        data += piece
        if limit is not None and len(data) > limit:
            raise ValueError(f"longer than any 6RN picture is read ({limit} bytes after the header)")
    return bytes(data)


def open_reader(src, bomb_check):
    """A _korv.Reader of src that opened, raising the library's failure;
    with bomb_check, Pillow's rule is applied to the header first."""
    with _Input(src) as source:
        size = header_size(source.header)
        if bomb_check and size is not None and size[2] in _LAYOUTS:
            check_bomb(size[0], size[1])
        reader = source.open()
    if reader.status != 0:
        reader.raise_error()
    return reader


def info(src):
    """What src says about itself. A file with a complete header of a known
    layout gives an Info, its fault in Info.fault; anything else (too short,
    another layout, not readable) raises."""
    with _Input(src) as source:
        size = header_size(source.header)
        reader = source.open()
    if size is None or size[2] not in _LAYOUTS:
        reader.raise_error()
    if reader.status != 0 and reader.status != _FORMAT:
        reader.raise_error()
    facts = reader.info()
    width, height, layout = size
    return Info(
        width=width,
        height=height,
        layout=_LAYOUTS[layout],
        file_size=facts["file_size"],
        data_length=facts["data_length"],
        records=facts["records"],
        unused_bytes=facts["unused_bytes"],
        empty_runs=facts["empty_runs"],
        fault=reader.error if reader.status != 0 else "",
    )


_FORMAT = 4  # KORV6RN_ERROR_FORMAT: damaged, or not a 6RN


def read(src):
    """The pixels of the 6RN src: an H x W x 3 uint8 array, rows top first,
    red, green, blue. Pillow's DecompressionBombWarning/Error for a header
    claiming more than Image.MAX_IMAGE_PIXELS (twice as many) pixels."""
    return open_reader(src, bomb_check=True).read()


def write(dst, pixels, encoded=True):
    """Writes pixels (an H x W x 3 or H x W x 4 uint8 array of any strides;
    alpha is left out, a 6RN has none) as an encoded 6RN, or a plain one with
    encoded=False, to dst: a path (created or replaced; removed again when
    the write fails), a binary file object (written at its position) or a
    bytearray (which becomes the file)."""
    pixels = numpy.asarray(pixels)
    if pixels.dtype != numpy.uint8:
        raise TypeError(f"the pixels must be uint8, not {pixels.dtype}")
    if pixels.ndim != 3 or pixels.shape[2] not in (3, 4):
        shape = " x ".join(map(str, pixels.shape))
        raise ValueError(f"the pixels must be H x W x 3 or 4, not {shape}")
    if isinstance(dst, (str, os.PathLike)):
        fd = os.open(dst, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o666)
        try:
            _korv.write(fd, pixels, encoded)
        except BaseException:
            os.close(fd)
            fd = None
            if stat.S_ISREG(os.stat(dst).st_mode):
                os.unlink(dst)
            raise
        finally:
            if fd is not None:
                os.close(fd)
    elif hasattr(dst, "write"):
        dst.write(_korv.write(-1, pixels, encoded))
    elif isinstance(dst, bytearray):
        dst[:] = _korv.write(-1, pixels, encoded)
    else:
        raise TypeError(
            "a 6RN destination is a path, a binary file object or a bytearray, "
            f"not {type(dst).__name__}"
        )


from korv import _pillow  # noqa: E402,F401  (registers the plugin)
