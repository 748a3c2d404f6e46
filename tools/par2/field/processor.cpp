#include "par2/field/processor.h"

#include <cpuid.h>

namespace par2 {

namespace {

Processor probe() {
  Processor found;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return found;
  found.sse2 = (d & (1u << 26)) != 0;
  found.ssse3 = (c & (1u << 9)) != 0;
  found.pclmul = found.sse2 && (c & (1u << 1)) != 0;
  const bool osSaves = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0;
  if (!osSaves || !avx) return found;
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return found;  // the system does not keep the SSE and AVX state
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return found;
  found.avx2 = (b & (1u << 5)) != 0;
  found.gfni = found.avx2 && (c & (1u << 8)) != 0;
  // Opmask, the upper halves of the low 16 registers and the upper 16 registers.
  const bool keeps512 = (low & 0xE0) == 0xE0;
  const bool f = (b & (1u << 16)) != 0, bw = (b & (1u << 30)) != 0, vl = (b & (1u << 31)) != 0;
  found.avx512 = keeps512 && f && bw && vl;
  return found;
}

}  // namespace

const Processor& processor() {
  static const Processor found = probe();
  return found;
}

}  // namespace par2
