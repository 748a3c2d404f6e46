#!/usr/bin/env bash
# Builds the 32-bit and the 64-bit piecefile.dll (build/win32/, build/win64/),
# installing what is missing first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/deps.sh"
cd "$root"
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
done
echo "Built: build/win32/piecefile.dll and build/win64/piecefile.dll"
