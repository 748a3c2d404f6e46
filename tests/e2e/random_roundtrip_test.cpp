// Random directories divided and assembled again: every original comes back byte for
// byte. The seed is fixed unless PIECEFILE_SEED says otherwise, and is printed on failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include <windows.h>

#include "pieces/piece_name.h"
#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

std::uint32_t seedFromEnvironment() {
  const char* text = std::getenv("PIECEFILE_SEED");
  return text != nullptr ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 20261221u;
}

bool isDeviceName(std::string stem) {
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const devices[] = {"con", "prn", "aux", "nul", "com1", "com2", "com3", "com4", "com5", "com6",
                                        "com7", "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6",
                                        "lpt7", "lpt8", "lpt9", "conin$", "conout$"};
  for (const char* device : devices)
    if (stem == device) return true;
  return false;
}

// A file name of 1 to 200 bytes: letters, digits, dots, blanks and bytes of 128 and
// above (code page 1252), sometimes shaped like a piece name that is not one.
std::string randomName(std::mt19937& random) {
  static const std::string plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=()[]{}!#$%&'~ ";
  static const std::string high = "\xc0\xc9\xd6\xdc\xdf\xe0\xe9\xea\xf1\xf6\xfc\xff\xa3\xa9\xb5\xe6\xf8";
  auto pick = [&](const std::string& from) { return from[random() % from.size()]; };
  std::string name;
  switch (random() % 6) {
    case 0: name = "photo.123456.jpg"; break;           // index above count
    case 1: name = "data.12345"; break;                 // field too short
    case 2: name = "x." + std::to_string(random() % 9) + "a0001y"; break;  // a letter in the field
    default: break;
  }
  const std::size_t length = 1 + random() % (random() % 4 == 0 ? 200 : 16);
  while (name.size() < length) {
    const int kind = static_cast<int>(random() % 10);
    name += kind < 6 ? pick(plain) : kind < 8 ? pick(high) : '.';
  }
  name.resize(std::min<std::size_t>(name.size(), 200));
  return name;
}

// Wine stores a name in UTF-8, where each of these high bytes takes two, and silently
// shortens a name past Linux's 255 bytes; Windows allows 255 characters. A name (and its
// pieces, six characters longer) must fit that limit for the test to mean anything.
std::size_t utf8Length(const std::string& name) {
  std::size_t length = name.size();
  for (char c : name) length += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
  return length;
}

std::wstring inCodePage(const std::string& name) {
  std::wstring wide(name.size(), L'\0');
  const int units = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &wide[0],
                                        static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(units));
  return wide;
}

bool usable(const std::string& name) {
  if (utf8Length(name) + 6 > 255) return false;
  if (name.empty() || name[0] == '.' || name[0] == ' ') return false;  // Wine hides dot files
  if (name.back() == '.' || name.back() == ' ') return false;           // trimmed by Win32
  if (piecefile::recognisePieceName(inCodePage(name))) return false;    // would be joined itself
  return !isDeviceName(name.substr(0, name.find('.')));
}

TEST(RandomRoundTrip, EveryOriginalComesBack) {
  // The code page is the system's: 1252 in the Wine test runs, and on a Western European Windows.
  if (GetACP() != 1252u) GTEST_SKIP() << "its names are spelled in the ANSI code page 1252, not " << GetACP();
  const std::uint32_t seed = seedFromEnvironment();
  SCOPED_TRACE("PIECEFILE_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < 6; ++round) {
    for (bool sameDirectory : {false, true}) {
      for (std::int32_t flag : {0, 1}) {
        SCOPED_TRACE("round " + std::to_string(round) + (sameDirectory ? ", same directory" : ", two directories") +
                     ", flag " + std::to_string(flag));
        const std::size_t piece = 1 + random() % 48;
        TestDir original, pieces, restored;
        std::map<std::string, Bytes> contents;
        const int files = 3 + static_cast<int>(random() % 6);
        for (int f = 0; f < files; ++f) {
          const std::string name = randomName(random);
          if (!usable(name)) continue;
          const std::size_t multiple = random() % 12;
          const std::size_t size = std::max<long long>(0, static_cast<long long>(multiple * piece) +
                                                              static_cast<long long>(random() % 3) - 1);
          const Bytes bytes = patternBytes(random(), size);
          // A name the file system already holds in another letter case is skipped.
          HANDLE file = CreateFileA((original / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
          if (file == INVALID_HANDLE_VALUE) continue;
          CloseHandle(file);
          writeFile(original / name, bytes);
          contents[name] = bytes;
        }
        const std::string pieceDir = sameDirectory ? original.path() : pieces.path();
        const std::string outDir = sameDirectory ? original.path() : restored.path();
        ASSERT_EQ(library().divide(original.path(), pieceDir, static_cast<std::int32_t>(piece), flag), "");
        ASSERT_EQ(library().assemble(pieceDir, outDir, flag), "");

        std::vector<std::string> expectedOriginal, expectedRestored;
        for (const auto& [name, bytes] : contents) {
          const bool cut = bytes.size() > piece;
          const std::string where = (cut ? outDir : original.path()) + name;
          EXPECT_TRUE(fileExists(where) && readFile(where) == bytes) << "'" << name << "' did not come back";
          (cut && !sameDirectory ? expectedRestored : expectedOriginal).push_back(name);
        }
        if (flag == 1) {
          expectExactly(original.path(), expectedOriginal);
          expectExactly(pieces.path(), {});
          expectExactly(restored.path(), expectedRestored);
        }
      }
    }
  }
}

}  // namespace
}  // namespace testing_support
