#!/usr/bin/env bash
# Builds both DLLs with their tests and runs every test under Wine, installing what is
# missing first. One persistent wineserver serves the whole run. The two presets' tests
# run at once, each preset's entries in parallel (tests/CMakeLists.txt says why they may);
# each line of the output starts with its preset.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/build.sh"
cd "$root"

source "$root/tools/wine-session.sh"
wine_session_start "$root"
trap wine_session_stop EXIT

jobs=$(nproc)
# Without address-space randomization: a Wine program now and then fails to start when the
# kernel has put something where Wine maps its shared data ("failed to map the shared user
# data"), and a test would fail by that luck. The tests' programs inherit the setting.
run_preset() {  # run_preset PRESET: its tests, each line marked; the status is ctest's
  setarch "$(uname -m)" -R ctest --preset "$1" --parallel "$jobs" 2>&1 | sed -u "s/^/[$1] /"
  return "${PIPESTATUS[0]}"
}
run_preset win32 & win32=$!
run_preset win64 & win64=$!
status=0
wait "$win32" || { status=1; echo "== tests: win32 failed"; }
wait "$win64" || { status=1; echo "== tests: win64 failed"; }
((status == 0)) && echo "== tests: all passed, win32 and win64"
exit $status
