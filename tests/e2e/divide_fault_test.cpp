// DIVIDEFILE when file operations fail: the failure is reported, every source that was
// not completely cut stays, and no temporary or partial piece is left behind.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

TEST(DivideFaults, MissingDestinationKeepsEverySource) {
  TestDir source, parent;
  writeFile(source / "a.x", patternBytes(1, 30));
  writeFile(source / "b.x", patternBytes(2, 31));
  const std::string missing = parent / "absent";
  EXPECT_EQ(library().divide(source.path(), missing, 10, 1), "Function DIVIDEFILE Error -> EFCreateError");
  expectExactly(source.path(), {"a.x", "b.x"});
  EXPECT_TRUE(readFile(source / "a.x") == patternBytes(1, 30));
  EXPECT_TRUE(readFile(source / "b.x") == patternBytes(2, 31));
  expectExactly(parent.path(), {});
}

TEST(DivideFaults, LockedSourceIsReportedAndTheOthersAreStillCut) {
  TestDir source, destination;
  writeFile(source / "a.x", patternBytes(1, 25));
  writeFile(source / "b.x", patternBytes(2, 25));
  writeFile(source / "c.x", patternBytes(3, 25));
  {
    ExclusiveLock lock(source / "b.x");
    EXPECT_EQ(library().divide(source.path(), destination.path(), 10, 1), "Function DIVIDEFILE Error -> EFOpenError");
  }
  expectPieces(destination.path(), pieceNames("a.", "x", 3), patternBytes(1, 25), 10);
  expectPieces(destination.path(), pieceNames("c.", "x", 3), patternBytes(3, 25), 10);
  std::vector<std::string> expected = pieceNames("a.", "x", 3);
  for (const auto& name : pieceNames("c.", "x", 3)) expected.push_back(name);
  expectExactly(destination.path(), expected);
  expectExactly(source.path(), {"b.x"});
  EXPECT_TRUE(readFile(source / "b.x") == patternBytes(2, 25));
}

// An existing piece that may not be replaced, or cannot be: the source stays, the
// existing piece is unchanged, and the other files are still cut.
TEST(DivideFaults, PieceThatCannotBeReplacedKeepsItsSource) {
  for (const Obstacle& c : kObstacles) {
    SCOPED_TRACE(c.label);
    TestDir source, destination;
    const Bytes original = patternBytes(5, 30);
    const Bytes existing = patternBytes(6, 7);
    writeFile(source / "a.x", original);
    writeFile(source / "z.x", patternBytes(7, 15));
    writeFile(destination / "a.003002x", existing);
    const std::string result = whileObstructed(destination / "a.003002x", c, [&] {
      return library().divide(source.path(), destination.path(), 10, 1);
    });
    EXPECT_EQ(result, "Function DIVIDEFILE Error -> EFCreateError");
    expectExactly(source.path(), {"a.x"});
    EXPECT_TRUE(readFile(source / "a.x") == original);
    EXPECT_TRUE(readFile(destination / "a.003002x") == existing);
    expectPieces(destination.path(), pieceNames("z.", "x", 2), patternBytes(7, 15), 10);
    // The piece before the failure is complete; nothing after it and no temporary file.
    expectExactly(destination.path(), {"a.003001x", "a.003002x", "z.002001x", "z.002002x"});
    EXPECT_TRUE(readFile(destination / "a.003001x") == original.substr(0, 10));
  }
}

}  // namespace
}  // namespace testing_support
