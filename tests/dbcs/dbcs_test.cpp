// Runs with the ANSI code page 932 (Shift JIS), where 0x5C is also the trail byte of
// double-byte characters such as 0x95 0x5C.
#include <gtest/gtest.h>
#include <windows.h>

#include "boundary/arguments.h"
#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

const char kKanjiEndingIn5C[] = "\x95\x5c";  // one character whose second byte is a backslash

class CodePage932 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The code page is the system's: under Wine LC_ALL=ja_JP.UTF-8 (the test run sets it),
    // on Windows a Japanese system locale.
    if (GetACP() != 932u) GTEST_SKIP() << "needs the ANSI code page 932, not " << GetACP();
  }
};

TEST_F(CodePage932, TrailByteBackslashIsNotASeparator) {
  using piecefile::directoryText;
  const std::wstring kanji = L"\u8868";  // the character 0x95 0x5C
  const struct {
    std::string given;
    std::wstring directory;
  } cases[] = {
      {std::string("C:\\") + kKanjiEndingIn5C, L"C:\\" + kanji + L"\\"},
      {std::string("C:\\") + kKanjiEndingIn5C + "\\", L"C:\\" + kanji + L"\\"},
      {"C:\\data\\", L"C:\\data\\"},
      {"C:\\data", L"C:\\data\\"},
  };
  for (const auto& c : cases) {
    auto directory = directoryText(c.given);
    ASSERT_TRUE(directory);
    EXPECT_EQ(std::wstring(directory->c_str()), c.directory);
  }
  // A lone lead byte at the very end is read as the ANSI calls read it, as a character
  // of its own, and the directory it spells gets its backslash.
  auto lone = directoryText("C:\\\x95");
  ASSERT_TRUE(lone);
  const std::wstring text = lone->c_str();
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(text.substr(0, 3), L"C:\\");
  EXPECT_NE(text[3], L'\\');
  EXPECT_EQ(text[4], L'\\');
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
