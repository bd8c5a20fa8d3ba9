#!/usr/bin/env bash
# Installs libkorv6rn's two parts into a scratch tree and builds the
# README's program against that tree only, once with pkg-config and once
# with CMake's find_package; both convert a known 6RN to the PPM of its
# pixels. The library exports its C interface and nothing else.
# usage: installed_library_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$scratch/root
for component in libkorv6rn1 libkorv6rn-dev; do
  cmake --install "$build" --prefix "$root" --component "$component" >/dev/null
done

# The README shows the example program verbatim.
example=$source/examples/korv6rn/6rn-to-ppm.c
python3 - "$source/README.md" "$example" <<'CHECK' || fail "README.md does not show $example as it is"
import sys
readme, program = (open(path).read() for path in sys.argv[1:])
sys.exit(0 if "```c\n" + program + "```\n" in readme else 1)
CHECK

library=$(find "$root" -name 'libkorv6rn.so.1.0.0')
[ -n "$library" ] || fail "libkorv6rn.so.1.0.0 is not installed"
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libkorv6rn.so.1 ] || fail "the SONAME is $soname"
others=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TDBRVW]$/ && $3 !~ /^korv6rn_/ {print $3}')
[ -z "$others" ] || fail "exported beside the C interface: $others"
[ -f "$root/share/man/man3/korv6rn.3.gz" ] || fail "no manual page korv6rn(3)"
[ -f "$root/include/korv6rn.h" ] && [ -f "$root/include/korv6rn.hpp" ] || fail "the headers are not installed"

# A picture of known pixels, encoded, and the PPM it must give.
python3 - "$scratch/in.6rn" "$scratch/expected.ppm" <<'PICTURE'
import struct, sys
width, height = 97, 61
header = bytearray(1024)
header[0:2], header[4] = b"\x80\xe8", 2
header[160:164] = struct.pack("<HH", height, width)
header[168] = 11
records, pixels = bytearray(), bytearray()
for y in range(height):
    row = [((x // 5) * 40 % 256, y * 3 % 256, (x * y) // 64 % 256) for x in range(width)]
    for x, colour in enumerate(row):
        if x == 0 or colour != row[x - 1]:
            records += bytes(colour) + b"\xff" + struct.pack("<H", 1)
        else:
            records[-2:] = struct.pack("<H", struct.unpack("<H", records[-2:])[0] + 1)
        pixels += bytes(colour)
open(sys.argv[1], "wb").write(bytes(header) + bytes(records))
open(sys.argv[2], "wb").write(b"P6\n%d %d\n255\n" % (width, height) + bytes(pixels))
PICTURE

cd "$scratch"
pcdir=$(dirname "$(find "$root" -name korv6rn.pc)")
flags=$(PKG_CONFIG_PATH=$pcdir PKG_CONFIG_LIBDIR=$pcdir pkg-config --cflags --libs korv6rn)
cp "$example" x.c
cc x.c $flags -o with-pkg-config || fail "cc x.c $flags"
libdir=$(PKG_CONFIG_LIBDIR=$pcdir pkg-config --variable=libdir korv6rn)
# A sanitizer build's library needs its runtime loaded before the program.
runtime=$(ldd "$libdir/libkorv6rn.so.1" | sed -n 's/.*=> \(\/[^ ]*lib[at]san[^ ]*\).*/\1/p')
run() { LD_LIBRARY_PATH=$libdir LD_PRELOAD=$runtime ASAN_OPTIONS=detect_leaks=0 "$@"; }
run ./with-pkg-config in.6rn out.ppm || fail "the program failed"
cmp -s out.ppm expected.ppm || fail "the PPM is not the picture"
LD_LIBRARY_PATH=$libdir ldd with-pkg-config | grep -q "libkorv6rn.so.1 => $scratch" || fail "the program did not use the installed library"

mkdir project
cat >project/CMakeLists.txt <<'PROJECT'
cmake_minimum_required(VERSION 3.16)
project(x C)
find_package(korv6rn 1.0 REQUIRED)
add_executable(with-cmake ../x.c)
target_link_libraries(with-cmake PRIVATE korv6rn::korv6rn)
PROJECT
cmake -S project -B project/build -DCMAKE_PREFIX_PATH="$root" >project.log 2>&1 ||
  fail "find_package: $(cat project.log)"
cmake --build project/build >>project.log 2>&1 || fail "$(cat project.log)"
run project/build/with-cmake in.6rn cmake.ppm || fail "the CMake build failed"
cmp -s cmake.ppm expected.ppm || fail "the CMake build's PPM is not the picture"
echo "the installed library builds and converts"
