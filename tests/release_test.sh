#!/usr/bin/env bash
# The release zips as cpack makes them, and what an integrator does with them, unzipped
# away from the build tree. One part per run:
#   package        cpack makes the release zip and the debug zip (the others use them),
#                  with exactly their files, and the header's version throughout
#   def            lib/piecefile.def names the exports as the DLL's export table spells
#                  them; import libraries made from it (by llvm-dlltool in the MSVC
#                  format that lib /def: writes, and by dlltool) link hosts that run
#   pkgconfig      lib/pkgconfig/piecefile.pc gives flags into wherever the zip lies, and
#                  a host built with them runs
#   examples       each example builds with the command of its build: line, in its own
#                  folder, and runs
#   debug          the DLL names the debug zip's file and its CRC in .gnu_debuglink, and
#                  gdb reads the exports' source lines through it
#   reproducible   a second build of these sources, in other directories, makes the same
#                  zips byte for byte; no zip holds either build's directories
#   release_test.sh PART BUILD-DIRECTORY win32|win64 SOURCE-DIRECTORY
set -u
part=$1 build_dir=$2 preset=$3 source_dir=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/checks.sh"
source "$here/consumer/consumer_checks.sh"
case $preset in
  win32) triple=i686-w64-mingw32 ;;
  win64) triple=x86_64-w64-mingw32 ;;
esac

version=$(sed -n 's/^#define PIECEFILE_VERSION "\(.*\)"$/\1/p' "$source_dir/include/piecefile.h")
top=piecefile-$version-$preset
zips=$build_dir/release-zips
release_zip=$zips/$top.zip
debug_zip=$zips/$top-debug.zip

# same TEXT EXPECTED: TEXT is not empty and is EXPECTED. one_line TEXT: one line, not empty.
same() { [[ -n $1 && $1 == "$2" ]]; }
one_line() { [[ -n $1 && $1 != *$'\n'* ]]; }

# members ZIP: the names in ZIP, one a line, in its order.
members() { (cd "$work" && cmake -E tar tf "$1"); }
# unzip_to DIRECTORY ZIP...: each ZIP unzipped into DIRECTORY.
unzip_to() {
  local directory=$1 zip; shift
  mkdir -p "$directory"
  for zip in "$@"; do (cd "$directory" && cmake -E tar xf "$zip") || return 1; done
}
# exports_of DLL: its export table's names, one a line, sorted (as dll_tables reads it).
exports_of() {
  "$triple-objdump" -p "$1" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | sort
}
# cpack_into DIRECTORY BUILD: the zips of BUILD, made by cpack into DIRECTORY.
cpack_into() {
  rm -rf "$1" && mkdir -p "$1"
  (cd "$2" && cpack -B "$1") >"$1.log" 2>&1 || { cat "$1.log" >&2; return 1; }
}

