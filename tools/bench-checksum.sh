#!/usr/bin/env bash
# What checksums cost, on one generated file: piecetool divide with and without
# --checksum, and assemble of pieces with and without their checksum file (which makes it
# check every piece and the joined file), for pieces of 1 MiB and 64 MiB. The hashing rate
# is the bytes --checksum reads (pieces and source: twice the file) over the time it adds.
# Each timing is the best of three; sha256sum of the same file is the Linux reference.
#   bash tools/bench-checksum.sh [win32|win64] [file-MiB] [work-directory]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-win32}
mib=${2:-512}
work=${3:-$root/build/bench-checksum}
((mib >= 65 && mib <= 998)) || { echo "file-MiB must be 65 to 998 (more than one 64 MiB piece, at most 998 of 1 MiB)" >&2; exit 2; }
bash "$root/tools/build.sh" >/dev/null
tool=$root/build/$preset/piecetool.exe

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT

rm -rf "$work" && mkdir -p "$work/src"
head -c $((mib * 1024 * 1024)) /dev/urandom >"$work/src/input.bin"
bytes=$(stat -c %s "$work/src/input.bin")

# best SETUP COMMAND...: the best elapsed seconds of three runs, each after SETUP.
best() {
  local setup=$1; shift
  best_s=
  for _ in 1 2 3; do
    eval "$setup"
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    local s
    s=$(awk -v a="$start" -v b="$end" 'BEGIN{ printf "%.3f", b - a }')
    if [[ -z $best_s ]] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
  done
}
rate() { awk -v b="$1" -v s="$2" 'BEGIN{ if (s <= 0.001) { print "-"; exit } printf "%.0f", b / s / 1048576 }'; }
cost() { awk -v a="$1" -v b="$2" 'BEGIN{ printf "%+.0f%%", (b / a - 1) * 100 }'; }

best : sha256sum "$work/src/input.bin"
echo "file: $mib MiB, $preset, best of 3; sha256sum on Linux: $(rate "$bytes" "$best_s") MiB/s"
printf '%-8s %-34s %8s %8s %9s %12s\n' piece operation seconds MiB/s cost "hash MiB/s"
for piece in 1M 64M; do
  best 'rm -rf "$work/pieces"; mkdir -p "$work/pieces"' \
    wine "$tool" divide "$(win "$work/src")" "$(win "$work/pieces")" "$piece" --quiet
  plain=$best_s
  best 'rm -rf "$work/pieces"; mkdir -p "$work/pieces"' \
    wine "$tool" divide "$(win "$work/src")" "$(win "$work/pieces")" "$piece" --quiet --checksum
  checked=$best_s
  printf '%-8s %-34s %8s %8s %9s %12s\n' "$piece" "divide" "$plain" "$(rate "$bytes" "$plain")" - -
  printf '%-8s %-34s %8s %8s %9s %12s\n' "$piece" "divide --checksum" "$checked" "$(rate "$bytes" "$checked")" \
    "$(cost "$plain" "$checked")" "$(rate $((2 * bytes)) "$(awk -v a="$plain" -v b="$checked" 'BEGIN{print b - a}')")"

  # The same pieces, once without their checksum file and once with it.
  mv "$work/pieces/input.bin.sha256" "$work/input.bin.sha256"
  best 'rm -rf "$work/out"; mkdir -p "$work/out"' \
    wine "$tool" assemble "$(win "$work/pieces")" "$(win "$work/out")" --quiet
  plain=$best_s
  mv "$work/input.bin.sha256" "$work/pieces/input.bin.sha256"
  best 'rm -rf "$work/out"; mkdir -p "$work/out"' \
    wine "$tool" assemble "$(win "$work/pieces")" "$(win "$work/out")" --quiet
  checked=$best_s
  cmp -s "$work/out/input.bin" "$work/src/input.bin" || { echo "assembled file differs" >&2; exit 1; }
  printf '%-8s %-34s %8s %8s %9s %12s\n' "$piece" "assemble" "$plain" "$(rate "$bytes" "$plain")" - -
  printf '%-8s %-34s %8s %8s %9s %12s\n' "$piece" "assemble, pieces and output checked" "$checked" \
    "$(rate "$bytes" "$checked")" "$(cost "$plain" "$checked")" \
    "$(rate $((2 * bytes)) "$(awk -v a="$plain" -v b="$checked" 'BEGIN{print b - a}')")"
done
