#!/usr/bin/env bash
# Which recovery set piecetool uses, when PAR2 files from anywhere stand beside the pieces:
# a set that no file there bears out, or that a checksum file disproves, rewrites nothing;
# a repair whose result does not check goes on to the next set; names are compared as the
# file system compares them; recovery files another set still needs stay after
# assemble --delete; files of many sets cost one line each and do not keep the genuine
# set from being read. The hostile files are named so that they are read first.
#   hostile_choice_test.sh PIECETOOL PAR2_CRAFT
set -u
tool=$1 craft_tool=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
# craft DIR ARGS...: par2_craft run in DIR (its FILE=NAME paths relative to DIR).
craft() { local dir=$1; shift; (cd "$dir" && wine "$craft_tool" "$@" </dev/null >/dev/null 2>&1); }
same_files() { diff -r "$1" "$2" >/dev/null; }  # byte for byte, the same names
pieces_are_original() { cat "$1"/f.003* | cmp -s - "$work/src/f.bin"; }
# The genuine set: f.bin (2500 bytes) in three pieces of 1 KiB, with a checksum file and
# recovery data that can rebuild any one piece, kept as $work/genuine.
mkdir -p "$work/src" "$work/genuine"
head -c 2500 /dev/urandom >"$work/src/f.bin"
wine "$tool" divide "$(win "$work/src")" "$(win "$work/genuine")" 1K --recovery 40 --checksum </dev/null >/dev/null 2>&1
check "the genuine set is made" eval '[ -e "$work/genuine/f.003003bin" ] && [ -e "$work/genuine/f.bin.par2" ] && [ -e "$work/genuine/f.bin.sha256" ]'
# Other data of the same lengths.
for i in 1 2 3; do head -c "$(stat -c %s "$work/genuine/f.00300${i}bin")" /dev/urandom >"$work/other$i"; done
# pieces DIR: the genuine pieces alone; genuine DIR: with their recovery data too.
pieces() { mkdir -p "$1/out" && cp "$work/genuine"/f.003* "$1/"; }
genuine() { pieces "$1" && cp "$work/genuine"/*.par2 "$1/"; }

# 1. A foreign set under the pieces' names and no genuine recovery data: without a
# checksum file, not one slice of any piece matches it; with one, piece 001 is the genuine
# one and the checksum file vouches for the other two. Either way it is not used: check
# says why, repair changes nothing, assemble --delete joins the original. Each row: label @
# what a.par2 covers (FILE=NAME) @ checksum file or not @ what is said of a.par2.
foreign_cases=(
  "no slice matches@../other1=f.003001bin ../other2=f.003002bin ../other3=f.003003bin@no@a.par2 cannot be used: it describes other files under these names: not one slice of the files there matches it; nothing is changed"
  "the checksum file vouches for the pieces@f.003001bin=f.003001bin ../other2=f.003002bin ../other3=f.003003bin@yes@checksums match; a.par2 cannot be used: it describes f.00300"
)
n=0
for row in "${foreign_cases[@]}"; do
  IFS='@' read -r label covers sums said <<<"$row"
  n=$((n + 1))
  dir=$work/foreign$n
  pieces "$dir"
  [ "$sums" == yes ] && cp "$work/genuine/f.bin.sha256" "$dir/"
  # shellcheck disable=SC2086
  craft "$dir" set a.par2 --slice 1024 --recovery 3 $covers
  check "foreign, $label: a.par2 is made" [ -s "$dir/a.par2" ]
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "foreign, $label: check says why a.par2 is not used, exit 1" eval '[ "$status" -eq 1 ] && contains "$out" "f.bin  3 of 3  complete; " && contains "$out" "$said"'
  [ "$sums" == yes ] && check "foreign, $label: check says the checksum file outranks a.par2" contains "$out" "bin otherwise than the file there, which f.bin.sha256 matches"
  run repair "$(win "$dir")"
  check "foreign, $label: repair rewrites nothing" eval '[ "$status" -eq 1 ] && same_files "$dir" "$dir.kept" && ! contains "$err" "repaired:"'
  run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
  check "foreign, $label: assemble --delete joins the original" cmp -s "$dir/out/f.bin" "$work/src/f.bin"
  check "foreign, $label: the pieces are deleted, a.par2 stays" eval '! ls "$dir"/f.003* >/dev/null 2>&1 && cmp -s "$dir/a.par2" "$dir.kept/a.par2"'
done
# The control: with a piece lost, the genuine data rebuilds it though a.par2 is read first.
dir=$work/foreign_control
genuine "$dir"
craft "$dir" set a.par2 --slice 1024 --recovery 3 ../other1=f.003001bin ../other2=f.003002bin ../other3=f.003003bin
rm "$dir/f.003002bin"
run repair "$(win "$dir")"
check "foreign, a piece lost: the genuine data rebuilds it" eval 'contains "$err" "f.bin: repaired: 002 (it was missing)" && pieces_are_original "$dir"'

# 2. A foreign set with the genuine set's very file descriptions, 512-byte slices and six
# recovery slices of garbage, read first and chosen for its slices: its rebuilt piece does
# not check, so the genuine set rebuilds it, and nothing is written from the garbage.
dir=$work/garbage
genuine "$dir"
decoys=()
for e in 0 1 2 3 4 5; do decoys+=(--decoy "$e:512"); done
craft "$dir" set a.par2 --slice 512 "${decoys[@]}" f.003001bin=f.003001bin f.003002bin=f.003002bin f.003003bin=f.003003bin
rm "$dir/f.003002bin"
run check "$(win "$dir")"
check "garbage slices: check chooses the set of more slices" contains "$out" "f.bin  2 of 3  missing 002; repairable: 1 piece bad (002 missing), 2 slices to rebuild, and its recovery data holds 6"
run repair "$(win "$dir")"
check "garbage slices: repair falls back to the genuine set, exit 0" eval '[ "$status" -eq 0 ] && contains "$err" "f.bin: repaired: 002 (it was missing), from f.bin.par2 (not repaired before that; a.par2: f.003002bin rebuilt does not match"'
check "garbage slices: the pieces are the original" pieces_are_original "$dir"
dir=$work/garbage_only
pieces "$dir"
craft "$dir" set a.par2 --slice 512 "${decoys[@]}" f.003001bin=f.003001bin f.003002bin=f.003002bin f.003003bin=f.003003bin
rm "$dir/f.003002bin"
cp -r "$dir" "$dir.kept"
run repair "$(win "$dir")"
check "garbage slices alone: not repaired, nothing written, exit 1" eval '[ "$status" -eq 1 ] && contains "$err" "f.bin: not repaired: f.003002bin rebuilt does not match" && same_files "$dir" "$dir.kept"'

# 3. Two all-gone sets whose names differ in letter case beyond ASCII (é and É), and two
# sets in one PAR2 file under the same names: the file system takes each pair for one
# file, so neither set is used, and a file holding both is named once. Each row: label @
# the names' stem (%XX a byte) in the first and second set @ whether in one file @ said.
head -c 700 /dev/urandom >"$work/g1"; head -c 700 /dev/urandom >"$work/g2"
head -c 700 /dev/urandom >"$work/g3"; head -c 700 /dev/urandom >"$work/g4"
case_cases=(
  "é and É@%C3%A9@%C3%89@no@a.par2  not used: it and b.par2 describe é.002001x two ways, and the files there cannot tell which is right; nothing is changed by either"
  "two sets in one file@g@g@yes@a.par2  not used: it and another set in the same file describe g.002001x two ways, and the files there cannot tell which is right; nothing is changed by either; and so for 1 other recovery set in it"
)
n=0
for row in "${case_cases[@]}"; do
  IFS='@' read -r label first second together said <<<"$row"
  n=$((n + 1))
  dir=$work/case$n
  mkdir -p "$dir"
  craft "$dir" set a.par2 --slice 700 --recovery 2 "../g1=$first.002001x" "../g2=$first.002002x"
  craft "$dir" set b.par2 --slice 700 --recovery 2 "../g3=$second.002001x" "../g4=$second.002002x"
  if [ "$together" == yes ]; then cat "$dir/b.par2" >>"$dir/a.par2" && rm "$dir/b.par2"; fi
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "$label: check names the refusal once, exit 1" eval '[ "$status" -eq 1 ] && contains "$out" "$said" && [ "$(grep -c "^a.par2 " <<<"$out")" -eq 1 ]'
  run repair "$(win "$dir")"
  check "$label: repair makes nothing, exit 1" eval '[ "$status" -eq 1 ] && same_files "$dir" "$dir.kept"'
done

# 4. assemble --delete and one recovery set (par2cmdline's) over two sets of pieces: while
# a piece of the other set is still in SOURCE, its recovery files stay, and it is said.
# Each row: label @ pieces of b removed @ the recovery files kept (yes or no).
share_cases=(
  "a piece of b still there@b.003002y b.003003y@yes"
  "every piece of b gone@b.003001y b.003002y b.003003y@no"
)
for row in "${share_cases[@]}"; do
  IFS='@' read -r label removed kept <<<"$row"
  dir=$work/share_${kept}
  mkdir -p "$dir/out"
  for name in a.002001x a.002002x b.003001y b.003002y b.003003y; do head -c 1500 /dev/urandom >"$dir/$name"; done
  cat "$dir/a.002001x" "$dir/a.002002x" >"$work/a.x"
  (cd "$dir" && par2 create -s500 -c2 all.par2 a.002001x a.002002x b.003001y b.003002y b.003003y -qq >/dev/null 2>&1)
  # shellcheck disable=SC2086
  (cd "$dir" && rm $removed)
  run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
  check "shared recovery files, $label: a.x is joined and its pieces deleted" eval 'cmp -s "$dir/out/a.x" "$work/a.x" && ! [ -e "$dir/a.002001x" ]'
  if [ "$kept" == yes ]; then
    check "shared recovery files, $label: all.par2 and its volumes stay" eval '[ "$(ls "$dir"/*.par2 | wc -l)" -eq 3 ] && [ -e "$dir/b.003001y" ]'
    check "shared recovery files, $label: said, with why" contains "$err" "piecetool: a.x: kept all.par2 and 2 other files: they hold recovery data of b.003001y, which is still here"
  else
    check "shared recovery files, $label: all.par2 and its volumes go" eval '! ls "$dir"/*.par2 >/dev/null 2>&1'
  fi
done

# 5. PAR2 files read first that hold sets that cannot be used, or many tiny sets: the
# genuine set beside them is checked and a lost piece rebuilt, and each file is named in
# one line. Where two files are written (a.par2 and b.par2), each fits the 64 MiB reading
# budget alone and the two do not, on either bitness, so that the second and then the
# genuine files are read only when the sets before them make way. Each row: label @
# par2_craft shape and count @ how many files @ what is said of a.par2.
budget_cases=(
  "recovery packets each of its own set@lone-recovery 112000@2@recovery sets of it, which could not have been used ("
  "Main packets of files described nowhere@mains 145000@2@a.par2  no usable recovery data: a file of its main packet is described in none of the PAR2 files here; and so for "
  "20000 tiny sets, every file gone@tiny-sets 20000@1@s019999.x  0 of 1  missing 001; not repairable"
)
n=0
for row in "${budget_cases[@]}"; do
  IFS='@' read -r label shape files said <<<"$row"
  n=$((n + 1))
  dir=$work/budget$n
  genuine "$dir"
  # shellcheck disable=SC2086
  craft "$dir" ${shape%% *} a.par2 ${shape#* }
  [ "$files" -eq 2 ] && cp "$dir/a.par2" "$dir/b.par2"
  check "$label: the files are made" [ -s "$dir/a.par2" ]
  run check "$(win "$dir")"
  check "$label: the genuine set is checked" contains "$out" "f.bin  3 of 3  complete; recovery data matches"
  check "$label: a.par2 is named as it should be, exit 1" eval '[ "$status" -eq 1 ] && contains "$out" "$said"'
  check "$label: each file in one line at most" eval '[ "$(grep -c "^a.par2 " <<<"$out")" -le 1 ] && [ "$(grep -c "^b.par2 " <<<"$out")" -le 1 ]'
  rm "$dir/f.003002bin"
  run repair "$(win "$dir")"
  check "$label: the lost piece is rebuilt" eval 'contains "$err" "f.bin: repaired: 002 (it was missing)" && pieces_are_original "$dir"'
done

# 6. One file read first that agrees with the genuine set on the bytes it adds: under the
# genuine set's id, a second description of piece 002 with other data's MD5 (and a
# recovery packet worked out for it), beside a set of its own that describes 001 and 003
# as they are and 002 as that other data, with a recovery slice to rebuild it. No
# checksum file. With 002 lost, the two sets describe 002 two ways (the genuine one both
# ways) and nothing tells which is right: nothing is rebuilt, joined or deleted. With
# every piece there, the genuine set finds them whole (002 matches one of its MD5s) and
# the original is joined.
head -c "$(stat -c %s "$work/genuine/f.003002bin")" /dev/urandom >"$work/evil"
agreeing() {  # agreeing DIR: a.par2 of both kinds of packets, the genuine set beside it
  genuine "$1"
  craft "$1" forge added.par2 f.bin.par2 f.003002bin=../evil --description f.003001bin=f.003001bin f.003003bin=f.003003bin
  craft "$1" set own.par2 --slice 1024 --recovery 1 f.003001bin=f.003001bin ../evil=f.003002bin f.003003bin=f.003003bin
  cat "$1/added.par2" "$1/own.par2" >"$1/a.par2" && rm "$1/added.par2" "$1/own.par2"
}
dir=$work/agreeing
agreeing "$dir"
check "agreeing: a.par2 is made" [ -s "$dir/a.par2" ]
rm "$dir/f.003002bin"
cp -r "$dir" "$dir.kept"
run check "$(win "$dir")"
check "agreeing, 002 lost: check calls nothing repairable" eval '[ "$status" -eq 1 ] && ! contains "$out" "repairable: " && contains "$out" "describe f.003002bin two ways"'
run repair "$(win "$dir")"
check "agreeing, 002 lost: repair rebuilds nothing" eval '[ "$status" -eq 1 ] && ! contains "$err" "f.bin: repaired:" && same_files "$dir" "$dir.kept"'
run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
check "agreeing, 002 lost: assemble --delete joins and deletes nothing" eval '[ "$status" -eq 1 ] && same_files "$dir" "$dir.kept"'
dir=$work/agreeing_whole
agreeing "$dir"
run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
check "agreeing, every piece there: the original is joined, a.par2's own set named" eval 'cmp -s "$dir/out/f.bin" "$work/src/f.bin" && contains "$err" "a.par2: not used: it describes f.003002bin otherwise than the file there"'

# 7. The same set of its own alone beside the intact pieces (no genuine recovery data, no
# checksum file): 001 and 003 bear it out, but not one slice of 002 matches it, so what it
# holds for 002 may be another file's: 002 is never rewritten. The controls: with the
# genuine recovery data, a 002 of other bytes is kept too, and an empty 002 (no byte to
# lose) is rebuilt.
dir=$work/stranger_piece
pieces "$dir"
craft "$dir" set a.par2 --slice 1024 --recovery 1 f.003001bin=f.003001bin ../evil=f.003002bin f.003003bin=f.003003bin
cp -r "$dir" "$dir.kept"
run check "$(win "$dir")"
check "stranger's 002: check says 002 stands in the way" eval '[ "$status" -eq 1 ] && contains "$out" "002: not one of its slices matches its recovery data, which may be another file'"'"'s under its name: its bytes are kept" && ! contains "$out" "; repairable: "'
run repair "$(win "$dir")"
check "stranger's 002: repair rewrites nothing" eval '[ "$status" -eq 1 ] && ! contains "$err" "f.bin: repaired:" && same_files "$dir" "$dir.kept"'
run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
check "stranger's 002: assemble --delete never joins the stranger's bytes" eval '! cmp -s "$dir/out/f.bin" <(cat "$dir.kept/f.003001bin" "$work/evil" "$dir.kept/f.003003bin") && cmp -s "$dir/f.003002bin" "$dir.kept/f.003002bin"'
dir=$work/other_bytes
genuine "$dir"
cp "$work/other2" "$dir/f.003002bin"
run repair "$(win "$dir")"
check "genuine data, 002 of other bytes: kept and said so" eval '[ "$status" -eq 1 ] && contains "$err" "002: not one of its slices matches" && cmp -s "$dir/f.003002bin" "$work/other2"'
dir=$work/empty_piece
genuine "$dir"
: >"$dir/f.003002bin"
run repair "$(win "$dir")"
check "genuine data, 002 empty: rebuilt" eval '[ "$status" -eq 0 ] && contains "$err" "f.bin: repaired: 002 (it was damaged)" && pieces_are_original "$dir"'

finish_checks
