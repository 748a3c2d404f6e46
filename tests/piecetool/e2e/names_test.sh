#!/usr/bin/env bash
# piecetool reaches every directory name: with its manifest (the UTF-8 code page) names
# outside any 8-bit code page are divided, checked and assembled, and a name never
# reaches its best-fit look-alike (Ωmega / Omega). Without the manifest (code page 1252
# under Wine) a name the code page cannot hold is refused, naming the argument.
#   names_test.sh PIECETOOL PIECETOOL-WITHOUT-MANIFEST
set -u
tool=$1 ansi_tool=$2
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
run() { run_tool "$@"; }  # run TOOL ARGS...: sets status, out, err
is_empty() { [[ -z $(ls -A "$1") ]]; }
pieces_of() { (cd "$1" && echo *); }
joined_equals() {  # joined_equals ORIGINAL PIECE...
  local original=$1; shift
  cat "$@" | cmp -s - "$original"
}
# fill DIRECTORY FILE: a directory with one file of 2500 random bytes, kept aside as FILE.
fill() {
  mkdir -p "$1"
  head -c 2500 /dev/urandom >"$2"
  cp "$2" "$1/data.bin"
}

# A name reached: divided with --delete, checked, assembled with --delete, byte for byte.
reached() {  # reached TOOL LABEL NAME
  local program=$1 label=$2 name=$3 base=$work/reached/$2/$4
  local src="$base/$name" pieces="$base/pieces $name" restored="$base/restored $name"
  mkdir -p "$src" "$pieces" "$restored"
  head -c 2500 /dev/urandom >"$base/original"
  cp "$base/original" "$src/$name.bin"
  run "$program" divide "$(win "$src")" "$(win "$pieces")" 1000 --delete --verbose
  check "$label, $name: divide exits 0" [ "$status" -eq 0 ]
  check "$label, $name: the pieces are named after the file" \
    [ "$(pieces_of "$pieces")" = "$name.003001bin $name.003002bin $name.003003bin" ]
  check "$label, $name: the pieces hold the file" joined_equals "$base/original" \
    "$pieces/$name.003001bin" "$pieces/$name.003002bin" "$pieces/$name.003003bin"
  check "$label, $name: --delete removed the source" [ ! -e "$src/$name.bin" ]
  check "$label, $name: --verbose names the removed file as it is" contains "$out" "- $(win "$src")\\$name.bin"
  run "$program" check "$(win "$pieces")"
  check "$label, $name: check exits 0" [ "$status" -eq 0 ]
  check "$label, $name: check finds the set complete" contains "$out" "$name.bin  3 of 3  complete"
  run "$program" assemble "$(win "$pieces")" "$(win "$restored")" --delete
  check "$label, $name: assemble exits 0" [ "$status" -eq 0 ]
  check "$label, $name: the file came back byte for byte" cmp -s "$restored/$name.bin" "$base/original"
  check "$label, $name: --delete removed the pieces" is_empty "$pieces"
}

# Each name, as the tool with the manifest reaches it.
names=("Тест-日本-📁" "Ωmega" "łodz" "café" "資料 $(printf 'e\xcc\x81')")
index=0
for name in "${names[@]}"; do
  index=$((index + 1))
  reached "$tool" manifest "$name" "$index"
done

# A name and its best-fit look-alike side by side: dividing one with --delete leaves the
# other as it was, both ways round.
pairs=("Ωmega|Omega" "łodz|lodz")
index=0
for pair in "${pairs[@]}"; do
  for order in forward reverse; do
    index=$((index + 1))
    base=$work/pairs/$index
    if [[ $order == forward ]]; then name=${pair%|*} other=${pair#*|}; else name=${pair#*|} other=${pair%|*}; fi
    fill "$base/$name" "$base/named"
    fill "$base/$other" "$base/other"
    mkdir -p "$base/pieces"
    run "$tool" divide "$(win "$base/$name")" "$(win "$base/pieces")" 1000 --delete
    check "$name beside $other: divide exits 0" [ "$status" -eq 0 ]
    check "$name beside $other: the named directory is cut" joined_equals "$base/named" \
      "$base/pieces/data.003001bin" "$base/pieces/data.003002bin" "$base/pieces/data.003003bin"
    check "$name beside $other: and its file deleted" [ ! -e "$base/$name/data.bin" ]
    check "$name beside $other: $other is untouched" cmp -s "$base/$other/data.bin" "$base/other"
  done
done

# Without the manifest: each name, its look-alike (or none), and whether code page 1252
# holds it. A name it holds is reached; one it cannot hold is refused with exit 2 in every
# role, and neither it nor its look-alike is touched.
cases=("Ωmega|Omega|no" "łodz|lodz|no" "Тест-日本-📁||no" "café|cafe|yes")
index=0
for case in "${cases[@]}"; do
  IFS='|' read -r name other held <<<"$case"
  index=$((index + 1))
  base=$work/ansi/$index
  if [[ $held == yes ]]; then
    reached "$ansi_tool" "no manifest" "$name" "$index"
    continue
  fi
  fill "$base/$name" "$base/named"
  [[ -n $other ]] && fill "$base/$other" "$base/other"
  fill "$base/plain" "$base/plain-original"
  mkdir -p "$base/pieces"
  run "$ansi_tool" divide "$(win "$base/$name")" "$(win "$base/pieces")" 1000 --delete
  check "no manifest, $name: a SOURCE it cannot hold exits 2" [ "$status" -eq 2 ]
  check "no manifest, $name: the refusal names the argument" \
    contains "$err" "SOURCE '$(win "$base/$name")' has characters that code page 1252"
  run "$ansi_tool" assemble "$(win "$base/pieces")" "$(win "$base/$name")" --delete
  check "no manifest, $name: a DESTINATION it cannot hold exits 2" [ "$status" -eq 2 ]
  check "no manifest, $name: that refusal names DESTINATION" contains "$err" "DESTINATION '$(win "$base/$name")'"
  run "$ansi_tool" check "$(win "$base/$name")"
  check "no manifest, $name: a DIRECTORY to check it cannot hold exits 2" [ "$status" -eq 2 ]
  check "no manifest, $name: that refusal names DIRECTORY" contains "$err" "DIRECTORY '$(win "$base/$name")'"
  check "no manifest, $name: its file is untouched" cmp -s "$base/$name/data.bin" "$base/named"
  [[ -n $other ]] && check "no manifest, $name: $other is untouched" cmp -s "$base/$other/data.bin" "$base/other"
  check "no manifest, $name: nothing was made" is_empty "$base/pieces"
done

finish_checks
