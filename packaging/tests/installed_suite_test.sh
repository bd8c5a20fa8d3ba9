#!/usr/bin/env bash
# Installs the build tree into a scratch DESTDIR and checks the installed
# suite against that tree only: the programs and the monitor where the kit
# looks for it, every manual page rendering cleanly, a 6RN picture under
# any name recognised by its bytes and opened by the picture loader, the
# thumbnailer's line, and the Debian packages' contents. The picture loader
# lies in GdkPixbuf's own loader folder; run as root where the suite is not
# installed (a throw-away machine), the packages are installed and removed
# with dpkg itself, and the system's loader cache must list the loader
# after the installation and the very loaders of before after the removal.
# usage: installed_suite_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dest=$scratch/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr

for program in imgconv rnview veldorin tgashow dispsetup ttf2kq 6rntool plyxa-sim korv-setup; do
  [ -x "$root/bin/$program" ] || fail "$program is not installed"
  [ -f "$root/share/man/man1/$program.1.gz" ] || fail "$program has no manual page"
done
# The kit finds the monitor beside the program or in the suite's folder.
[ -x "$root/libexec/korv/korv-monitor" ] || fail "korv-monitor is not in libexec/korv"
"$root/bin/6rntool" --help >/dev/null || fail "the installed 6rntool does not run"
# 6rntool maps libpng, libjpeg and zlib only through its PNG and JPEG
# module, which it finds in the suite's library folder (a sanitized build
# has the module's code linked in).
if ! readelf -d "$root/bin/6rntool" | grep -E -q 'NEEDED.*lib[at]san'; then
  ! readelf -d "$root/bin/6rntool" | grep -E -q 'NEEDED.*(libpng|libjpeg|libz)' ||
    fail "6rntool links libpng, libjpeg or zlib itself"
fi
module=$(cd "$root" && ls lib*/korv/6rntool-png-jpeg.so 2>/dev/null)
[ -n "$module" ] || fail "6rntool's PNG and JPEG module is not in the library folder"

