#!/usr/bin/env bash
# Pascal hosts built with Free Pascal call the DLL under Wine, through the release's
# import unit piecefile.pas (from the install tree):
# - host_import, a Delphi-style host, imports it at load time with `uses piecefile;` and
#   checks in-process what a Pascal program relies on;
# - host_modes, built in each of the modes fpc, objfpc, delphi and tp, divides 250,000
#   bytes at 100000 into exactly 3 pieces (the unit's 32-bit types, whatever the mode);
# - host_dynamic loads and frees the DLL 200 times.
# The Pascal declarations of docs/languages.md must be the unit's. This script checks the names and
# bytes the hosts leave on disk.
#   pascal_test.sh win32|win64 DLL BUILD-DIRECTORY
set -u
target=$1 dll=$2 build_dir=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/checks.sh"

compile=$(bash "$here/pascal/fpc-toolchain.sh" "$target" "$build_dir/fpc") || exit 1

install=$work/install
cmake --install "$build_dir" --prefix "$install" >/dev/null || { echo "FAIL: cannot install $build_dir" >&2; exit 1; }
unit=$install/include/piecefile.pas
check "the install tree holds include/piecefile.pas" test -f "$unit"

docs_block=$(awk '/^```pascal$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$here/../docs/languages.md")
check "the documentation shows the unit's declarations of both exports" \
  grep -q '_DIVIDEFILE.*_ASSEMBLEFILE' <(tr -d '\n' <<<"$docs_block")
unit_text=$(cat "$unit" 2>/dev/null)
check "the documentation's Pascal declarations are the unit's, line for line" contains "$unit_text" "$docs_block"

hosts=$work/hosts
mkdir -p "$hosts/units"
# pascal_build NAME SOURCE UNIT-DIRECTORY [OPTION...]: the host NAME.exe in $hosts.
pascal_build() {
  local name=$1 source=$2 units=$3; shift 3
  mkdir -p "$units"
  if "$compile" -Fu"$here/pascal" -Fu"$install/include" -FE"$hosts" -FU"$units" -o"$hosts/$name.exe" -vew \
       "$@" "$source" >"$hosts/$name.log" 2>&1; then
    return 0
  fi
  cat "$hosts/$name.log" >&2
  return 1
}
for host in host_import host_dynamic host_integer; do
  check "$host compiles" pascal_build "$host" "$here/pascal/$host.pas" "$hosts/units"
done
modes=(fpc objfpc delphi tp)
for mode in "${modes[@]}"; do
  # The unit, too, is compiled in the mode (-M), in a folder of its own.
  { printf '{$mode %s}\n' "$mode"; cat "$here/pascal/host_modes.pas"; } >"$hosts/host_modes_$mode.pas"
  check "host_modes compiles in {\$mode $mode}" \
    pascal_build "host_modes_$mode" "$hosts/host_modes_$mode.pas" "$hosts/units-$mode" -M"$mode"
done
cp "$dll" "$hosts/piecefile.dll"

# Each directory of a round trip: src with data.bin, empty pieces and restored.
run=$work/run
fixture() {
  mkdir -p "$run/$1/src" "$run/$1/pieces" "$run/$1/restored"
  head -c 2500 /dev/urandom >"$run/$1/src/data.bin"
}
for name in roundtrip constants failing stack cycles threads/t1 threads/t2 threads/t3 threads/t4; do
  fixture "$name"
done
mkdir -p "$run/failing/out" "$run/stack/restored0" "$run/stack/restored4" "$run/stack/restored8" \
         "$run/stack/restored12" "$run/café" "$run/pièces" "$run/rétabli"
head -c 2500 /dev/urandom >"$run/café/données.bin"

# A host runs to its end and exits with 0 only when all its checks passed and nothing
# crashed, unloading included.
run_host() {
  wine "$hosts/$1.exe" "$(win "$run")" </dev/null 2>&1 | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
run_host host_import
check "host_import: every check passed and the host exited with 0" test $? -eq 0

check "1252 names: DIVIDEFILE cut données.bin of café into pièces" \
  test "$(cd "$run/pièces" && echo *)" = "données.003001bin données.003002bin données.003003bin"
check "1252 names: ASSEMBLEFILE joined them into rétabli, byte for byte" \
  cmp -s "$run/café/données.bin" "$run/rétabli/données.bin"

run_host host_dynamic
check "host_dynamic: every check passed and the host exited with 0" test $? -eq 0

# 250,000 bytes at 100000: pieces of 100000, 100000 and 50000, in every mode.
sizes_of() { (cd "$1" && for piece in *; do stat -c %s "$piece"; done | tr '\n' ' '); }
for mode in "${modes[@]}"; do
  dir=$run/modes/$mode
  mkdir -p "$dir/src" "$dir/pieces" "$dir/restored"
  head -c 250000 /dev/urandom >"$dir/src/data.bin"
  [[ -f $hosts/host_modes_$mode.exe ]] || continue
  (cd "$dir" && wine "$hosts/host_modes_$mode.exe" divide </dev/null >"$dir/divide.txt" 2>&1)
  status=$?
  check "{\$mode $mode}: DIVIDEFILE succeeds ($(tr -d '\r' <"$dir/divide.txt"))" test "$status" -eq 0
  check "{\$mode $mode}: exactly 3 pieces" \
    test "$(cd "$dir/pieces" && echo *)" = "data.003001bin data.003002bin data.003003bin"
  check "{\$mode $mode}: of 100000, 100000 and 50000 bytes" test "$(sizes_of "$dir/pieces")" = "100000 100000 50000 "
  check "{\$mode $mode}: they hold the file's bytes in order" \
    cmp -s "$dir/src/data.bin" <(cat "$dir/pieces/data.003001bin" "$dir/pieces/data.003002bin" "$dir/pieces/data.003003bin" 2>/dev/null)
  (cd "$dir" && wine "$hosts/host_modes_$mode.exe" assemble </dev/null >"$dir/assemble.txt" 2>&1)
  status=$?
  check "{\$mode $mode}: ASSEMBLEFILE succeeds ($(tr -d '\r' <"$dir/assemble.txt"))" test "$status" -eq 0
  check "{\$mode $mode}: data.bin came back byte for byte" cmp -s "$dir/src/data.bin" "$dir/restored/data.bin"
  check "{\$mode $mode}: the pieces are deleted (flag 1)" test -z "$(ls -A "$dir/pieces")"
done

# The pitfall languages.md names, as it names it: a declaration of one's own with 16-bit
# Integer parameters cuts a piece size of 100000 to 34464 in a 32-bit program (a file of
# 250,000 bytes in 8 pieces, not 3), and to a negative number in a 64-bit one, which the
# DLL refuses.
dir=$run/integer
mkdir -p "$dir/src" "$dir/pieces"
head -c 250000 /dev/urandom >"$dir/src/data.bin"
said=$(cd "$dir" && wine "$hosts/host_integer.exe" </dev/null 2>&1 | tr -d '\r')
if [[ $target == win32 ]]; then
  check "Integer, 32-bit: the call succeeds ($said)" test -z "$said"
  check "Integer, 32-bit: 8 pieces of 34464 bytes, not 3" test "$(ls "$dir/pieces" | wc -l)" -eq 8 -a \
    "$(stat -c %s "$dir/pieces/data.008001bin" 2>/dev/null)" = 34464
else
  check "Integer, 64-bit: the DLL refuses the piece size ($said)" test "$said" = "Function DIVIDEFILE Error -> Wrong input parameters."
  check "Integer, 64-bit: nothing is cut" test -z "$(ls "$dir/pieces")"
fi
grep -q "34464" "$here/../docs/languages.md" && grep -q "Wrong input parameters" "$here/../docs/languages.md"
check "languages.md says what both bitnesses do" test $? -eq 0

finish_checks
