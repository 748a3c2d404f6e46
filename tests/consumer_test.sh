#!/usr/bin/env bash
# Installs the build tree, builds the consumer project against the install tree with
# find_package(piecefile), and runs its C host under Wine on real files.
set -euo pipefail
build_dir=$1 toolchain=$2 consumer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tools/wine-session.sh"  # win: a path as Wine sees it

cmake --install "$build_dir" --prefix "$work/install" >/dev/null
for file in bin/piecefile.dll bin/piecetool.exe lib/libpiecefile.dll.a include/piecefile.h \
            lib/cmake/piecefile/piecefileConfig.cmake; do
  [[ -f $work/install/$file ]] || { echo "FAIL: the install tree lacks $file" >&2; exit 1; }
done

cmake -S "$consumer" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_PREFIX_PATH="$work/install" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" >"$work/build.log" || { cat "$work/build.log"; exit 1; }

mkdir -p "$work/src" "$work/pieces" "$work/restored"
head -c 3000 /dev/urandom >"$work/src/data.bin"
wine "$work/build/host.exe" "$(win "$work/src")" "$(win "$work/pieces")" "$(win "$work/restored")"
cmp "$work/src/data.bin" "$work/restored/data.bin"
[[ -z $(ls "$work/pieces") ]] || { echo "FAIL: pieces left after assembling with flag 1" >&2; exit 1; }
echo "1 passed, 0 failed"
