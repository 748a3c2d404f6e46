#!/usr/bin/env bash
# Builds both DLLs with their tests and runs every test under Wine, installing what is
# missing first. One persistent wineserver serves the whole run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/build.sh"
cd "$root"

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap wine_session_stop EXIT

status=0
for preset in win32 win64; do
  echo "== tests: $preset"
  ctest --preset "$preset" || status=1
done
exit $status
