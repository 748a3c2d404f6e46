#!/usr/bin/env bash
# The main job on a sample: installs what is missing, builds, makes a sample directory,
# divides it into pieces with a checksum file, checks the sets of pieces, shows what check
# and assemble say of a damaged piece and what piecetool says of work it cannot do,
# rebuilds a lost piece from recovery data, then assembles the pieces again with piecetool
# under Wine and checks that every file came back byte for byte.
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

# piecetool ARGS...: shown with the directories by their names here, run, its messages
# shown and its exit status said; returns that status.
piecetool() {
  local shown=() args=() arg status=0
  for arg in "$@"; do
    shown+=("${arg#"$work"/}")
    if [[ $arg == "$work"/* ]]; then args+=("$(win "$arg")"); else args+=("$arg"); fi
  done
  echo "\$ piecetool ${shown[*]}"
  wine "$tool" "${args[@]}" >"$work/said" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$work/said" | sed "s|$(win "$work" | sed 's|\\|\\\\|g')\\\\||g"
  echo "(exit status $status)"
  echo
  return "$status"
}

echo "Sample in $work/sample, pieces of $piece:"
(cd "$work/sample" && ls -l --time-style=+ | tail -n +2 | awk '{printf "  %10d  %s\n", $5, $NF}')
echo
piecetool divide "$work/sample" "$work/pieces" "$piece" --checksum --delete --verbose
echo "\$ cat pieces/movie.avi.sha256     # sha256sum -c reads it too"
cat "$work/pieces/movie.avi.sha256"
echo
piecetool check "$work/pieces"

# A damaged copy of one set: check names the piece, and assemble joins nothing.
mkdir -p "$work/damaged" "$work/elsewhere"
cp "$work/pieces"/movie.* "$work/damaged/"
byte=$(od -An -tu1 -j 1000 -N1 "$work/damaged/movie.005002avi" | tr -d ' ')  # changed, whatever it was
printf "$(printf '\\%03o' $((255 - byte)))" | dd of="$work/damaged/movie.005002avi" bs=1 seek=1000 conv=notrunc status=none
piecetool check "$work/damaged" || true
piecetool assemble "$work/damaged" "$work/elsewhere" --delete || true

# Work that cannot be done in full: a file of 2 GiB (sparse: it takes no disk) that no
# call can cut, and a set with pieces missing.
mkdir -p "$work/large" "$work/cut" "$work/partial"
truncate -s 2G "$work/large/disk.img"
head -c 3000 /dev/urandom >"$work/large/small.bin"
piecetool divide "$work/large" "$work/cut" 1K || true
cp "$work/pieces/movie.005001avi" "$work/pieces/movie.005003avi" "$work/partial/"
piecetool assemble "$work/partial" "$work/elsewhere" || true

# Recovery data: a set cut with --recovery loses a piece; check says the recovery data can
# rebuild it, repair does, and the set joins again.
mkdir -p "$work/kept" "$work/guarded" "$work/mended"
head -c 2000000 /dev/urandom >"$work/kept/video.mkv"
piecetool divide "$work/kept" "$work/guarded" "$piece" --recovery 30
rm "$work/guarded/video.004002mkv"
piecetool check "$work/guarded" || true
piecetool repair "$work/guarded"
piecetool assemble "$work/guarded" "$work/mended" --delete
cmp -s "$work/kept/video.mkv" "$work/mended/video.mkv" || { echo "DIFFERS: video.mkv, repaired and joined"; exit 1; }

piecetool assemble "$work/pieces" "$work/restored" --delete --verbose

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

echo "Report: $restored file(s) divided and assembled back byte for byte, $kept small file(s) left in place, no piece left over;"
echo "        video.mkv lost a piece, which its recovery data rebuilt, and joined back byte for byte."
((bad == 0)) || { echo "FAILED: see above"; exit 1; }
