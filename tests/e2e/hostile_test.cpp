// Paths and names a host may hand over carelessly or on purpose: a clear error or
// correct work, never a crash, never an input deleted without its copy.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

TEST(Hostile, PathsLongerThanMaxPath) {
  TestDir source, destination;
  const Bytes original = patternBytes(1, 30);
  writeFile(source / "a.x", original);
  // A Windows path is limited to 260 characters by MAX_PATH, and 300 more exceed that whatever the
  // length of the test directory's own path.
  const std::string tooLong = destination.path() + std::string(300, 'd');

  EXPECT_EQ(library().divide(source.path(), tooLong, 10, 1), "Function DIVIDEFILE Error -> EFCreateError");
  // An overlong source is no error: the result is empty, and neither directory changes.
  EXPECT_EQ(library().divide(source.path() + std::string(300, 's'), destination.path(), 10, 1), "");
  expectExactly(source.path(), {"a.x"});
  EXPECT_TRUE(readFile(source / "a.x") == original);
  expectExactly(destination.path(), {});

  // Cuts a.x in place, so the source now holds three pieces for the assembly to attempt. That call
  // also asks for deletion, yet must leave all three, as nothing was joined.
  ASSERT_EQ(library().divide(source.path(), source.path(), 10, 1), "");
  EXPECT_EQ(library().assemble(source.path(), tooLong, 1), "Function ASSEMBLEFILE Error -> EFCreateError");
  expectPieces(source.path(), pieceNames("a.", "x", 3), original, 10);
  expectExactly(destination.path(), {});
}

// The destination names an existing file, so no output can be created beneath it. Both calls ask
// for deletion and must still keep their inputs, and the 5 bytes of the file itself must survive.
TEST(Hostile, DestinationThatIsAFile) {
  TestDir source, destination;
  const Bytes original = patternBytes(2, 25), file = patternBytes(3, 5);
  writeFile(source / "a.x", original);
  writeFile(destination / "file", file);
  const std::string notADirectory = destination / "file";

  EXPECT_EQ(library().divide(source.path(), notADirectory, 10, 1), "Function DIVIDEFILE Error -> EFCreateError");
  expectExactly(source.path(), {"a.x"});
  EXPECT_TRUE(readFile(source / "a.x") == original);

  ASSERT_EQ(library().divide(source.path(), source.path(), 10, 1), "");
  EXPECT_EQ(library().assemble(source.path(), notADirectory, 1), "Function ASSEMBLEFILE Error -> EFCreateError");
  expectPieces(source.path(), pieceNames("a.", "x", 3), original, 10);
  expectExactly(destination.path(), {"file"});
  EXPECT_TRUE(readFile(notADirectory) == file);
}

TEST(Hostile, NamesWithBytesAbove127ComeBackExactly) {
  // "\xa3" is a literal of its own because a hex escape takes in every hex digit that follows, so
  // the digits of "100" would become part of it. That name has no dot and the last has two, so
  // both ways of placing the digits are undone again.
  const std::string names[] = {"caf\xe9.txt", "\xc0\xff\xfe.\xe9\xe0", "\xa3" "100", "\xdf.\xb5.\xe6\xf8\xe5"};
  TestDir original, pieces, restored;
  std::uint32_t seed = 30;
  for (const auto& name : names) writeFile(original / name, patternBytes(seed++, 25));
  ASSERT_EQ(library().divide(original.path(), pieces.path(), 10, 1), "");
  ASSERT_EQ(library().assemble(pieces.path(), restored.path(), 1), "");
  // Restarted so that each name meets the bytes it was written with.
  seed = 30;
  for (const auto& name : names) EXPECT_TRUE(readFile(restored / name) == patternBytes(seed++, 25)) << name;
  expectExactly(restored.path(), {names[0], names[1], names[2], names[3]});
  expectExactly(pieces.path(), {});
  expectExactly(original.path(), {});
}

}  // namespace
}  // namespace testing_support
