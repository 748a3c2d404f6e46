// Calls from several threads at once, on different directories, share nothing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

TEST(Concurrency, ThreadsDividingDifferentDirectoriesEachGetTheirOwnResult) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 5;
  std::vector<std::unique_ptr<TestDir>> sources, destinations;
  for (int t = 0; t < kThreads; ++t) {
    sources.push_back(std::make_unique<TestDir>());
    destinations.push_back(std::make_unique<TestDir>());
  }
  std::vector<std::string> results(kThreads * kRounds);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string src = sources[t]->path(), dst = destinations[t]->path();
        writeFile(src + "f" + std::to_string(round) + ".bin", patternBytes(t * 100 + round, 1000 + t));
        // Odd threads also fail each round, so error texts and successes interleave.
        const std::string target = (t % 2 == 1) ? dst + "missing\\" : dst;
        results[t * kRounds + round] = library().divide(src, target, 64, 1);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    for (int round = 0; round < kRounds; ++round) {
      const std::string name = "f" + std::to_string(round) + ".bin";
      const Bytes original = patternBytes(t * 100 + round, 1000 + t);
      const int count = static_cast<int>((original.size() + 63) / 64);
      if (t % 2 == 1) {
        EXPECT_EQ(results[t * kRounds + round], "Function DIVIDEFILE Error -> EFCreateError");
        EXPECT_TRUE(readFile(sources[t]->path() + name) == original);
      } else {
        EXPECT_EQ(results[t * kRounds + round], "");
        EXPECT_FALSE(fileExists(sources[t]->path() + name));
        expectPieces(destinations[t]->path(), pieceNames("f" + std::to_string(round) + ".", "bin", count),
                     original, 64);
      }
    }
  }
}

}  // namespace
}  // namespace testing_support
