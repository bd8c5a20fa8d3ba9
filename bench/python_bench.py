#!/usr/bin/python3
"""The korv module against the C library it calls, Pillow's load against
korv.read, and the archive recipe's throughput on 1, 2 and 4 workers.

    /usr/bin/python3 bench/python_bench.py [--build build/release] [--dir DIR] [--repeat N]
                                           [--size 8000x6000] [--archive 200]

The picture is photograph-like (smooth gradients, a grain of a few levels),
written once in each layout by korv.write; every decode reads it from the
page cache (DIR is /dev/shm unless told otherwise). The C library's own
decode is korv6rn_open_fd and korv6rn_read_rows of the whole picture into
one buffer, called through ctypes in this process, so the two differ only by
what the module adds. Medians of N runs taken in turn.
"""

import argparse
import ctypes
import os
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def photograph(width, height):
    import numpy

    rng = numpy.random.default_rng(3)
    y = numpy.linspace(0, 1, height, dtype=numpy.float32)[:, None]
    x = numpy.linspace(0, 1, width, dtype=numpy.float32)[None, :]
    pixels = numpy.empty((height, width, 3), numpy.uint8)
    for c, (fx, fy) in enumerate([(180, 60), (90, 150), (40, 200)]):
        smooth = fx * x + fy * y + 10 * numpy.sin(7 * x + 3 * c) * numpy.cos(5 * y)
        pixels[:, :, c] = numpy.clip(smooth, 0, 255).astype(numpy.uint8)
    grain = rng.integers(0, 2, (height, width, 1), dtype=numpy.uint8)
    grain[:, ::2] = 0  # about half the pixels continue a run
    pixels += grain
    return pixels


class CLibrary:
    """libkorv6rn's decode, timed in process."""

    def __init__(self, path):
        lib = ctypes.CDLL(str(path))
        pointer = ctypes.c_void_p
        handle = ctypes.POINTER(pointer)
        lib.korv6rn_open_fd.argtypes = [ctypes.c_int, ctypes.c_int, pointer, handle]
        lib.korv6rn_read_rows.argtypes = [pointer, pointer, ctypes.c_size_t, ctypes.c_uint32]
        lib.korv6rn_close.argtypes = [ctypes.c_void_p]
        self.lib = lib

    def decode(self, path, width, height):
        import numpy

        pixels = numpy.empty((height, width, 3), numpy.uint8)
        fd = os.open(path, os.O_RDONLY)
        reader = ctypes.c_void_p()
        try:
            assert self.lib.korv6rn_open_fd(fd, 1, None, ctypes.byref(reader)) == 0
            assert self.lib.korv6rn_read_rows(reader, pixels.ctypes.data, width * 3, height) == 0
        finally:
            self.lib.korv6rn_close(reader)
            os.close(fd)
        return pixels


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def medians(runs, repeat):
    """Each of runs (name -> work) timed in turn, repeat times: the medians."""
    times = {name: [] for name in runs}
    for _ in range(repeat):
        for name, work in runs.items():
            times[name].append(timed(work))
    return {name: statistics.median(t) for name, t in times.items()}


def decode_figures(folder, size, repeat, library):
    import numpy
    from PIL import Image

    import korv

    width, height = size
    pixels = photograph(width, height)
    print(f"{width}x{height} pixels, medians of {repeat}")
    print(
        f"{'layout':8} {'MB':>6} {'C library s':>12} {'korv.read s':>12} {'x C':>6}"
        f" {'Pillow load s':>14} {'x korv':>7} {'blocks kept s':>14} {'x korv':>7}"
    )
    for layout in ("encoded", "plain"):
        path = folder / f"big-{layout}.6rn"
        korv.write(path, pixels, encoded=layout == "encoded")
        assert numpy.array_equal(korv.read(path), pixels)
        runs = {
            "c": lambda: library.decode(path, width, height),
            "korv": lambda: korv.read(path),
            "pillow": lambda: Image.open(path).load(),
        }
        m = medians(runs, repeat)
        # Pillow gives its image memory back to the system after each
        # picture unless told to keep blocks (PILLOW_BLOCKS_MAX); a fresh
        # image's first touch is then part of every load.
        kept = Image.core.get_blocks_max()
        Image.core.set_blocks_max(64)
        m["kept"] = medians({"kept": runs["pillow"]}, repeat)["kept"]
        Image.core.set_blocks_max(kept)
        mb = path.stat().st_size / 1e6
        print(
            f"{layout:8} {mb:6.0f} {m['c']:12.3f} {m['korv']:12.3f} {m['korv'] / m['c']:6.2f}"
            f" {m['pillow']:14.3f} {m['pillow'] / m['korv']:7.2f}"
            f" {m['kept']:14.3f} {m['kept'] / m['korv']:7.2f}"
        )
        path.unlink()


def archive_figures(folder, count, repeat):
    import importlib

    from distributed import Client, LocalCluster

    import korv

    sys.path.insert(0, str(ROOT / "examples" / "python"))
    recipe = importlib.import_module("convert_archive")
    source = folder / "archive"
    picture = photograph(1024, 768)
    for k in range(count):
        sub = source / f"roll{k % 10}"
        sub.mkdir(parents=True, exist_ok=True)
        korv.write(sub / f"p{k}.6rn", picture)
    print(f"\narchive: {count} encoded 6RN of 1024x768 to PNG, medians of {repeat}")
    print(f"{'workers':>7} {'s':>7} {'pictures/s':>11}")
    for workers in (1, 2, 4):
        local = {"n_workers": workers, "threads_per_worker": 1, "host": "127.0.0.1"}
        with LocalCluster(**local, dashboard_address="127.0.0.1:0") as cluster, Client(cluster) as client:
            times = []
            for run in range(repeat):
                target = folder / f"png-{workers}-{run}"
                times.append(timed(lambda: recipe.convert_tree(client, source, target)))
                shutil.rmtree(target)
        t = statistics.median(times)
        print(f"{workers:7} {t:7.2f} {count / t:11.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "release")
    parser.add_argument("--dir", type=Path, default=Path("/dev/shm"))
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--size", default="8000x6000")
    parser.add_argument("--archive", type=int, default=200, help="pictures in the archive")
    args = parser.parse_args()
    sys.path.insert(0, str(args.build.resolve() / "python"))
    os.environ["PYTHONPATH"] = str(args.build.resolve() / "python")  # for the cluster's workers
    size = tuple(int(n) for n in args.size.split("x"))
    library = CLibrary(args.build / "lib" / "libkorv6rn.so.1")
    with tempfile.TemporaryDirectory(dir=args.dir) as scratch:
        decode_figures(Path(scratch), size, args.repeat, library)
        archive_figures(Path(scratch), args.archive, args.repeat)


if __name__ == "__main__":
    main()
