#!/usr/bin/python3
"""Converts a folder tree of pictures on a Dask cluster, one task a file.

    convert_archive.py SOURCE TARGET                 every *.6rn under SOURCE as PNG under TARGET
    convert_archive.py SOURCE TARGET --to 6rn        every *.tga as an encoded 6RN (--plain: plain)
    ... --scheduler tcp://host:8786                  on that cluster instead of a local one
    ... --workers N [--threads]                      the local cluster: N workers (processes, or
                                                     threads of this process)

TARGET mirrors SOURCE: a/b/x.6rn becomes TARGET/a/b/x.png. Each picture is
written aside in its target folder (".x.png.<random>.part") and renamed when
complete, so a failed or stopped run leaves no half-written picture. A file
that fails is listed at the end with its message; the others are converted
all the same. Exit status: 0 when all were converted, 1 when any failed, 2 on
a usage error. On a cluster of other machines, every worker needs the korv
module (python3-korv) and must see SOURCE and TARGET under the same paths.
"""

import argparse
import os
import sys
import uuid
from pathlib import Path

SUFFIXES = {"png": ".6rn", "6rn": ".tga"}


def pictures(source, to):
    """(input, output name relative to the tree) of every picture under
    source, in a fixed order; names are matched without regard to case."""
    suffix = SUFFIXES[to]
    new_suffix = ".png" if to == "png" else ".6rn"
    found = []
    for folder, _, names in os.walk(source):
        for name in names:
            path = Path(folder, name)
            if path.suffix.lower() == suffix and path.is_file():
                found.append((path, path.relative_to(source).with_suffix(new_suffix)))
    return sorted(found)


def convert_one(source, target, to, plain=False):
    """Converts one picture, written aside and renamed into place. None when
    it was, else the failure's message."""
    import numpy
    from PIL import Image

    import korv

    target = Path(target)
    aside = target.with_name(f".{target.name}.{uuid.uuid4().hex}.part")
    try:
        target.parent.mkdir(parents=True, exist_ok=True)
        if to == "png":
            Image.fromarray(korv.read(source)).save(aside, format="PNG")
        else:
            with Image.open(source) as im:
                korv.write(aside, numpy.asarray(im.convert("RGB")), encoded=not plain)
        os.replace(aside, target)
        return None
    except Exception as e:  # every failure is reported, none stops the run
        try:
            aside.unlink()
        except FileNotFoundError:
            pass
        return f"{type(e).__name__}: {e}"


def convert_tree(client, source, target, to="png", plain=False):
    """Converts every picture under source into target on client's cluster.
    Returns (number converted, [(input, message)] of the failures)."""
    from distributed import as_completed

    given = Path(source)
    source, target = given.resolve(), Path(target).resolve()
    work = pictures(source, to)
    futures = {
        client.submit(convert_one, str(path), str(target / name), to, plain, pure=False): given
        / path.relative_to(source)
        for path, name in work
    }
    failures = []
    for future in as_completed(futures):
        message = future.result()
        if message is not None:
            failures.append((futures[future], message))
    return len(work) - len(failures), sorted(failures)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", type=Path)
    parser.add_argument("target", type=Path)
    parser.add_argument("--to", choices=sorted(SUFFIXES), default="png")
    parser.add_argument("--plain", action="store_true", help="with --to 6rn: plain 6RN files")
    parser.add_argument("--scheduler", help="a Dask scheduler's address (tcp://host:8786)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="local workers")
    parser.add_argument("--threads", action="store_true", help="local workers as threads")
    args = parser.parse_args(argv)
    if not args.source.is_dir():
        parser.error(f"{args.source} is not a folder")

    from distributed import Client, LocalCluster

    if args.scheduler:
        cluster = None
        client = Client(args.scheduler)
    else:
        # Threads talk inside this process, processes over 127.0.0.1; the
        # scheduler's web server listens there too, on a free port.
        network = {} if args.threads else {"host": "127.0.0.1"}
        cluster = LocalCluster(
            n_workers=args.workers,
            threads_per_worker=1,
            processes=not args.threads,
            dashboard_address="127.0.0.1:0",
            **network,
        )
        client = Client(cluster)
    try:
        converted, failures = convert_tree(client, args.source, args.target, args.to, args.plain)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    print(f"{converted} converted, {len(failures)} failed")
    for path, message in failures:
        print(f"{path}: {message}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
