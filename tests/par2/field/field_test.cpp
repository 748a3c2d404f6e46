// The arithmetic of recovery data: GF(2^16) as PAR 2.0 defines it, the constants of the
// input slices, and every kernel against a plain shift-and-add multiplication.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "par2/field/buffer.h"
#include "par2/field/gf16.h"
#include "par2/field/kernels.h"

namespace par2 {
namespace {

// Carry-less multiplication reduced by the polynomial, bit by bit: nothing shared with
// the tables under test.
std::uint16_t slowMultiply(std::uint16_t a, std::uint16_t b) {
  // Addition in this field is XOR, so the shifted copies of a are XORed and no carries arise. The
  // highest shift is 15, which keeps the raw product within bits 0 to 30 of the 32-bit
  // accumulator.
  std::uint32_t product = 0;
  for (int bit = 0; bit < 16; ++bit)
    if ((b >> bit) & 1) product ^= static_cast<std::uint32_t>(a) << bit;
  // The reduction has to run from the top bit down, because clearing one bit can set lower ones
  // that a later step must still clear. This needs the polynomial's own bit 16 to be set, so that
  // its shifted copy cancels the bit under test. For 0x8000 times 2 the raw product is 0x10000,
  // and one step leaves 0x100B.
  for (int bit = 31; bit >= 16; --bit)
    if ((product >> bit) & 1) product ^= kPolynomial << (bit - 16);
  return static_cast<std::uint16_t>(product);
}

TEST(Field, MultiplicationIsThePolynomialOne) {
  std::mt19937 random(24);
  for (int n = 0; n < 200000; ++n) {
    const auto a = static_cast<std::uint16_t>(random()), b = static_cast<std::uint16_t>(random());
    ASSERT_EQ(gfMultiply(a, b), slowMultiply(a, b)) << a << " * " << b;
  }
  // Crossing the list with itself includes 0 times 0 and zero on either side. Zero is no power of
  // 2 and so has no logarithm.
  const std::uint16_t edges[] = {0, 1, 2, 0x8000, 0xFFFF, 0x100B};
  for (std::uint16_t a : edges)
    for (std::uint16_t b : edges) EXPECT_EQ(gfMultiply(a, b), slowMultiply(a, b)) << a << " * " << b;
}

TEST(Field, TwoGeneratesTheGroupAndEveryElementHasAnInverse) {
  // The set drops repeats, so its size reaches kGroupOrder only if no power of 2 comes back early.
  // With zero absent as well, the powers are exactly the nonzero elements.
  std::set<std::uint16_t> powers;
  for (std::uint32_t k = 0; k < kGroupOrder; ++k) powers.insert(gfExp2(k));
  EXPECT_EQ(powers.size(), kGroupOrder);
  EXPECT_EQ(powers.count(0), 0u);
  // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (std::uint32_t a = 1; a <= 0xFFFF; ++a) {
    const auto x = static_cast<std::uint16_t>(a);
    // The product is taken with the slow reference, so an error common to the fast inverse and the
    // fast multiplication cannot cancel out here.
    ASSERT_EQ(slowMultiply(x, gfInverse(x)), 1) << a;
    ASSERT_EQ(gfExp2(gfLog(x)), x) << a;
  }
  EXPECT_EQ(gfPower(3, 0), 1);
  EXPECT_EQ(gfPower(0, 5), 0);
  // The sixteenth power of 2 is the first that overflows 16 bits: 0x10000 reduces to 0x100B.
  EXPECT_EQ(gfPower(2, 16), 0x100B);
  EXPECT_EQ(gfDivide(slowMultiply(1234, 5678), 5678), 1234);
}

TEST(Field, InputConstantsSkipMultiplesOfTheFactorsOf65535) {
  // 65535 is 3 * 5 * 17 * 257, so up to 19 the numbers left out are 3, 5, 6, 9, 10, 12, 15, 17 and
  // 18. The ninth logarithm is 16, which gives the constant 4107, or 0x100B.
  const std::uint32_t logs[] = {1, 2, 4, 7, 8, 11, 13, 14, 16, 19};
  const std::uint16_t constants[] = {2, 4, 16, 128, 256, 2048, 8192, 16384, 4107};
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(inputConstantLog(i), logs[i]) << i;
  for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(gfExp2(inputConstantLog(i)), constants[i]) << i;
  // Exactly 32768 such numbers below 65535, the last of them 65534.
  EXPECT_EQ(inputConstantLog(kMaxInputSlices - 1), 65534u);
  EXPECT_THROW(inputConstantLog(kMaxInputSlices), std::out_of_range);
  // Each constant generates the whole group: its order is 65535.
  for (std::uint32_t i : {0u, 100u, 32767u}) {
    const std::uint16_t c = gfExp2(inputConstantLog(i));
    // x starts as the first power of c, hence the count starts at 1, and it grows with each
    // multiplication until the power is 1 again.
    std::uint16_t x = c;
    std::uint32_t order = 1;
    while (x != 1) x = slowMultiply(x, c), ++order;
    EXPECT_EQ(order, kGroupOrder) << i;
  }
  // Exponent 0 turns any constant into 1. Input 3 has logarithm 7, so its constant is 128 and
  // exponent 2 squares it.
  EXPECT_EQ(recoveryCoefficient(inputConstantLog(3), 0), 1);
  EXPECT_EQ(recoveryCoefficient(inputConstantLog(3), 2), slowMultiply(128, 128));
}

// The kernel tests below loop over this table, so a new kernel is covered once it is listed here.
const Kernel* const kKernels[] = {&kScalarKernel, &kSsse3Kernel, &kAvx2Kernel, &kGfniKernel, &kGfni512Kernel};

// The generator comes by reference so that successive calls continue one sequence; a copy would
// give source and destination the same bytes.
std::vector<std::uint8_t> randomBytes(std::size_t length, std::mt19937& random) {
  std::vector<std::uint8_t> bytes(length);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Words in plain layout, multiplied word by word with the slow reference.
TEST(Kernels, EachMultipliesAndAddsAsTheReferenceDoes) {
  std::mt19937 random(7);
  const std::uint16_t constants[] = {0, 1, 2, 0x8000, 0xFFFF, 0x100B, 12345, 40000};
  const std::size_t lengths[] = {kUnit, 2 * kUnit, 8192 + 3 * kUnit};
  for (const Kernel* kernel : kKernels) {
    if (!supported(*kernel)) {
      // A missing instruction set is a failure here, while the later tests skip such a kernel
      // silently. The loop then moves on, since calling the kernel would execute instructions the
      // processor lacks.
      ADD_FAILURE() << kernel->name << " cannot run on this processor; the test needs one that has it";
      continue;
    }
    for (std::size_t length : lengths)
      for (std::uint16_t c : constants) {
        SCOPED_TRACE(std::string(kernel->name) + ", " + std::to_string(length) + " bytes, c = " + std::to_string(c));
        const std::vector<std::uint8_t> src = randomBytes(length, random), before = randomBytes(length, random);
        Buffer splitSrc(length), splitDst(length), back(length);
        // mulAdd works on the split layout, so both operands are converted first and the sum is
        // converted back before it is compared.
        kernel->toSplit(splitSrc.data(), src.data(), length);
        kernel->toSplit(splitDst.data(), before.data(), length);
        kernel->mulAdd(splitDst.data(), splitSrc.data(), length, multiplierFor(c));
        kernel->fromSplit(back.data(), splitDst.data(), length);
        for (std::size_t w = 0; w < length / 2; ++w) {
          // Words are little-endian in the plain layout: bytes 0x0B, 0x10 make 0x100B.
          const auto x = static_cast<std::uint16_t>(src[2 * w] | src[2 * w + 1] << 8);
          const auto was = static_cast<std::uint16_t>(before[2 * w] | before[2 * w + 1] << 8);
          const auto got = static_cast<std::uint16_t>(back.data()[2 * w] | back.data()[2 * w + 1] << 8);
          // The old destination word is part of the expected value, so a kernel that overwrote
          // instead of adding would fail. With c = 0 the destination must come back unchanged.
          ASSERT_EQ(got, was ^ slowMultiply(c, x)) << "word " << w;
        }
      }
  }
}

// Each SIMD kernel gives the scalar kernel's bytes, layout conversions included.
TEST(Kernels, EachSimdKernelMatchesTheScalarOne) {
  std::mt19937 random(11);
  const std::size_t length = 64 * kUnit;
  for (const Kernel* kernel : kKernels) {
    if (kernel == &kScalarKernel || !supported(*kernel)) continue;
    SCOPED_TRACE(kernel->name);
    const std::vector<std::uint8_t> plain = randomBytes(length, random);
    Buffer mine(length), theirs(length);
    kernel->toSplit(mine.data(), plain.data(), length);
    kScalarKernel.toSplit(theirs.data(), plain.data(), length);
    ASSERT_TRUE(std::equal(mine.data(), mine.data() + length, theirs.data()));
    kernel->fromSplit(mine.data(), theirs.data(), length);
    ASSERT_TRUE(std::equal(mine.data(), mine.data() + length, plain.begin()));
    for (int round = 0; round < 50; ++round) {
      // These random bytes are taken as already split, so no conversion is needed: both kernels
      // get the same bytes and must agree on them.
      const std::vector<std::uint8_t> src = randomBytes(length, random), dst = randomBytes(length, random);
      const Multiplier m = multiplierFor(static_cast<std::uint16_t>(random()));
      std::copy(dst.begin(), dst.end(), mine.data());
      std::copy(dst.begin(), dst.end(), theirs.data());
      kernel->mulAdd(mine.data(), src.data(), length, m);
      kScalarKernel.mulAdd(theirs.data(), src.data(), length, m);
      ASSERT_TRUE(std::equal(mine.data(), mine.data() + length, theirs.data())) << "c = " << m.value;
    }
  }
}

// A batch is converted where it was read, and an output back where it was summed: each
// kernel's conversions in place give what they give into another buffer.
TEST(Kernels, EachConvertsInPlaceAsIntoAnotherBuffer) {
  std::mt19937 random(13);
  for (const Kernel* kernel : kKernels) {
    if (!supported(*kernel)) continue;
    SCOPED_TRACE(kernel->name);
    for (std::size_t length : {kUnit, 3 * kUnit, 8192 + kUnit}) {
      const std::vector<std::uint8_t> plain = randomBytes(length, random);
      Buffer apart(length), inPlace(length);
      std::copy(plain.begin(), plain.end(), inPlace.data());
      kernel->toSplit(apart.data(), plain.data(), length);
      // Source and destination are the same memory, so a kernel must load what it still needs
      // before its stores overwrite it.
      kernel->toSplit(inPlace.data(), inPlace.data(), length);
      ASSERT_TRUE(std::equal(apart.data(), apart.data() + length, inPlace.data())) << length << " bytes";
      kernel->fromSplit(inPlace.data(), inPlace.data(), length);
      ASSERT_TRUE(std::equal(plain.begin(), plain.end(), inPlace.data())) << length << " bytes, back";
    }
  }
}

// Many inputs at once give what the scalar kernel gives one input after the other: counts
// past the inputs a kernel keeps in registers, lengths that end between its groups of blocks.
TEST(Kernels, EachSumsManyInputsAsTheScalarOneDoesOneByOne) {
  std::mt19937 random(12);
  for (const Kernel* kernel : kKernels) {
    if (!supported(*kernel)) continue;
    SCOPED_TRACE(kernel->name);
    for (std::size_t count : {1, 3, 8, 9, 20})
      for (std::size_t units : {1, 4, 5, 11}) {
        const std::size_t length = units * kUnit;
        std::vector<std::vector<std::uint8_t>> srcs;
        std::vector<const std::uint8_t*> pointers;
        std::vector<Multiplier> multipliers;
        std::vector<const Multiplier*> multiplierPointers;
        for (std::size_t i = 0; i < count; ++i) {
          srcs.push_back(randomBytes(length, random));
          multipliers.push_back(multiplierFor(static_cast<std::uint16_t>(random())));
        }
        // Addresses are taken only after both vectors have stopped growing, since a push_back that
        // reallocates multipliers would leave earlier pointers dangling.
        for (std::size_t i = 0; i < count; ++i) {
          pointers.push_back(srcs[i].data());
          multiplierPointers.push_back(&multipliers[i]);
        }
        const std::vector<std::uint8_t> dst = randomBytes(length, random);
        // Both sums start from the same bytes because the kernels add to what the destination
        // holds. XOR does not depend on order, so any grouping of the inputs must end in the same
        // result.
        std::vector<std::uint8_t> mine = dst, theirs = dst;
        kernel->mulAddMany(mine.data(), pointers.data(), multiplierPointers.data(), count, length);
        for (std::size_t i = 0; i < count; ++i) kScalarKernel.mulAdd(theirs.data(), srcs[i].data(), length, multipliers[i]);
        ASSERT_EQ(mine, theirs) << count << " inputs of " << units << " blocks";
      }
  }
}

TEST(Kernels, TheBestIsOneThisProcessorRuns) { EXPECT_TRUE(supported(bestKernel())) << bestKernel().name; }

}  // namespace
}  // namespace par2
