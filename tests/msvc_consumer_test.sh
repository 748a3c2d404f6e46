#!/usr/bin/env bash
# Builds the free-standing C host of tests/consumer/ as a Visual Studio user's toolchain
# would: clang for the msvc target, lld-link against piecefile.lib from the install tree
# and an MSVC-format kernel32.lib, no mingw object in the link. Then runs it under Wine on
# real files.
#   msvc_consumer_test.sh BUILD-DIRECTORY win32|win64 CONSUMER-SOURCES
set -euo pipefail
build_dir=$1 preset=$2 consumer=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tools/wine-session.sh"  # win: a path as Wine sees it
case $preset in
  win32) target=i686-pc-windows-msvc machine=i386 linker_machine=x86 ;;
  win64) target=x86_64-pc-windows-msvc machine=i386:x86-64 linker_machine=x64 ;;
esac

cmake --install "$build_dir" --prefix "$work/install" >/dev/null
[[ -f $work/install/lib/piecefile.lib ]] || { echo "FAIL: the install tree lacks lib/piecefile.lib" >&2; exit 1; }

def=$consumer/kernel32.def
if [[ $preset == win64 ]]; then sed 's/@[0-9]*$//' "$def" >"$work/kernel32.def"; def=$work/kernel32.def; fi
llvm-dlltool -m "$machine" -k -d "$def" -l "$work/kernel32.lib"
clang --target="$target" -ffreestanding -fno-stack-protector -O2 -fno-builtin -Wall -Wextra -Werror \
      -I "$work/install/include" -c "$consumer/msvc_host.c" -o "$work/host.obj"
lld-link /nologo /machine:"$linker_machine" /subsystem:console /entry:mainCRTStartup /nodefaultlib \
         /out:"$work/host.exe" "$work/host.obj" "$work/install/lib/piecefile.lib" "$work/kernel32.lib"
cp "$work/install/bin/piecefile.dll" "$work/"

mkdir -p "$work/src" "$work/pieces" "$work/restored"
head -c 3000 /dev/urandom >"$work/src/data.bin"
wine "$work/host.exe" "$(win "$work/src")" "$(win "$work/pieces")" "$(win "$work/restored")" </dev/null
cmp "$work/src/data.bin" "$work/restored/data.bin"
[[ -z $(ls "$work/pieces") ]] || { echo "FAIL: pieces left after assembling with flag 1" >&2; exit 1; }
echo "1 passed, 0 failed"
