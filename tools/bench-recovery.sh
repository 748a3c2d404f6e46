#!/usr/bin/env bash
# What recovery data costs, against par2cmdline on the same pieces in the same run: the
# time piecetool divide --recovery 10 adds to a plain divide, against par2 create with the
# slice size and recovery slice count piecetool chose; then a repair of one piece deleted
# and one byte of another changed, by piecetool repair and by par2 repair, per slice
# rebuilt. For pieces of 64 MiB and 1 MiB (where at most 999 pieces), one run each; the
# peak working set of each piecetool run as Windows counts it, the maximum resident set of
# each par2 run (/usr/bin/time).
#   bash tools/bench-recovery.sh [win32|win64] [file-MiB] [work-directory]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-win64}
mib=${2:-512}
work=${3:-$root/build/bench-recovery}
((mib >= 65 && mib <= 2047)) || { echo "file-MiB must be 65 to 2047" >&2; exit 2; }
bash "$root/tools/build.sh" >/dev/null
tool=$root/build/$preset/piecetool.exe
peak=$root/build/$preset/peak_memory.exe

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT

rm -rf "$work" && mkdir -p "$work/src"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/src/input.bin"

seconds() { awk -v a="$1" -v b="$2" 'BEGIN{ printf "%.2f", b - a }'; }
now() { date +%s.%N; }
# timed VARIABLE COMMAND...: runs it, its seconds in VARIABLE, its standard error in $work/err.
timed() {
  local into=$1 start end; shift
  start=$(now)
  "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(now)
  printf -v "$into" '%s' "$(seconds "$start" "$end")"
}
peak_of() { sed -n 's/^peak working set: \(.*\) MiB.*/\1/p' "$work/err" | tail -1; }
rss_of() { awk '/^max rss kb/ { printf "%.1f", $4 / 1024 }' "$work/err"; }

echo "file: $mib MiB, $preset, one run each; $(nproc) processors"
printf '%-6s %-44s %9s %11s %9s\n' pieces operation seconds "peak MiB" ratio
for piece in 64M 1M; do
  piece_bytes=$(( ${piece%M} * 1024 * 1024 ))
  (( (mib * 1024 * 1024 + piece_bytes - 1) / piece_bytes <= 999 )) || continue
  pieces=$work/pieces
  rm -rf "$pieces" && mkdir -p "$pieces"
  timed plain wine "$peak" "$tool" divide "$(win "$work/src")" "$(win "$pieces")" "$piece" --quiet
  plain_peak=$(peak_of)
  rm -rf "$pieces" && mkdir -p "$pieces"
  timed with wine "$peak" "$tool" divide "$(win "$work/src")" "$(win "$pieces")" "$piece" --quiet --recovery 10
  with_peak=$(peak_of)
  slices=$(sed -n 's/.*: \([0-9]*\) slices of \([0-9]*\) bytes.*/\1/p' "$work/err")
  slice_size=$(sed -n 's/.*: \([0-9]*\) slices of \([0-9]*\) bytes.*/\2/p' "$work/err")
  added=$(seconds "$plain" "$with")

  # par2cmdline over the same pieces, with the same slice size and recovery slice count.
  theirs=$work/theirs
  rm -rf "$theirs" && mkdir -p "$theirs"
  cp "$pieces"/input.* "$theirs/" && rm "$theirs"/*.par2
  start=$(now)
  (cd "$theirs" && /usr/bin/time -f 'max rss kb %M' par2 create -q -s"$slice_size" -c"$slices" input.bin.par2 input.[0-9]*bin \
    >/dev/null 2>"$work/err")
  par2_create=$(seconds "$start" "$(now)")
  par2_peak=$(rss_of)

  printf '%-6s %-44s %9s %11s %9s\n' "$piece" "divide" "$plain" "$plain_peak" -
  printf '%-6s %-44s %9s %11s %9s\n' "$piece" "divide --recovery 10 ($slices x $slice_size)" "$with" "$with_peak" -
  printf '%-6s %-44s %9s %11s %9s\n' "$piece" "  recovery data, added to divide" "$added" - \
    "$(awk -v a="$added" -v b="$par2_create" 'BEGIN{ printf "%.3f", a / b }')"
  printf '%-6s %-44s %9s %11s %9s\n' "$piece" "par2 create, same slices" "$par2_create" "$par2_peak" 1

  # As many whole pieces deleted as the recovery data can rebuild with one slice to spare,
  # and one byte of the next piece changed; where one piece takes every recovery slice,
  # that piece alone. The same in both sets.
  per_piece=$(( (piece_bytes + slice_size - 1) / slice_size ))
  if (( slices > per_piece )); then lost=$(( (slices - 1) / per_piece )) changed=1; else lost=1 changed=0; fi
  mapfile -t names < <(ls "$pieces" | grep -v par2)
  for dir in "$pieces" "$theirs"; do
    for ((i = 0; i < lost; ++i)); do rm "$dir/${names[i]}"; done
    ((changed == 0)) || printf 'X' | dd of="$dir/${names[lost]}" bs=1 seek=12345 conv=notrunc status=none
  done
  rebuilt=$(( lost * per_piece + changed ))
  timed ours wine "$peak" "$tool" repair "$(win "$pieces")" --quiet
  ours_peak=$(peak_of)
  start=$(now)
  (cd "$theirs" && /usr/bin/time -f 'max rss kb %M' par2 repair -q input.bin.par2 >/dev/null 2>"$work/err")
  par2_repair=$(seconds "$start" "$(now)")
  par2_repair_peak=$(rss_of)
  cat "$pieces"/input.[0-9]*bin | cmp -s - "$work/src/input.bin" || { echo "piecetool's repair differs" >&2; exit 1; }
  cat "$theirs"/input.[0-9]*bin | cmp -s - "$work/src/input.bin" || { echo "par2's repair differs" >&2; exit 1; }
  per() { awk -v s="$1" -v n="$rebuilt" 'BEGIN{ printf "%.1f ms/slice", 1000 * s / n }'; }
  printf '%-6s %-44s %9s %11s %9s\n' "$piece" "repair, $rebuilt slices rebuilt ($(per "$ours"))" "$ours" "$ours_peak" \
    "$(awk -v a="$ours" -v b="$par2_repair" 'BEGIN{ printf "%.3f", a / b }')"
  printf '%-6s %-44s %9s %11s %9s\n' "$piece" "par2 repair ($(per "$par2_repair"))" "$par2_repair" "$par2_repair_peak" 1
done
