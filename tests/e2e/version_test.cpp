// The DLL and the tool carry a version resource that Windows can read, and it is the
// version the header gives a host's code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "piecefile.h"
#include "support/library.h"
#include "support/wide_files.h"

namespace testing_support {
namespace {

// Looks under one fixed language and code page key, so strings stored under another key count as
// absent. An absent or zero-length value comes back as an empty string, which fails the
// comparisons below instead of stopping the test.
std::string stringValue(const std::vector<char>& info, const std::string& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\040904B0\\" + widen(name);
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return std::string();
  return utf8(static_cast<const wchar_t*>(value));
}

#define PIECEFILE_TEXT_OF(number) #number
// The extra step expands the argument before # quotes it: with a major number of 1 this gives "1",
// where PIECEFILE_TEXT_OF alone would give "PIECEFILE_VERSION_MAJOR".
#define PIECEFILE_TEXT(number) PIECEFILE_TEXT_OF(number)

TEST(VersionHeader, TextIsTheNumbers) {
  EXPECT_STREQ(PIECEFILE_VERSION, PIECEFILE_TEXT(PIECEFILE_VERSION_MAJOR) "." PIECEFILE_TEXT(
                                      PIECEFILE_VERSION_MINOR) "." PIECEFILE_TEXT(PIECEFILE_VERSION_PATCH));
}

TEST(VersionResource, DllAndToolSayWhatTheyAre) {
  for (const char* file : {"piecefile.dll", "piecetool.exe"}) {
    SCOPED_TRACE(file);
    const std::wstring path = Library::besideProgram(widen(file));
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    // A failed ASSERT leaves the whole test, so a DLL without a resource means the tool is not
    // looked at.
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    // Will point into info's buffer, so info must outlive it.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers: 1.2.3 has 0x00010002 in MS and 3 in the high word of
    // LS, whose low word is not compared.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), PIECEFILE_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), PIECEFILE_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), PIECEFILE_VERSION_PATCH);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

    EXPECT_EQ(stringValue(info, "OriginalFilename"), file);
    EXPECT_EQ(stringValue(info, "FileVersion"), PIECEFILE_VERSION);
    EXPECT_EQ(stringValue(info, "ProductVersion"), PIECEFILE_VERSION);
    EXPECT_EQ(stringValue(info, "ProductName"), "piecefile");
    EXPECT_EQ(stringValue(info, "LegalCopyright"), PIECEFILE_COPYRIGHT);
    EXPECT_FALSE(stringValue(info, "FileDescription").empty());
  }
}

}  // namespace
}  // namespace testing_support
