#!/usr/bin/env bash
# piecetool and links, under Wine: what piecetool deletes itself (a source it checked, the
# pieces it joined, their checksum file and recovery files) is an entry of the directory,
# never what a link there points at. Wine opens a link as its target, so a link cannot be
# deleted apart from it: the link and its target both stay, piecetool names the link and
# why, and exits 1. Links are read through: the join and its checks are as without them.
set -u
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
is_link() { [ -L "$1" ]; }
same() { cmp -s "$1" "$2"; }
why="it is a link, which cannot be deleted here apart from the file it points at, so both are kept"

# fresh NAME [OPTIONS...]: a.bin (2500 bytes) cut into $work/NAME/pieces with OPTIONS, the
# original kept in $work/NAME/original, and a folder outside for what links point at.
fresh() {
  local dir=$work/$1; shift
  mkdir -p "$dir/src" "$dir/original" "$dir/pieces" "$dir/out" "$dir/outside"
  head -c 2500 /dev/urandom >"$dir/original/a.bin"
  cp "$dir/original/a.bin" "$dir/src/"
  run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 1K "$@"
  [ "$status" -eq 0 ] || { echo "cannot cut for $dir: $err" >&2; exit 1; }
}
# elsewhere DIR NAME: DIR/pieces/NAME moved to DIR/outside and linked back.
elsewhere() { mv "$1/pieces/$2" "$1/outside/$2" && ln -s "$1/outside/$2" "$1/pieces/$2"; }

# Control: no links, everything that was joined and checked goes.
fresh control --checksum
dir=$work/control
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "control: exit 0" [ "$status" -eq 0 ]
check "control: joined" same "$dir/out/a.bin" "$dir/original/a.bin"
check "control: the pieces and the checksum file went" [ -z "$(ls -A "$dir/pieces")" ]

# The checksum file is a link to one outside: it is read through, the pieces go, it stays.
fresh sums --checksum
dir=$work/sums
elsewhere "$dir" a.bin.sha256
cp "$dir/outside/a.bin.sha256" "$dir/sums.kept"
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "checksum link: exit 1" [ "$status" -eq 1 ]
check "checksum link: joined" same "$dir/out/a.bin" "$dir/original/a.bin"
check "checksum link: named, with why" contains "$err" "piecetool: a.bin.sha256: copied beside a.bin, but not deleted: $why"
check "checksum link: what it points at is kept" same "$dir/outside/a.bin.sha256" "$dir/sums.kept"
check "checksum link: the link is kept" is_link "$dir/pieces/a.bin.sha256"
check "checksum link: the pieces went" [ "$(ls -A "$dir/pieces")" = a.bin.sha256 ]

# A piece is a link: the set is checked and joined through it; it stays, and so does the
# checksum file, which the piece left still needs.
fresh piece --checksum
dir=$work/piece
elsewhere "$dir" a.003002bin
cp "$dir/outside/a.003002bin" "$dir/piece.kept"
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "piece link: exit 1" [ "$status" -eq 1 ]
check "piece link: joined" same "$dir/out/a.bin" "$dir/original/a.bin"
check "piece link: named, with why" contains "$err" "piecetool: a.003002bin: joined, but could not be deleted: $why"
check "piece link: what it points at is kept" same "$dir/outside/a.003002bin" "$dir/piece.kept"
check "piece link: the link and the checksum file are kept" \
  [ "$(ls -A "$dir/pieces" | tr '\n' ' ')" = "a.003002bin a.bin.sha256 " ]

# A recovery file is a link: the join is verified through the recovery data, the pieces
# and the other recovery files go, the link stays.
fresh recovery --recovery 50
dir=$work/recovery
elsewhere "$dir" a.bin.par2
cp "$dir/outside/a.bin.par2" "$dir/par2.kept"
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "recovery link: exit 1" [ "$status" -eq 1 ]
check "recovery link: joined" same "$dir/out/a.bin" "$dir/original/a.bin"
check "recovery link: named, with why" contains "$err" "piecetool: a.bin: a.bin.par2 could not be deleted: $why"
check "recovery link: what it points at is kept" same "$dir/outside/a.bin.par2" "$dir/par2.kept"
check "recovery link: only the link is left" [ "$(ls -A "$dir/pieces")" = a.bin.par2 ]

# A source piecetool deletes itself once it has checked the pieces: a link is cut through,
# and it stays with its target.
mkdir -p "$work/source/src" "$work/source/pieces" "$work/source/outside"
head -c 2500 /dev/urandom >"$work/source/outside/a.bin"
ln -s "$work/source/outside/a.bin" "$work/source/src/a.bin"
cp "$work/source/outside/a.bin" "$work/source/a.kept"
run divide "$(win "$work/source/src")" "$(win "$work/source/pieces")" 1K --checksum --delete
check "source link: exit 1" [ "$status" -eq 1 ]
check "source link: named, with why" contains "$err" "piecetool: a.bin: checked, but could not be deleted: $why"
check "source link: what it points at is kept" same "$work/source/outside/a.bin" "$work/source/a.kept"
check "source link: the link is kept" is_link "$work/source/src/a.bin"
check "source link: cut, with its checksum file" [ "$(ls "$work/source/pieces" | wc -l)" -eq 4 ]

find "$work" -type l -delete
finish_checks
