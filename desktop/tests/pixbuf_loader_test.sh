#!/usr/bin/env bash
# The picture loader of a build tree, through GdkPixbuf as its hosts use it
# (pixbuf_probe): both layouts as 6rntool png shows them, whole and in
# pieces; the size from the header alone; a thumbnail made at its size,
# never at the picture's; updated areas that cover the picture exactly
# once; randomly changed files an error or a picture, never a crash; and a
# picture beyond the pixel budget refused before it is made.
# usage: pixbuf_loader_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

probe=$build/bin/pixbuf_probe
loader=$build/lib/libpixbufloader-6rn.so
# A sanitizer build's loader needs its runtime loaded first in a host
# program that was built without it; its memory is then not the loader's.
asan_runtime=$(ldd "$loader" | sed -n 's/.*=> \(\/[^ ]*lib[at]san[^ ]*\).*/\1/p')
host() {
  LD_PRELOAD=$asan_runtime ASAN_OPTIONS=detect_leaks=0 XDG_DATA_DIRS=$scratch/share:/usr/share \
    XDG_DATA_HOME=$scratch/none GDK_PIXBUF_MODULE_FILE=$scratch/loaders.cache "$@"
}
mkdir -p "$scratch/share/mime/packages"
cp "$source/desktop/korv-6rn.xml" "$scratch/share/mime/packages/"
update-mime-database "$scratch/share/mime" >/dev/null 2>&1
# GdkPixbuf's PNG loader is built into it: the cache lists ours alone.
host "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$loader" >"$scratch/loaders.cache"

# The pictures: a TGA made into both layouts; an encoded 8000 x 6000 of a
# few runs a line; a 197 KB one that claims 32768 x 32768 pixels, one run
# a line.
python3 - "$scratch" <<'PICTURES'
import struct, sys
folder = sys.argv[1]
def header(width, height, layout):
    h = bytearray(1024)
    h[0], h[1], h[4] = 0x80, 0xE8, 0x02
    struct.pack_into("<HHxxxxB", h, 160, height, width, layout)
    return bytes(h)
width, height = 97, 61
tga = bytearray(18)
tga[2] = 2
tga[12:16] = struct.pack("<HH", width, height)
tga[16] = 24
for y in range(height):
    for x in range(width):
        tga += bytes(((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256))
open(folder + "/in.tga", "wb").write(bytes(tga))
line = b"".join(bytes((c * 60, 255 - c * 60, 128, 255)) + struct.pack("<H", 2000) for c in range(4))
open(folder + "/big.6rn", "wb").write(header(8000, 6000, 11) + line * 6000)
run = bytes((10, 200, 30, 255)) + struct.pack("<H", 32768)
open(folder + "/bomb.6rn", "wb").write(header(32768, 32768, 11) + run * 32768)
open(folder + "/header-only.6rn", "wb").write(header(8000, 6000, 11))
PICTURES
"$build/bin/6rntool" encode "$scratch/in.tga" "$scratch/encoded.6rn" >/dev/null
"$build/bin/6rntool" encode "$scratch/in.tga" "$scratch/plain.6rn" --plain >/dev/null
"$build/bin/6rntool" png "$scratch/encoded.6rn" "$scratch/shown.png" >/dev/null
"$build/bin/6rntool" png "$scratch/encoded.6rn" "$scratch/shown-40.png" --size 40 >/dev/null
host "$probe" dump "$scratch/shown.png" >"$scratch/shown.rgb"
host "$probe" dump "$scratch/shown-40.png" >"$scratch/shown-40.rgb"

# Whole (the module's load) and in pieces of random sizes: the same pixels
# as 6rntool's; made smaller, the same as its --size.
for picture in encoded.6rn plain.6rn; do
  host "$probe" dump "$scratch/$picture" >"$scratch/whole.rgb" || fail "$(cat "$scratch/whole.rgb")"
  cmp -s "$scratch/whole.rgb" "$scratch/shown.rgb" || fail "$picture is shown otherwise, whole"
  for seed in 1 2 3; do
    host "$probe" pieces "$scratch/$picture" $seed >"$scratch/pieces.rgb" ||
      fail "$(cat "$scratch/pieces.rgb")"
    cmp -s "$scratch/pieces.rgb" "$scratch/shown.rgb" || fail "$picture is shown otherwise in pieces"
    host "$probe" areas "$scratch/$picture" $seed || fail "$picture: updated areas"
  done
  host "$probe" scaled "$scratch/$picture" 40 >"$scratch/scaled.rgb" || fail "$(cat "$scratch/scaled.rgb")"
  cmp -s "$scratch/scaled.rgb" "$scratch/shown-40.rgb" || fail "$picture at 40 is not 6rntool's"
done

# The size comes from the header, with nothing after it.
[ "$(host "$probe" size "$scratch/header-only.6rn")" = "8000 6000" ] || fail "no size from the header"

# A thumbnail costs what it is, never a picture of the full size (144 MB
# here). The one of the picture that claims 32768 x 32768 is timed in
# bench/ (korv-bench-pixbuf).
host env PIXBUF_PROBE_PEAK=1 "$probe" scaled "$scratch/big.6rn" 256 >"$scratch/thumb.rgb" \
  2>"$scratch/peak" || fail "big.6rn: $(head -c 300 "$scratch/thumb.rgb")"
[ "$(head -n 1 "$scratch/thumb.rgb" | tr -d '\0')" = "256 192" ] ||
  fail "the thumbnail of big.6rn is $(head -n 1 "$scratch/thumb.rgb")"
peak_kb=$(sed -n 's/^peak \([0-9]*\) KB$/\1/p' "$scratch/peak")
[ -n "$asan_runtime" ] || [ "$peak_kb" -le 32768 ] || fail "the thumbnail of big.6rn took $peak_kb KB"
# Whole, beyond the pixel budget: refused for memory, before it is made.
host "$probe" refused "$scratch/bomb.6rn" >"$scratch/refusal" || fail "the 32768 x 32768 picture was made"
grep -q "6RN picture: the picture is 32768 x 32768, more than the 268435456 pixels allowed (insufficient memory)" \
  "$scratch/refusal" || fail "bomb.6rn: $(cat "$scratch/refusal")"
status=0
host "$probe" pieces "$scratch/bomb.6rn" 1 >/dev/null || status=$?
[ "$status" = 1 ] || fail "the 32768 x 32768 picture in pieces: status $status, not a refusal"

# Random bytes changed in real files: an error or a picture, never a crash.
for picture in encoded.6rn plain.6rn; do
  host "$probe" modified "$scratch/$picture" 7 300 >/dev/null || fail "a changed $picture crashed the loader"
done
echo "the picture loader is whole"
