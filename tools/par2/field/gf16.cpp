#include "par2/field/gf16.h"

#include <vector>

namespace par2 {

namespace {

struct Tables {
  std::uint16_t antilog[2 * kGroupOrder];  // doubled, so that a sum of two logs needs no reduction
  std::uint32_t log[65536];
  std::vector<std::uint32_t> constantLogs;

  Tables() {
    std::uint16_t x = 1;
    for (std::uint32_t power = 0; power < kGroupOrder; ++power) {
      antilog[power] = antilog[power + kGroupOrder] = x;
      log[x] = power;
      x = gfDouble(x);
    }
    log[0] = 0;  // never read: zero has no logarithm, and every caller tests for it
    constantLogs.reserve(kMaxInputSlices);
    for (std::uint32_t n = 1; constantLogs.size() < kMaxInputSlices; ++n)
      if (n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0) constantLogs.push_back(n);
  }
};

// Built on first use; C++ makes that safe when threads race to it.
const Tables& tables() {
  static const Tables built;
  return built;
}

}  // namespace

std::uint16_t gfMultiply(std::uint16_t a, std::uint16_t b) {
  if (a == 0 || b == 0) return 0;
  const Tables& t = tables();
  return t.antilog[t.log[a] + t.log[b]];
}

std::uint16_t gfDivide(std::uint16_t a, std::uint16_t b) {
  if (a == 0) return 0;
  const Tables& t = tables();
  return t.antilog[t.log[a] + kGroupOrder - t.log[b]];
}

std::uint16_t gfInverse(std::uint16_t a) { return gfDivide(1, a); }

std::uint16_t gfPower(std::uint16_t base, std::uint32_t exponent) {
  if (exponent == 0) return 1;
  if (base == 0) return 0;
  return gfExp2(static_cast<std::uint64_t>(tables().log[base]) * exponent);
}

std::uint16_t gfExp2(std::uint64_t exponent) { return tables().antilog[exponent % kGroupOrder]; }

std::uint32_t gfLog(std::uint16_t a) { return tables().log[a]; }

std::uint32_t inputConstantLog(std::uint32_t index) { return tables().constantLogs.at(index); }

}  // namespace par2
