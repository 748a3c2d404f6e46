# Sourced by the consumer tests and the release tests, after checks.sh: what
# find_package gave the consumer project, a host of tests/consumer/ (host.c or
# msvc_host.c) dividing and assembling real files under Wine, and the MSVC-style link of
# msvc_host.c.

#   package_gave LABEL BUILD INSTALL LINKER-FILE   checks BUILD/package.txt of the consumer
#                                                  project built against the install tree
package_gave() {
  local label=$1 build=$2 install=$3 linker_file=$4
  local version
  version=$(sed -n 's/^#define PIECEFILE_VERSION "\(.*\)"$/\1/p' "$install/include/piecefile.h")
  check "$label: the header gives a version" test -n "$version"
  check "$label: the package links $linker_file" grep -qxF "linker file: $install/$linker_file" "$build/package.txt"
  check "$label: its location is the DLL, a runtime DLL of the host" \
    grep -qxF "runtime DLLs: $install/bin/piecefile.dll" "$build/package.txt"
  check "$label: the package's version is the header's, $version" grep -qxF "version: $version" "$build/package.txt"
  check "$label: \$<TARGET_RUNTIME_DLLS> copied the DLL beside the host" \
    cmp -s "$install/bin/piecefile.dll" "$build/piecefile.dll"
}

#   round_trip LABEL HOST.EXE   checks, named LABEL, that 3000 bytes in 1 KiB pieces came
#                               back byte for byte and that no piece is left
round_trip() {
  local label=$1 host=$2 dir=$work/round-trip-$1
  mkdir -p "$dir/src" "$dir/pieces" "$dir/restored"
  head -c 3000 /dev/urandom >"$dir/src/data.bin"
  (cd "$(dirname "$host")" && wine "$host" "$(win "$dir/src")" "$(win "$dir/pieces")" "$(win "$dir/restored")" \
     </dev/null >"$dir/output" 2>&1)
  local status=$?
  check "$label: the host exits with 0 ($(tr -d '\r' <"$dir/output"))" test "$status" -eq 0
  check "$label: data.bin came back byte for byte" cmp -s "$dir/src/data.bin" "$dir/restored/data.bin"
  check "$label: no piece is left after assembling with flag 1" test -z "$(ls -A "$dir/pieces")"
}

# msvc_target win32|win64: sets target (clang's), machine (llvm-dlltool's), linker_machine
# (lld-link's) and processor (CMake's) for the MSVC-style builds.
msvc_target() {
  case $1 in
    win32) target=i686-pc-windows-msvc machine=i386 linker_machine=x86 processor=X86 ;;
    win64) target=x86_64-pc-windows-msvc machine=i386:x86-64 linker_machine=x64 processor=AMD64 ;;
  esac
}

# msvc_kernel32 win32|win64 OUT.lib: an MSVC-format kernel32.lib of the functions
# msvc_host.c calls.
msvc_kernel32() {
  local here def
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  msvc_target "$1"
  def=$here/kernel32.def
  if [[ $1 == win64 ]]; then sed 's/@[0-9]*$//' "$def" >"$2.def"; def=$2.def; fi
  llvm-dlltool -m "$machine" -k -d "$def" -l "$2"
}

# msvc_link win32|win64 INCLUDE IMPORT-LIBRARY OUT.exe [CLANG-OPTION...]: msvc_host.c,
# compiled by clang for the msvc target and linked by lld-link against IMPORT-LIBRARY and
# kernel32 alone, with no mingw object in the link.
msvc_link() {
  local preset=$1 include=$2 library=$3 out=$4 here
  shift 4
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  msvc_target "$preset"
  msvc_kernel32 "$preset" "$out.kernel32.lib" &&
  clang --target="$target" -ffreestanding -fno-stack-protector -O2 -fno-builtin -Wall -Wextra -Werror \
        -I "$include" "$@" -c "$here/msvc_host.c" -o "$out.obj" &&
  lld-link /nologo /machine:"$linker_machine" /subsystem:console /entry:mainCRTStartup /nodefaultlib \
           /out:"$out" "$out.obj" "$library" "$out.kernel32.lib"
}
