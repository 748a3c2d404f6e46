// The pass that makes recovery slices: batches, cache blocks and threads must give what
// the formula gives word by word, and the format's ids, order, slices and volume names.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "par2/field/gf16.h"
#include "par2/format/packets.h"
#include "par2/format/slicing.h"
#include "par2/format/volumes.h"
#include "par2/work/pass.h"

namespace par2 {
namespace {

struct PassCase {
  std::size_t inputs, outputs, stride, batchInputs;
  unsigned threads;
};

TEST(Pass, GivesTheSumOfEveryInputTimesItsCoefficient) {
  const PassCase cases[] = {
      {1, 1, kUnit, 1, 1},          // the smallest
      {37, 7, 3 * kUnit, 5, 3},     // batches that do not divide the inputs, threads over outputs
      {20, 3, 20000 / kUnit * kUnit + kUnit, 64, 4},  // blocks of the slice over threads
      {9, 12, 2 * kUnit, 2, 8},     // more threads than blocks
  };
  std::mt19937 random(3);
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.inputs) + " inputs, " + std::to_string(c.outputs) + " outputs, stride " +
                 std::to_string(c.stride));
    std::vector<std::vector<std::uint8_t>> inputs(c.inputs, std::vector<std::uint8_t>(c.stride));
    for (auto& input : inputs)
      for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    auto coefficient = [](std::size_t i, std::size_t k) {
      return recoveryCoefficient(inputConstantLog(static_cast<std::uint32_t>(i)), static_cast<std::uint32_t>(k) + 5);
    };
    Workers workers(c.threads);
    Pass pass(bestKernel(), workers, c.stride, c.outputs, c.batchInputs);
    std::size_t inspected = 0;
    pass.run(
        c.inputs,
        [&](Batch& batch) {
          for (std::size_t i = 0; i < batch.count; ++i)
            std::copy(inputs[batch.first + i].begin(), inputs[batch.first + i].end(), batch.input(i));
        },
        [&](Batch& batch, std::vector<Task>& tasks) { tasks.push_back([&] { inspected += batch.count; }); },
        coefficient);
    pass.finish();
    EXPECT_EQ(inspected, c.inputs);
    for (std::size_t k = 0; k < c.outputs; ++k)
      for (std::size_t w = 0; w < c.stride / 2; ++w) {
        std::uint16_t expected = 0;
        for (std::size_t i = 0; i < c.inputs; ++i)
          expected ^= gfMultiply(coefficient(i, k),
                                 static_cast<std::uint16_t>(inputs[i][2 * w] | inputs[i][2 * w + 1] << 8));
        const std::uint8_t* out = pass.output(k);
        ASSERT_EQ(static_cast<std::uint16_t>(out[2 * w] | out[2 * w + 1] << 8), expected) << "output " << k << ", word " << w;
      }
  }
}

TEST(Workers, RunEveryTaskOnceAndPassOnWhatOneThrows) {
  Workers workers(4);
  std::vector<int> ran(100, 0);
  std::vector<Task> tasks;
  for (std::size_t i = 0; i < ran.size(); ++i) tasks.push_back([&, i] { ++ran[i]; });
  workers.run(tasks);
  workers.run(tasks);
  for (int count : ran) EXPECT_EQ(count, 2);
  std::vector<Task> failing{[] {}, [] { throw std::runtime_error("a read failed"); }, [] {}};
  EXPECT_THROW(workers.run(failing), std::runtime_error);
  workers.run(tasks);  // and the workers still serve
  EXPECT_EQ(ran[0], 3);
}

TEST(Format, IdsAreOrderedAsLittleEndianNumbers) {
  Digest highLast{}, highFirst{};
  highLast[15] = 1;   // as a little-endian number: 2^120
  highFirst[0] = 2;   // 2, though its first byte is larger
  EXPECT_TRUE(idBefore(highFirst, highLast));
  EXPECT_FALSE(idBefore(highLast, highFirst));
  EXPECT_FALSE(idBefore(highLast, highLast));
}

