#!/usr/bin/env bash
# A C host in the UTF-8 code page (an embedded application manifest) reaches every
# directory name through the DLL's 8-bit arguments. The same host without the manifest,
# in code page 1252, is the control: it reaches the names that code page holds, and for
# the others keeps the documented behaviour (a source it cannot spell is a directory that
# does not exist, nothing to do; a destination it cannot spell is EFCreateError).
#   utf8_test.sh UTF8-HOST CONTROL-HOST
set -u
utf8_host=$1 control_host=$2
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

call() { wine "$@" </dev/null | tr -d '\r'; }  # prints the result text
create_error='Function DIVIDEFILE Error -> EFCreateError'

check "the manifest puts its host in the UTF-8 code page" test "$(call "$utf8_host" acp)" = 65001
check "without it the host is in code page 1252" test "$(call "$control_host" acp)" = 1252

combining=$(printf 'e\xcc\x81')  # e and U+0301 COMBINING ACUTE ACCENT
# Each name, and whether code page 1252 holds it.
cases=("Тест|no" "資料|no" "📁|no" "$combining|no" "Тест 資料 📁 $combining|no" "café|yes")

pieces_of() { (cd "$1" && echo *); }
is_empty() { [[ -z $(ls -A "$1") ]]; }

# src NAME/NAME.bin is divided into pieces NAME and assembled into restored NAME.
reached() {  # reached HOST LABEL NAME
  local host=$1 label=$2 name=$3 base=$work/$2/$4
  local src="$base/src $name" pieces="$base/pieces $name" restored="$base/restored $name"
  check "$label, $name: DIVIDEFILE succeeds" test "$(call "$host" divide "$(win "$src")" "$(win "$pieces")" 1000)" = ""
  check "$label, $name: the pieces are named after the file" \
    test "$(pieces_of "$pieces")" = "$name.003001bin $name.003002bin $name.003003bin"
  check "$label, $name: ASSEMBLEFILE succeeds" test "$(call "$host" assemble "$(win "$pieces")" "$(win "$restored")")" = ""
  check "$label, $name: the file came back byte for byte" cmp -s "$src/$name.bin" "$restored/$name.bin"
  check "$label, $name: the pieces are deleted" is_empty "$pieces"
}

not_reached() {  # not_reached HOST LABEL NAME
  local host=$1 label=$2 name=$3 base=$work/$2/$4
  local src="$base/src $name" pieces="$base/pieces $name"
  check "$label, $name: a source named so is nothing to do" \
    test "$(call "$host" divide "$(win "$src")" "$(win "$base/plain")" 1000)" = ""
  check "$label, $name: so nothing is made" is_empty "$base/plain"
  check "$label, $name: a destination named so is EFCreateError" \
    test "$(call "$host" divide "$(win "$base/plain-src")" "$(win "$pieces")" 1000)" = "$create_error"
  check "$label, $name: and it stays empty" is_empty "$pieces"
}

index=0
for case in "${cases[@]}"; do
  name=${case%|*} in_1252=${case##*|}
  index=$((index + 1))
  for label in utf8 control; do
    base=$work/$label/$index
    mkdir -p "$base/src $name" "$base/pieces $name" "$base/restored $name" "$base/plain" "$base/plain-src"
    head -c 2500 /dev/urandom >"$base/src $name/$name.bin"
    cp "$base/src $name/$name.bin" "$base/plain-src/"
  done
  reached "$utf8_host" utf8 "$name" "$index"
  if [[ $in_1252 == yes ]]; then
    reached "$control_host" control "$name" "$index"
  else
    not_reached "$control_host" control "$name" "$index"
  fi
done

# The result texts are the same in the UTF-8 code page.
check "utf8: a missing destination is EFCreateError" \
  test "$(call "$utf8_host" divide "$(win "$work/utf8/1/src Тест")" "$(win "$work/utf8/missing Тест")" 1000)" = "$create_error"
check "utf8: an empty destination is the wrong parameters" \
  test "$(call "$utf8_host" assemble "$(win "$work/utf8/1/src Тест")" "")" = \
       "Function ASSEMBLEFILE Error -> Wrong input parameters."

finish_checks
