#!/usr/bin/env bash
# piecetool speaks as the shell's own tools do: options as they read theirs, every message
# of its own on standard error as "piecetool: NAME: why", and nothing asked for left undone
# without a word, with the exit status saying so.
#   messages_test.sh PIECETOOL HOLD_OPEN VERSION
set -u
tool=$1 holder=$2 version=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
# Every line on standard error is piecetool's own.
all_ours() { [ -z "$(grep -v '^piecetool: ' <<<"$err" | grep -v '^$' | grep -v "^Try 'piecetool --help'.$")" ]; }
random() { head -c "$2" /dev/urandom >"$1"; }
matches() { [[ $1 =~ $2 ]]; }

# 1. The command line. Each row: label @ arguments (| between words) @ status @ standard
# output @ standard error, both exactly.
hint="Try 'piecetool --help'."
option_cases=(
  "--version@--version@0@piecetool $version"$'\n'"piecefile.dll $version@"
  "-V@-V@0@piecetool $version"$'\n'"piecefile.dll $version@"
  "an unknown short option@-x@2@@piecetool: unknown option '-x'"$'\n'"$hint"
  "an unknown one among known ones@-vqx@2@@piecetool: unknown option '-x'"$'\n'"$hint"
  "an unknown long option@--frobnicate@2@@piecetool: unknown option '--frobnicate'"$'\n'"$hint"
  "a near miss@--delete=yes@2@@piecetool: unknown option '--delete=yes'"$'\n'"$hint"
  "an unknown option after the operands@check|.|-x@2@@piecetool: unknown option '-x'"$'\n'"$hint"
  "no command@@2@@piecetool: no command: divide, assemble, check or repair"$'\n'"$hint"
  "only --@--@2@@piecetool: no command: divide, assemble, check or repair"$'\n'"$hint"
  "a usage error prints no synopsis@assemble|.@2@@piecetool: assemble takes SOURCE DESTINATION"$'\n'"$hint"
)
for row in "${option_cases[@]}"; do
  IFS='@' read -r -d '' label words expected_status expected_out expected_err <<<"$row"
  expected_err=${expected_err%$'\n'}
  args=()
  [ -n "$words" ] && IFS='|' read -r -a args <<<"$words"
  run "${args[@]}"
  check "$label: exit $expected_status" [ "$status" -eq "$expected_status" ]
  check "$label: standard output" [ "$out" == "$expected_out" ]
  check "$label: standard error" [ "$err" == "$expected_err" ]
done
for help in --help -h -vh; do
  run "$help"
  check "$help: exit 0" [ "$status" -eq 0 ]
  check "$help: the synopsis" contains "$out" "Usage: piecetool divide SOURCE DESTINATION SIZE"
  check "$help: the exit statuses" contains "$out" "  3  piecefile.dll could not be loaded beside piecetool.exe"
  check "$help: short options documented" contains "$out" "-v, --verbose"
done

