#!/usr/bin/env bash
# The korv module as installed: under a user prefix (the install names the
# PYTHONPATH to use) it imports, finds the libkorv6rn installed with it and
# reads a picture; the Debian package python3-korv holds the module where
# the system's Python looks and depends on the library of its version.
# usage: installed_module_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
pythonpath=$(sed -n 's/.*The korv module: PYTHONPATH=//p' "$scratch/install.log")
[ "$pythonpath" = "$prefix/lib/python3/dist-packages" ] || fail "the install named PYTHONPATH=$pythonpath"
module=$(ls "$pythonpath"/korv/_korv.*.so)
ldd "$module" | grep -q "libkorv6rn.so.1 => $prefix/" || fail "the module does not load the installed library: $(ldd "$module")"
cd "$scratch"
# A sanitizer build's module needs its runtime loaded first (KORV_PYTHON_PRELOAD).
PYTHONPATH=$pythonpath LD_PRELOAD=${KORV_PYTHON_PRELOAD:-} /usr/bin/python3 -c '
import numpy, korv
from PIL import Image
assert korv.__file__.startswith("'"$pythonpath"'"), korv.__file__
pixels = numpy.zeros((5, 7, 3), numpy.uint8)
pixels[2, 3] = (1, 2, 3)
korv.write("x.6rn", pixels)
with Image.open("x.6rn") as im:
    assert im.format == "6RN" and numpy.array_equal(numpy.asarray(im), pixels)
' || fail "the installed module does not work"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package") \
  >"$scratch/cpack.log" 2>&1 || fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/python3-korv_*.deb)
version=$(dpkg-deb -f "$deb" Version)
contents=$(dpkg-deb -c "$deb")
for path in "usr/lib/python3/dist-packages/korv/__init__.py" "usr/lib/python3/dist-packages/korv/_pillow.py" \
            "usr/lib/python3/dist-packages/korv/_korv\.cpython-.*\.so" \
            "usr/share/doc/python3-korv/examples/convert_archive.py" "usr/share/doc/python3-korv/copyright"; do
  grep -q " \./$path\$" <<<"$contents" || fail "python3-korv lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in python3-pil python3-numpy "libkorv6rn1 (= $version)" "python3 (<< "; do
  grep -qF "$dependency" <<<"$depends" || fail "python3-korv does not depend on $dependency ($depends)"
done
! dpkg-deb -c "$(ls "$scratch"/package/korv_*.deb)" | grep -q dist-packages ||
  fail "the suite's package holds the module"
if command -v lintian >/dev/null; then
  errors=$(lintian "$deb" 2>/dev/null | grep '^E:' || true)
  [ -z "$errors" ] || fail "lintian: $errors"
fi
echo "the installed module works"
