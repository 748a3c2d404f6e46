#!/usr/bin/env bash
# Builds the free-standing C host of tests/consumer/ as a Visual Studio user's toolchain
# would, twice, with no mingw object in either link, and runs each under Wine on real
# files:
# - by hand: clang for the msvc target, lld-link against piecefile.lib from the install
#   tree and an MSVC-format kernel32.lib;
# - through find_package(piecefile) in the consumer project, with clang-cl and lld-link
#   (clang-cl.cmake): the package must give piecefile.lib, since lld-link refuses the GNU
#   import library for 32-bit programs, and the DLL as the location that
#   $<TARGET_RUNTIME_DLLS> copies beside the program.
#   msvc_consumer_test.sh BUILD-DIRECTORY win32|win64 CONSUMER-SOURCES
set -u
build_dir=$1 preset=$2 consumer=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/checks.sh"
source "$here/consumer/consumer_checks.sh"
msvc_target "$preset"

install=$work/install
cmake --install "$build_dir" --prefix "$install" >/dev/null || { echo "FAIL: cannot install $build_dir" >&2; exit 1; }
check "the install tree holds lib/piecefile.lib" test -f "$install/lib/piecefile.lib"

mkdir -p "$work/by-hand"
if msvc_link "$preset" "$install/include" "$install/lib/piecefile.lib" "$work/by-hand/host.exe"; then
  cp "$install/bin/piecefile.dll" "$work/by-hand/"
  round_trip "lld-link by hand" "$work/by-hand/host.exe"
else
  check "the host links by hand against piecefile.lib" false
fi

# clang-cl is clang under that name, which selects the cl command line.
ln -s "$(command -v clang)" "$work/clang-cl"
msvc_kernel32 "$preset" "$work/kernel32.lib"
if cmake -S "$consumer" -B "$work/cmake" -DCMAKE_TOOLCHAIN_FILE="$consumer/clang-cl.cmake" \
         -DPIECEFILE_CLANG_CL="$work/clang-cl" -DPIECEFILE_MSVC_TARGET="$target" \
         -DPIECEFILE_MSVC_PROCESSOR="$processor" -DPIECEFILE_KERNEL32_LIB="$work/kernel32.lib" \
         -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$install" >"$work/configure.log" 2>&1 &&
   cmake --build "$work/cmake" >"$work/build.log" 2>&1
then
  package_gave "clang-cl, find_package" "$work/cmake" "$install" lib/piecefile.lib
  round_trip "clang-cl, find_package" "$work/cmake/host.exe"
else
  cat "$work/configure.log" "$work/build.log" 2>/dev/null | tail -30
  check "the consumer project builds with clang-cl and lld-link through find_package" false
fi
finish_checks
