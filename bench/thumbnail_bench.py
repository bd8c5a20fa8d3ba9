#!/usr/bin/python3
"""Thumbnails: `6rntool png --size N` beside vipsthumbnail and Pillow, side by side in one run.

The photograph-like picture of png_bench.py is encoded to 6RN and to plain
6RN by 6rntool, and saved as PPM (Pillow's input) and as libvips's own
format (vipsthumbnail's); a file of 394 KB claiming 65535 x 65535 pixels
(one run a line) shows that the cost follows the records. Each program
makes the thumbnail of N pixels as a whole process pinned to the first
core the benchmark may use, and to the first four; all run in turn
--repeat times and the medians are compared, so that a busy moment of a
shared machine hits all of them rather than deciding a ratio. With
--baseline another 6rntool (an older build) runs in the same turns, and
its thumbnails must be ours byte for byte. `cpu s` is the user and system
time of the process: what a loaded machine changes least.

usage: bench/thumbnail_bench.py BIN-DIR [--size 8000x6000] [--thumbnail 256] [--repeat 5]
                                [--dir DIR] [--baseline OTHER-6RNTOOL]
"""
import argparse
import filecmp
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_bench import photograph  # noqa: E402

PILLOW = ("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
          "im.thumbnail((int(sys.argv[3]),) * 2)\nim.save(sys.argv[2])\n")


def claim_file(path):
    """65535 lines of one run of 65535 pixels each: 394 KB for 4 billion pixels."""
    header = bytearray(1024)
    header[0], header[1], header[4] = 0x80, 0xE8, 0x02
    struct.pack_into("<HH", header, 160, 65535, 65535)
    header[168] = 11
    with open(path, "wb") as f:
        f.write(header)
        f.write(b"".join(bytes([y & 255, (y >> 8) & 255, (y * 7) & 255, 255]) +
                         struct.pack("<H", 65535) for y in range(65535)))


def timed(command, cores):
    """Seconds and CPU seconds of one run of `command` on `cores`."""
    start = time.perf_counter()
    child = subprocess.Popen(["taskset", "-c", ",".join(map(str, cores))] + command,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("failed: " + " ".join(command) + ": " + child.stderr.read().decode())
    return elapsed, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--size", default="8000x6000")
    parser.add_argument("--thumbnail", type=int, default=256)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--dir", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--baseline")
    args = parser.parse_args()
    width, height = (int(n) for n in args.size.split("x"))
    tool = os.path.join(args.bin, "6rntool")
    every = sorted(os.sched_getaffinity(0))
    core_sets = [("1", every[:1])] + ([("4", every[:4])] if len(every) >= 4 else [])
    n = str(args.thumbnail)

    with tempfile.TemporaryDirectory(dir=args.dir) as folder:
        def at(name):
            return os.path.join(folder, name)
        picture = photograph(width, height)
        picture.save(at("photo.tga"))
        picture.save(at("photo.ppm"))
        del picture
        subprocess.run([tool, "encode", at("photo.tga"), at("photo.6rn")], check=True)
        subprocess.run([tool, "encode", "--plain", at("photo.tga"), at("plain.6rn")], check=True)
        subprocess.run(["vips", "copy", at("photo.ppm"), at("photo.v")], check=True)
        claim_file(at("claim.6rn"))

        # (picture, program, target seconds by core count, command making `out`)
        runs = []
        for picture_name, file, targets in (("encoded 6RN", "photo.6rn", {"1": 0.25, "4": 0.10}),
                                            ("plain 6RN", "plain.6rn", {"1": 0.15}),
                                            ("65535x65535 claim", "claim.6rn", {"1": 0.5, "4": 0.5})):
            programs = [("6rntool png", tool)]
            if args.baseline:
                programs.append(("baseline", args.baseline))  # right after ours
            for program, binary in programs:
                runs.append((picture_name, program, targets,
                             lambda out, b=binary, f=file: [b, "png", "--size", n, at(f), out]))
        runs.append(("photo (.v)", "vipsthumbnail", {},
                     lambda out: ["vipsthumbnail", at("photo.v"), "-s", n, "-o", out]))
        runs.append(("photo (PPM)", "Pillow thumbnail", {},
                     lambda out: ["/usr/bin/python3", "-c", PILLOW, at("photo.ppm"), out, n]))

        times = {}
        for _ in range(args.repeat):
            for k, (picture_name, program, _, command) in enumerate(runs):
                for cores_name, cores in core_sets:
                    out = at(f"out{k}-{cores_name}.png")
                    if os.path.exists(out):
                        os.remove(out)
                    times.setdefault((k, cores_name), []).append(timed(command(out), cores))

        if args.baseline:
            for k, (picture_name, program, _, _) in enumerate(runs):
                if program == "baseline":
                    same = filecmp.cmp(at(f"out{k}-1.png"), at(f"out{k - 1}-1.png"), shallow=False)
                    print(f"{picture_name}: thumbnail {'the same' if same else 'DIFFERENT'} "
                          "byte for byte as the baseline's")

        def median(k, cores_name, i):
            return statistics.median(t[i] for t in times[(k, cores_name)])
        peers = {program: k for k, (_, program, _, _) in enumerate(runs)
                 if program in ("vipsthumbnail", "Pillow thumbnail")}
        print(f"{width}x{height} photograph-like picture to {n} pixels, medians of {args.repeat} "
              f"runs, {len(every)} cores usable")
        print(f"{'picture':<18} {'program':<17} {'cores':>5} {'seconds':>8} {'cpu s':>7} "
              f"{'target':>7} {'x before':>8} {'vips/x':>7} {'Pillow/x':>8}")
        for k, (picture_name, program, targets, _) in enumerate(runs):
            for cores_name, _ in core_sets:
                seconds = median(k, cores_name, 0)
                line = (f"{picture_name:<18} {program:<17} {cores_name:>5} {seconds:8.3f} "
                        f"{median(k, cores_name, 1):7.3f} ")
                line += f"{targets[cores_name]:7.2f} " if cores_name in targets else " " * 8
                before = args.baseline and program == "6rntool png"
                line += f"{median(k + 1, cores_name, 0) / seconds:8.2f} " if before else " " * 9
                for peer in ("vipsthumbnail", "Pillow thumbnail"):
                    line += f"{median(peers[peer], cores_name, 0) / seconds:8.2f}"
                print(line)
        print("x before: the baseline's time over ours; vips/x, Pillow/x: theirs over this line's "
              "(higher: this line is faster)")


if __name__ == "__main__":
    main()