# Short options together, and "--" before operands that look like options: a directory
# named --delete is a directory, and nothing is deleted.
mkdir -p "$work/o/src" "$work/o/--delete"
random "$work/o/src/a.bin" 2500
cp "$work/o/src/a.bin" "$work/o/a.bin"
(cd "$work/o" && run_tool "$tool" divide -vq -- src --delete 1K && echo "$status" >status && printf '%s' "$out" >out)
check "-vq -- src --delete: exit 0" [ "$(cat "$work/o/status")" -eq 0 ]
check "-vq: verbose" grep -q "cut 1 file(s) into 3 piece(s)" "$work/o/out"
check "--delete after --: a directory, given the pieces" [ "$(ls "$work/o/--delete" | wc -l)" -eq 3 ]
check "--delete after --: no source deleted" cmp -s "$work/o/src/a.bin" "$work/o/a.bin"
mkdir -p "$work/o/joined"
(cd "$work/o" && run_tool "$tool" assemble -- --delete joined && echo "$status" >status)
check "assemble -- --delete joined: exit 0" [ "$(cat "$work/o/status")" -eq 0 ]
check "assemble -- --delete joined: the file joined" cmp -s "$work/o/joined/a.bin" "$work/o/a.bin"
check "assemble -- --delete joined: the pieces kept" [ "$(ls "$work/o/--delete" | wc -l)" -eq 3 ]
# Without a directory named --delete, -- makes none: the call cannot write there, the
# file is named with why, and nothing is deleted (piecetool never makes DESTINATION).
mkdir -p "$work/n/src"
random "$work/n/src/a.bin" 2500
cp "$work/n/src/a.bin" "$work/n/a.bin"
(cd "$work/n" && run_tool "$tool" divide --delete -- src --delete 1K && echo "$status" >status && printf '%s' "$err" >err)
check "-- src --delete, no such directory: exit 1" [ "$(cat "$work/n/status")" -eq 1 ]
check "-- src --delete, no such directory: said" grep -qF "piecetool: a.bin: kept whole: DESTINATION '--delete' does not exist" "$work/n/err"
check "-- src --delete, no such directory: none made" [ ! -e "$work/n/--delete" ]
check "-- src --delete, no such directory: the source kept" cmp -s "$work/n/src/a.bin" "$work/n/a.bin"

