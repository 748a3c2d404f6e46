#pragma once
// GF(2^16) as PAR 2.0 defines it: 16-bit words, addition by XOR, multiplication modulo
// x^16 + x^12 + x^3 + x + 1. The element 2 generates the multiplicative group (order
// 65535), so every non-zero element is a power of 2 and log/antilog tables serve the
// scalar work: the matrix, the constants and the reference the fast kernels are tested
// against.
#include <cstdint>

namespace par2 {

constexpr std::uint32_t kPolynomial = 0x1100B;
constexpr std::uint32_t kGroupOrder = 65535;

std::uint16_t gfMultiply(std::uint16_t a, std::uint16_t b);
// a / b; b must not be 0.
std::uint16_t gfDivide(std::uint16_t a, std::uint16_t b);
std::uint16_t gfInverse(std::uint16_t a);
std::uint16_t gfPower(std::uint16_t base, std::uint32_t exponent);
// 2^exponent.
std::uint16_t gfExp2(std::uint64_t exponent);
// The logarithm to base 2 of a non-zero element.
std::uint32_t gfLog(std::uint16_t a);

// x * 2: one step of the shift-and-reduce that builds a constant's kernel tables.
constexpr std::uint16_t gfDouble(std::uint16_t x) {
  return static_cast<std::uint16_t>((x << 1) ^ ((x & 0x8000) != 0 ? (kPolynomial & 0xFFFF) : 0));
}

// The log of the constant of input slice `index` (counted from 0 over the whole set): the
// index-th positive integer divisible by none of 3, 5, 17 and 257, the prime factors of
// 65535, so that every constant generates the whole group. There are 32768 of them.
std::uint32_t inputConstantLog(std::uint32_t index);
constexpr std::uint32_t kMaxInputSlices = 32768;
constexpr std::uint64_t kMaxInputSlicesInSet = kMaxInputSlices;

// c_i^e for input slice i and recovery exponent e, as a power of 2.
inline std::uint16_t recoveryCoefficient(std::uint32_t constantLog, std::uint32_t exponent) {
  return gfExp2(static_cast<std::uint64_t>(constantLog) * exponent);
}

}  // namespace par2
