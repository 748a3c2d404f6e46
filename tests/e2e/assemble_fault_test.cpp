// ASSEMBLEFILE when file operations fail: the failure is reported, no partial output or
// temporary file is left, an older output is untouched and every piece of the set stays.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// Each test fills a source directory with numbered pieces, gets in the way of one step of the
// join, and then checks the reply, the names left and their bytes. Flag 1 is passed throughout, so
// a set that was joined would lose its pieces; finding them all in place shows the failure was
// noticed before deletion. The exception class in the reply separates an output that could not be
// created (EFCreateError) from a piece that could not be opened (EFOpenError).
TEST(AssembleFaults, MissingDestinationKeepsEveryPiece) {
  TestDir source, parent;
  const Bytes p1 = patternBytes(1, 10), p2 = patternBytes(2, 3);
  writeFile(source / "a.002001x", p1);
  writeFile(source / "a.002002x", p2);
  EXPECT_EQ(library().assemble(source.path(), parent / "absent", 1), "Function ASSEMBLEFILE Error -> EFCreateError");
  expectExactly(source.path(), {"a.002001x", "a.002002x"});
  EXPECT_TRUE(readFile(source / "a.002001x") == p1);
  EXPECT_TRUE(readFile(source / "a.002002x") == p2);
  expectExactly(parent.path(), {});
}

TEST(AssembleFaults, LockedPieceKeepsItsSetAndTheOthersAreStillJoined) {
  TestDir source, destination;
  for (const char* set : {"a.", "b.", "c."}) {
    const auto names = pieceNames(set, "x", 3);
    // The seed mixes set letter and index: 'a' is 97, so its pieces use 970 to 972 and those of
    // "b." 980 to 982. No two pieces share a seed.
    for (std::size_t i = 0; i < names.size(); ++i)
      writeFile(source / names[i], patternBytes(static_cast<std::uint32_t>(set[0] * 10 + i), 20));
  }
  const Bytes older = patternBytes(99, 77);
  writeFile(destination / "b.x", older);
  {
    // The inner block ends the lock before the pieces of "b." are read back below.
    ExclusiveLock lock(source / "b.003002x");
    EXPECT_EQ(library().assemble(source.path(), destination.path(), 1), "Function ASSEMBLEFILE Error -> EFOpenError");
  }
  expectExactly(source.path(), pieceNames("b.", "x", 3));
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(readFile(source / pieceNames("b.", "x", 3)[i]) == patternBytes(static_cast<std::uint32_t>('b' * 10 + i), 20));
  expectExactly(destination.path(), {"a.x", "b.x", "c.x"});
  EXPECT_TRUE(readFile(destination / "b.x") == older) << "the older output must be untouched";
  for (char set : {'a', 'c'}) {
    Bytes whole;
    for (std::uint32_t i = 0; i < 3; ++i) whole += patternBytes(set * 10 + i, 20);
    EXPECT_TRUE(readFile(destination / (std::string(1, set) + ".x")) == whole) << set;
  }
}

TEST(AssembleFaults, OutputThatMayNotBeReplacedKeepsThePieces) {
  for (const Obstacle& c : kObstacles) {
    SCOPED_TRACE(c.label);
    TestDir source, destination;
    const Bytes p1 = patternBytes(1, 10), p2 = patternBytes(2, 3), existing = patternBytes(3, 40);
    writeFile(source / "a.002001x", p1);
    writeFile(source / "a.002002x", p2);
    writeFile(destination / "a.x", existing);
    // The lambda's return value comes back through whileObstructed, so the reply is compared after
    // the obstructed call is over.
    const std::string result = whileObstructed(destination / "a.x", c, [&] {
      return library().assemble(source.path(), destination.path(), 1);
    });
    EXPECT_EQ(result, "Function ASSEMBLEFILE Error -> EFCreateError");
    expectExactly(source.path(), {"a.002001x", "a.002002x"});
    EXPECT_TRUE(readFile(source / "a.002001x") == p1);
    EXPECT_TRUE(readFile(source / "a.002002x") == p2);
    expectExactly(destination.path(), {"a.x"});
    EXPECT_TRUE(readFile(destination / "a.x") == existing);
  }
}

}  // namespace
}  // namespace testing_support
