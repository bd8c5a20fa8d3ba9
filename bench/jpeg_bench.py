#!/usr/bin/python3
"""6rntool encode of a JPEG beside the decoder alone, side by side in one run.

A photograph-like picture (bench/png_bench.py's) is saved by Pillow as a
baseline JPEG of quality 90, then `6rntool encode IN.jpg OUT.6rn` (and
`--plain`) is timed in turn with the decoder's own tool writing a TGA
(`djpeg -targa`, where libjpeg-turbo-progs is installed) and with
korv-jpeg-floor (libjpeg decoding into the rows of a TGA, nothing else),
each a whole process, --repeat times; the medians are compared.

usage: bench/jpeg_bench.py BIN-DIR [--size 6000x4000] [--quality 90] [--repeat 5] [--dir DIR]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_bench import photograph  # noqa: E402


def timed(command, stdout=subprocess.DEVNULL):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE, text=False)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: " + " ".join(command) + ": " + done.stderr.decode(errors="replace"))
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--size", default="6000x4000")
    parser.add_argument("--quality", type=int, default=90)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--dir", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    args = parser.parse_args()
    width, height = (int(n) for n in args.size.split("x"))
    tool = os.path.join(args.bin, "6rntool")
    floor = os.path.join(args.bin, "korv-jpeg-floor")
    djpeg = shutil.which("djpeg")
    with tempfile.TemporaryDirectory(dir=args.dir) as folder:
        jpeg = os.path.join(folder, "photo.jpg")
        photograph(width, height).save(jpeg, quality=args.quality)
        out = os.path.join(folder, "out")
        runs = {
            "6rntool encode": lambda: timed([tool, "encode", jpeg, out + ".6rn"]),
            "6rntool encode --plain": lambda: timed([tool, "encode", "--plain", jpeg, out + "p.6rn"]),
            "korv-jpeg-floor": lambda: timed([floor, jpeg, out + ".tga"]),
        }
        if djpeg:
            def run_djpeg():
                with open(out + "d.tga", "wb") as tga:
                    return timed([djpeg, "-targa", jpeg], stdout=tga)
            runs["djpeg -targa"] = run_djpeg
        times = {name: [] for name in runs}
        for _ in range(args.repeat):
            for name, run in runs.items():
                for path in (out + ".6rn", out + "p.6rn", out + ".tga", out + "d.tga"):
                    if os.path.exists(path):
                        os.remove(path)
                times[name].append(run())
        reference = "djpeg -targa" if djpeg else "korv-jpeg-floor"
        base = statistics.median(times[reference])
        print(f"{width}x{height} JPEG of quality {args.quality}, {os.path.getsize(jpeg) / 1e6:.2f} MB, "
              f"medians of {args.repeat} runs" + ("" if djpeg else "; djpeg is not installed"))
        print(f"{'program':<24} {'seconds':>8} {'x ' + reference:>22}")
        for name in runs:
            seconds = statistics.median(times[name])
            print(f"{name:<24} {seconds:8.3f} {seconds / base:22.2f}")


if __name__ == "__main__":
    main()