# 2. A library failure is named with its file and why, the library's text after it.
# fresh NAME: $work/NAME/src holds a.bin (2500 bytes, kept as $work/NAME/a.bin), and
# $work/NAME/pieces its three pieces of 1 KiB from an earlier cut.
fresh() {
  local dir=$work/$1
  mkdir -p "$dir/src" "$dir/pieces" "$dir/out"
  random "$dir/a.bin" 2500
  cp "$dir/a.bin" "$dir/src/a.bin"
  wine "$tool" divide "$(win "$dir/src")" "$(win "$dir/pieces")" 1K </dev/null >/dev/null 2>&1
}
readonly_attribute() { chmod a-w "$1"; wine cmd /c attrib +r "$(win "$1")" >/dev/null 2>&1; }
fresh readonly
d=$work/readonly
readonly_attribute "$d/pieces/a.003002bin"
run divide "$(win "$d/src")" "$(win "$d/pieces")" 1K --delete
check "a piece that cannot be replaced: exit 1" [ "$status" -eq 1 ]
check "a piece that cannot be replaced: the file, and why" [ "$err" == \
  "piecetool: a.bin: kept whole: piece a.003002bin could not be written in $(win "$d/pieces") (a file of that name is read-only)
piecetool: the library said: Function DIVIDEFILE Error -> EFCreateError" ]
check "a piece that cannot be replaced: the source kept" cmp -s "$d/src/a.bin" "$d/a.bin"
printf 'old' >"$d/out/a.bin"
readonly_attribute "$d/out/a.bin"
run assemble "$(win "$d/pieces")" "$(win "$d/out")"
check "an output that cannot be replaced: exit 1" [ "$status" -eq 1 ]
check "an output that cannot be replaced: the set, and why" contains "$err" \
  "piecetool: a.bin: not joined: a.bin could not be written in $(win "$d/out") (a file of that name is read-only)"
check "an output that cannot be replaced: the library's text after" contains "$err" \
  "piecetool: the library said: Function ASSEMBLEFILE Error -> EFCreateError"
check "an output that cannot be replaced: only piecetool's lines" all_ours

fresh missing
d=$work/missing
run divide "$(win "$d/src")" "$(win "$d/nowhere")" 1K --delete
check "a DESTINATION that does not exist: exit 1" [ "$status" -eq 1 ]
check "a DESTINATION that does not exist: said" contains "$err" \
  "piecetool: a.bin: kept whole: DESTINATION '$(win "$d/nowhere")' does not exist"
check "a DESTINATION that does not exist: the source kept" cmp -s "$d/src/a.bin" "$d/a.bin"

fresh locked
d=$work/locked
if hold "$d/pieces/a.003002bin" read -; then
  run assemble "$(win "$d/pieces")" "$(win "$d/out")" --delete
  let_go
  check "a piece another program holds: exit 1" [ "$status" -eq 1 ]
  check "a piece another program holds: the set, the piece, and why" contains "$err" \
    "piecetool: a.bin: not joined: piece a.003002bin could not be read: another program has it open"
  check "a piece another program holds: every piece kept" [ "$(ls "$d/pieces" | wc -l)" -eq 3 ]
  check "a piece another program holds: only piecetool's lines" all_ours
else
  check "hold_open holds the piece" false
fi

# 3. Nothing asked for is left undone without a word: files larger than SIZE that no call
# can cut (sparse, so they cost no disk), and incomplete sets. A file no larger than SIZE
# is no warning, nor is a subdirectory (the README says so), and --quiet silences none.
mkdir -p "$work/big/src/sub" "$work/big/pieces"
truncate -s 2G "$work/big/src/huge.bin"
truncate -s 1000000 "$work/big/src/many.bin"
printf 'small' >"$work/big/src/small.txt"
random "$work/big/src/sub/inside.bin" 5000
random "$work/big/src/fine.bin" 2500
for quiet in "" --quiet; do
  run divide "$(win "$work/big/src")" "$(win "$work/big/pieces")" 1000 $quiet
  check "files no call can cut $quiet: exit 1" [ "$status" -eq 1 ]
  check "files no call can cut $quiet: each named, and why" [ "$err" == \
    "piecetool: huge.bin: kept whole: it is 2147483648 bytes, 2 GiB or more, which the library never cuts
piecetool: many.bin: kept whole: it would take 1000 pieces of 1000 bytes, and 999 is the most" ]
  check "files no call can cut $quiet: the others cut" [ "$(ls "$work/big/pieces" | wc -l)" -eq 3 ]
done

mkdir -p "$work/sets/pieces" "$work/sets/out"
random "$work/sets/pieces/a.001001bin" 10
random "$work/sets/pieces/disk.005001img" 100
random "$work/sets/pieces/disk.005002img" 100
run assemble "$(win "$work/sets/pieces")" "$(win "$work/sets/out")"
check "an incomplete set: exit 0, for its pieces may still come" [ "$status" -eq 0 ]
check "an incomplete set: named with its missing pieces" [ "$err" == \
  "piecetool: disk.img: left alone: 2 of 5 pieces, missing 003 004 005" ]
check "an incomplete set: the complete one joined" cmp -s "$work/sets/out/a.bin" "$work/sets/pieces/a.001001bin"
truncate -s 2G "$work/sets/pieces/x.001001bin"
run assemble "$(win "$work/sets/pieces")" "$(win "$work/sets/out")" -q
check "a set no call can join: exit 1" [ "$status" -eq 1 ]
check "a set no call can join: named, and why" contains "$err" \
  "piecetool: x.bin: left alone: piece x.001001bin is 2 GiB or more, which the library never joins"

# 4. No library, or one that cannot be loaded.
for case in missing broken; do
  mkdir -p "$work/alone-$case"
  cp "$tool" "$work/alone-$case/piecetool.exe"
  [ "$case" == broken ] && printf 'not a DLL' >"$work/alone-$case/piecefile.dll"
  tool="$work/alone-$case/piecetool.exe" run divide "$(win "$work/big/src")" "$(win "$work/big/pieces")" 1000
  check "a $case DLL: exit 3" [ "$status" -eq 3 ]
  check "a $case DLL: said with the system's reason" \
    matches "$err" "^piecetool: cannot load piecefile.dll beside piecetool.exe: [^%]+ \(Windows error [0-9]+\)$"
  check "a $case DLL: one line" [ "$(wc -l <<<"$err")" -eq 1 ]
done

finish_checks
