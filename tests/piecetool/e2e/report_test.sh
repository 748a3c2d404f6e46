#!/usr/bin/env bash
# piecetool --verbose says what the call did, judged as the library decides: every file
# left whole and why, every set left alone and why, only what this call made or removed,
# and each directory once however it is spelt.
set -u
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
lines_with() { grep -cF -- "$2" <<<"$1"; }  # lines_with TEXT PART: how many lines hold PART
random() { head -c "$2" /dev/urandom >"$1"; }

# DIVIDEFILE: each reason a file is left whole, in one call. Sparse files cost no disk,
# and the library reads none of them.
mkdir -p "$work/d/src" "$work/d/pieces"
random "$work/d/src/a.bin" 2500
printf 'small' >"$work/d/src/small.txt"
truncate -s 1000001 "$work/d/src/many.bin"
truncate -s 3G "$work/d/src/huge.bin"
run divide "$(win "$work/d/src")" "$(win "$work/d/pieces")" 1000 --verbose
# Files no call can cut are work left undone: named on standard error (piecetool_messages).
check "divide with files no call can cut exits 1" [ "$status" -eq 1 ]
check "only a.bin is cut" [ "$(cd "$work/d/pieces" && echo *)" = "a.003001bin a.003002bin a.003003bin" ]
for line in "cut 1 file(s) into 3 piece(s)" \
            "left whole, fits in one piece: small.txt (5 bytes)" \
            "left whole, more than 999 pieces: many.bin (1001 pieces)" \
            "left whole, 2 GiB or more: huge.bin (3221225472 bytes)"; do
  check "divide --verbose says '$line'" contains "$out" "$line"
done

# A call that fails over pieces an earlier call left: piece 2 is read-only and cannot be
# replaced. Only what this call wrote counts; the old pieces are dated long ago, so a
# rewrite shows in its time even where the size is the same.
touch -d 2001-01-01 "$work/d/pieces"/*
chmod a-w "$work/d/pieces/a.003002bin"
run divide "$(win "$work/d/src")" "$(win "$work/d/pieces")" 1000 --verbose
check "a piece that cannot be replaced fails the call" [ "$status" -eq 1 ]
check "and is reported" contains "$err" "EFCreateError"
check "the failed call cut nothing" contains "$out" "cut 0 file(s) into 0 piece(s)"
check "the failed call names the file it did not cut" contains "$out" "left whole, not cut by this call: a.bin (2500 bytes)"
check "the old piece 2 is not counted as created" [ "$(lines_with "$out" "a.003002bin")" -eq 0 ]
check "the old piece 3 is not counted as created" [ "$(lines_with "$out" "a.003003bin")" -eq 0 ]
chmod u+w "$work/d/pieces/a.003002bin"

# SOURCE and DESTINATION one directory, spelt two ways: each file it makes is listed once.
mkdir -p "$work/same"
random "$work/same/s.bin" 2500
same=$(win "$work/same")
spellings=("$same\\.\\" "$same\\..\\same" "\\\\?\\$same" "${same^^}")
for spelling in "${spellings[@]}"; do
  rm -f "$work/same"/s.00*
  run divide "$same" "$spelling" 1000 --verbose
  check "'$spelling' beside '$same': divide exits 0" [ "$status" -eq 0 ]
  check "'$spelling' beside '$same': three files created" contains "$out" "created 3 file(s)"
  check "'$spelling' beside '$same': each listed once" [ "$(lines_with "$out" "s.003001bin")" -eq 1 ]
done

# ASSEMBLEFILE: each reason a set is left alone. Two complete sets with one output name:
# the first listed (2 pieces: a.002001bin sorts first) is joined, the other is an error.
mkdir -p "$work/a/pieces" "$work/a/out"
random "$work/a/pieces/a.002001bin" 1000
random "$work/a/pieces/a.002002bin" 10
random "$work/a/pieces/a.003001bin" 1000
random "$work/a/pieces/a.003002bin" 1000
random "$work/a/pieces/a.003003bin" 7
random "$work/a/pieces/d.005001img" 100
random "$work/a/pieces/d.005002img" 100
truncate -s 2G "$work/a/pieces/big.001001bin"
run assemble "$(win "$work/a/pieces")" "$(win "$work/a/out")" --verbose
check "colliding sets fail the call" [ "$status" -eq 1 ]
check "the set joined is the first listed" \
  cmp -s "$work/a/out/a.bin" <(cat "$work/a/pieces/a.002001bin" "$work/a/pieces/a.002002bin")
check "only a.bin is made" [ "$(cd "$work/a/out" && echo *)" = "a.bin" ]
for line in "joined 1 set(s); 3 set(s) left alone" \
            "left alone, same output as a.bin (2 piece(s)), joined first: a.bin (3 piece(s))" \
            "left alone, incomplete: d.img (5 piece(s)), missing 003 004 005" \
            "left alone, a piece of 2 GiB or more: big.bin (1 piece(s)), piece 001"; do
  check "assemble --verbose says '$line'" contains "$out" "$line"
done

finish_checks
