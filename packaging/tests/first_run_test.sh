#!/usr/bin/env bash
# The README's first run on a board, as a board owner types it, against a
# scratch installation only: every command of its steps, the sample files
# where the package puts them. The real board's runs go through the build
# tree's hardware-path-tracer against the simulated machine of step 1
# (skipped where it cannot run), so the two traces must not differ.
# usage: first_run_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$scratch/dest cmake --install "$build" --prefix /usr >/dev/null
root=$scratch/dest/usr
for sample in T24.INI SAMPLE.6RN; do
  [ -f "$root/share/doc/korv/examples/$sample" ] || fail "no $sample in /usr/share/doc/korv/examples"
done
for page in veldorin rnview imgconv; do
  zcat "$root/share/man/man1/$page.1.gz" | grep -q '/usr/share/doc/korv/examples/' ||
    fail "man $page names no sample file"
done

# The commands of the steps, one a line, from the README's code blocks.
python3 - "$source/README.md" >"$scratch/steps" <<'STEPS'
import sys
text = open(sys.argv[1]).read()
steps = text[text.index("A first run on your board, step by step"):text.index("**Testing without a board.**")]
inside = False
for line in steps.splitlines():
    if line.strip().startswith("```"):
        inside = not inside
    elif inside:
        print(line.strip())
STEPS
[ "$(wc -l <"$scratch/steps")" -ge 6 ] || fail "the README's first run has $(wc -l <"$scratch/steps") commands"

tracer=$build/bin/hardware-path-tracer
# The leak check of a sanitizer build cannot run under the tracer's ptrace.
export ASAN_OPTIONS=detect_leaks=0
home=$scratch/home
mkdir -p "$home"
while IFS= read -r step; do
  step=${step//\/usr\/share\/doc\/korv/$root/share/doc/korv}
  if [[ $step == "sudo env PC_PORTS=hardware "* ]]; then
    # The board is the simulated machine made for it in step 1.
    [ -x "$tracer" ] || { echo "skipped without the tracer: $step"; continue; }
    words=${step#sudo env }
    if [[ $step == *veldorin* ]]; then machine=plus.machine family=plyxa-plus; else machine=mine.machine family=plyxa; fi
    program=$(grep -oE '(tgashow|veldorin) .*' <<<"$words")
    variables=${words%"$program"}
    step="env ${variables}PC_MACHINE=\$HOME/$machine $tracer --family $family -- $root/bin/$program"
  fi
  [[ $step != diff* ]] || [ -x "$tracer" ] || { echo "skipped without the tracer: $step"; continue; }
  status=0
  (cd "$home" && HOME=$home PATH=$root/bin:$PATH PC_SCREEN=headless bash -c "$step") \
    >"$scratch/out" 2>&1 </dev/null || status=$?
  expected=0
  [[ $step != *"tgashow NONE.TGA"* ]] || expected=110
  [ "$status" = "$expected" ] || fail "$step: status $status, not $expected: $(cat "$scratch/out")"
  [[ $step != *"tgashow NONE.TGA"* ]] || grep -q "IMAGE NOT FOUND" "$scratch/out" ||
    fail "$step: $(cat "$scratch/out")"
  [[ $step != diff* ]] || [ ! -s "$scratch/out" ] || fail "the traces differ: $(head -n 20 "$scratch/out")"
done <"$scratch/steps"
echo "the README's first run runs on the installed suite"
