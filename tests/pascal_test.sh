#!/usr/bin/env bash
# Delphi-style hosts built with Free Pascal call the DLL under Wine: one imports it at load
# time with the README's declaration (copied out of README.md here, so the README cannot
# drift), one loads and frees it 200 times. The hosts check in-process what a Pascal
# program relies on; this script checks the names and bytes they leave on disk.
#   pascal_test.sh win32|win64 DLL BUILD-DIRECTORY
set -u
target=$1 dll=$2 build_dir=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/checks.sh"

compile=$(bash "$here/pascal/fpc-toolchain.sh" "$target" "$build_dir/fpc") || exit 1

hosts=$work/hosts
mkdir -p "$hosts/units"
awk '/^```pascal$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$here/../README.md" \
  >"$hosts/piecefile_import.inc"
check "the README holds a Pascal declaration of both exports" \
  grep -q '_DIVIDEFILE.*_ASSEMBLEFILE' <(tr -d '\n' <"$hosts/piecefile_import.inc")
for host in host_import host_dynamic; do
  if ! "$compile" -Fu"$here/pascal" -Fi"$hosts" -FE"$hosts" -FU"$hosts/units" -vew \
       "$here/pascal/$host.pas" >"$hosts/$host.log" 2>&1; then
    cat "$hosts/$host.log" >&2
    echo "FAIL: $host does not compile" >&2
    exit 1
  fi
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

finish_checks
