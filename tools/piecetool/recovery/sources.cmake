# piecetool's recovery data in PAR 2.0: the field arithmetic and its kernels, the packets,
# making a set, reading one, and repairing pieces with it. Included by tools/CMakeLists.txt
# into piecetool's own code.
set(PIECETOOL_RECOVERY_SOURCES
  piecetool/recovery/buffer.cpp
  piecetool/recovery/cpu.cpp
  piecetool/recovery/crc32.cpp
  piecetool/recovery/create.cpp
  piecetool/recovery/file_names.cpp
  piecetool/recovery/gf16.cpp
  piecetool/recovery/input_file.cpp
  piecetool/recovery/kernel_avx2.cpp
  piecetool/recovery/kernel_gfni.cpp
  piecetool/recovery/kernel_scalar.cpp
  piecetool/recovery/kernel_ssse3.cpp
  piecetool/recovery/matrix.cpp
  piecetool/recovery/md5.cpp
  piecetool/recovery/multiplier.cpp
  piecetool/recovery/packet_format.cpp
  piecetool/recovery/packet_scan.cpp
  piecetool/recovery/packets.cpp
  piecetool/recovery/pass.cpp
  piecetool/recovery/recovery_files.cpp
  piecetool/recovery/recovery_set.cpp
  piecetool/recovery/repair.cpp
  piecetool/recovery/slicing.cpp
  piecetool/recovery/verify.cpp
  piecetool/recovery/volumes.cpp
  piecetool/recovery/workers.cpp
)
# Each SIMD kernel is compiled for its instructions alone and called only where CPUID
# finds them. GCC for Windows keeps the stack 16-byte aligned, so a 32-byte vector it
# spills could fault: the assembler writes every aligned vector move as an unaligned one.
set_source_files_properties(piecetool/recovery/kernel_ssse3.cpp PROPERTIES COMPILE_OPTIONS "-mssse3")
set_source_files_properties(piecetool/recovery/kernel_avx2.cpp PROPERTIES
  COMPILE_OPTIONS "-mavx2;-Wa,-muse-unaligned-vector-move")
set_source_files_properties(piecetool/recovery/kernel_gfni.cpp PROPERTIES
  COMPILE_OPTIONS "-mavx2;-mgfni;-Wa,-muse-unaligned-vector-move")
# CRC-32 from zlib, linked statically like the runtimes.
find_library(PIECETOOL_ZLIB NAMES libz.a z REQUIRED)
