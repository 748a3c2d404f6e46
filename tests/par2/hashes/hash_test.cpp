// The hashes of recovery data: every MD5 kernel this processor runs, through the lanes,
// against the platform's MD5 on every length from none to past three slices, in parts of
// every size; the CRC-32 folding against zlib's; a batch's hash tasks as create runs them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "par2/hashes/crc32.h"
#include "par2/hashes/md5_kernels.h"
#include "par2/hashes/md5_streams.h"
#include "par2/platform/md5.h"
#include "par2/work/hash_tasks.h"

namespace par2 {
namespace {

const Md5Kernel* const kMd5Kernels[] = {&kMd5Scalar, &kMd5Sse2, &kMd5Avx2, &kMd5Avx512};
constexpr std::size_t kSmallestSlice = 4096;  // past three of these, every length

std::vector<std::uint8_t> randomBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(length);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Streams of the given lengths over data (stream j from offset 7 * j), each cut into parts
// of random sizes, the streams' parts interleaved: every stream must come out as the
// platform hashes its bytes.
void expectSameAsPlatform(const Md5Kernel& kernel, const std::vector<std::uint8_t>& data,
                          const std::vector<std::size_t>& lengths, std::mt19937& random, std::size_t largestPart) {
  std::vector<Md5Stream> streams(lengths.size());
  std::vector<std::size_t> done(lengths.size(), 0);
  std::vector<Md5Part> parts;
  for (bool more = true; more;) {
    more = false;
    for (std::size_t j = 0; j < lengths.size(); ++j) {
      if (done[j] >= lengths[j]) continue;
      const std::size_t part = std::min(lengths[j] - done[j], 1 + random() % largestPart);
      parts.push_back({&streams[j], data.data() + 7 * j + done[j], part});
      done[j] += part;
      more = true;
    }
  }
  addParts(kernel, parts);
  for (std::size_t j = 0; j < lengths.size(); ++j) {
    ASSERT_EQ(streams[j].finish(), md5Of(data.data() + 7 * j, lengths[j])) << kernel.name << ", length " << lengths[j];
  }
}

TEST(Md5Lanes, EveryKernelHashesEveryLengthAsThePlatformDoes) {
  const std::size_t longest = 3 * kSmallestSlice + 2 * kMd5Block + 1;
  const auto data = randomBytes(longest + 7 * 2 * kMaxMd5Lanes, 5);
  for (const Md5Kernel* kernel : kMd5Kernels) {
    if (!supported(*kernel)) continue;
    std::mt19937 random(kernel->lanes);
    // Twice as many streams as lanes, of consecutive lengths: lanes run out at different
    // blocks and take the next stream, and parts of every size end mid-block.
    for (std::size_t first = 0; first <= longest; first += 2 * kernel->lanes) {
      std::vector<std::size_t> lengths;
      for (std::size_t n = first; n < first + 2 * kernel->lanes && n <= longest; ++n) lengths.push_back(n);
      expectSameAsPlatform(*kernel, data, lengths, random, 1 + first % 200);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Md5Lanes, RandomStreamsInRandomPartsMatchThePlatform) {
  const auto data = randomBytes(std::size_t{1} << 20, 6);
  std::mt19937 random(7);
  for (const Md5Kernel* kernel : kMd5Kernels) {
    if (!supported(*kernel)) continue;
    for (int round = 0; round < 20; ++round) {
      std::vector<std::size_t> lengths(1 + random() % (3 * kernel->lanes));
      for (auto& length : lengths) length = random() % 70000;
      expectSameAsPlatform(*kernel, data, lengths, random, 1 + random() % 9000);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Md5Lanes, AStreamGoesOnAcrossCallsAndStartsOverAfterFinish) {
  const auto data = randomBytes(300000, 8);
  Md5Stream stream;
  stream.add(data.data(), 1000);
  addParts(bestMd5Kernel(), {{&stream, data.data() + 1000, 100001}});
  stream.add(data.data() + 101001, data.size() - 101001);
  EXPECT_EQ(stream.length(), data.size());
  EXPECT_EQ(stream.finish(), md5Of(data.data(), data.size()));
  EXPECT_EQ(stream.finish(), md5Of(nullptr, 0));
  EXPECT_EQ(md5Digest(data.data(), 55), md5Of(data.data(), 55));
}

TEST(Md5Lanes, TheChosenKernelRunsHereAndHasTheMostLanes) {
  const Md5Kernel& best = bestMd5Kernel();
  EXPECT_TRUE(supported(best)) << best.name;
  for (const Md5Kernel* kernel : kMd5Kernels) {
    if (!supported(*kernel)) continue;
    EXPECT_LE(kernel->lanes, best.lanes) << kernel->name;
  }
}

TEST(Crc32, FoldingGivesZlibsValueForEveryLengthAndStart) {
  const std::size_t longest = 3 * kSmallestSlice + 200;
  const auto data = randomBytes(longest + 64, 9);
  for (std::size_t length = 0; length <= longest; ++length)
    for (std::size_t offset : {std::size_t{0}, std::size_t{13}})  // aligned or not
      for (std::uint32_t previous : {0u, 0xDEADBEEFu})
        ASSERT_EQ(crc32Of(data.data() + offset, length, previous), crc32Plain(data.data() + offset, length, previous))
            << crc32KernelName() << ", length " << length << ", offset " << offset << ", previous " << previous;
}

TEST(Crc32, GoesOnFromAPreviousValue) {
  const auto data = randomBytes(1 << 20, 10);
  const std::uint32_t whole = crc32Plain(data.data(), data.size());
  EXPECT_EQ(crc32Of(data.data(), data.size()), whole);
  EXPECT_EQ(crc32Of(data.data() + 333333, data.size() - 333333, crc32Of(data.data(), 333333)), whole);
  EXPECT_EQ(crc32Of("123456789", 9), 0xCBF43926u);  // the usual check value
}

TEST(Crc32, ZerosAppendedWithoutHashingThemGiveZlibsValue) {
  const std::vector<std::uint8_t> zeros(std::size_t{1} << 20, 0);
  const auto data = randomBytes(1000, 12);
  const std::uint32_t before = crc32Plain(data.data(), data.size());
  for (std::uint64_t length : {0ull, 1ull, 2ull, 3ull, 7ull, 64ull, 1000ull, 4095ull, 65537ull, 1048576ull})
    for (std::uint32_t previous : {0u, before}) {
      const std::uint32_t plain = crc32Plain(zeros.data(), static_cast<std::size_t>(length), previous);
      ASSERT_EQ(crc32OfZeros(length, previous), plain) << "length " << length << ", previous " << previous;
    }
  // Far past anything held in memory: as the same zeros added in two parts.
  EXPECT_EQ(crc32OfZeros((std::uint64_t{1} << 40) + 5, before),
            crc32OfZeros(5, crc32OfZeros(std::uint64_t{1} << 40, before)));
}

TEST(HashTasks, EveryJobComesOutAsThePlatformHashesIt) {
  // As create gives them: pieces' bytes in one part a slice (one of them much longer than
  // the rest, so that it goes alone), and slices with their CRC.
  const auto data = randomBytes(std::size_t{3} << 20, 11);
  std::mt19937 random(12);
  for (unsigned threads : {1u, 4u, 15u}) {
    std::vector<Md5Stream> streams(60);
    std::vector<std::uint32_t> crcs(60, 0);
    std::vector<std::pair<std::size_t, std::size_t>> spans(60);  // offset, length
    std::vector<HashJob> jobs;
    for (std::size_t j = 0; j < streams.size(); ++j) {
      const std::size_t length = j == 3 ? 2000000 : random() % 40000, offset = random() % (data.size() - length);
      spans[j] = {offset, length};
      HashJob job;
      for (std::size_t done = 0; done < length; done += 4096)
        job.parts.push_back({&streams[j], data.data() + offset + done, std::min<std::size_t>(4096, length - done)});
      if (j % 2 == 0) {
        job.crc = &crcs[j];
        job.crcData = data.data() + offset;
        job.crcLength = length;
      }
      jobs.push_back(std::move(job));
    }
    std::vector<Task> tasks;
    addHashTasks(std::move(jobs), threads, tasks);
    EXPECT_GT(tasks.size(), 1u);
    Workers workers(threads);
    workers.run(tasks);
    for (std::size_t j = 0; j < streams.size(); ++j) {
      const auto [offset, length] = spans[j];
      ASSERT_EQ(streams[j].finish(), md5Of(data.data() + offset, length)) << "job " << j << ", " << threads << " threads";
      if (j % 2 == 0) {
        ASSERT_EQ(crcs[j], crc32Plain(data.data() + offset, length)) << "job " << j;
      }
    }
  }
}

}  // namespace
}  // namespace par2
