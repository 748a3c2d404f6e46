#!/usr/bin/env bash
# Two builds of piecefile.dll side by side: each call (DIVIDEFILE, ASSEMBLEFILE, and
# ASSEMBLEFILE deleting the pieces) at pieces of 64 MiB and of 1 MiB, timed inside bench.exe (--case: the call alone, no program start),
# the two DLLs taken in turn, the first of each pair alternating, a sync before each run.
# Prints each one's median and the ratio B/A pair by pair (median, min, max), then the
# file-system calls each DLL makes for one call: per piece, and what a call costs besides.
#   bash tools/bench-pair.sh A.dll B.dll [pairs] [win32|win64] [file-MiB] [work-directory]
# A.dll and B.dll must be of the preset's bitness (build/<preset>/piecefile.dll of two
# checkouts, say).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -ge 2 ]] || { sed -n '2,9p' "$0" >&2; exit 2; }
dll_a=$(realpath "$1") dll_b=$(realpath "$2")
pairs=${3:-20}
preset=${4:-win32}
mib=${5:-900}
work=${6:-$root/build/bench-pair}
((mib >= 65 && mib <= 998)) || { echo "file-MiB must be 65 to 998 (more than one 64 MiB piece, at most 998 of 1 MiB)" >&2; exit 2; }
cmake --build --preset "$preset" --target bench >/dev/null

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT

rm -rf "$work" && mkdir -p "$work/a" "$work/b" "$work/data/src"
for side in a b; do cp "$root/build/$preset/bench.exe" "$work/$side/"; done
cp "$dll_a" "$work/a/piecefile.dll"
cp "$dll_b" "$work/b/piecefile.dll"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/data/src/input.bin"
data=$(win "$work/data")

# run SIDE CASE PIECE: the seconds one call took.
run() {
  sync
  wine "$work/$1/bench.exe" --case "$2" "$3" "$data" | awk '{print $1}'
}

median() { sort -g | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

echo "A: $1"
echo "B: $2"
echo "$preset, $mib MiB, $pairs pairs, the time of the call itself in seconds"
printf '%-28s %10s %10s %14s %8s %8s\n' case "A median" "B median" "B/A median" min max
for piece in $((64 << 20)) $((1 << 20)); do
  for kind in divide assemble assemble-delete; do
    : >"$work/a.txt"; : >"$work/b.txt"; : >"$work/ratio.txt"
    for ((pair = 0; pair < pairs; ++pair)); do
      if ((pair % 2 == 0)); then a=$(run a "$kind" "$piece"); b=$(run b "$kind" "$piece")
      else b=$(run b "$kind" "$piece"); a=$(run a "$kind" "$piece"); fi
      echo "$a" >>"$work/a.txt"; echo "$b" >>"$work/b.txt"
      awk -v a="$a" -v b="$b" 'BEGIN{printf "%.4f\n", b / a}' >>"$work/ratio.txt"
    done
    case $kind in divide) label=DIVIDEFILE ;; assemble) label=ASSEMBLEFILE ;; *) label="ASSEMBLEFILE, deleting" ;; esac
    label="$label, $((piece >> 20)) MiB"
    printf '%-28s %10.4f %10.4f %14.3f %8.3f %8.3f\n' "$label" "$(median <"$work/a.txt")" "$(median <"$work/b.txt")" \
      "$(median <"$work/ratio.txt")" "$(sort -g "$work/ratio.txt" | head -1)" "$(sort -g "$work/ratio.txt" | tail -1)"
  done
done

# The calls of one call with N pieces are a + b N: two piece sizes give both.
echo
echo "file-system calls of one call (ReadFile and WriteFile, which move the bytes, left out): per piece, and besides"
for side in a b; do
  for kind in divide assemble assemble-delete; do
    totals=()
    for piece in $((64 << 20)) $((1 << 20)); do
      totals+=("$(wine "$work/$side/bench.exe" --case "calls-$kind" "$piece" "$data" | tr -d '\r' |
        awk '$1 == "pieces" {n = $2} $3 == 0 {sum += $2} END {print sum, n}')")
    done
    read -r few n_few <<<"${totals[0]}"
    read -r many n_many <<<"${totals[1]}"
    awk -v side="${side^^}" -v kind="$kind" -v f="$few" -v nf="$n_few" -v m="$many" -v nm="$n_many" 'BEGIN {
      per = (m - f) / (nm - nf); printf "  %s %-15s %6.2f per piece, %6.1f per call besides\n", side, kind, per, f - per * nf }'
  done
done
