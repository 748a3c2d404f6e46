#!/usr/bin/env bash
# piecetool's checksum files under Wine: divide --checksum writes NAME.sha256 in the
# format of sha256sum, check and assemble find every damaged piece, and --delete never
# deletes an input whose copy was not checked.
set -u
tool=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$tool" "$@"; }  # run ARGS...: sets status, out, err
sums_pass() { (cd "$1" && sha256sum --quiet -c --ignore-missing "$2" >/dev/null 2>&1); }
pieces=(a.003001bin a.003002bin a.003003bin)
# fresh NAME: a.bin of 2500 bytes cut with --checksum into $work/NAME/pieces (kept in
# $work/NAME/a.bin, the original)
fresh() {
  local dir=$work/$1
  mkdir -p "$dir/src" "$dir/pieces" "$dir/out"
  head -c 2500 /dev/urandom >"$dir/a.bin"
  cp "$dir/a.bin" "$dir/src/a.bin"
  run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 1K --checksum
}

# A round trip, with --delete both ways.
fresh trip
dir=$work/trip
run divide "$(win "$dir/src")" "$(win "$dir/pieces")" 1K --checksum --delete
check "divide --checksum --delete exits 0" [ "$status" -eq 0 ]
check "the source is deleted once its pieces are checked" [ ! -e "$dir/src/a.bin" ]
check "the checksum file has a line for each piece and one for the whole file" \
  [ "$(cut -c67- "$dir/pieces/a.bin.sha256" | tr '\n' ' ')" == "a.003001bin a.003002bin a.003003bin a.bin " ]
check "the whole file's line is the original's checksum" \
  grep -qx "$(sha256sum "$dir/a.bin" | cut -c1-64)  a.bin" "$dir/pieces/a.bin.sha256"
check "sha256sum -c passes beside the pieces" sums_pass "$dir/pieces" a.bin.sha256
run check "$(win "$dir/pieces")"
check "check says the checksums match" [ "$status" -eq 0 ] && contains "$out" "a.bin  3 of 3  complete; checksums match"
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
check "assemble --delete exits 0" [ "$status" -eq 0 ]
check "the joined file is the original" cmp -s "$dir/out/a.bin" "$dir/a.bin"
check "the pieces and their checksum file are gone from the source" [ -z "$(ls "$dir/pieces")" ]
check "sha256sum -c passes beside the joined file" sums_pass "$dir/out" a.bin.sha256
run check "$(win "$dir/out")"
check "check finds the joined file matching" [ "$status" -eq 0 ] && contains "$out" "a.bin.sha256  a.bin matches it"

# Without --delete the pieces keep their checksum file, and a copy goes beside the output.
fresh keep
run assemble "$(win "$work/keep/pieces")" "$(win "$work/keep/out")"
check "assemble without --delete exits 0" [ "$status" -eq 0 ]
check "the pieces keep their checksum file" sums_pass "$work/keep/pieces" a.bin.sha256
check "a copy goes beside the joined file" sums_pass "$work/keep/out" a.bin.sha256

# Damaged pieces, each in a directory of its own: what check says, and that assemble
# joins nothing.
mkdir -p "$work/other"
head -c 2500 /dev/urandom >"$work/other/a.bin"
mkdir -p "$work/other/pieces"
run divide "$(win "$work/other")" "$(win "$work/other/pieces")" 1K --checksum
damage_cases=(  # label @ change (PIECES: the pieces' directory) @ what check says
  "one byte changed@flip PIECES/a.003002bin 10@002 damaged"
  "truncated@truncate -s 1000 PIECES/a.003002bin@002 damaged"
  "swapped with another cut's@cp $work/other/pieces/a.003002bin PIECES/a.003002bin@002 damaged"
  "no checksum line@sed -i '/a.003002bin/d' PIECES/a.bin.sha256@002 not in a.bin.sha256"
)
n=0
for case in "${damage_cases[@]}"; do
  IFS='@' read -r label change expected <<<"$case"
  n=$((n + 1))
  fresh "damage$n"
  dir=$work/damage$n
  eval "${change//PIECES/$dir/pieces}"
  run check "$(win "$dir/pieces")"
  check "$label: check exits 1" [ "$status" -eq 1 ]
  check "$label: check says '$expected'" contains "$out" "$expected"
  if [[ $expected == *damaged ]]; then
    run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --delete
    check "$label: assemble exits 1" [ "$status" -eq 1 ]
    check "$label: assemble names the damaged piece" contains "$err" "a.bin: $expected"
    check "$label: nothing is joined" [ -z "$(ls "$dir/out")" ]
    check "$label: every piece is kept" [ "$(ls "$dir/pieces" | wc -l)" -eq 4 ]
  fi
done

# --force joins all the same; the joined file is checked, and its pieces are kept.
dir=$work/damage1
run assemble "$(win "$dir/pieces")" "$(win "$dir/out")" --force --delete
check "--force: exit 1" [ "$status" -eq 1 ]
check "--force: the file is joined" [ -e "$dir/out/a.bin" ]
check "--force: the joined file is said not to match" contains "$err" "a.bin: the joined file does not match a.bin.sha256"
check "--force --delete: no piece is deleted" [ "$(ls "$dir/pieces" | wc -l)" -eq 4 ]

# A checksum file without its pieces, or beside a damaged whole file.
fresh lone
dir=$work/lone
rm "$dir/pieces"/a.003*
run check "$(win "$dir/pieces")"
check "a checksum file without pieces: exit 1" [ "$status" -eq 1 ]
check "a checksum file without pieces is listed" contains "$out" "a.bin.sha256  none of its pieces are here, nor a.bin"
cp "$work/other/a.bin" "$dir/pieces/a.bin"
run check "$(win "$dir/pieces")"
check "a whole file that differs: exit 1" [ "$status" -eq 1 ] && contains "$out" "a.bin.sha256  a.bin damaged"

# --json carries the damaged pieces.
wine "$tool" check "$(win "$work/damage1/pieces")" --json >"$work/out.json" 2>/dev/null
check "--json names the damaged piece" node -e '
  const report = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const set = report.sets[0];
  process.exit(report.ok === false && set.checksums === true && JSON.stringify(set.damaged) === "[2]" ? 0 : 1);' \
  "$work/out.json"

# A cut that fails (piece 2 cannot be replaced): its source is not deleted, and no
# checksum file vouches for the pieces that are there.
mkdir -p "$work/fail/src" "$work/fail/pieces"
head -c 2500 /dev/urandom >"$work/fail/src/a.bin"
cp "$work/fail/src/a.bin" "$work/fail/a.bin"
printf 'old' >"$work/fail/pieces/a.003002bin"
wine "$tool" divide "$(win "$work/fail/src")" "$(win "$work/fail/pieces")" 1K >/dev/null 2>&1  # the others
printf 'old' >"$work/fail/pieces/a.003002bin"
chmod a-w "$work/fail/pieces/a.003002bin"
wine cmd /c attrib +r "$(win "$work/fail/pieces/a.003002bin")" >/dev/null 2>&1
run divide "$(win "$work/fail/src")" "$(win "$work/fail/pieces")" 1K --checksum --delete
check "a failed cut: exit 1" [ "$status" -eq 1 ]
check "a failed cut: the source is kept" cmp -s "$work/fail/src/a.bin" "$work/fail/a.bin"
check "a failed cut: no checksum file" [ ! -e "$work/fail/pieces/a.bin.sha256" ]
check "a failed cut: the library's error is said" contains "$err" "EFCreateError"

finish_checks
