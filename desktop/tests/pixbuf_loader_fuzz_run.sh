#!/usr/bin/env bash
# A short run of the picture loader's fuzz target on its seeds, when the
# fuzz preset is built (this tree, or build/fuzz beside the sources);
# skipped (77) otherwise.
# usage: pixbuf_loader_fuzz_run.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
for fuzzer in "$1/bin/pixbuf_loader_fuzz" "$2/build/fuzz/bin/pixbuf_loader_fuzz"; do
  [ -x "$fuzzer" ] && break
done
[ -x "$fuzzer" ] || { echo "the fuzz preset is not built: skipped"; exit 77; }
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$fuzzer" "$corpus" "$2/fuzz/seeds/pixbuf_loader_fuzz" -runs=20000 -max_len=8192 2>&1 | tail -n 3
