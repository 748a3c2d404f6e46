// The pass that makes recovery slices: batches, cache blocks and threads must give what
// the formula gives word by word, and the format's ids, order, slices and volume names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/paths.h"
#include "common/utf8.h"
#include "par2/field/gf16.h"
#include "par2/format/packets.h"
#include "par2/format/slicing.h"
#include "par2/format/volumes.h"
#include "par2/platform/input_file.h"
#include "par2/platform/slice_reads.h"
#include "par2/work/pass.h"

namespace par2 {
namespace {

struct PassCase {
  std::size_t inputs, outputs, stride, batchInputs;
  unsigned threads;
};

// Every input's bytes go in as read, and the padding past what a read gave as zeros
// (the buffer a batch reads into is the one a batch before it was converted in).
TEST(Pass, GivesTheSumOfEveryInputTimesItsCoefficient) {
  const PassCase cases[] = {
      {1, 1, kUnit, 1, 1},          // the smallest
      {37, 7, 3 * kUnit, 5, 3},     // batches that do not divide the inputs, threads over outputs
      {20, 3, 20000 / kUnit * kUnit + kUnit, 64, 4},  // blocks of the slice over threads
      {9, 12, 2 * kUnit, 2, 8},     // more threads than blocks
      {300, 2, kUnit, 3, 15},       // many more batches than are in flight
      {40, 5, 24 * kUnit, 20, 1},   // one thread for every stage
  };
  std::mt19937 random(3);
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.inputs) + " inputs, " + std::to_string(c.outputs) + " outputs, stride " +
                 std::to_string(c.stride));
    std::vector<std::vector<std::uint8_t>> inputs(c.inputs, std::vector<std::uint8_t>(c.stride));
    std::vector<std::size_t> lengths(c.inputs);
    for (std::size_t i = 0; i < c.inputs; ++i) {
      for (auto& byte : inputs[i]) byte = static_cast<std::uint8_t>(random());
      lengths[i] = i % 3 == 1 ? random() % c.stride : c.stride;  // a short last slice
    }
    auto coefficient = [](std::size_t i, std::size_t k) {
      return recoveryCoefficient(inputConstantLog(static_cast<std::uint32_t>(i)), static_cast<std::uint32_t>(k) + 5);
    };
    Workers workers(c.threads);
    Pass pass(bestKernel(), workers, c.stride, c.outputs, c.batchInputs);
    std::atomic<std::size_t> inspected{0};
    std::vector<int> seen(c.inputs, 0);
    pass.run(
        c.inputs,
        [&](Batch& batch, std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) {
            const std::size_t length = lengths[batch.first + i];
            std::copy(inputs[batch.first + i].begin(), inputs[batch.first + i].begin() + length, batch.input(i));
            std::fill(batch.input(i) + length, batch.input(i) + c.stride, std::uint8_t{0});
            ++seen[batch.first + i];
          }
        },
        [&](Batch& batch, Looks& looks) { looks.tasks.push_back([&] { inspected += batch.count; }); },
        coefficient);
    pass.finish();
    EXPECT_EQ(inspected, c.inputs);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(c.inputs));
    for (std::size_t k = 0; k < c.outputs; ++k)
      for (std::size_t w = 0; w < c.stride / 2; ++w) {
        std::uint16_t expected = 0;
        for (std::size_t i = 0; i < c.inputs; ++i) {
          const std::uint8_t low = 2 * w < lengths[i] ? inputs[i][2 * w] : 0;
          const std::uint8_t high = 2 * w + 1 < lengths[i] ? inputs[i][2 * w + 1] : 0;
          expected ^= gfMultiply(coefficient(i, k), static_cast<std::uint16_t>(low | high << 8));
        }
        const std::uint8_t* out = pass.output(k);
        ASSERT_EQ(static_cast<std::uint16_t>(out[2 * w] | out[2 * w + 1] << 8), expected) << "output " << k << ", word " << w;
      }
  }
}

// The caller sees every batch's plain bytes, once, in order; a chain's tasks run one at a
// time in the order of their batches, whichever thread is free, while other batches are
// read and multiplied.
TEST(Pass, LooksAtPlainBytesAndRunsEachChainInBatchOrder) {
  const std::size_t inputs = 120, stride = 2 * kUnit;
  Workers workers(6);
  Pass pass(bestKernel(), workers, stride, 2, 2);
  std::vector<std::size_t> inspectedFirsts;
  std::vector<std::vector<std::size_t>> chainFirsts(2);
  std::atomic<int> inChain[2] = {{0}, {0}};
  std::atomic<bool> overlapped{false}, plain{true};
  pass.run(
      inputs,
      [&](Batch& batch, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
          std::fill(batch.input(i), batch.input(i) + stride, static_cast<std::uint8_t>(batch.first + i));
      },
      [&](Batch& batch, Looks& looks) {
        inspectedFirsts.push_back(batch.first);
        looks.tasks.push_back([&] {
          for (std::size_t i = 0; i < batch.count; ++i)
            if (batch.input(i)[stride - 1] != static_cast<std::uint8_t>(batch.first + i)) plain = false;
        });
        looks.chained.resize(2);
        for (int c = 0; c < 2; ++c) {
          if (c == 1 && batch.first % 4 != 0) continue;  // a chain with gaps
          looks.chained[c] = [&, c] {
            if (++inChain[c] != 1) overlapped = true;
            for (std::size_t i = 0; i < batch.count; ++i)
              if (batch.input(i)[0] != static_cast<std::uint8_t>(batch.first + i)) plain = false;
            chainFirsts[c].push_back(batch.first);
            std::this_thread::yield();
            --inChain[c];
          };
        }
      },
      [](std::size_t, std::size_t) { return std::uint16_t{1}; });
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(plain);
  std::vector<std::size_t> everyBatch, everyOther;
  for (std::size_t first = 0; first < inputs; first += 2) {
    everyBatch.push_back(first);
    if (first % 4 == 0) everyOther.push_back(first);
  }
  EXPECT_EQ(inspectedFirsts, everyBatch);
  EXPECT_EQ(chainFirsts[0], everyBatch);
  EXPECT_EQ(chainFirsts[1], everyOther);
}

