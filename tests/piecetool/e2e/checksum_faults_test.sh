#!/usr/bin/env bash
# piecetool's checksum files when they cannot be read or written, under Wine: a checksum
# file that is there but cannot be read is never taken for none (check names it, assemble
# joins nothing without --force and deletes no piece it could not check); one that cannot
# be written is said, with exit status 1, and keeps that set's inputs while the other sets
# are finished.
set -u
tool=$1 holder=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
sums_pass() { (cd "$1" && sha256sum --quiet -c --ignore-missing "$2" >/dev/null 2>&1); }
same_files() { diff -r "$1" "$2" >/dev/null; }  # byte for byte, the same names
no_temporaries() { ! ls -A "$1" | grep -qE '^pfs?[0-9a-f]+_[0-9a-f]+\.tmp$'; }
said_nothing_uncaught() { ! contains "$err" "terminate called" && [ "$status" -ne 3 ]; }


# fresh NAME FILES...: each FILE (2500 bytes) cut with --checksum into $work/NAME/pieces,
# the originals kept in $work/NAME/original.
fresh() {
  local dir=$work/$1 file; shift
  mkdir -p "$dir/src" "$dir/original" "$dir/pieces" "$dir/out"
  for file in "$@"; do head -c 2500 /dev/urandom >"$dir/original/$file"; done
  cp "$dir/original"/* "$dir/src/"
  run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 1K --checksum
}

# A checksum file that is there but cannot be read, beside a damaged piece: were it taken
# for none, the set would be called complete and joined, and its pieces deleted.
unreadable_cases=(  # label @ how (SUMS: the checksum file) @ why, as piecetool says it
  "a directory@rm SUMS; mkdir SUMS@it is a directory"
  "too large@truncate -s 17M SUMS@it is 17825792 bytes, more than the 16 MiB a checksum file may have"
  "open in an editor@hold SUMS write r@another program has it open"
)
n=0
for case in "${unreadable_cases[@]}"; do
  IFS='@' read -r label how why <<<"$case"
  n=$((n + 1))
  fresh "unreadable$n" a.bin
  dir=$work/unreadable$n
  flip "$dir/pieces/a.003002bin" 10
  held=no
  [[ $how == hold* ]] && held=yes
  check "$label: made so" eval "${how//SUMS/$dir/pieces/a.bin.sha256}"
  cp -r "$dir/pieces" "$dir/kept"
  run check "$(win "$dir/pieces")"
  check "$label: check exits 1" [ "$status" -eq 1 ]
  check "$label: check names the checksum file and why" contains "$out" "a.bin  3 of 3  complete; a.bin.sha256 cannot be read: $why"
  run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
  check "$label: assemble exits 1" [ "$status" -eq 1 ]
  check "$label: assemble names the checksum file and why" contains "$err" "piecetool: a.bin: a.bin.sha256 cannot be read: $why"
  check "$label: nothing is joined" [ -z "$(ls "$dir/out")" ]
  check "$label: every piece is kept" same_files "$dir/pieces" "$dir/kept"
  run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete --force
  check "$label: --force: exit 1" [ "$status" -eq 1 ]
  check "$label: --force: the set is joined" [ -e "$dir/out/a.bin" ]
  check "$label: --force: it is said to be unchecked" contains "$err" "a.bin: not checked, since a.bin.sha256 cannot be read"
  check "$label: --force --delete: every piece is kept" same_files "$dir/pieces" "$dir/kept"
  [[ $held == yes ]] && let_go
done

# --json says it too.
wine "$tool" check "$(win "$work/unreadable1/pieces")" --json >"$work/out.json" 2>/dev/null
check "--json gives the reason" node -e '
  const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const set = report.sets[0];
  process.exit(report.ok === false && set.checksums === false && set.checksumProblem === "it is a directory" ? 0 : 1);' \
  "$work/out.json"

# A viewer that has the checksum file open, sharing it every way, does not keep it from
# being read: the damaged piece is found.
fresh viewer a.bin
dir=$work/viewer
flip "$dir/pieces/a.003002bin" 10
cp -r "$dir/pieces" "$dir/kept"
check "a viewer holds the checksum file" hold "$dir/pieces/a.bin.sha256" read rwd
run check "$(win "$dir/pieces")"
check "a viewer: check finds the damaged piece" [ "$status" -eq 1 ] && contains "$out" "a.bin  3 of 3  complete; 002 damaged"
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "a viewer: assemble names the damaged piece" [ "$status" -eq 1 ] && contains "$err" "a.bin: 002 damaged"
check "a viewer: nothing is joined, every piece is kept" [ -z "$(ls "$dir/out")" ] && same_files "$dir/pieces" "$dir/kept"
let_go

# A checksum file with none of its pieces beside it is listed when it cannot be read, too.
fresh lone a.bin
rm "$work/lone/pieces"/a.003*
truncate -s 17M "$work/lone/pieces/a.bin.sha256"
run check "$(win "$work/lone/pieces")"
check "a lone checksum file too large: exit 1" [ "$status" -eq 1 ]
check "a lone checksum file too large is listed" \
  contains "$out" "a.bin.sha256  cannot be read: it is 17825792 bytes, more than the 16 MiB a checksum file may have"

# A directory where divide must write a checksum file: that file is kept and said; the
# next file is cut, checked and deleted all the same, and nothing temporary stays.
fresh blocked a.bin b.bin
dir=$work/blocked
rm "$dir/pieces"/*
mkdir "$dir/pieces/a.bin.sha256"
run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 1K --checksum --delete
check "divide, a directory in the way: exit 1" [ "$status" -eq 1 ]
check "divide, a directory in the way: nothing uncaught" said_nothing_uncaught
check "divide, a directory in the way: it is named, and why" \
  contains "$err" "pieces\\a.bin.sha256 cannot be written: a directory has that name; a.bin is kept"
check "divide, a directory in the way: that source is kept" cmp -s "$dir/src/a.bin" "$dir/original/a.bin"
check "divide, a directory in the way: the next source is deleted" [ ! -e "$dir/src/b.bin" ]
check "divide, a directory in the way: the next checksum file is written" sums_pass "$dir/pieces" b.bin.sha256
check "divide, a directory in the way: the next pieces hold their file" \
  cmp -s <(cat "$dir/pieces"/b.003*) "$dir/original/b.bin"
check "divide, a directory in the way: nothing temporary stays" no_temporaries "$dir/pieces"

# The same for assemble --delete: the blocked set is joined and checked, but keeps its
# pieces and their checksum file; the next set is finished and its pieces deleted.
fresh joins a.bin b.bin
dir=$work/joins
mkdir "$dir/out/a.bin.sha256"
mkdir "$dir/kept" && cp "$dir/pieces"/a.* "$dir/kept/"
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "assemble, a directory in the way: exit 1" [ "$status" -eq 1 ]
check "assemble, a directory in the way: nothing uncaught" said_nothing_uncaught
check "assemble, a directory in the way: it is named, and why" \
  contains "$err" "out\\a.bin.sha256 cannot be written: a directory has that name; the pieces of a.bin are kept"
check "assemble, a directory in the way: the set is joined" cmp -s "$dir/out/a.bin" "$dir/original/a.bin"
check "assemble, a directory in the way: its pieces and checksum file are kept" \
  cmp -s <(cd "$dir/pieces" && sha256sum a.*) <(cd "$dir/kept" && sha256sum a.*)
check "assemble, a directory in the way: the next set is joined" cmp -s "$dir/out/b.bin" "$dir/original/b.bin"
check "assemble, a directory in the way: the next checksum file is moved" \
  sums_pass "$dir/out" b.bin.sha256 && [ ! -e "$dir/pieces/b.bin.sha256" ]
check "assemble, a directory in the way: the next pieces are deleted" [ -z "$(ls "$dir/pieces" | grep '^b\.')" ]
check "assemble, a directory in the way: nothing temporary stays" no_temporaries "$dir/out"

finish_checks
