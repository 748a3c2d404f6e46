#!/usr/bin/env bash
# piecetool end to end under Wine: exit statuses, messages, and the files it leaves.
set -u
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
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

# Directories spelt as the ANSI file calls also take them: //?/ and \\.\X:\ forms.
rm -f "$work/pieces"/* "$work/out"/*
slashed_long=$(printf '//?/%s' "$(win "$work/src")" | tr '\\' /)
device_drive=$(printf '\\\\.\\%s' "$(win "$work/pieces")")
run divide "$slashed_long" "$device_drive" 1K
check "divide takes //?/ and \\\\.\\X: spellings" [ "$status" -eq 0 ]
check "the spelt directories get the pieces" joined_equals "$work/a.bin" \
  "$work/pieces/a.003001bin" "$work/pieces/a.003002bin" "$work/pieces/a.003003bin"
run assemble "$device_drive" "$(printf '\\??\\%s' "$(win "$work/out")")"
check "assemble takes \\\\.\\X: and \\??\\ spellings" [ "$status" -eq 0 ]
check "the spelt directories give the file back" cmp -s "$work/out/a.bin" "$work/a.bin"

rm -f "$work/pieces"/* "$work/out"/*
run divide "$(win "$work/src")" "$(win "$work/pieces")" 1000 --delete --verbose
check "divide --delete exits 0" [ "$status" -eq 0 ]
check "divide --delete removes the source" [ ! -e "$work/src/a.bin" ]
check "--verbose lists a created piece" contains "$out" "+ $(win "$work/pieces")\\a.003002bin"
check "--verbose lists the removed source" contains "$out" "- $(win "$work/src")\\a.bin"
check "--verbose counts what was created" contains "$out" "created 3 file(s)"
check "--verbose says how many files were cut" contains "$out" "cut 1 file(s) into 3 piece(s)"
check "--verbose names the files left whole" contains "$out" "left whole, fits in one piece: small.txt (5 bytes)"

run assemble "$(win "$work/pieces")" "$(win "$work/out")" --delete --verbose
check "assemble --delete exits 0" [ "$status" -eq 0 ]
check "--verbose says how many sets were joined" contains "$out" "joined 1 set(s)"
check "assemble --delete restores a.bin" cmp -s "$work/out/a.bin" "$work/a.bin"
check "assemble --delete removes the pieces" [ -z "$(ls "$work/pieces")" ]

cp "$work/a.bin" "$work/src/a.bin"
run divide "$(win "$work/src")" "$(win "$work/missing")" 1K --delete
check "a library error exits 1" [ "$status" -eq 1 ]
check "a library error is printed on stderr" contains "$err" "Function DIVIDEFILE Error -> EFCreateError"
check "a library error keeps the source" cmp -s "$work/src/a.bin" "$work/a.bin"

# Directories the library would take for "nothing to do" are said before it is called.
printf 'file' >"$work/plain-file"
run divide "$(win "$work/absent")" "$(win "$work/pieces")" 1K --delete
check "a missing SOURCE is a usage error" [ "$status" -eq 2 ]
check "a missing SOURCE is explained" contains "$err" "SOURCE '$(win "$work/absent")' does not exist"
run assemble "$(win "$work/absent")" "$(win "$work/out")"
check "a missing SOURCE to assemble is a usage error" [ "$status" -eq 2 ]
run divide "$(win "$work/plain-file")" "$(win "$work/pieces")" 1K
check "a SOURCE that is a file is a usage error" [ "$status" -eq 2 ]
check "a SOURCE that is a file is explained" contains "$err" "is not a directory"
run divide "$(win "$work/src")" "$(win "$work/plain-file")" 1K --delete
check "a DESTINATION that is a file is a usage error" [ "$status" -eq 2 ]
check "a DESTINATION that is a file is explained" contains "$err" "DESTINATION '$(win "$work/plain-file")' is not a directory"
check "a refused call keeps the source" cmp -s "$work/src/a.bin" "$work/a.bin"
check "a refused call touches nothing" [ -z "$(ls "$work/pieces")" ]

# After "--", so that "-1" is a SIZE and not an option.
for size in 0 -1 3G 12X 2G 99999999999 "" K; do
  run divide "$(win "$work/src")" "$(win "$work/pieces")" -- "$size"
  check "SIZE '$size' is a usage error" [ "$status" -eq 2 ]
  check "SIZE '$size' is explained" contains "$err" "SIZE"
done
check "bad sizes touch nothing" [ -z "$(ls "$work/pieces")" ]

run
check "no arguments is a usage error" [ "$status" -eq 2 ]
check "no arguments says what is missing, and where help is" contains "$err" "Try 'piecetool --help'."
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
mkdir -p "$work/alone-check"
printf 'abc' >"$work/alone-check/a.001001x"
run_alone check "$(win "$work/alone-check")"
check "check needs no DLL" [ "$status" -eq 0 ]

finish_checks
