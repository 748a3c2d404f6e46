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

# The README's quick start, built as it says with mingw-w64's gcc, and run beside the DLL
# (its directories do not exist, so both calls have nothing to do and return "").
triple=$(sed -n 's/^set(PIECEFILE_TRIPLE \(.*\))$/\1/p' "$toolchain")
cc=$triple-gcc
awk '/^```c$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$here/../README.md" >"$work/quick.c"
mkdir -p "$work/quick"
check "the README's quick start builds with mingw-w64" \
  "$cc" -Wall -Wextra -Werror -I"$install/include" "$work/quick.c" -L"$install/lib" -lpiecefile -o "$work/quick/app.exe"
cp "$install/bin/piecefile.dll" "$work/quick/"
check "the README's quick start runs" wine "$work/quick/app.exe"
finish_checks
