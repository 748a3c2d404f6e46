/*
 * Feeds normaliseDirectory() raw C strings, null included, and compares the whole result. Blank or
 * null input must stay empty, not become a lone backslash, which would mean the root directory.
 */
#include "boundary/normalise.h"

#include <gtest/gtest.h>

namespace piecefile {
namespace {

TEST(NormaliseDirectory, TrimsAndEndsInOneBackslash) {
  const struct {
    const char* given;
    std::string expected;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"   ", ""},
      {" \t\r\n\x01\x1f ", ""},
      {"C:\\data", "C:\\data\\"},
      {"C:\\data\\", "C:\\data\\"},
      {"  C:\\data  ", "C:\\data\\"},
      {"\tC:\\data\\\n", "C:\\data\\"},
      {"C:\\in/", "C:\\in/\\"},
      {"C:\\my data", "C:\\my data\\"},  // blanks inside stay
      {"C:\\data\\\\", "C:\\data\\\\"},
      {"\\", "\\"},
      {"C:\\d\x7f", "C:\\d\x7f\\"},        // 127 and above are never trimmed
      {"\xa0" "C:\\d", "\xa0" "C:\\d\\"},
  };
  for (const auto& c : cases) {
    // A null pointer cannot be traced as text, so that case gets a label.
    SCOPED_TRACE(c.given == nullptr ? "NULL" : c.given);
    EXPECT_EQ(normaliseDirectory(c.given), c.expected);
  }
}

}  // namespace
}  // namespace piecefile
