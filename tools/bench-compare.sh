#!/usr/bin/env bash
# Side by side, on the same generated file in one run: DIVIDEFILE (through piecetool
# under Wine) against GNU split -b, ASSEMBLEFILE against cat of the pieces, both against
# cp of the same bytes (the floor), for pieces of 64 KiB, 1 MiB, 64 MiB and 256 MiB. Pieces
# of 64 KiB are cut from a file of 900 of them (at most 999 pieces are cut), the others
# from the file of file-MiB. Prints MB/s, the ratios and each one's peak memory (maximum
# resident set, from /usr/bin/time). Each timing is the best of three.
#   bash tools/bench-compare.sh [win32|win64] [file-MiB] [work-directory]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-win32}
mib=${2:-600}
work=${3:-$root/build/bench-compare}
# A file of 999 MiB or more would need over 999 pieces of 1 MiB, which DIVIDEFILE leaves whole.
((mib >= 257 && mib <= 998)) || { echo "file-MiB must be 257 to 998 (larger than a 256 MiB piece, at most 998 pieces of 1 MiB)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
bash "$root/tools/build.sh" >/dev/null
tool=$root/build/$preset/piecetool.exe

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT

rm -rf "$work" && mkdir -p "$work/src" "$work/src-small"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/src/input.bin"
head -c $((900 * 64 * 1024)) /dev/urandom >"$work/src-small/input.bin"

# measure NAME SETUP COMMAND...: best elapsed seconds of three, and its peak RSS in MiB.
measure() {
  local setup=$1; shift
  best_s= best_rss=
  for _ in 1 2 3; do
    eval "$setup"
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null
    read -r s kb <"$work/time.txt"
    if [[ -z $best_s ]] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s best_rss=$((kb / 1024)); fi
  done
}
mbps() { awk -v b="$bytes" -v s="$1" 'BEGIN{ if (s <= 0) s = 0.01; printf "%.0f", b / s / 1e6 }'; }
bytes=$(stat -c %s "$work/src/input.bin")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (a <= 0) a = 0.01; if (b <= 0) b = 0.01; printf "%.2f", a / b }'; }

measure 'rm -f "$work/copy.bin"' cp "$work/src/input.bin" "$work/copy.bin"
cp_s=$best_s cp_rss=$best_rss
rm -f "$work/copy.bin"

echo "file: $mib MiB (pieces of 64 KiB: 900 x 64 KiB), $preset, best of 3; ratio = time / time of the reference"
printf '%-10s %-24s %8s %9s %10s %9s\n' piece operation MB/s "vs ref" "vs cp" "peak MiB"
printf '%-10s %-24s %8s %9s %10s %9s\n' - "cp (floor)" "$(mbps "$cp_s")" - 1.00 "$cp_rss"
for piece_kib in 64 1024 65536 262144; do
  piece=$((piece_kib * 1024))
  src=$work/src
  ((piece_kib > 64)) || src=$work/src-small
  bytes=$(stat -c %s "$src/input.bin")
  label=$( ((piece_kib >= 1024)) && echo "$((piece_kib / 1024)) MiB" || echo "$piece_kib KiB")
  # The floor of the small file: cp of the same bytes.
  measure 'rm -f "$work/copy.bin"' cp "$src/input.bin" "$work/copy.bin"
  floor_s=$best_s
  rm -f "$work/copy.bin"
  measure 'rm -rf "$work/split"; mkdir -p "$work/split"' split -b "$piece" "$src/input.bin" "$work/split/x"
  split_s=$best_s split_rss=$best_rss
  measure 'rm -rf "$work/pieces"; mkdir -p "$work/pieces"' \
    wine "$tool" divide "$(win "$src")" "$(win "$work/pieces")" "${piece_kib}K"
  divide_s=$best_s divide_rss=$best_rss
  measure 'rm -f "$work/cat.bin"' sh -c "cat \"$work\"/split/x* >\"$work/cat.bin\""
  cat_s=$best_s cat_rss=$best_rss
  measure 'rm -rf "$work/out"; mkdir -p "$work/out"' \
    wine "$tool" assemble "$(win "$work/pieces")" "$(win "$work/out")"
  assemble_s=$best_s assemble_rss=$best_rss
  cmp -s "$work/out/input.bin" "$src/input.bin" || { echo "assembled file differs" >&2; exit 1; }
  cmp -s "$work/cat.bin" "$src/input.bin" || { echo "cat output differs" >&2; exit 1; }

  row() { printf '%-10s %-24s %8s %9s %10s %9s\n' "$1" "$2" "$(mbps "$3")" "$4" "$(ratio "$3" "$floor_s")" "$5"; }
  row "$label" "split -b" "$split_s" 1.00 "$split_rss"
  row "$label" "DIVIDEFILE (piecetool)" "$divide_s" "$(ratio "$divide_s" "$split_s")" "$divide_rss"
  row "$label" "cat" "$cat_s" 1.00 "$cat_rss"
  row "$label" "ASSEMBLEFILE (piecetool)" "$assemble_s" "$(ratio "$assemble_s" "$cat_s")" "$assemble_rss"
  rm -rf "$work/split" "$work/pieces" "$work/out" "$work/cat.bin"
done
