// Calls from several threads at once, on different directories, share nothing. The
// threads meet inside their first calls, so those calls run at once for certain.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/meeting.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// Runs body(t) on each of threads threads; every call lists its destination first, and
// there the first call of each thread waits until all threads are inside the library.
// Whether they all met, so that the calls did run at once.
bool runTogether(int threads, const std::function<void(int)>& body) {
  Meeting meeting(threads);
  AtImport<decltype(&FindFirstFileExW)> atTheFirstListing("FindFirstFileExW", When::Before,
                                                          [&](auto...) { meeting.arrive(); });
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) running.emplace_back([&, t] { body(t); });
  for (auto& thread : running) thread.join();
  return meeting.allMet();
}

TEST(Concurrency, ThreadsDividingDifferentDirectoriesEachGetTheirOwnResult) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 5;
  std::vector<std::unique_ptr<TestDir>> sources, destinations;
  for (int t = 0; t < kThreads; ++t) {
    sources.push_back(std::make_unique<TestDir>());
    destinations.push_back(std::make_unique<TestDir>());
  }
  std::vector<std::string> results(kThreads * kRounds);
  const bool together = runTogether(kThreads, [&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string src = sources[t]->path(), dst = destinations[t]->path();
      writeFile(src + "f" + std::to_string(round) + ".bin", patternBytes(t * 100 + round, 1000 + t));
      // Odd threads also fail each round, so error texts and successes interleave.
      const std::string target = (t % 2 == 1) ? dst + "missing\\" : dst;
      results[t * kRounds + round] = library().divide(src, target, 64, 1);
    }
  });
  ASSERT_TRUE(together) << "the calls were never inside the library at once";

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

TEST(Concurrency, EightThreadsDivideAndAssembleTheirOwnDirectories) {
  constexpr int kThreads = 8;
  struct Work {
    TestDir original, pieces, restored;
    std::string divided, assembled;
  };
  std::vector<std::unique_ptr<Work>> work;
  for (int t = 0; t < kThreads; ++t) {
    work.push_back(std::make_unique<Work>());
    for (int f = 0; f < 3; ++f)
      writeFile(work[t]->original / ("f" + std::to_string(f) + ".x"), patternBytes(t * 10 + f, 700 + f * 97));
  }
  const bool together = runTogether(kThreads, [&](int t) {
    Work& w = *work[t];
    for (int round = 0; round < 3; ++round) {
      w.divided += library().divide(w.original.path(), w.pieces.path(), 100 + t, 1);
      w.assembled += library().assemble(w.pieces.path(), w.original.path(), 1);
    }
  });
  ASSERT_TRUE(together) << "the calls were never inside the library at once";
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(work[t]->divided, "");
    EXPECT_EQ(work[t]->assembled, "");
    for (int f = 0; f < 3; ++f)
      EXPECT_TRUE(readFile(work[t]->original / ("f" + std::to_string(f) + ".x")) == patternBytes(t * 10 + f, 700 + f * 97));
    expectExactly(work[t]->pieces.path(), {});
    expectExactly(work[t]->original.path(), {"f0.x", "f1.x", "f2.x"});
  }
}

// Two calls assembling the same pieces into the same place at once, deleting them:
// whichever loses a race reports it, and every file ends complete in the destination.
// Each round the two meet once both have listed the source and before either opens a
// file, so both go for the same pieces for certain.
TEST(Concurrency, TwoAssemblersRacingOverOneDirectoryLoseNothing) {
  const std::set<std::string> allowed = {"", "Function ASSEMBLEFILE Error -> EFOpenError",
                                         "Function ASSEMBLEFILE Error -> EFCreateError",
                                         "Function ASSEMBLEFILE Error -> EInOutError"};
  const std::vector<std::string> sets = {"a.", "b.", "c."};
  auto pieceBytes = [](std::size_t set, std::size_t index) {
    return patternBytes(static_cast<std::uint32_t>(set * 100 + index), 4000);
  };
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TestDir source, destination;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const auto names = pieceNames(sets[s], "bin", 4);
      for (std::size_t i = 0; i < names.size(); ++i) writeFile(source / names[i], pieceBytes(s, i));
    }
    std::string results[2];
    Meeting meeting(2);
    {
      AtImport<decltype(&CreateFileW)> atTheFirstOpen("CreateFileW", When::Before, [&](auto...) { meeting.arrive(); });
      std::thread racers[2];
      for (int r = 0; r < 2; ++r)
        racers[r] = std::thread([&, r] { results[r] = library().assemble(source.path(), destination.path(), 1); });
      for (auto& racer : racers) racer.join();
    }
    ASSERT_TRUE(meeting.allMet()) << "the two calls were never inside the library at once";

    for (const auto& result : results) EXPECT_TRUE(allowed.count(result)) << result;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      Bytes whole;
      for (std::size_t i = 0; i < 4; ++i) whole += pieceBytes(s, i);
      const std::string output = destination / (sets[s] + "bin");
      EXPECT_TRUE(fileExists(output) && readFile(output) == whole) << output;
      // A piece left behind (its delete lost a race) still holds its own bytes.
      const auto names = pieceNames(sets[s], "bin", 4);
      for (std::size_t i = 0; i < names.size(); ++i)
        if (fileExists(source / names[i])) {
          EXPECT_TRUE(readFile(source / names[i]) == pieceBytes(s, i)) << names[i];
        }
    }
    expectExactly(destination.path(), {"a.bin", "b.bin", "c.bin"});
  }
}

}  // namespace
}  // namespace testing_support
