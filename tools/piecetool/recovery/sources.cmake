# piecetool's recovery data in PAR 2.0: the field arithmetic and its kernels, the hashes
# (hashes/: MD5 over many streams at once, CRC-32), the packets, making a set, reading
# one, and repairing pieces with it. Included by tools/CMakeLists.txt into piecetool's
# own code.
set(PIECETOOL_RECOVERY_SOURCES
  piecetool/recovery/buffer.cpp
  piecetool/recovery/cpu.cpp
  piecetool/recovery/create.cpp
  piecetool/recovery/file_names.cpp
  piecetool/recovery/gf16.cpp
  piecetool/recovery/hash_tasks.cpp
  piecetool/recovery/hashes/crc32.cpp
  piecetool/recovery/hashes/crc32_pclmul.cpp
  piecetool/recovery/hashes/md5_avx2.cpp
  piecetool/recovery/hashes/md5_avx512.cpp
  piecetool/recovery/hashes/md5_choice.cpp
  piecetool/recovery/hashes/md5_scalar.cpp
  piecetool/recovery/hashes/md5_sse2.cpp
  piecetool/recovery/hashes/md5_streams.cpp
  piecetool/recovery/input_file.cpp
  piecetool/recovery/kernel_avx2.cpp
  piecetool/recovery/kernel_gfni.cpp
  piecetool/recovery/kernel_gfni512.cpp
  piecetool/recovery/kernel_scalar.cpp
  piecetool/recovery/kernel_ssse3.cpp
  piecetool/recovery/matrix.cpp
  piecetool/recovery/md5.cpp
  piecetool/recovery/memory_budget.cpp
  piecetool/recovery/multiplier.cpp
  piecetool/recovery/packet_format.cpp
  piecetool/recovery/packet_scan.cpp
  piecetool/recovery/packets.cpp
  piecetool/recovery/pass.cpp
  piecetool/recovery/processor.cpp
  piecetool/recovery/recovery_files.cpp
  piecetool/recovery/recovery_set.cpp
  piecetool/recovery/repair.cpp
  piecetool/recovery/slicing.cpp
  piecetool/recovery/verify.cpp
  piecetool/recovery/volumes.cpp
  piecetool/recovery/workers.cpp
)
# Each SIMD kernel is compiled for its instructions alone and called only where CPUID
# finds them. GCC for Windows keeps the stack 16-byte aligned, so a 32- or 64-byte vector
# it spills could fault: the assembler writes every aligned vector move as an unaligned one.
set(PIECETOOL_UNALIGNED "-Wa,-muse-unaligned-vector-move")
# GCC 12's AVX-512 headers give the unmasked forms an undefined vector as the source they
# ignore, and its own check then calls that uninitialized.
set(PIECETOOL_AVX512 "-mavx512f;-Wno-maybe-uninitialized;${PIECETOOL_UNALIGNED}")
set_source_files_properties(piecetool/recovery/kernel_ssse3.cpp PROPERTIES COMPILE_OPTIONS "-mssse3")
set_source_files_properties(piecetool/recovery/kernel_avx2.cpp PROPERTIES
  COMPILE_OPTIONS "-mavx2;${PIECETOOL_UNALIGNED}")
set_source_files_properties(piecetool/recovery/kernel_gfni.cpp PROPERTIES
  COMPILE_OPTIONS "-mavx2;-mgfni;${PIECETOOL_UNALIGNED}")
set_source_files_properties(piecetool/recovery/kernel_gfni512.cpp PROPERTIES
  COMPILE_OPTIONS "${PIECETOOL_AVX512};-mavx512bw;-mgfni")
set_source_files_properties(piecetool/recovery/hashes/md5_sse2.cpp PROPERTIES COMPILE_OPTIONS "-msse2")
set_source_files_properties(piecetool/recovery/hashes/md5_avx2.cpp PROPERTIES
  COMPILE_OPTIONS "-mavx2;${PIECETOOL_UNALIGNED}")
set_source_files_properties(piecetool/recovery/hashes/md5_avx512.cpp PROPERTIES
  COMPILE_OPTIONS "${PIECETOOL_AVX512}")
set_source_files_properties(piecetool/recovery/hashes/crc32_pclmul.cpp PROPERTIES
  COMPILE_OPTIONS "-msse2;-mpclmul")
# CRC-32 from zlib, linked statically like the runtimes, for processors without PCLMULQDQ.
find_library(PIECETOOL_ZLIB NAMES libz.a z REQUIRED)
