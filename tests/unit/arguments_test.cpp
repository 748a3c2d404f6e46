#include "boundary/arguments.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace piecefile {
namespace {

TEST(DirectoryArguments, AreTrimmedOnTheirBytes) {
  const struct {
    const char* given;
    std::string trimmed;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"   ", ""},
      {" \t\r\n\x01\x1f ", ""},
      {"C:\\data", "C:\\data"},
      {"  C:\\data  ", "C:\\data"},
      {"\tC:\\data\\\n", "C:\\data\\"},
      {"C:\\my data", "C:\\my data"},  // blanks inside stay
      {"C:\\d\x7f ", "C:\\d\x7f"},     // 127 and above are never trimmed
      {"\xa0" "C:\\d", "\xa0" "C:\\d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given == nullptr ? "NULL" : c.given);
    EXPECT_EQ(std::string(trimmedDirectory(c.given)), c.trimmed);
  }
}

TEST(DirectoryArguments, EndInExactlyOneBackslashOfTheirOwnOrAppended) {
  const struct {
    const char* trimmed;
    std::wstring directory;
  } cases[] = {
      {"C:\\data", L"C:\\data\\"},
      {"C:\\data\\", L"C:\\data\\"},
      {"C:\\in/", L"C:\\in/\\"},  // only the backslash counts
      {"C:\\data\\\\", L"C:\\data\\\\"},
      {"\\", L"\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trimmed);
    auto directory = directoryText(c.trimmed);
    ASSERT_TRUE(directory);
    EXPECT_EQ(std::wstring(directory->c_str()), c.directory);
  }
}

TEST(DirectoryArguments, AreReadInTheAnsiCodePage) {
  // The code page is the system's: 1252 in the Wine test runs, and on a Western European Windows.
  if (GetACP() != 1252u) GTEST_SKIP() << "needs the ANSI code page 1252, not " << GetACP();
  auto directory = directoryText("caf\xe9");
  ASSERT_TRUE(directory);
  EXPECT_EQ(std::wstring(directory->c_str()), L"caf\u00e9\\");
}

}  // namespace
}  // namespace piecefile
