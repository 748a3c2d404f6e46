#!/usr/bin/env bash
# What hostile PAR2 files cost piecetool check, beside a genuine set of pieces: wall time
# and peak working set (as Windows counts it) of one check, for files of the shapes that
# made reading quadratic or unbounded, each SIZE MiB (default 64): a false header every 64
# bytes each claiming the rest of the file; valid empty packets each of its own set id;
# valid Main packets each of its own set id (kept until the budget says no); random bytes
# as the control. With --large, also the two volumes that ran a 32-bit check out of memory:
# 118 File Description packets of 16 MiB (1.9 GiB) and 15 million recovery packets of
# 4-byte slices of a set with no Main packet (1.08 GB). Files made by the tests' writer.
#   bash tools/bench-hostile.sh [win32|win64] [SIZE] [--large] [work-directory]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-win64} mib=${2:-64} large=${3:-}
work=${4:-$root/build/bench-hostile}
bash "$root/tools/build.sh" >/dev/null
tool=$root/build/$preset/piecetool.exe craft=$root/build/$preset/par2_craft.exe
peak=$root/build/$preset/peak_memory.exe
source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT

rm -rf "$work" && mkdir -p "$work/src" "$work/genuine"
head -c 3000000 /dev/urandom >"$work/src/f.bin"
wine "$tool" divide "$(win "$work/src")" "$(win "$work/genuine")" 1M --recovery 10 >/dev/null 2>&1
bytes=$((mib * 1024 * 1024))
# measure LABEL SHAPE ARGS...: one check of the genuine set beside x.vol0+1.par2 of SHAPE.
measure() {
  local label=$1 shape=$2; shift 2
  local dir=$work/case
  rm -rf "$dir" && cp -r "$work/genuine" "$dir"
  if [[ $shape == random ]]; then head -c "$1" /dev/urandom >"$dir/x.vol0+1.par2"
  else (cd "$dir" && wine "$craft" "$shape" x.vol0+1.par2 "$@" >/dev/null 2>&1); fi
  local size start end memory said
  size=$(stat -c %s "$dir/x.vol0+1.par2")
  start=$(date +%s.%N)
  wine "$peak" "$tool" check "$(win "$dir")" >"$work/out" 2>"$work/err" || true
  end=$(date +%s.%N)
  memory=$(grep -o 'peak working set: [0-9.]* MiB' "$work/err" | grep -oE '[0-9.]+' || true)
  said=$(grep -c '^f.bin  3 of 3  complete; recovery data matches' "$work/out" || true)
  printf '%-48s %6d MiB  %7.2f s  %7s MiB peak  genuine set checked: %s\n' "$label" $((size >> 20)) \
    "$(awk -v a="$start" -v b="$end" 'BEGIN{ print b - a }')" "$memory" "$([[ $said == 1 ]] && echo yes || echo NO)"
  grep '^x.vol0+1.par2' "$work/out" | sed 's/^/    /'
}
echo "piecetool check ($preset), beside a genuine set of 3 pieces"
measure "random bytes (control)" random "$bytes"
measure "a false header every 64 bytes" false-headers "$bytes"
measure "empty packets, each its own set id" set-ids $((bytes / 64))
measure "Main packets, each its own set id" mains $((bytes / 92))
if [[ $large == --large ]]; then
  measure "118 File Descriptions of 16 MiB" long-descriptions 118 16777216
  measure "15 million recovery packets, no Main packet" tiny-slices 15000000
fi
