#!/usr/bin/env bash
# piecetool end to end under Wine: exit statuses, messages, and the files it leaves.
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

source "$(dirname "${BASH_SOURCE[0]}")/../tools/wine-session.sh"  # win: a path as Wine sees it
check() {  # check NAME CONDITION...
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $name" >&2; fi
}
run() {  # run ARGS...: sets status, out, err
  wine "$tool" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt"
  status=$?
  out=$(tr -d "\r" <"$work/stdout.txt")
  err=$(tr -d "\r" <"$work/stderr.txt")
}
contains() { [[ $1 == *"$2"* ]]; }
joined_equals() {  # joined_equals ORIGINAL PIECE...
  local original=$1; shift
  cat "$@" | cmp -s - "$original"
}

mkdir -p "$work/src" "$work/pieces" "$work/out"
head -c 2500 /dev/urandom >"$work/a.bin"
cp "$work/a.bin" "$work/src/a.bin"
printf 'small' >"$work/src/small.txt"

run divide "$(win "$work/src")" "$(win "$work/pieces")" 1K
check "divide exits 0" [ "$status" -eq 0 ]
check "divide cuts a.bin into 3 pieces" joined_equals "$work/a.bin" \
  "$work/pieces/a.003001bin" "$work/pieces/a.003002bin" "$work/pieces/a.003003bin"
check "divide keeps the source without --delete" cmp -s "$work/src/a.bin" "$work/a.bin"
check "divide leaves small files alone" [ "$(ls "$work/pieces" | wc -l)" -eq 3 ]

run assemble "$(win "$work/pieces")" "$(win "$work/out")"
check "assemble exits 0" [ "$status" -eq 0 ]
check "assemble restores a.bin" cmp -s "$work/out/a.bin" "$work/a.bin"
check "assemble keeps the pieces without --delete" [ "$(ls "$work/pieces" | wc -l)" -eq 3 ]

rm -f "$work/pieces"/* "$work/out"/*
run divide "$(win "$work/src")" "$(win "$work/pieces")" 1000 --delete --verbose
check "divide --delete exits 0" [ "$status" -eq 0 ]
check "divide --delete removes the source" [ ! -e "$work/src/a.bin" ]
check "--verbose lists a created piece" contains "$out" "+ $(win "$work/pieces")\\a.003002bin"
check "--verbose lists the removed source" contains "$out" "- $(win "$work/src")\\a.bin"
check "--verbose counts what was created" contains "$out" "created 3 file(s)"

run assemble "$(win "$work/pieces")" "$(win "$work/out")" --delete
check "assemble --delete exits 0" [ "$status" -eq 0 ]
check "assemble --delete restores a.bin" cmp -s "$work/out/a.bin" "$work/a.bin"
check "assemble --delete removes the pieces" [ -z "$(ls "$work/pieces")" ]

cp "$work/a.bin" "$work/src/a.bin"
run divide "$(win "$work/src")" "$(win "$work/missing")" 1K --delete
check "a library error exits 1" [ "$status" -eq 1 ]
check "a library error is printed on stderr" contains "$err" "Function DIVIDEFILE Error -> EFCreateError"
check "a library error keeps the source" cmp -s "$work/src/a.bin" "$work/a.bin"

for size in 0 -1 3G 12X 2G 99999999999 "" K; do
  run divide "$(win "$work/src")" "$(win "$work/pieces")" "$size"
  check "SIZE '$size' is a usage error" [ "$status" -eq 2 ]
  check "SIZE '$size' is explained" contains "$err" "SIZE"
done
check "bad sizes touch nothing" [ -z "$(ls "$work/pieces")" ]

run
check "no arguments is a usage error" [ "$status" -eq 2 ]
check "no arguments prints the usage" contains "$err" "Usage: piecetool divide"
run assemble "$(win "$work/src")"
check "a missing argument is a usage error" [ "$status" -eq 2 ]
run --help
check "--help exits 0" [ "$status" -eq 0 ]
check "--help prints the usage" contains "$out" "Usage: piecetool divide"

mkdir "$work/alone"
cp "$tool" "$work/alone/piecetool.exe"
run_alone() { tool="$work/alone/piecetool.exe" run "$@"; }
run_alone divide "$(win "$work/src")" "$(win "$work/pieces")" 1K
check "a missing DLL exits 3" [ "$status" -eq 3 ]
check "a missing DLL is explained" contains "$err" "cannot load"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
