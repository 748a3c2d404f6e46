// Runs with the ANSI code page 932 (Shift JIS), where 0x5C is also the trail byte of
// double-byte characters such as 0x95 0x5C.
#include <gtest/gtest.h>
#include <windows.h>

#include "boundary/normalise.h"
#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

const char kKanjiEndingIn5C[] = "\x95\x5c";  // one character whose second byte is a backslash

class CodePage932 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "this program must run with LC_ALL=ja_JP.UTF-8 (the test run sets it)";
  }
};

TEST_F(CodePage932, TrailByteBackslashIsNotASeparator) {
  using piecefile::normaliseDirectory;
  const std::string kanji = kKanjiEndingIn5C;
  EXPECT_EQ(normaliseDirectory(("C:\\" + kanji).c_str()), "C:\\" + kanji + "\\");
  EXPECT_EQ(normaliseDirectory((" C:\\" + kanji + " ").c_str()), "C:\\" + kanji + "\\");
  EXPECT_EQ(normaliseDirectory(("C:\\" + kanji + "\\").c_str()), "C:\\" + kanji + "\\");
  EXPECT_EQ(normaliseDirectory("C:\\data\\"), "C:\\data\\");
  EXPECT_EQ(normaliseDirectory("C:\\data"), "C:\\data\\");
  // A lone lead byte at the very end is a character of its own.
  EXPECT_EQ(normaliseDirectory("C:\\\x95"), "C:\\\x95\\");
}

TEST_F(CodePage932, DirectoryNamedByATrailByteBackslashIsDivided) {
  TestDir parent, destination;
  const std::string directory = parent.path() + kKanjiEndingIn5C;
  ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
  const Bytes original = patternBytes(9, 25);
  writeFile(directory + "\\f.x", original);
  // A decoy beside the directory that a wrong split ("...\x95" + "\*.*") could reach.
  writeFile(parent.path() + kKanjiEndingIn5C + "f.y", patternBytes(10, 25));

  ASSERT_EQ(library().divide(directory, destination.path(), 10, 0), "");
  expectPieces(destination.path(), pieceNames("f.", "x", 3), original, 10);
  expectExactly(destination.path(), pieceNames("f.", "x", 3));
}

}  // namespace
}  // namespace testing_support
