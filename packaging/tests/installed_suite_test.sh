#!/usr/bin/env bash
# Installs the build tree into a scratch DESTDIR and checks the installed
# suite against that tree only: the programs and the monitor where the kit
# looks for it, every manual page rendering cleanly, a 6RN picture under
# any name recognised by its bytes, and the Debian package's contents.
# usage: installed_suite_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dest=$scratch/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr

for program in imgconv rnview veldorin tgashow dispsetup ttf2kq 6rntool plyxa-sim; do
  [ -x "$root/bin/$program" ] || fail "$program is not installed"
  [ -f "$root/share/man/man1/$program.1.gz" ] || fail "$program has no manual page"
done
# The kit finds the monitor beside the program or in the suite's folder.
[ -x "$root/libexec/korv/korv-monitor" ] || fail "korv-monitor is not in libexec/korv"
"$root/bin/6rntool" --help >/dev/null || fail "the installed 6rntool does not run"

# Every page renders, with no warning from the formatter.
for page in "$root"/share/man/man*/*.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME DESCRIPTION "EXIT STATUS"; do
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

# The Debian package holds the same tree and declares what it links.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package") \
  >"$scratch/cpack.log" 2>&1 || fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$scratch"/package/korv_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/imgconv ./usr/bin/6rntool ./usr/libexec/korv/korv-monitor \
            ./usr/share/man/man1/6rntool.1.gz ./usr/share/mime/packages/korv-6rn.xml \
            ./usr/share/doc/korv/copyright; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libpng libsdl2 libstdc++; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library ($depends)"
done
if command -v lintian >/dev/null; then
  errors=$(lintian "$deb" 2>/dev/null | grep '^E:' || true)
  [ -z "$errors" ] || fail "lintian: $errors"
fi
echo "the installed suite is whole"
