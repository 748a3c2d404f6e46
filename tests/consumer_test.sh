#!/usr/bin/env bash
# Installs the build tree, builds the consumer project against the install tree with
# find_package(piecefile) and mingw-w64, and runs its C host under Wine on real files.
# The package gives a GNU linker libpiecefile.dll.a.
#   consumer_test.sh BUILD-DIRECTORY TOOLCHAIN-FILE CONSUMER-SOURCES
set -u
build_dir=$1 toolchain=$2 consumer=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/checks.sh"
source "$here/consumer/consumer_checks.sh"

install=$work/install
cmake --install "$build_dir" --prefix "$install" >/dev/null || { echo "FAIL: cannot install $build_dir" >&2; exit 1; }
for file in bin/piecefile.dll bin/piecetool.exe lib/libpiecefile.dll.a include/piecefile.h \
            lib/cmake/piecefile/piecefileConfig.cmake; do
  check "the install tree holds $file" test -f "$install/$file"
done

if ! cmake -S "$consumer" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
       -DCMAKE_PREFIX_PATH="$install" >"$work/configure.log" 2>&1 ||
   ! cmake --build "$work/build" >"$work/build.log" 2>&1; then
  cat "$work/configure.log" "$work/build.log" 2>/dev/null
  echo "FAIL: the consumer project does not build with mingw-w64" >&2
  exit 1
fi
package_gave mingw "$work/build" "$install" lib/libpiecefile.dll.a
round_trip mingw "$work/build/host.exe"
finish_checks
