"""The archive recipe (examples/python/convert_archive.py) on a local Dask
cluster of two workers, over a tree of small pictures."""

import importlib
import subprocess
import sys

import numpy
import pytest
from PIL import Image

from conftest import SOURCE_DIR, picture, png_pixels, sixrntool

RECIPE = SOURCE_DIR / "examples" / "python" / "convert_archive.py"


@pytest.fixture(scope="module")
def recipe():
    sys.path.insert(0, str(RECIPE.parent))
    return importlib.import_module("convert_archive")


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    """50 pictures of both layouts in nested folders (their TGAs beside),
    one cut file and one that is not a 6RN."""
    root = tmp_path_factory.mktemp("archive")
    source = root / "in"
    for k in range(50):
        folder = source / f"box{k % 3}" / (f"roll{k % 2}" if k % 5 else "")
        folder.mkdir(parents=True, exist_ok=True)
        tga = folder / f"p{k}.tga"
        Image.fromarray(picture(20 + k, 10 + k % 7, seed=k)).save(tga)
        sixrntool("encode", tga, folder / f"p{k}.6rn", *(["--plain"] if k % 2 else []))
    (source / "box0" / "cut.6rn").write_bytes((source / "box0" / "p0.6rn").read_bytes()[:1500])
    (source / "box1" / "text.6RN").write_bytes(b"not a picture\n" * 100)
    return root


def run(*args):
    return subprocess.run(
        [sys.executable, str(RECIPE), *map(str, args)], capture_output=True, text=True, timeout=60
    )


def test_6rn_to_png_mirrors_the_tree_and_lists_the_failures(archive):
    source, target = archive / "in", archive / "png"
    done = run(source, target, "--workers", "2", "--threads")
    assert done.returncode == 1, done.stderr
    assert done.stdout.splitlines()[-1] == "50 converted, 2 failed"
    assert [line for line in done.stderr.splitlines() if line.startswith(str(source))] == [
        f"{source}/box0/cut.6rn: ValueError: "
        "encoded data of 476 bytes is not a whole number of 6-byte records",
        f"{source}/box1/text.6RN: ValueError: unknown layout 110",  # the 'n' of "not"
    ]
    written = sorted(p.relative_to(target) for p in target.rglob("*") if p.is_file())
    assert written == sorted(
        p.relative_to(source).with_suffix(".png") for p in source.rglob("p*.6rn")
    ), "one PNG for each picture, nothing aside left over"
    for picture_6rn in source.rglob("p*.6rn"):
        shown = archive / "shown.png"
        sixrntool("png", picture_6rn, shown)
        png = target / picture_6rn.relative_to(source).with_suffix(".png")
        assert numpy.array_equal(png_pixels(png), png_pixels(shown)), png


def test_tga_to_6rn_gives_6rntools_bytes(archive, recipe):
    from distributed import Client, LocalCluster

    source, target = archive / "in", archive / "6rn"
    local = {"n_workers": 2, "processes": False, "dashboard_address": "127.0.0.1:0"}
    with LocalCluster(**local) as cluster, Client(cluster) as client:
        converted, failures = recipe.convert_tree(client, source, target, to="6rn")
    assert (converted, failures) == (50, [])
    for tga in source.rglob("*.tga"):
        sixrntool("encode", tga, archive / "tool.6rn")
        written = target / tga.relative_to(source).with_suffix(".6rn")
        assert written.read_bytes() == (archive / "tool.6rn").read_bytes(), written


def test_a_cluster_named_by_its_scheduler_address(archive):
    from distributed import LocalCluster

    source, target = archive / "in" / "box2", archive / "by-address"
    local = {"n_workers": 2, "processes": False, "protocol": "tcp://", "host": "127.0.0.1"}
    with LocalCluster(**local, dashboard_address="127.0.0.1:0") as cluster:
        done = run(source, target, "--scheduler", cluster.scheduler_address)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[-1] == "16 converted, 0 failed"
    assert len(list(target.rglob("*.png"))) == 16