TEST(Pass, PassesOnWhatAReadThrowsAndServesAgain) {
  Workers workers(4);
  Pass pass(bestKernel(), workers, kUnit, 1, 1);
  auto coefficient = [](std::size_t, std::size_t) { return std::uint16_t{1}; };
  auto none = [](Batch&, Looks&) {};
  EXPECT_THROW(pass.run(
                   50,
                   [](Batch& batch, std::size_t begin, std::size_t end) {
                     for (std::size_t i = begin; i < end; ++i)
                       if (batch.first + i == 17) throw std::runtime_error("a piece could not be read");
                   },
                   none, coefficient),
               std::runtime_error);
  Pass again(bestKernel(), workers, kUnit, 1, 1);
  again.run(
      3,
      [](Batch& batch, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) std::fill(batch.input(i), batch.input(i) + kUnit, std::uint8_t{1});
      },
      none, coefficient);
  again.finish();
  EXPECT_EQ(again.output(0)[kUnit - 1], 1);  // 1 ^ 1 ^ 1
}

// Slices read with one call land at their places, each padded with zeros to the stride,
// what lay past a slice in the buffer before included; a file that ends first says so.
TEST(SliceReads, PutEachSliceAtItsPlaceZeroPadded) {
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring directory = temp, name = L"slice-reads-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  std::mt19937 random(5);
  std::vector<std::uint8_t> bytes(600000);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  {
    const HANDLE out = CreateFileW((directory + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(out);
  }
  std::wstring why;
  std::optional<InputFile> file = InputFile::open(piecefile_tools::pathIn(directory, name), why);
  ASSERT_TRUE(file) << piecefile_tools::toUtf8(why);
  const struct {
    std::uint64_t offset;
    std::size_t sliceSize, count, lastLength, stride;
    bool whole;
  } cases[] = {
      {10, 100, 4, 70, 128, true},     // slices shorter than the stride, a short last one
      {0, 128, 3, 128, 128, true},     // as long as the stride: no move at all
      {599000, 250, 4, 250, 256, true},  // up to the file's end
      {599900, 100, 2, 100, 128, false},  // the file ends with the first
      {7, 200000, 3, 150000, 200064, true},      // long slices, each read on its own
      {500000, 200000, 2, 200000, 200064, false},  // and the file ends within the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("offset " + std::to_string(c.offset) + ", " + std::to_string(c.count) + " slices of " +
                 std::to_string(c.sliceSize));
    std::vector<std::uint8_t> dst(c.count * c.stride, 0xAA);
    EXPECT_EQ(readSlices(*file, c.offset, c.sliceSize, c.count, c.lastLength, dst.data(), c.stride), c.whole);
    for (std::size_t j = 0; j < c.count; ++j)
      for (std::size_t b = 0; b < c.stride; ++b) {
        const std::size_t length = j + 1 == c.count ? c.lastLength : c.sliceSize;
        const std::uint64_t at = c.offset + j * c.sliceSize + b;
        const std::uint8_t expected = b < length && at < bytes.size() ? bytes[static_cast<std::size_t>(at)] : 0;
        ASSERT_EQ(dst[j * c.stride + b], expected) << "slice " << j << ", byte " << b;
      }
  }
  file.reset();
  DeleteFileW((directory + name).c_str());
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

// A run lasts until the tasks its tasks posted are done, however late they are posted.
TEST(Workers, RunWhatTasksPostUntilNoneIsLeft) {
  for (unsigned threads : {1u, 3u, 8u}) {
    Workers workers(threads);
    std::atomic<int> ran{0};
    std::function<void(int)> spawn = [&](int depth) {
      ++ran;
      if (depth < 6)
        for (int child = 0; child < 2; ++child) workers.post([&, depth] { spawn(depth + 1); });
    };
    workers.run({[&] { spawn(0); }});
    EXPECT_EQ(ran, 127) << threads << " threads";  // 2^7 - 1
    std::vector<Task> posting{[&] { workers.post([] { throw std::runtime_error("a posted task failed"); }); }};
    EXPECT_THROW(workers.run(posting), std::runtime_error);
  }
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
