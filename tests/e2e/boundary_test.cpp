// Argument normalisation and checks, through the exported functions.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// Checks how the exported functions treat their arguments before any work on files: which are
// refused, which spellings of a directory are accepted, and which flag deletes. Refused calls go
// through the raw function pointers, because a null pointer cannot be passed as a std::string; the
// other tests use the string wrappers. Besides the reply, the tests look at the directories, since
// a refused call must leave them as they were.
const char kDivideRejected[] = "Function DIVIDEFILE Error -> Wrong input parameters.";
const char kAssembleRejected[] = "Function ASSEMBLEFILE Error -> Wrong input parameters.";

// Cuts the last character without looking at it, so the argument must end in a separator, as the
// paths of TestDir do.
std::string withoutSlash(const std::string& directory) { return directory.substr(0, directory.size() - 1); }

TEST(Arguments, RejectedCallsTouchNothing) {
  TestDir source, destination;
  const Bytes original = patternBytes(1, 300);
  // With 300 bytes, a piece size of 100 and flag 1, a call that slipped past the checks could cut
  // and delete this file.
  writeFile(source / "big.bin", original);
  writeFile(source / "big.003001bin", patternBytes(2, 10));
  // The tables below hold pointers into these two strings, so they must stay alive and unchanged
  // until both loops are done.
  const std::string src = source.path(), dst = destination.path();
  const Library& lib = library();

  // Each row spoils one argument and keeps the others valid. A path of nothing but blanks, tabs or
  // line ends counts as empty.
  const struct {
    const char* source;
    const char* destination;
    std::int32_t pieceSize;
  } divideCases[] = {
      {nullptr, dst.c_str(), 100}, {src.c_str(), nullptr, 100}, {"", dst.c_str(), 100},
      {src.c_str(), "", 100},      {"  \t ", dst.c_str(), 100}, {src.c_str(), " \r\n", 100},
      {src.c_str(), dst.c_str(), 0}, {src.c_str(), dst.c_str(), -5},
      {src.c_str(), dst.c_str(), INT32_MIN},
  };
  for (const auto& c : divideCases) {
    // Null is replaced by a word here because a std::string must not be built from a null pointer.
    SCOPED_TRACE(std::string(c.source ? c.source : "NULL") + " | " + (c.destination ? c.destination : "NULL") +
                 " | " + std::to_string(c.pieceSize));
    EXPECT_STREQ(lib.divideFile()(c.source, c.destination, c.pieceSize, 1), kDivideRejected);
  }

  const struct {
    const char* source;
    const char* destination;
  } assembleCases[] = {{nullptr, dst.c_str()}, {src.c_str(), nullptr}, {"", dst.c_str()},
                       {src.c_str(), ""},      {"   ", dst.c_str()},   {src.c_str(), "\t"}};
  for (const auto& c : assembleCases) {
    EXPECT_STREQ(lib.assembleFile()(c.source, c.destination, 1), kAssembleRejected);
  }

  // Checked once after both loops, so a change made by any of the refused calls shows up here.
  expectExactly(src, {"big.003001bin", "big.bin"});
  EXPECT_TRUE(readFile(source / "big.bin") == original);
  expectExactly(dst, {});
}

TEST(Arguments, EverySpellingOfADirectorySelectsIt) {
  const Library& lib = library();
  for (const char* spelling : {"plain", "backslash", "blanks", "slash"}) {
    SCOPED_TRACE(spelling);
    TestDir source, destination;
    const Bytes original = patternBytes(3, 150);
    writeFile(source / "f.x", original);
    const std::string s = spelling;
    // Blanks around the path have to be trimmed and a missing final separator supplied; a forward
    // slash serves as well as a backslash. Each spelling must give the same two pieces, of 100 and
    // 50 bytes.
    auto spell = [&](const std::string& dir) {
      if (s == "plain") return withoutSlash(dir);
      if (s == "backslash") return dir;
      if (s == "blanks") return " \t" + withoutSlash(dir) + "  \n";
      return withoutSlash(dir) + "/";
    };
    EXPECT_EQ(lib.divide(spell(source.path()), spell(destination.path()), 100), "");
    expectPieces(destination.path(), pieceNames("f.", "x", 2), original, 100);
  }
}

TEST(Arguments, OnlyFlagOneDeletesInputs) {
  const Library& lib = library();
  // Flags 2 and -1 must behave like 0: the flag is compared with 1, not tested for being non-zero.
  for (std::int32_t flag : {0, 2, -1, 1}) {
    SCOPED_TRACE(flag);
    TestDir source, destination;
    const Bytes original = patternBytes(4, 3);
    writeFile(source / "f.x", original);
    EXPECT_EQ(lib.divide(source.path(), destination.path(), 1, flag), "");  // piece size 1 is accepted
    expectPieces(destination.path(), pieceNames("f.", "x", 3), original, 1);
    EXPECT_EQ(fileExists(source / "f.x"), flag != 1);
  }
}

// A source directory that does not exist counts as one with nothing to do: the reply is "", and
// the directory must not be created on the way.
TEST(Arguments, MissingSourceDoesNothing) {
  TestDir parent;
  TestDir destination;
  const std::string missing = parent / "absent";
  EXPECT_EQ(library().divide(missing, destination.path(), 10, 1), "");
  EXPECT_EQ(library().assemble(missing, destination.path(), 1), "");
  expectExactly(destination.path(), {});
  expectExactly(parent.path(), {});
}

}  // namespace
}  // namespace testing_support
