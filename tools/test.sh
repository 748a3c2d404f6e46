#!/usr/bin/env bash
# Builds both DLLs with their tests and runs every test under Wine, installing what is
# missing first. One persistent wineserver serves the whole run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/build.sh"
cd "$root"

export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true  # non-zero when one already runs for this prefix: fine
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's background services start with the first program of a session and keep its
# output open; started here, detached, they cannot hold a test's output (and ctest) up.
[[ -f $WINEPREFIX/system.reg ]] || echo "Creating the Wine prefix (once)..."
wine wineboot --init </dev/null >/dev/null 2>&1

status=0
for preset in win32 win64; do
  echo "== tests: $preset"
  ctest --preset "$preset" || status=1
done
exit $status
