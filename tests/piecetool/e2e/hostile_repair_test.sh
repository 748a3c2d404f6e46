#!/usr/bin/env bash
# Recovery data from anywhere, where it rebuilds: packets added under a genuine set's id
# (a wrong recovery packet, a second File Description) never rebuild a piece as someone
# else's bytes, and a packet that does not serve is passed over for the one that does;
# what check calls repairable is what repair does, with the same why when it is not (too
# many slices at once, recovery slices not independent, more work than the data's size
# warrants, a name the file system cannot hold); a PAR2 file that claims what cannot be held stops nothing and costs no
# memory. Hostile files are named to be read before the genuine ones (a.par2).
#   hostile_repair_test.sh PIECETOOL PAR2_CRAFT PEAK_MEMORY
set -u
tool=$1 craft_tool=$2 peak_tool=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
# craft DIR ARGS...: par2_craft run in DIR (its paths relative to DIR).
craft() { local dir=$1; shift; (cd "$dir" && wine "$craft_tool" "$@" </dev/null >/dev/null 2>&1); }
same_files() { diff -r "$1" "$2" >/dev/null; }  # byte for byte, the same names
no_runtime_words() { ! grep -qE 'vector|_M_|bad_alloc|length_error|std::|basic_string' <<<"$1"; }
# The genuine set: f.bin (2500 bytes) in three pieces of 1 KiB, one slice each, with two
# recovery slices (exponents 0 and 1, in f.bin.vol0+1.par2 and f.bin.vol1+1.par2).
mkdir -p "$work/src" "$work/genuine"
head -c 2500 /dev/urandom >"$work/src/f.bin"
wine "$tool" divide "$(win "$work/src")" "$(win "$work/genuine")" 1K --recovery 40 </dev/null >/dev/null 2>&1
check "the genuine set is made" eval '[ -e "$work/genuine/f.bin.vol1+1.par2" ] && [ -e "$work/genuine/f.003003bin" ]'
head -c 1024 /dev/urandom >"$work/evil"
genuine() { mkdir -p "$1" && cp "$work/genuine"/* "$1/"; }

# 1. An attacker's second File Description for a missing piece, with its MD5 of the
# attacker's bytes, and an exponent-0 packet worked out to rebuild the piece as them: the
# piece is said two ways, so it is not rebuilt at all, and nothing is changed or deleted.
dir=$work/described
genuine "$dir"
craft "$dir" forge a.par2 f.bin.par2 f.003002bin=../evil --description f.003001bin=f.003001bin f.003003bin=f.003003bin
check "two descriptions: a.par2 is made" [ -s "$dir/a.par2" ]
rm "$dir/f.003002bin"
cp -r "$dir" "$dir.kept"
run check "$(win "$dir")"
check "two descriptions: check does not call it repairable" eval '[ "$status" -eq 1 ] && ! contains "$out" "repairable:" &&
  contains "$out" "002: its recovery data gives it two MD5s or slice checksums, and it matches none; not repairable now"'
run repair "$(win "$dir")"
check "two descriptions: repair refuses, changing nothing" eval '[ "$status" -eq 1 ] && same_files "$dir" "$dir.kept" &&
  contains "$err" "piecetool: f.bin: not repaired: 002: its recovery data gives it two MD5s"'
mkdir -p "$work/described.out"
run assemble "$(win "$dir")" "$(win "$work/described.out")" --delete
check "two descriptions: assemble --delete joins nothing and deletes nothing" eval '[ "$status" -ne 0 ] &&
  same_files "$dir" "$dir.kept" && [ -z "$(ls -A "$work/described.out")" ]'

# 2. A recovery packet of the genuine set's exponent 0 with other data, read first, 002
# missing: repair comes out with the genuine bytes, whether exponent 1 is there to be used
# instead or the genuine packet of exponent 0 must be tried once the first result fails.
# Each row: label @ the craft arguments for a.par2 @ a volume taken away, or -.
packet_cases=(
  "a packet that rebuilds the attacker's bytes, exponent 1 there@forge a.par2 f.bin.par2 f.003002bin=../evil f.003001bin=f.003001bin f.003003bin=f.003003bin@-"
  "a packet that rebuilds the attacker's bytes, the only other of its exponent@forge a.par2 f.bin.par2 f.003002bin=../evil f.003001bin=f.003001bin f.003003bin=f.003003bin@f.bin.vol1+1.par2"
  "a garbage packet of the right length, exponent 1 there@garbage a.par2 f.bin.par2 0@-"
  "a garbage packet of the right length, the only other of its exponent@garbage a.par2 f.bin.par2 0@f.bin.vol1+1.par2"
)
n=0
for row in "${packet_cases[@]}"; do
  IFS='@' read -r label arguments away <<<"$row"
  n=$((n + 1))
  dir=$work/packet$n
  genuine "$dir"
  read -ra words <<<"$arguments"
  craft "$dir" "${words[@]}"
  check "$label: a.par2 is made" [ -s "$dir/a.par2" ]
  [ "$away" = - ] || rm "$dir/$away"
  rm "$dir/f.003002bin"
  run check "$(win "$dir")"
  check "$label: check calls it repairable" eval 'contains "$out" "f.bin  2 of 3  missing 002; repairable"'
  mkdir -p "$work/packet$n.out"
  run assemble "$(win "$dir")" "$(win "$work/packet$n.out")" --delete
  check "$label: assemble rebuilds and joins the genuine bytes" eval '[ "$status" -eq 0 ] &&
    contains "$err" "piecetool: f.bin: repaired: 002 (it was missing)" && cmp -s "$work/packet$n.out/f.bin" "$work/src/f.bin"'
done

# 3. An 816-byte PAR2 file whose files' slice counts wrap a 64-bit sum (four of 2^64-4
# bytes and one of 28, slices of 4) beside the genuine set, 002 missing: the genuine set
# is reported and repaired, the file is named with why, in words of piecetool's own.
dir=$work/wrapping
genuine "$dir"
craft "$dir" wrapping a.par2
check "wrapping: a.par2 is made, 816 bytes" [ "$(stat -c %s "$dir/a.par2" 2>/dev/null)" = 816 ]
rm "$dir/f.003002bin"
said="a.par2  no usable recovery data: its files make more than the 32768 slices PAR 2.0 allows"
run check "$(win "$dir")"
check "wrapping: check reports the genuine set and names a.par2 with why" eval '[ "$status" -eq 1 ] &&
  contains "$out" "f.bin  2 of 3  missing 002; repairable" && contains "$out" "$said"'
check "wrapping: check says nothing of the runtime's" no_runtime_words "$out$err"
run repair "$(win "$dir")"
check "wrapping: repair rebuilds the genuine piece and names a.par2" eval '[ "$status" -eq 1 ] &&
  contains "$err" "piecetool: f.bin: repaired: 002 (it was missing)" && contains "$err" "piecetool: ${said/  /: }" &&
  cmp -s "$dir/f.003002bin" "$work/genuine/f.003002bin"'
check "wrapping: repair says nothing of the runtime's" no_runtime_words "$out$err"
mkdir -p "$work/wrapping.out"
run assemble "$(win "$dir")" "$(win "$work/wrapping.out")"
check "wrapping: assemble joins the genuine file" eval 'cmp -s "$work/wrapping.out/f.bin" "$work/src/f.bin" &&
  contains "$err" "piecetool: ${said/  /: }"'
check "wrapping: assemble says nothing of the runtime's" no_runtime_words "$out$err"

# 4. Memory: 16 one-byte pieces that a 4 KB PAR2 file claims at a slice each, the
# largest slice the build holds (256 MiB; 64 MiB for 32 bits). Checking them holds no
# slice: the peak stays near a check's own (about 32 MiB), far below the gigabytes that
# holding each claimed slice once took.
case $tool in *win32*) claim=$((64 << 20)) ;; *) claim=$((256 << 20)) ;; esac
dir=$work/claims
mkdir -p "$dir"
craft "$dir" claims a.par2 "$claim" q 16
for i in $(seq -w 1 16); do printf 'x' >"$dir/q.0160${i}x"; done
check "claims: a.par2 is made" [ -s "$dir/a.par2" ]
run_tool "$peak_tool" "$tool" check "$(win "$dir")"
peak=$(sed -n 's/^peak working set: \([0-9]*\).*/\1/p' <<<"$err")
check "claims: check reads the set and says the pieces are not repairable" eval '[ "$status" -eq 1 ] &&
  contains "$out" "q.x  16 of 16  complete; not repairable: 16 pieces bad"'
check "claims: the peak working set of check stays under 100 MiB (it was $peak MiB)" eval '[ -n "$peak" ] && [ "$peak" -lt 100 ]'

# 5. What check says is what repair does. Each row: label @ the set (a function below
# that makes it in DIR) @ the why both give. Neither rebuilds anything.
too_many() {  # 8193 slices of 4 bytes, all lost, and 8193 recovery packets
  head -c $((8193 * 4)) /dev/urandom >"$work/g8193"
  craft "$1" set g.par2 --slice 4 --recovery 0 ../g8193=g.001001x
  craft "$1" garbage g.vol.par2 g.par2 0 8193
}
dependent() {  # exponents 0 and 21845: c^21845 is the same for the constants of slices 0 and 2
  head -c 3072 /dev/urandom >"$work/h"
  craft "$1" set g.par2 --slice 1024 --recovery 1 ../h=g.001001x
  craft "$1" set g.vol.par2 --slice 1024 --recovery 1 --first 21845 ../h=g.001001x
  cp "$work/h" "$1/g.001001x"
  flip "$1/g.001001x" 0
  flip "$1/g.001001x" 2048
}
too_much_work() {  # 2048 slices of 4 bytes, all lost: solving for them is minutes' work for 8 KiB
  head -c 8192 /dev/urandom >"$work/g8k"
  craft "$1" set g.par2 --slice 4 --recovery 2048 ../g8k=g.001001x
}
long=$(printf '\xc3\xa9%.0s' $(seq 130))  # 130 characters, 260 bytes of UTF-8
long_name() {  # a missing piece whose name, with its 8 more, Wine cannot make
  head -c 100 /dev/urandom >"$work/l"
  craft "$1" set g.par2 --slice 100 --recovery 1 "../l=$(printf '%%C3%%A9%.0s' $(seq 130)).001001x"
}
unrepairable_cases=(
  "a name the file system cannot hold@long_name@$long.001001x cannot be made here: its name is 268 bytes of UTF-8, and under Wine a name holds at most 255"
  "more slices than are rebuilt at once@too_many@8193 slices would have to be rebuilt, more than the 8192 rebuilt at once"
  "recovery slices not independent@dependent@its recovery slices cannot rebuild these slices (no 2 of them are independent)"
  "more work than the data's size warrants@too_much_work@rebuilding its 2048 slices of 4 bytes would take more work than their size warrants (about 25770 million field operations to solve for them, where 9127 million are allowed)"
)
n=0
for row in "${unrepairable_cases[@]}"; do
  IFS='@' read -r label make why <<<"$row"
  n=$((n + 1))
  dir=$work/unrepairable$n
  mkdir -p "$dir"
  "$make" "$dir"
  check "$label: the set is made" [ -s "$dir/g.par2" ]
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "$label: check calls it not repairable, with why" eval '[ "$status" -eq 1 ] && contains "$out" "; not repairable: $why; "'
  run repair "$(win "$dir")"
  check "$label: repair refuses with the same why" eval '[ "$status" -eq 1 ] && contains "$err" ".x: cannot be repaired: $why; "'
  check "$label: repair changes nothing" same_files "$dir" "$dir.kept"
done
# The control: the floor of that work is no bar to a sane set of the finest slices, 32768
# of 4 bytes with 300 of them damaged.
dir=$work/finest
mkdir -p "$dir"
head -c $((32768 * 4)) /dev/urandom >"$work/k"
craft "$dir" set k.par2 --slice 4 --recovery 300 ../k=k.001001x
cp "$work/k" "$dir/k.001001x"
for i in $(seq 0 299); do flip "$dir/k.001001x" $((i * 400)); done
run check "$(win "$dir")"
check "the finest slices: check calls it repairable" eval 'contains "$out" "repairable: 1 piece bad (001 damaged), 300 slices to rebuild"'
run repair "$(win "$dir")"
check "the finest slices: repair rebuilds it" eval '[ "$status" -eq 0 ] && cmp -s "$dir/k.001001x" "$work/k"'

# 6. Garbage packets under the genuine set's id for its exponents 0 and 1, and one for an
# exponent of its own (100), in one file read first, 002 missing: the slice that exponent
# 100 gives fails its checksums, and the genuine packets are tried in its place. The
# control takes the genuine packets away: every choice fails, and nothing is changed.
# Each row: label @ the volumes taken away @ what repair says.
spare_cases=(
  "garbage for a new exponent beside the genuine packets@-@piecetool: f.bin: repaired: 002 (it was missing)"
  "garbage only, the genuine packets gone@f.bin.vol0+1.par2 f.bin.vol1+1.par2@piecetool: f.bin: not repaired: f.003002bin rebuilt does not match the recovery data's slice checksums with any of the 3 choices tried among its recovery packets"
)
n=0
for row in "${spare_cases[@]}"; do
  IFS='@' read -r label away said <<<"$row"
  n=$((n + 1))
  dir=$work/spare$n
  genuine "$dir"
  craft "$dir" garbage a1 f.bin.par2 0 2
  craft "$dir" garbage a2 f.bin.par2 100 1
  cat "$dir/a1" "$dir/a2" >"$dir/a.par2" && rm -f "$dir/a1" "$dir/a2"
  check "$label: a.par2 is made" [ -s "$dir/a.par2" ]
  [ "$away" = - ] || (cd "$dir" && rm $away)
  rm "$dir/f.003002bin"
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "$label: check calls it repairable" eval 'contains "$out" "f.bin  2 of 3  missing 002; repairable"'
  run repair "$(win "$dir")"
  check "$label: repair says so" eval 'contains "$err" "$said"'
  if [ "$away" = - ]; then
    check "$label: repair rebuilds the genuine piece" eval '[ "$status" -eq 0 ] &&
      cmp -s "$dir/f.003002bin" "$work/genuine/f.003002bin"'
  else
    check "$label: repair refuses, changing nothing" eval '[ "$status" -eq 1 ] && same_files "$dir" "$dir.kept"'
  fi
done

finish_checks