part_package() {
  check "the header gives the version" test -n "$version"
  if ! cpack_into "$zips" "$build_dir"; then
    check "cpack makes the zips" false
    return
  fi
  check "cpack makes $top.zip" test -f "$release_zip"
  check "and $top-debug.zip beside it" test -f "$debug_zip"
  local expected
  expected=$(printf "$top/%s\n" CHANGES.md LICENSE README.md bin/piecefile.dll bin/piecetool.exe \
    docs/api.md docs/guarantees.md docs/languages.md docs/names.md docs/piecetool.md docs/release.md \
    docs/toolchains.md \
    examples/c/example.c examples/pascal/example.pas examples/utf8/utf8.manifest examples/utf8/utf8.rc \
    include/piecefile.h include/piecefile.pas \
    lib/cmake/piecefile/piecefileConfig.cmake lib/cmake/piecefile/piecefileConfigVersion.cmake \
    lib/libpiecefile.dll.a lib/piecefile.def lib/piecefile.lib lib/pkgconfig/piecefile.pc)
  check "the release zip holds exactly its files, in sorted order" test "$(members "$release_zip")" = "$expected"
  check "the debug zip holds exactly the DLL's debug file" \
    test "$(members "$debug_zip")" = "$top/bin/piecefile.dll.debug"

  local root=$work/unzipped/$top
  unzip_to "$work/unzipped" "$release_zip" || { check "the release zip unzips" false; return; }
  # The version test of e2e_tests reads the VERSIONINFO of the build's DLL: this one.
  check "the zip's DLL is the build's" cmp -s "$root/bin/piecefile.dll" "$build_dir/piecefile.dll"
  check "the zip's header is the source's" cmp -s "$root/include/piecefile.h" "$source_dir/include/piecefile.h"
  check "the CMake package's version is the header's, $version" \
    grep -qF "set(PACKAGE_VERSION \"$version\")" "$root/lib/cmake/piecefile/piecefileConfigVersion.cmake"
  check "the pkg-config file's version is the header's" grep -qx "Version: $version" "$root/lib/pkgconfig/piecefile.pc"
  check "the UTF-8 manifest is the one the documentation shows" \
    contains "$(cat "$root/docs/names.md")" "$(cat "$root/examples/utf8/utf8.manifest")"
  check "the zip's documentation is the source's, but for the benchmarks" \
    diff -r -x benchmarks.md "$root/docs" "$source_dir/docs"
  check "the zip's README is the source's up to its part about working on the source" \
    test "$(sed '/^## Source$/,$d' "$root/README.md")" = "$(sed '/^## Working on piecefile$/,$d' "$source_dir/README.md")"
  check "the zip's README names the commit of the source it was built from" \
    grep -qE '^    [0-9a-f]{40}$' "$root/README.md"
  # The zip stands alone: its documents send the reader to no file outside it, and to no
  # command, program or file of the source tree.
  local document target missing=""
  while IFS= read -r document; do
    while IFS= read -r target; do
      target=${target%%#*}
      [[ -z $target || $target == *://* ]] && continue
      [[ -e $(dirname "$document")/$target ]] || missing+=" ${document#"$root"/} -> $target"
    done < <(grep -oE '\]\([^)]+\)' "$document" | sed -E 's/^\]\((.*)\)$/\1/')
  done < <(find "$root" -name '*.md')
  check "every link of the zip's documents leads to a file in the zip${missing:+ (not:$missing)}" test -z "$missing"
  check "no document of the zip sends the reader to the source tree" \
    sh -c "! grep -nE '(^|[^a-z])(tools|tests)/|BUILDING\.md|bench\.exe|benchmarks\.md' \"\$@\"" - $(find "$root" -name '*.md')
}

part_def() {
  unzip_to "$work" "$release_zip" || { check "the release zip unzips" false; return; }
  local root=$work/$top def_exports table_exports
  def_exports=$(awk '/^EXPORTS/ { on = 1; next } on && NF && $1 !~ /^;/ { print $1 }' "$root/lib/piecefile.def" | sort)
  table_exports=$(exports_of "$root/bin/piecefile.dll")
  check "the DLL exports _ASSEMBLEFILE and _DIVIDEFILE" test "$(echo $table_exports)" = "_ASSEMBLEFILE _DIVIDEFILE"
  check "lib/piecefile.def names exactly the exports of the export table" test "$def_exports" = "$table_exports"
  check "lib/piecefile.def names the DLL" grep -qx 'LIBRARY piecefile.dll' "$root/lib/piecefile.def"

  # A library made from the .def binds the exports' own names: the hosts are built with
  # DIVIDEFILE and ASSEMBLEFILE spelt so.
  local by_export_names=(-DDIVIDEFILE=_DIVIDEFILE -DASSEMBLEFILE=_ASSEMBLEFILE)
  msvc_target "$preset"
  mkdir -p "$work/lib-def" "$work/dlltool"
  # lib /def: is not on this machine (nor llvm-lib's, before LLVM 15); llvm-dlltool reads
  # the .def as lib does, undecorated C names, and writes the same format.
  if llvm-dlltool -m "$machine" -d "$root/lib/piecefile.def" -l "$work/lib-def/piecefile.lib" &&
     msvc_link "$preset" "$root/include" "$work/lib-def/piecefile.lib" "$work/lib-def/host.exe" "${by_export_names[@]}"
  then
    cp "$root/bin/piecefile.dll" "$work/lib-def/"
    round_trip "MSVC-format library from the .def, lld-link" "$work/lib-def/host.exe"
  else
    check "an MSVC-format import library from the .def links an MSVC-style host" false
  fi
  if "$triple-dlltool" -d "$root/lib/piecefile.def" -l "$work/dlltool/libpiecefile.a" &&
     "$triple-gcc" -Wall -Wextra -Werror "${by_export_names[@]}" -I "$root/include" "$here/consumer/host.c" \
       -L "$work/dlltool" -lpiecefile -o "$work/dlltool/host.exe"
  then
    cp "$root/bin/piecefile.dll" "$work/dlltool/"
    round_trip "dlltool and gcc" "$work/dlltool/host.exe"
  else
    check "an import library from dlltool -d links a mingw host" false
  fi
}

part_pkgconfig() {
  check "pkgconf is installed" command -v pkgconf >/dev/null
  local place
  # Unzipped in two places: the flags follow the .pc file.
  for place in "$work/here" "$work/somewhere/else"; do
    unzip_to "$place" "$release_zip" || { check "the release zip unzips" false; return; }
    local root=$place/$top cflags libs include libdir
    export PKG_CONFIG_LIBDIR=$root/lib/pkgconfig PKG_CONFIG_PATH=
    cflags=$(pkgconf --cflags piecefile) libs=$(pkgconf --libs piecefile)
    check "pkgconf --modversion gives the header's version" test "$(pkgconf --modversion piecefile)" = "$version"
    include=$(sed -n 's/^-I\([^ ]*\) *$/\1/p' <<<"$cflags")
    libdir=$(sed -n 's/^-L\([^ ]*\) -lpiecefile *$/\1/p' <<<"$libs")
    check "--cflags is -I the unzipped include folder ($cflags)" same "$(realpath -m "${include:-none}")" "$root/include"
    check "--libs is -L the unzipped lib folder and -lpiecefile ($libs)" same "$(realpath -m "${libdir:-none}")" "$root/lib"
    mkdir -p "$place/host"
    # shellcheck disable=SC2086  # the flags are words
    if "$triple-gcc" -Wall -Wextra -Werror $cflags "$here/consumer/host.c" $libs -o "$place/host/host.exe"; then
      cp "$root/bin/piecefile.dll" "$place/host/"
      round_trip "built with pkg-config's flags in $(basename "$place")" "$place/host/host.exe"
    else
      check "a host builds with pkg-config's flags" false
    fi
  done
}

# example_run LABEL EXE ARGUMENT...: runs an example under Wine, output in $out, status in $status.
example_run() {
  local label=$1 exe=$2; shift 2
  (cd "$(dirname "$exe")" && wine "$exe" "$@" </dev/null >"$work/$label.out" 2>&1)
  status=$?
  out=$(tr -d '\r' <"$work/$label.out")
}

# example_round_trip LABEL EXE NAME: the example divides NAME/data.bin (2500 bytes) at
# 1000 and assembles the pieces again, deleting them.
example_round_trip() {
  local label=$1 exe=$2 name=$3 dir=$work/runs/$1
  local src="$dir/src $name" pieces="$dir/pieces $name" restored="$dir/restored $name"
  mkdir -p "$src" "$pieces" "$restored"
  head -c 2500 /dev/urandom >"$src/data.bin"
  example_run "$label-divide" "$exe" divide "$(win "$src")" "$(win "$pieces")" 1000
  check "$label: divide exits with 0 ($out)" test "$status" -eq 0
  check "$label: into 3 pieces" test "$(cd "$pieces" && echo *)" = "data.003001bin data.003002bin data.003003bin"
  example_run "$label-assemble" "$exe" assemble "$(win "$pieces")" "$(win "$restored")"
  check "$label: assemble exits with 0 ($out)" test "$status" -eq 0
  check "$label: data.bin came back byte for byte" cmp -s "$src/data.bin" "$restored/data.bin"
  check "$label: the pieces are deleted" test -z "$(ls -A "$pieces")"
}

part_examples() {
  unzip_to "$work" "$release_zip" || { check "the release zip unzips" false; return; }
  local root=$work/$top compile
  compile=$(bash "$here/pascal/fpc-toolchain.sh" "$preset" "$build_dir/fpc") || { check "Free Pascal for $preset" false; return; }
  # The compilers of this bitness, under the names the build lines use.
  gcc() { "$triple-gcc" "$@"; }
  windres() { "$triple-windres" "$@"; }
  fpc() { "$compile" "$@"; }
  local example line
  for example in c/example.c pascal/example.pas utf8/utf8.rc; do
    line=$(sed -n 's/^.*build: //p' "$root/examples/$example")
    check "examples/$example gives one build command" one_line "$line"
    (cd "$root/examples/$(dirname "$example")" && eval "$line") >"$work/build-$(dirname "$example").log" 2>&1
    status=$?
    ((status == 0)) || cat "$work/build-$(dirname "$example").log" >&2
    check "examples/$example builds in its folder with: $line" test "$status" -eq 0
  done
  # Windows looks for the DLL beside the program first.
  local folder
  for folder in c pascal utf8; do cp "$root/bin/piecefile.dll" "$root/examples/$folder/"; done

  example_round_trip "the C example" "$root/examples/c/example.exe" plain
  example_round_trip "the Pascal example" "$root/examples/pascal/example.exe" plain
  # A name beyond code page 1252: the C example reaches it with the manifest linked in,
  # its code unchanged, and without it cannot spell it (a source it cannot spell is a
  # directory that does not exist: nothing to do).
  local name='Тест 資料'
  example_round_trip "the C example with the UTF-8 manifest" "$root/examples/utf8/example-utf8.exe" "$name"
  local dir=$work/runs/control
  mkdir -p "$dir/src $name" "$dir/pieces"
  head -c 2500 /dev/urandom >"$dir/src $name/data.bin"
  example_run control "$root/examples/c/example.exe" divide "$(win "$dir/src $name")" "$(win "$dir/pieces")" 1000
  check "the C example without the manifest cannot spell $name: nothing to do ($out)" \
    same "$status,$(ls -A "$dir/pieces")" "0,"
}

part_debug() {
  unzip_to "$work" "$release_zip" "$debug_zip" || { check "the zips unzip" false; return; }
  local root=$work/$top dll=$work/$top/bin/piecefile.dll debug=$work/$top/bin/piecefile.dll.debug
  check "the debug file lies beside the DLL once both zips are unzipped together" test -f "$debug"
  local sections
  sections=$("$triple-objdump" -h "$dll" | awk '$2 ~ /^\./ { print $2 }')
  check "the shipped DLL is stripped: no .debug_ section" test -z "$(grep '^\.debug_' <<<"$sections")"
  check "it has a .gnu_debuglink" grep -qx '\.gnu_debuglink' <<<"$sections"
  check "the debug file holds the DWARF" grep -q '^\.debug_info$' <("$triple-objdump" -h "$debug" | awk '{ print $2 }')

  "$triple-objcopy" --dump-section .gnu_debuglink="$work/debuglink" "$dll" "$work/scratch.dll"
  local named crc expected_crc
  named=$(tr '\0' '\n' <"$work/debuglink" | head -1)
  crc=$(tail -c 4 "$work/debuglink" | od -A n -t x1 | tr -d ' \n')
  # gzip's trailer holds the CRC-32 of its input, the one .gnu_debuglink uses, little-endian.
  expected_crc=$(gzip -c "$debug" | tail -c 8 | head -c 4 | od -A n -t x1 | tr -d ' \n')
  check "the debuglink names piecefile.dll.debug (it names \"$named\")" test "$named" = piecefile.dll.debug
  check "the debuglink's CRC ($crc) is the debug file's ($expected_crc)" same "$crc" "$expected_crc"

  # Where a crash inside an export points, gdb names the source line, through the debug
  # file; without it, nothing. Each export's address is the image base plus its RVA.
  local tables base name ordinal rva address
  tables=$("$triple-objdump" -p "$dll")
  base=$(awk '$1 == "ImageBase" { print $2 }' <<<"$tables")
  gdb_line() { (cd "$work" && gdb -nx -batch -iex 'set debuginfod enabled off' -ex "info line *$2" "$1" 2>&1); }
  gdb_name() { (cd "$work" && gdb -nx -batch -iex 'set debuginfod enabled off' -ex "info line $2" "$1" 2>&1); }
  for name in _DIVIDEFILE _ASSEMBLEFILE; do
    ordinal=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$tables" | awk -v n="$name" '$NF == n { print $2 }' | tr -d ']')
    rva=$(awk -v o="$ordinal" '/Export RVA/ && $2 == o "]" { print $5 }' <<<"$tables")
    address=$(printf '0x%x' $((0x$base + 0x${rva:-0})))
    check "$name has an address in the export table ($address)" one_line "$ordinal$rva"
    local with without
    with=$(gdb_line "$dll" "$address")
    check "gdb reads the line of $name from the debug file: $with" \
      grep -qE "^Line [0-9]+ of \"\./src/boundary/exports\.cpp\" starts at address $address <${name#_}\(" <<<"$with"
    check "and no CRC mismatch" test -z "$(grep -i 'mismatch' <<<"$with")"
    mkdir -p "$work/alone" && cp "$dll" "$work/alone/"
    without=$(gdb_line "$work/alone/piecefile.dll" "$address")
    check "without the debug file gdb has no line for $name" test -z "$(grep 'exports\.cpp' <<<"$without")"
    # By name, as docs/release.md says: the source's name works; the export's, in the
    # 32-bit DLL, is unknown to gdb.
    check "gdb knows ${name#_} by name" grep -qE '^Line [0-9]+ of "\./src/boundary/exports\.cpp"' <<<"$(gdb_name "$dll" "${name#_}")"
    if [[ $preset == win32 ]]; then
      check "the 32-bit gdb knows no $name" grep -q "not defined" <<<"$(gdb_name "$dll" "$name")"
    fi
  done
}

part_reproducible() {
  local copy=$work/another/place/sources another=$work/another/build jobs zip
  mkdir -p "$copy"
  # The sources as a clone has them (the zip's README names their commit), without their
  # build tree.
  tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$copy" -xf -
  jobs=$(nproc); ((jobs > 8)) && jobs=8
  if cmake -S "$copy" -B "$another" -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/$triple.cmake" -DCMAKE_BUILD_TYPE=Release \
           -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 &&
     cmake --build "$another" --parallel "$jobs" >"$work/build.log" 2>&1 &&
     cpack_into "$work/another/zips" "$another"
  then
    for zip in "$top.zip" "$top-debug.zip"; do
      check "$zip is the same byte for byte from the other directories" cmp "$zips/$zip" "$work/another/zips/$zip"
      if ! cmp -s "$zips/$zip" "$work/another/zips/$zip"; then
        unzip_to "$work/compare/one" "$zips/$zip" && unzip_to "$work/compare/other" "$work/another/zips/$zip" &&
          diff -r -q "$work/compare/one" "$work/compare/other" >&2
      fi
    done
  else
    cat "$work/configure.log" "$work/build.log" | tail -30 >&2
    check "the sources build and pack in another directory" false
  fi

  # No directory of either build, as it stands or as dlltool spells a path in a symbol
  # name (every character but letters and digits an underscore).
  for zip in "$top.zip" "$top-debug.zip"; do
    check "$zip unzips" unzip_to "$work/contents/$zip" "$zips/$zip"
  done
  local directory spelling
  for directory in "$source_dir" "$build_dir" "$copy" "$another"; do
    for spelling in "$directory" "$(tr -c 'A-Za-z0-9\n' '_' <<<"$directory")"; do
      check "no file of the zips holds $spelling" test -z "$(grep -r -a -l -F -- "$spelling" "$work/contents")"
    done
  done
}

"part_$part"
finish_checks