# Every page renders, with no warning from the formatter; a library's page
# gives return values where a program's gives exit statuses.
for page in "$root"/share/man/man*/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  outcome="EXIT STATUS"
  [[ $page != */man3/* ]] || outcome="RETURN VALUE"
  for section in NAME DESCRIPTION "$outcome"; do
    grep -q "^$section" <<<"$text" || fail "$(basename "$page") has no $section section"
  done
done

# The MIME type: a 6RN named x.bin is found by its magic, a TGA is not.
update-mime-database "$root/share/mime" >/dev/null 2>&1
printf '\x80\xe8\0\0\x02' >"$scratch/x.bin"
head -c 163 /dev/zero >>"$scratch/x.bin"
printf '\x0b' >>"$scratch/x.bin"
head -c 855 /dev/zero >>"$scratch/x.bin"
printf 'not a picture at all' >"$scratch/y.bin"
type_of() {
  XDG_DATA_DIRS=$root/share XDG_DATA_HOME=$scratch/none gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
[ "$(type_of "$scratch/x.bin")" = image/x-6rn ] || fail "x.bin is $(type_of "$scratch/x.bin")"
[ "$(type_of "$scratch/y.bin")" != image/x-6rn ] || fail "a text file was taken for 6RN"
cp "$scratch/y.bin" "$scratch/PICTURE.6RN"
[ "$(type_of "$scratch/PICTURE.6RN")" = image/x-6rn ] || fail "*.6RN is not matched by name"

# The picture loader, against the installed tree only: an image viewer's
# GdkPixbuf sees both layouts as 6rntool png shows them, under any name, and
# gets an error for damaged files. Its cache is what the install registers.
probe=$build/bin/pixbuf_probe
module_dir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
loader=$dest$module_dir/libpixbufloader-6rn.so
[ -f "$loader" ] || fail "the picture loader is not in GdkPixbuf's folder $module_dir"
[ -f "$root/share/thumbnailers/korv-6rn.thumbnailer" ] || fail "no thumbnailer entry"
# A sanitizer build's loader needs its runtime loaded first in a host
# program that was built without it.
asan_runtime=$(ldd "$loader" | sed -n 's/.*=> \(\/[^ ]*lib[at]san[^ ]*\).*/\1/p')
host() { LD_PRELOAD=$asan_runtime ASAN_OPTIONS=detect_leaks=0 "$@"; }
host "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)" "$loader" >"$scratch/loaders.cache"
installed() {
  XDG_DATA_DIRS=$root/share XDG_DATA_HOME=$scratch/none GDK_PIXBUF_MODULE_FILE=$scratch/loaders.cache \
    PATH=$root/bin:$PATH "$@"
}
python3 - "$scratch/in.tga" <<'PICTURE'
import struct, sys
width, height = 97, 61
header = bytearray(18)
header[2] = 2
header[12:16] = struct.pack("<HH", width, height)
header[16] = 24
pixels = bytearray()
for y in range(height):
    for x in range(width):
        pixels += bytes(((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256))
open(sys.argv[1], "wb").write(bytes(header) + bytes(pixels))
PICTURE
"$root/bin/6rntool" encode "$scratch/in.tga" "$scratch/encoded.6rn" >/dev/null
"$root/bin/6rntool" encode "$scratch/in.tga" "$scratch/plain.6rn" --plain >/dev/null
"$root/bin/6rntool" png "$scratch/encoded.6rn" "$scratch/shown.png" >/dev/null
"$probe" dump "$scratch/shown.png" >"$scratch/shown.rgb" || fail "libpng's loader cannot read the PNG"
"$root/bin/6rntool" encode "$scratch/shown.png" "$scratch/again.6rn" >/dev/null &&
  cmp -s "$scratch/again.6rn" "$scratch/encoded.6rn" || fail "the installed 6rntool does not read its PNG back"
cp "$scratch/encoded.6rn" "$scratch/picture.bin"
for picture in encoded.6rn plain.6rn picture.bin; do
  installed "$probe" dump "$scratch/$picture" >"$scratch/$picture.rgb" ||
    fail "the loader refused $picture: $(cat "$scratch/$picture.rgb")"
  cmp -s "$scratch/$picture.rgb" "$scratch/shown.rgb" || fail "the loader shows $picture otherwise"
done
head -c 2000 "$scratch/encoded.6rn" >"$scratch/truncated.6rn"
{ head -c 168 "$scratch/encoded.6rn"; printf '\x0b'; head -c 2000 /dev/zero | tr '\0' '\377'; } >"$scratch/junk.6rn"
for damaged in truncated.6rn junk.6rn; do
  installed "$probe" refused "$scratch/$damaged" >"$scratch/refusal" ||
    fail "the loader took $damaged for a picture"
  grep -q "6RN picture: " "$scratch/refusal" || fail "$damaged: $(cat "$scratch/refusal")"
done
# The thumbnailer entry's own line makes a PNG of the size asked for.
exec_line=$(sed -n 's/^Exec=//p' "$root/share/thumbnailers/korv-6rn.thumbnailer")
command=${exec_line//%s/48}
command=${command//%i/$scratch/encoded.6rn}
command=${command//%o/$scratch/thumbnail.png}
installed $command || fail "the thumbnailer line failed: $command"
# Dumped to a file first: head leaving the pipe early would kill the probe
# with SIGPIPE, which pipefail takes for a failure.
"$probe" dump "$scratch/thumbnail.png" >"$scratch/thumbnail.rgb" ||
  fail "libpng's loader cannot read the thumbnail"
size=$(head -n 1 "$scratch/thumbnail.rgb" | tr -d '\0')
[ "${size%% *}" = 48 ] || fail "the thumbnail is $size, not 48 wide"

# The Debian package holds the same tree and declares what it links.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package") \
  >"$scratch/cpack.log" 2>&1 || fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/korv_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/imgconv ./usr/bin/6rntool ./usr/libexec/korv/korv-monitor ./usr/$module \
            ./usr/share/man/man1/6rntool.1.gz ./usr/share/mime/packages/korv-6rn.xml \
            ./usr/share/doc/korv/copyright ./usr/share/thumbnailers/korv-6rn.thumbnailer; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
# The page, where em++ built it.
if [ -f "$build/web/index.html" ]; then
  [ -f "$root/share/korv/web/index.html" ] || fail "the page is not installed"
  grep -q " ./usr/share/korv/web/index.html\$" <<<"$contents" || fail "the package lacks the page"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libpng libjpeg libsdl2 libstdc++; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library ($depends)"
done
# The library's two packages beside it, locked to its version.
version=$(dpkg-deb -f "$deb" Version)
runtime=$scratch/package/libkorv6rn1_${version}_$(dpkg-deb -f "$deb" Architecture).deb
dev=${runtime/libkorv6rn1_/libkorv6rn-dev_}
[ -f "$runtime" ] && [ -f "$dev" ] || fail "no libkorv6rn1 and libkorv6rn-dev packages of $version"
runtime_contents=$(dpkg-deb -c "$runtime")
dev_contents=$(dpkg-deb -c "$dev")
grep -q "/libkorv6rn.so.1 -> libkorv6rn.so.1.0.0\$" <<<"$runtime_contents" || fail "libkorv6rn1 lacks libkorv6rn.so.1"
for path in include/korv6rn.h "lib.*/libkorv6rn.so -> libkorv6rn.so.1" "lib.*/pkgconfig/korv6rn.pc" \
            "lib.*/cmake/korv6rn/korv6rnConfig.cmake" share/man/man3/korv6rn.3.gz; do
  grep -q " ./usr/$path\$" <<<"$dev_contents" || fail "libkorv6rn-dev lacks $path"
done
! grep -q "korv6rn" <<<"$contents" || fail "the suite's package holds the library's files"
[ "$(dpkg-deb -f "$dev" Depends)" = "libkorv6rn1 (= $version)" ] ||
  fail "libkorv6rn-dev depends on $(dpkg-deb -f "$dev" Depends)"
dpkg-deb -I "$runtime" shlibs | grep -qx "libkorv6rn 1 libkorv6rn1 (= $version)" ||
  fail "libkorv6rn1 declares no shlibs of its version"
if command -v lintian >/dev/null; then
  for package in "$deb" "$runtime" "$dev"; do
    errors=$(lintian "$package" 2>/dev/null | grep '^E:' || true)
    [ -z "$errors" ] || fail "lintian: $errors"
  done
fi
grep -q " .$module_dir/libpixbufloader-6rn.so\$" <<<"$contents" ||
  fail "the package's picture loader is not in $module_dir"

# Installed and removed for real: GdkPixbuf's trigger registers the loader
# and forgets it again. The loaders the cache lists, its comments aside:
cache=$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)
listed_loaders() { grep '^"/' "$cache" | sort; }
installed_here() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$'; }
# dpkg, waiting while another dpkg holds its lock.
run_dpkg() {
  local try
  for try in $(seq 60); do
    if dpkg "$@" >"$scratch/dpkg.log" 2>&1; then return 0; fi
    grep -q "lock" "$scratch/dpkg.log" || return 1
    sleep 2
  done
  return 1
}
if [ "$(id -u)" -ne 0 ] || installed_here korv || installed_here libkorv6rn1; then
  echo "the packages' installation with dpkg is skipped: not root, or the suite is installed here"
elif [ -n "$asan_runtime" ]; then
  # The system's loader query cannot open a loader built with a sanitizer.
  echo "the packages' installation with dpkg is skipped: a sanitizer build"
else
  exec 9>/tmp/korv-installed-suite-dpkg.lock
  flock 9
  before=$(listed_loaders)
  trap 'run_dpkg --purge korv libkorv6rn1 || true; rm -rf "$scratch"' EXIT
  run_dpkg -i "$runtime" "$deb" || fail "dpkg -i: $(cat "$scratch/dpkg.log")"
  run_dpkg --triggers-only --pending || fail "dpkg --triggers-only: $(cat "$scratch/dpkg.log")"
  grep -qx "\"$module_dir/libpixbufloader-6rn.so\"" <(listed_loaders) ||
    fail "the installed package's loader is not in $cache"
  run_dpkg --purge korv libkorv6rn1 || fail "dpkg --purge: $(cat "$scratch/dpkg.log")"
  run_dpkg --triggers-only --pending || fail "dpkg --triggers-only: $(cat "$scratch/dpkg.log")"
  trap 'rm -rf "$scratch"' EXIT
  [ "$(listed_loaders)" = "$before" ] ||
    fail "after the removal $cache lists other loaders: $(diff <(echo "$before") <(listed_loaders))"
fi
echo "the installed suite is whole"