TEST(Format, PacketsCarryTheirLengthAndTheMd5OfTheirRest) {
  const Digest set = md5Of("set", 3);
  const std::string whole = packet(set, kCreatorType, creatorBody("abcde"));
  ASSERT_EQ(whole.size(), 64u + 8u);  // the text padded to a multiple of 4
  EXPECT_EQ(whole.substr(0, 8), std::string("PAR2\0PKT", 8));
  EXPECT_EQ(getU64(reinterpret_cast<const std::uint8_t*>(whole.data()) + 8), whole.size());
  const Digest md5 = md5Of(whole.data() + 32, whole.size() - 32);
  EXPECT_EQ(whole.substr(16, 16), std::string(reinterpret_cast<const char*>(md5.data()), 16));
  EXPECT_EQ(whole.substr(32, 16), std::string(reinterpret_cast<const char*>(set.data()), 16));
  EXPECT_EQ(whole.substr(64), std::string("abcde\0\0\0", 8));
  // A recovery slice's header hashes the same way over exponent and data.
  const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::string header = recoveryHeader(set, 9, data, sizeof data);
  const std::string rebuilt = header + std::string(reinterpret_cast<const char*>(data), sizeof data);
  const Digest slice = md5Of(rebuilt.data() + 32, rebuilt.size() - 32);
  EXPECT_EQ(header.substr(16, 16), std::string(reinterpret_cast<const char*>(slice.data()), 16));
  EXPECT_EQ(getU32(reinterpret_cast<const std::uint8_t*>(header.data()) + 64), 9u);
}

TEST(Slicing, AboutTwoThousandSlicesNoneAcrossTwoPieces) {
  const struct {
    std::uint64_t pieceSize;
    std::uint32_t pieces;
    std::uint64_t slice;
  } cases[] = {
      {64ull << 20, 8, 268436},   // as par2cmdline's default picks for these pieces
      {1ull << 20, 512, 262144},  // four slices a piece
      {1024, 3, 1024},            // pieces smaller than the smallest slice: one each
      {65536, 4, 4096},           // not below 4 KiB
      {1000, 2, 1000},
      {1001, 2, 1004},            // a multiple of 4
  };
  for (const auto& c : cases) EXPECT_EQ(sliceSizeFor(c.pieceSize, c.pieces), c.slice) << c.pieceSize << " x " << c.pieces;
  const struct {
    std::uint32_t percent;
    std::uint64_t inputs, perPiece;
    std::uint32_t recovery;
  } counts[] = {
      {10, 2000, 250, 250},  // 200 asked, one whole piece needs 250
      {10, 2048, 4, 205},    // rounded up
      {50, 13, 1, 7},
      {100, 50, 16, 50},
      {1, 3, 1, 1},
  };
  for (const auto& c : counts)
    EXPECT_EQ(recoverySlicesFor(c.percent, c.inputs, c.perPiece), c.recovery) << c.percent << "% of " << c.inputs;
}

TEST(Volumes, NamedAsPar2cmdlineNamesThem) {
  const std::vector<std::wstring> seven{L"a.vol0+1.par2", L"a.vol1+2.par2", L"a.vol3+4.par2"};
  std::vector<std::wstring> names;
  for (const Volume& volume : volumesFor(L"a", 7)) names.push_back(volume.name);
  EXPECT_EQ(names, seven);
  const std::vector<Volume> many = volumesFor(L"m.avi", 150);
  ASSERT_EQ(many.size(), 8u);
  EXPECT_EQ(many.front().name, L"m.avi.vol000+01.par2");
  EXPECT_EQ(many[6].name, L"m.avi.vol063+64.par2");
  EXPECT_EQ(many.back().name, L"m.avi.vol127+23.par2");
  EXPECT_EQ(criticalCopies(1), 1u);
  EXPECT_EQ(criticalCopies(2), 2u);
  EXPECT_EQ(criticalCopies(4), 3u);
}

}  // namespace
}  // namespace par2
