#!/usr/bin/env bash
# piecetool -V says its own version and the version of the piecefile.dll beside it, read
# from that DLL's version resource, or why no DLL could be loaded; exit status 0 either way.
#   version_test.sh PIECETOOL OTHER_VERSION_DLL VERSION
set -u
tool=$1 other=$2 version=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../checks.sh"
matches() { [[ $1 =~ $2 ]]; }

# Alone: no DLL beside it.
mkdir -p "$work/alone" "$work/other"
cp "$tool" "$work/alone/piecetool.exe"
for option in -V --version; do
  run_tool "$work/alone/piecetool.exe" "$option"
  check "$option, no DLL: exit 0" [ "$status" -eq 0 ]
  check "$option, no DLL: its own version first" [ "$(head -n 1 <<<"$out")" == "piecetool $version" ]
  check "$option, no DLL: the DLL cannot be loaded, and why" \
    matches "$(sed -n 2p <<<"$out")" "^piecefile\.dll: cannot be loaded beside piecetool\.exe: .+"
  check "$option, no DLL: two lines" [ "$(wc -l <<<"$out")" -eq 2 ]
  check "$option, no DLL: nothing on standard error" [ -z "$err" ]
done

# Beside a DLL of another version: that version, from its resource, not the header's.
cp "$tool" "$work/other/piecetool.exe"
cp "$other" "$work/other/piecefile.dll"
run_tool "$work/other/piecetool.exe" -V
check "another DLL: exit 0" [ "$status" -eq 0 ]
check "another DLL: both versions" [ "$out" == "piecetool $version"$'\n'"piecefile.dll 9.8.7" ]
finish_checks
