#!/usr/bin/python3
"""6rntool png against Pillow's PNG save, side by side in one run.

A photograph-like picture (smooth gradients of every channel with a grain
of a few levels) is made with Pillow, encoded to 6RN by 6rntool, and then
written as PNG by `6rntool png --level L` on 1, 2, 4, 8 and all cores
(the process pinned with its affinity, the writer using what it may run
on), and by Pillow's `save(compress_level=L)` of the same pixels. Each is run
in turn --repeat times and the medians compared: a busy moment of a shared
machine hits both instead of deciding a ratio. 6rntool is timed as a whole
process (start-up, reading the 6RN, writing); Pillow's save alone, in
process, after the picture is in memory, which favours Pillow.

usage: bench/png_bench.py BIN-DIR [--size 8000x6000] [--levels 1,6,9] [--repeat 3] [--dir DIR]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops


def photograph(width, height):
    """Gradients that differ by channel, and grain: runs of about one pixel."""
    horizontal = Image.linear_gradient("L").rotate(90).resize((width, height))
    vertical = Image.linear_gradient("L").resize((width, height))
    radial = Image.radial_gradient("L").resize((width, height))
    grain = Image.effect_noise((width, height), 6).point(lambda v: (v - 128) // 2 + 128)
    channels = [ImageChops.add(c, grain, 1.0, -128) for c in (horizontal, vertical, radial)]
    return Image.merge("RGB", channels)


def timed_process(command, cores):
    """Seconds and peak resident MB of one run of `command` on `cores`. The
    peak comes from /usr/bin/time, whose own small process starts it: a
    child forked from this one would count the picture this one holds."""
    timed = ["/usr/bin/time", "-f", "%M"] if os.access("/usr/bin/time", os.X_OK) else []
    start = time.perf_counter()
    done = subprocess.run(["taskset", "-c", ",".join(map(str, cores))] + timed + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: " + " ".join(command) + ": " + done.stderr)
    lines = done.stderr.strip().splitlines()
    peak = int(lines[-1]) / 1024 if timed and lines and lines[-1].isdigit() else float("nan")
    return elapsed, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--size", default="8000x6000")
    parser.add_argument("--levels", default="1,6,9")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--dir", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    args = parser.parse_args()
    width, height = (int(n) for n in args.size.split("x"))
    tool = os.path.join(args.bin, "6rntool")
    every = sorted(os.sched_getaffinity(0))
    counts = sorted({n for n in (1, 2, 4, 8) if n < len(every)} | {len(every)})
    core_sets = [(f"{n} core" + ("s" if n > 1 else ""), every[:n]) for n in counts]

    with tempfile.TemporaryDirectory(dir=args.dir) as folder:
        picture = photograph(width, height)
        tga = os.path.join(folder, "photo.tga")
        picture.save(tga)
        six_rn = os.path.join(folder, "photo.6rn")
        subprocess.run([tool, "encode", tga, six_rn], check=True)
        print(f"{width}x{height} photograph-like picture, medians of {args.repeat} runs, "
              f"{len(every)} cores usable")
        print(f"{'level':>5} {'writer':<22} {'seconds':>8} {'x Pillow':>9} {'MB out':>8} "
              f"{'bytes/Pillow':>12} {'peak MB':>8}")
        for level in (int(n) for n in args.levels.split(",")):
            pillow_png = os.path.join(folder, f"pillow{level}.png")
            ours = {name: [] for name, _ in core_sets}
            peaks = {name: 0.0 for name, _ in core_sets}
            pillow = []
            for _ in range(args.repeat):
                start = time.perf_counter()
                picture.save(pillow_png, compress_level=level)
                pillow.append(time.perf_counter() - start)
                for name, cores in core_sets:
                    out = os.path.join(folder, f"ours{level}.png")
                    seconds, peak = timed_process(
                        [tool, "png", six_rn, out, "--level", str(level)], cores)
                    ours[name].append(seconds)
                    peaks[name] = max(peaks[name], peak)
            pillow_seconds = statistics.median(pillow)
            pillow_bytes = os.path.getsize(pillow_png)
            ours_bytes = os.path.getsize(os.path.join(folder, f"ours{level}.png"))
            with Image.open(os.path.join(folder, f"ours{level}.png")) as back:
                if back.tobytes() != picture.tobytes():
                    sys.exit("6rntool's PNG does not read back to the picture")
            print(f"{level:>5} {'Pillow save':<22} {pillow_seconds:8.2f} {1:9.2f} "
                  f"{pillow_bytes / 1e6:8.2f} {1:12.4f} {'':>8}")
            for name, _ in core_sets:
                seconds = statistics.median(ours[name])
                print(f"{level:>5} {'6rntool png, ' + name:<22} {seconds:8.2f} "
                      f"{pillow_seconds / seconds:9.2f} {ours_bytes / 1e6:8.2f} "
                      f"{ours_bytes / pillow_bytes:12.4f} {peaks[name]:8.1f}")
    print("x Pillow: how many times faster than Pillow's save (higher is better)")


if __name__ == "__main__":
    main()
