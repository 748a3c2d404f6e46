#!/usr/bin/env bash
# The PAR 2.0 library's portable part (the field and its kernels, the hashes, the packets
# and the reader: PAR2_PORTABLE_SOURCES in tools/par2/CMakeLists.txt) built natively with
# the host's g++ and run with the tests that need nothing of Windows (the field's and the
# reader's), MD5 from OpenSSL behind the same seam as bcrypt's on Windows. What runs under
# Wine runs here too, outside it, with -Wall -Wextra -Werror.
#   native_test.sh SOURCE_TREE OUT GOOGLETEST_DIR
set -euo pipefail
tree=$1 out=$2 googletest=$3
mkdir -p "$out"
par2=$tree/tools/par2
# The sources, as CMake lists them, and the flags each kernel is compiled with there.
sources=$(sed -n '/^set(PAR2_PORTABLE_SOURCES$/,/^)$/p' "$par2/CMakeLists.txt" | sed '1d;$d' | tr -d ' ')
[ -n "$sources" ] || { echo "native_test: no PAR2_PORTABLE_SOURCES in $par2/CMakeLists.txt" >&2; exit 1; }
flags_of() {  # the native flags of one source: the instructions its kernel is for
  case $1 in
    field/kernel_ssse3.cpp) echo -mssse3 ;;
    field/kernel_avx2.cpp | hashes/md5_avx2.cpp) echo -mavx2 ;;
    field/kernel_gfni.cpp) echo -mavx2 -mgfni ;;
    field/kernel_gfni512.cpp) echo -mavx512f -mavx512bw -mgfni -Wno-maybe-uninitialized ;;
    hashes/md5_avx512.cpp) echo -mavx512f -Wno-maybe-uninitialized ;;
    hashes/md5_sse2.cpp) echo -msse2 ;;
    hashes/crc32_pclmul.cpp) echo -msse2 -mpclmul ;;
  esac
}
common=(-std=c++17 -O2 -Wall -Wextra -Werror -I"$tree/tools" -I"$tree/tests/par2/fuzz")
gtest=(-I"$googletest/googletest/include" -I"$googletest/googletest")
compile() {  # compile SOURCE OBJECT FLAGS...
  local source=$1 object=$2; shift 2
  g++ "${common[@]}" "$@" -c "$source" -o "$object"
}
objects=()
jobs=()
for source in $sources; do
  object=$out/$(tr '/' '_' <<<"${source%.cpp}").o
  objects+=("$object")
  # shellcheck disable=SC2046
  compile "$par2/$source" "$object" $(flags_of "$source") &
  jobs+=($!)
done
compile "$tree/tests/par2/native/md5_openssl.cpp" "$out/md5_openssl.o" & jobs+=($!)
compile "$tree/tests/par2/field/field_test.cpp" "$out/field_test.o" "${gtest[@]}" & jobs+=($!)
compile "$tree/tests/par2/format/reader_test.cpp" "$out/reader_test.o" "${gtest[@]}" & jobs+=($!)
[ -f "$out/gtest-all.o" ] || { g++ -std=c++17 -O1 "${gtest[@]}" -c "$googletest/googletest/src/gtest-all.cc" -o "$out/gtest-all.o" & jobs+=($!); }
[ -f "$out/gtest_main.o" ] || { g++ -std=c++17 -O1 "${gtest[@]}" -c "$googletest/googletest/src/gtest_main.cc" -o "$out/gtest_main.o" & jobs+=($!); }
status=0
for job in "${jobs[@]}"; do wait "$job" || status=1; done
((status == 0)) || { echo "native_test: the native build failed" >&2; exit 1; }
g++ -o "$out/par2_native_tests" "${objects[@]}" "$out/md5_openssl.o" "$out/field_test.o" "$out/reader_test.o" \
  "$out/gtest-all.o" "$out/gtest_main.o" -lcrypto -lz -pthread
"$out/par2_native_tests"
