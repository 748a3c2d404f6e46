#!/usr/bin/env bash
# The main job on a sample: installs what is missing, builds, makes a sample directory,
# divides it into pieces, checks the sets of pieces and assembles them again with
# piecetool under Wine, and checks that every file came back byte for byte.
#   bash tools/demo.sh [win32|win64]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-win32}
bash "$root/tools/build.sh" >/dev/null
tool=$root/build/$preset/piecetool.exe

work=$(mktemp -d)
source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap 'wine_session_stop; rm -rf "$work"' EXIT

mkdir -p "$work/sample" "$work/pieces" "$work/restored"
piece=512K
piece_bytes=$((512 * 1024))
make_file() { head -c "$2" /dev/urandom >"$work/sample/$1"; }
make_file movie.avi 2500000             # 5 pieces, the last one short
make_file archive.tar.gz $((3 * piece_bytes))  # exactly 3 pieces
make_file README $((piece_bytes + 1))   # no dot: 002001README, 002002README
make_file notes.txt 2000                # smaller than a piece: left alone
cp -a "$work/sample" "$work/original"

echo "Sample in $work/sample, pieces of $piece:"
(cd "$work/sample" && ls -l --time-style=+ | tail -n +2 | awk '{printf "  %10d  %s\n", $5, $NF}')
echo
echo "\$ piecetool divide sample pieces $piece --delete --verbose"
wine "$tool" divide "$(win "$work/sample")" "$(win "$work/pieces")" "$piece" --delete --verbose | tr -d '\r'
echo
echo "\$ piecetool check pieces"
wine "$tool" check "$(win "$work/pieces")" | tr -d '\r'
echo
echo "\$ piecetool assemble pieces restored --delete --verbose"
wine "$tool" assemble "$(win "$work/pieces")" "$(win "$work/restored")" --delete --verbose | tr -d '\r'
echo

bad=0 restored=0 kept=0
for original in "$work/original"/*; do
  name=$(basename "$original")
  if (($(stat -c %s "$original") > piece_bytes)); then
    if cmp -s "$original" "$work/restored/$name"; then restored=$((restored + 1)); else bad=1; echo "DIFFERS: $name"; fi
  else
    if cmp -s "$original" "$work/sample/$name"; then kept=$((kept + 1)); else bad=1; echo "DIFFERS: $name (kept)"; fi
  fi
done
[[ -z $(ls "$work/pieces") ]] || { bad=1; echo "pieces left over: $(ls "$work/pieces")"; }

echo "Report: $restored file(s) divided and assembled back byte for byte, $kept small file(s) left in place, no piece left over."
((bad == 0)) || { echo "FAILED: see above"; exit 1; }
