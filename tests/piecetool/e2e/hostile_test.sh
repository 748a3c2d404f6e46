#!/usr/bin/env bash
# Recovery data from anywhere: PAR2 files crafted by the tests' own writer (par2_craft),
# as an attacker or a damaged download makes them, beside genuine sets of pieces. No name
# from a PAR2 file reaches a file outside its directory or a file under another spelling;
# a set whose files are whole is never rewritten for another; sizes and counts are bounded
# before use; every PAR2 file that cannot be used is named, with why (the hostile files
# named so that they are read before the genuine ones); a stopped call's
# leftovers go with the next repair; a piece another program holds is said so.
#   hostile_test.sh PIECETOOL PAR2_CRAFT LEAVE_TEMPORARY HOLD_OPEN
set -u
tool=$1 craft_tool=$2 leaver=$3 holder=$4
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
# craft DIR ARGS...: par2_craft run in DIR (its FILE=NAME paths relative to DIR).
craft() { local dir=$1; shift; (cd "$dir" && wine "$craft_tool" "$@" </dev/null >/dev/null 2>&1); }
same_files() { diff -r "$1" "$2" >/dev/null; }  # byte for byte, the same names
has_temporaries() { ls -A "$1" | grep -qE '^pfs?[0-9a-f]+_[0-9a-f]+\.tmp$'; }
no_temporaries() { ! has_temporaries "$1"; }
# The genuine set: f.bin (2500 bytes) in three pieces of 1 KiB, with recovery data that
# can rebuild any one piece (f.bin.par2 and its volumes), kept as $work/genuine.
mkdir -p "$work/src" "$work/genuine"
head -c 2500 /dev/urandom >"$work/src/f.bin"
wine "$tool" divide "$(win "$work/src")" "$(win "$work/genuine")" 1K --recovery 40 </dev/null >/dev/null 2>&1
check "the genuine set is made" eval '[ -e "$work/genuine/f.003003bin" ] && [ -e "$work/genuine/f.bin.par2" ]'
# Other data of the same lengths, a set that could rebuild all three pieces.
for i in 1 2 3; do head -c "$(stat -c %s "$work/genuine/f.00300${i}bin")" /dev/urandom >"$work/other$i"; done
genuine() { mkdir -p "$1" && cp "$work/genuine"/* "$1/"; }

# 1. Names a PAR2 file gives, each alone in a directory DIR inside OUTER, which holds
# victim.txt: the name is refused when the file is read, nothing is written anywhere, and
# the PAR2 file is named with why. Each row: label @ name (%XX a byte) @ what is said.
long_tail=$(printf 'l%.0s' $(seq 292))  # 300 characters in all
name_cases=(
  "a backslash path out of the directory@x.001001y\\..\\..\\victim.txt@names a file outside the directory: 'x.001001y\\..\\..\\victim.txt'"
  "a slash path out of the directory@x.001001y/../../victim.txt@names a file outside the directory: 'x.001001y/../../victim.txt'"
  "a drive-relative name@x.001001C:victim.txt@names a file outside the directory"
  "a trailing dot@x.001001y.@names a file Windows reads as another: 'x.001001y.' ends in a dot or a blank"
  "a trailing blank@x.001001y @names a file Windows reads as another: 'x.001001y ' ends in a dot or a blank"
  "a NUL inside@x.001001y%00q@names a file Windows reads as another: 'x.001001y<NUL>q' holds a NUL"
  "a control character@x.001001y%01@names a file Windows cannot hold: 'x.001001y<U+0001>'"
  "a double quote@x.001001y\"@names a file Windows cannot hold"
  "the device con.@con.001001x@names a device, not a file: 'con.001001x'"
  "the device aux.@aux.001001x@names a device, not a file: 'aux.001001x'"
  "the device com1.@com1.001001x@names a device, not a file: 'com1.001001x'"
  "the device COM1 with a blank@COM1 .001001x@names a device, not a file"
  "the device lpt2.@lpt2.001001x@names a device, not a file"
  "300 characters@l.001001$long_tail@names a file longer than any Windows name: 'l.001001lll"
  "no UTF-8@x.001001%FF%FE@names a file in bytes that are no UTF-8 text: 'x.001001<0xFF><0xFE>'"
)
printf 'evil-evil-evil!' >"$work/evil.bin"
n=0
for row in "${name_cases[@]}"; do
  IFS='@' read -r label name said <<<"$row"
  n=$((n + 1))
  outer=$work/names$n
  dir=$outer/d
  mkdir -p "$dir/out"
  echo "precious data" >"$outer/victim.txt"
  cp "$work/evil.bin" "$outer/"
  craft "$dir" set x.par2 --slice 16 --recovery 1 "../evil.bin=$name"
  check "$label: the PAR2 file is made" [ -s "$dir/x.par2" ]
  cp -r "$outer" "$outer.kept"
  run check "$(win "$dir")"
  check "$label: check exits 1" [ "$status" -eq 1 ]
  check "$label: check names the PAR2 file and why" contains "$out" "x.par2  $said"
  run repair "$(win "$dir")"
  check "$label: repair exits 1, naming the file" eval '[ "$status" -eq 1 ] && contains "$err" "piecetool: x.par2: $said"'
  run assemble "$(win "$dir")" "$(win "$dir/out")"
  check "$label: nothing written in or beside the directory" same_files "$outer" "$outer.kept"
done
# The control: the bare name is rebuilt, inside the directory.
dir=$work/bare
mkdir -p "$dir"
craft "$dir" set x.par2 --slice 16 --recovery 1 "../evil.bin=x.001001y"
run repair "$(win "$dir")"
check "a bare name: rebuilt in the directory, exit 0" eval '[ "$status" -eq 0 ] && cmp -s "$dir/x.001001y" "$work/evil.bin"'
check "a bare name: said" contains "$err" "piecetool: x.y: repaired: 001 (it was missing)"

# 2. A second PAR2 file whose names Win32 reads as the genuine pieces', with other data
# that could rebuild all three: it is refused, the genuine pieces stay as they are. Each
# row: label @ the name of piece # (# the index) @ what is said.
alias_cases=(
  "a trailing dot@f.00300#bin.@names a file Windows reads as another: 'f.00300"
  "a trailing blank@f.00300#bin @names a file Windows reads as another: 'f.00300"
  "another letter case@F.00300#BIN@names a file the directory holds under another name: 'F.00300"
  "a NUL and more@f.00300#bin%00q@names a file Windows reads as another: 'f.00300"
)
n=0
for row in "${alias_cases[@]}"; do
  IFS='@' read -r label pattern said <<<"$row"
  n=$((n + 1))
  dir=$work/alias$n
  genuine "$dir"
  mkdir -p "$dir/out"
  files=()
  for i in 1 2 3; do files+=("../other$i=${pattern//#/$i}"); done
  craft "$dir" set a.par2 --slice 1024 --recovery 3 "${files[@]}"
  cp -r "$dir" "$dir.kept"
  run check "$(win "$dir")"
  check "alias, $label: check finds the genuine set whole" contains "$out" "f.bin  3 of 3  complete; recovery data matches"
  check "alias, $label: check names the other file" eval '[ "$status" -eq 1 ] && contains "$out" "a.par2  $said"'
  run repair "$(win "$dir")"
  check "alias, $label: repair exits 1 and rewrites nothing" eval '[ "$status" -eq 1 ] && same_files "$dir" "$dir.kept"'
  run assemble "$(win "$dir")" "$(win "$dir/out")"
  check "alias, $label: assemble joins the genuine file" cmp -s "$dir/out/f.bin" "$work/src/f.bin"
done
# The control: another set's names are rebuilt beside the genuine set, which stays.
dir=$work/beside
genuine "$dir"
craft "$dir" set g.par2 --slice 1024 --recovery 3 ../other1=g.003001bin ../other2=g.003002bin ../other3=g.003003bin
cp -r "$dir" "$dir.kept"
run repair "$(win "$dir")"
check "another set's names: rebuilt, exit 0" eval '[ "$status" -eq 0 ] && contains "$err" "piecetool: g.bin: repaired: 001 (it was missing), 002 (it was missing), 003 (it was missing)"'
check "another set's names: its pieces hold its data" cmp -s "$dir/g.003002bin" "$work/other2"
check "another set's names: the genuine set stays" eval 'same_files <(cd "$dir" && cat f.003*) <(cd "$dir.kept" && cat f.003*)'

# 3. A foreign recovery set under the pieces' own names, same lengths, other data, more
# recovery slices: the set whose MD5s the pieces match wins; where no piece tells, neither.
foreign() {  # foreign DIR: the genuine set and a.par2 beside it
  genuine "$1"
  mkdir -p "$1/out"
  craft "$1" set a.par2 --slice 1024 --recovery 3 ../other1=f.003001bin ../other2=f.003002bin ../other3=f.003003bin
}
dir=$work/foreign
foreign "$dir"
run check "$(win "$dir")"
check "foreign set: check finds the pieces whole" contains "$out" "f.bin  3 of 3  complete; recovery data matches"
check "foreign set: check names it and why" eval '[ "$status" -eq 1 ] && contains "$out" "a.par2  not used: it describes f.003001bin otherwise than the file there, which f.bin.par2 matches"'
run assemble "$(win "$dir")" "$(win "$dir/out")" --delete
check "foreign set: assemble --delete joins the original" cmp -s "$dir/out/f.bin" "$work/src/f.bin"
dir=$work/foreign_lost
foreign "$dir"
rm "$dir/f.003002bin"
run repair "$(win "$dir")"
check "foreign set, a piece lost: the genuine data rebuilds it" eval 'contains "$err" "f.bin: repaired: 002 (it was missing)" && cat "$dir"/f.003* | cmp -s - "$work/src/f.bin"'
dir=$work/foreign_gone
foreign "$dir"
rm "$dir"/f.003*
cp -r "$dir" "$dir.kept"
run repair "$(win "$dir")"
check "foreign set, every piece gone: repair says it cannot tell, exit 1" eval '[ "$status" -eq 1 ] && contains "$err" "describe f.003001bin two ways, and the files there cannot tell which is right; nothing is changed by either"'
check "foreign set, every piece gone: nothing is made" same_files "$dir" "$dir.kept"

# 4. Slice sizes past what can be held or past the set's files, in a Main packet over one
# 100-byte file with a byte changed: named with why, never allocated. Each row: label @
# the slice size written @ what is said.
head -c 100 /dev/urandom >"$work/h.bin"
size_cases=(
  "2^32 + 16@4294967312@h.bin.par2  no usable recovery data: its slices of 4294967312 bytes are larger than the"
  "2^40@1099511627776@h.bin.par2  no usable recovery data: its slices of 1099511627776 bytes are larger than the"
  "2^63@9223372036854775808@h.bin.par2  no usable recovery data: its slices of 9223372036854775808 bytes are larger than the"
  "past the largest file@1024@h.bin.par2  no usable recovery data: its slices of 1024 bytes are larger than its largest file, of 100 bytes"
  "no multiple of 4@102@h.bin.par2  no usable recovery data: its slice size, 102 bytes, is no multiple of 4 above 0"
)
n=0
for row in "${size_cases[@]}"; do
  IFS='@' read -r label size said <<<"$row"
  n=$((n + 1))
  dir=$work/size$n
  mkdir -p "$dir"
  cp "$work/h.bin" "$dir/h.001001bin"
  craft "$dir" set h.bin.par2 --slice 100 --slice-field "$size" h.001001bin=h.001001bin
  flip "$dir/h.001001bin" 50
  run check "$(win "$dir")"
  check "slice size $label: check exits 1 and says why" eval '[ "$status" -eq 1 ] && contains "$out" "$said"'
done
dir=$work/size_control
mkdir -p "$dir"
cp "$work/h.bin" "$dir/h.001001bin"
craft "$dir" set h.bin.par2 --slice 100 h.001001bin=h.001001bin
flip "$dir/h.001001bin" 50
run check "$(win "$dir")"
check "slice size of the file: the damage is found" contains "$out" "h.bin  1 of 1  complete; not repairable: 1 piece bad (001 damaged)"

# 5, 6, 10 and more: PAR2 files of the shapes that cost work or memory, or hold nothing
# usable, beside the genuine set: the genuine set is checked, the file named. Each row:
# label @ par2_craft shape and counts (or "random BYTES") @ what is said of a.vol0+1.par2.
shape_cases=(
  "random bytes@random 100000@no usable recovery data: it holds no packet of a recovery set"
  "damaged packets only@damaged 5@no usable recovery data: its 5 packets are all damaged"
  "a false header every 64 bytes@false-headers 1048576@no usable recovery data: its 16384 packets are all damaged"
  "65536 set ids@set-ids 65536@no usable recovery data: it holds no packet of a recovery set"
  "recovery packets of a set with no Main packet, exponents past 16 bits@tiny-slices 70000@no usable recovery data: its packets are of recovery sets whose main packet is in none of the PAR2 files here"
  "File Descriptions of 16 MiB@long-descriptions 2 16777216@no usable recovery data: its 2 packets are all damaged"
  "more Main packets than the budget keeps@mains 300000@not read: what it holds would take more than the 64 MiB that piecetool keeps of all recovery files"
)
n=0
for row in "${shape_cases[@]}"; do
  IFS='@' read -r label shape said <<<"$row"
  n=$((n + 1))
  dir=$work/shape$n
  genuine "$dir"
  if [[ $shape == random* ]]; then head -c "${shape#random }" /dev/urandom >"$dir/a.vol0+1.par2"
  else craft "$dir" ${shape%% *} a.vol0+1.par2 ${shape#* }; fi
  check "$label: the file is made" [ -s "$dir/a.vol0+1.par2" ]
  run check "$(win "$dir")"
  check "$label: the genuine set is checked" contains "$out" "f.bin  3 of 3  complete; recovery data matches"
  check "$label: the file is named, exit 1" eval '[ "$status" -eq 1 ] && contains "$out" "a.vol0+1.par2  $said"'
done
# Alone in a directory, such a file is still named (never "no pieces").
dir=$work/alone
mkdir -p "$dir"
head -c 100000 /dev/urandom >"$dir/x.vol0+1.par2"
run check "$(win "$dir")"
check "a PAR2 file of random bytes alone: named, exit 1" eval '[ "$status" -eq 1 ] && [ "$out" == "x.vol0+1.par2  no usable recovery data: it holds no packet of a recovery set" ]'
wine "$tool" check "$(win "$dir")" --json >"$work/alone.json" 2>/dev/null
check "--json names it in recoveryFiles" node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const f = r.recoveryFiles[0];
  process.exit(!r.ok && f.name === "x.vol0+1.par2" && f.problem && f.what === "no usable recovery data" ? 0 : 1);' "$work/alone.json"

# A second recovery packet for one exponent, of another length, before or after the
# genuine one: it is damage, and the genuine one rebuilds the lost piece.
for where in --decoy --decoy-after; do
  dir=$work/dup$where
  mkdir -p "$dir"
  cp "$work/genuine"/f.003* "$dir/"
  craft "$dir" set f.bin.par2 --slice 1024 --recovery 1 "$where" 0:2048 f.003001bin=f.003001bin f.003002bin=f.003002bin f.003003bin=f.003003bin
  rm "$dir/f.003002bin"
  run repair "$(win "$dir")"
  check "a duplicate exponent of another length ($where): the piece is rebuilt" eval '[ "$status" -eq 0 ] && cat "$dir"/f.003* | cmp -s - "$work/src/f.bin"'
done

# 9. A par2cmdline set that covers one more file beside the pieces: used, and the file
# that stands in the way is named when it is not whole.
dir=$work/notes
mkdir -p "$dir/src" "$dir/p"
head -c 30000 /dev/urandom >"$dir/src/f.bin"
wine "$tool" divide "$(win "$dir/src")" "$(win "$dir/p")" 10K </dev/null >/dev/null 2>&1
head -c 3000 /dev/urandom >"$dir/p/notes.txt"
(cd "$dir/p" && par2 create -s4000 -r45 x.par2 f.003001bin f.003002bin f.003003bin notes.txt -qq >/dev/null 2>&1)
cp -r "$dir/p" "$dir/q"
rm "$dir/p/f.003002bin"
run repair "$(win "$dir/p")"
check "a set that covers notes.txt too: repaired, exit 0" eval '[ "$status" -eq 0 ] && contains "$err" "f.bin: repaired: 002 (it was missing)"'
check "a set that covers notes.txt too: the pieces are the original" cat "$dir/p"/f.003* | cmp -s - "$dir/src/f.bin"
rm "$dir/q/f.003002bin" "$dir/q/notes.txt"
run repair "$(win "$dir/q")"
check "notes.txt gone: repair names it, exit 1" eval '[ "$status" -eq 1 ] && contains "$err" "f.bin: not repaired: notes.txt is missing, and its recovery data needs it whole"'

# 8. A piece another program holds open is said so, never counted missing.
dir=$work/held
genuine "$dir"
rm "$dir/f.003001bin"
if hold "$dir/f.003003bin" read -; then
  run check "$(win "$dir")"
  check "a held piece: named with why" contains "$out" "003: cannot be read: another program has it open"
  check "a held piece: not counted missing" eval 'contains "$out" "missing 001;" && ! contains "$out" "001 003 missing"'
  run repair "$(win "$dir")"
  check "a held piece: repair says so, exit 1" eval '[ "$status" -eq 1 ] && contains "$err" "f.bin: not repaired: 003: cannot be read: another program has it open; without that, 1 piece bad (001 missing)"'
  let_go
else
  check "hold_open holds the piece" false
fi
run repair "$(win "$dir")"
check "the piece let go: repaired" eval '[ "$status" -eq 0 ] && cat "$dir"/f.003* | cmp -s - "$work/src/f.bin"'

# 7. What a stopped call left is reclaimed by the next repair and by assemble from the
# directory, as check says; a running call's temporary stays.
for command in repair assemble; do
  dir=$work/left_$command
  genuine "$dir"
  mkdir -p "$dir/out"
  wine "$leaver" "$(win "$dir")" 5000 </dev/null >/dev/null 2>&1
  check "$command: the stopped call's temporary is there" has_temporaries "$dir"
  run check "$(win "$dir")"
  check "$command: check says it goes with the next call" contains "$out" "left by a call that was stopped: 5000 bytes, removed by the next call into this directory"
  if [ "$command" == repair ]; then run repair "$(win "$dir")"
  else run assemble "$(win "$dir")" "$(win "$dir/out")" --delete; fi
  check "$command: the leftover is gone" eval '[ "$status" -eq 0 ] && no_temporaries "$dir"'
done
dir=$work/running
genuine "$dir"
rm -f "$work/ready"
wine "$leaver" "$(win "$dir")" 5000 "$(win "$work/ready")" </dev/null >/dev/null 2>&1 &
leaver_pid=$!
for tries in $(seq 500); do [ -e "$work/ready" ] && break; sleep 0.02; done
run repair "$(win "$dir")"
check "a running call's temporary: repair leaves it" has_temporaries "$dir"
rm -f "$work/ready"
wait "$leaver_pid"

finish_checks
