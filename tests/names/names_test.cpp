// Names and paths of every kind, divided and assembled through the ANSI exports. Files
// inside the directories are named in UTF-16, as Windows names them, whatever the code
// page: names it cannot hold, look-alikes that its best-fit mapping would merge, paths far
// past MAX_PATH. Built into two programs: one runs in code page 1252, one in 932.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/wide_files.h"

namespace testing_support {
namespace {

std::vector<std::wstring> pieceNamesW(const std::wstring& name, int count) {
  const std::size_t dot = name.find(L'.');
  const std::wstring stem = dot == std::wstring::npos ? L"" : name.substr(0, dot + 1);
  const std::wstring tail = dot == std::wstring::npos ? name : name.substr(dot + 1);
  std::vector<std::wstring> names;
  for (int index = 1; index <= count; ++index) {
    wchar_t field[8];
    std::swprintf(field, 8, L"%03d%03d", count, index);
    names.push_back(stem + field + tail);
  }
  return names;
}

std::vector<std::wstring> sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Divides every file of original (each larger than one piece) into pieces and assembles
// them into restored, deleting the inputs: each file's pieces and the file itself come
// back under exactly their names, byte for byte, and nothing is left over.
void expectRoundTrip(const std::wstring& original, const std::wstring& pieces, const std::wstring& restored,
                     const std::vector<std::pair<std::wstring, Bytes>>& files, const std::string& originalArg,
                     const std::string& piecesArg, const std::string& restoredArg) {
  constexpr std::size_t kPiece = 10;
  ASSERT_EQ(library().divide(originalArg, piecesArg, kPiece, 1), "");
  std::vector<std::wstring> expectedPieces, expectedNames;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(utf8(name));
    const int count = static_cast<int>((bytes.size() + kPiece - 1) / kPiece);
    const auto names = pieceNamesW(name, count);
    for (int k = 0; k < count; ++k) {
      ASSERT_TRUE(fileExistsW(pieces + names[k])) << utf8(names[k]) << " was not made";
      EXPECT_TRUE(readFileW(pieces + names[k]) == bytes.substr(k * kPiece, kPiece)) << utf8(names[k]);
    }
    expectedPieces.insert(expectedPieces.end(), names.begin(), names.end());
    expectedNames.push_back(name);
  }
  EXPECT_EQ(listNamesW(pieces), sorted(expectedPieces));
  EXPECT_TRUE(listNamesW(original).empty()) << "a divided source was kept";

  ASSERT_EQ(library().assemble(piecesArg, restoredArg, 1), "");
  for (const auto& [name, bytes] : files)
    EXPECT_TRUE(fileExistsW(restored + name) && readFileW(restored + name) == bytes) << utf8(name) << " did not come back";
  EXPECT_EQ(listNamesW(restored), sorted(expectedNames));
  EXPECT_TRUE(listNamesW(pieces).empty()) << "a joined piece was kept";
}

struct Dirs {
  TestDir original, pieces, restored;
  std::wstring o() const { return widen(original.path()); }
  std::wstring p() const { return widen(pieces.path()); }
  std::wstring r() const { return widen(restored.path()); }
};

TEST(Names, OutsideTheCodePageComeBackExactly) {
  const std::wstring names[] = {
      L"\u043f\u0440\u0438\u0432\u0435\u0442.txt",  // Cyrillic
      L"\u03b1\u03b2\u03b3.dat",                     // Greek
      L"\u65e5\u672c\u8a9e.bin",                     // CJK
      L"\U0001F600.txt",                             // a surrogate pair
      L"x.\U0001F600\U0001F600",                     // surrogate pairs in the tail
      L"e\u0301cole.txt",                            // a combining mark
      L"a\u00a0b.txt",                               // a no-break space
      L"caf\u00e9.txt",                              // outside code page 932
      L"\u301c.txt",                                 // a wave dash, outside both
      L"\uff21\uff22\uff23.txt",                     // full-width letters
      L"m.\uff10\uff10\uff13\uff10\uff10\uff13x",    // full-width digits: not a piece name
      L"\u03a9mega",                                 // no dot
  };
  Dirs dirs;
  std::vector<std::pair<std::wstring, Bytes>> files;
  std::uint32_t seed = 1;
  for (const std::wstring& name : names) {
    files.emplace_back(name, patternBytes(seed++, 25));
    writeFileW(dirs.o() + name, files.back().second);
  }
  expectRoundTrip(dirs.o(), dirs.p(), dirs.r(), files, dirs.original.path(), dirs.pieces.path(),
                  dirs.restored.path());
}

// Best fit would read each second name as the first: both must be cut and joined apart.
TEST(Names, LookAlikesThatBestFitWouldMergeStayApart) {
  const std::pair<std::wstring, std::wstring> pairs[] = {
      {L"Omega", L"\u03a9mega"},
      {L"ABC.txt", L"\uff21\uff22\uff23.txt"},
      {L"cafe.txt", L"caf\u00e9.txt"},
  };
  for (const auto& [plain, lookAlike] : pairs) {
    SCOPED_TRACE(utf8(lookAlike));
    Dirs dirs;
    const std::vector<std::pair<std::wstring, Bytes>> files = {{plain, patternBytes(1, 25)},
                                                               {lookAlike, patternBytes(2, 31)}};
    for (const auto& [name, bytes] : files) writeFileW(dirs.o() + name, bytes);
    expectRoundTrip(dirs.o(), dirs.p(), dirs.r(), files, dirs.original.path(), dirs.pieces.path(),
                    dirs.restored.path());
  }
}

// "m.００３００３x" is no piece: it must not complete the set of m.003001x and m.003002x.
TEST(Names, FullWidthDigitsAreNotAPieceOfASet) {
  Dirs dirs;
  writeFileW(dirs.p() + L"m.003001x", patternBytes(1, 10));
  writeFileW(dirs.p() + L"m.003002x", patternBytes(2, 10));
  writeFileW(dirs.p() + L"m.\uff10\uff10\uff13\uff10\uff10\uff13x", patternBytes(3, 10));
  ASSERT_EQ(library().assemble(dirs.pieces.path(), dirs.restored.path(), 1), "");
  EXPECT_TRUE(listNamesW(dirs.r()).empty()) << "an incomplete set was joined";
  EXPECT_EQ(listNamesW(dirs.p()).size(), 3u);
}

// Directories of 300 and 1000 characters, spelt absolute, relative and with "/".
TEST(Names, DirectoriesFarBeyondMaxPath) {
  for (std::size_t length : {300, 1000}) {
    for (const char* spelling : {"absolute", "relative", "slashes"}) {
      SCOPED_TRACE(std::to_string(length) + " characters, " + spelling);
      TestDir root;
      auto deepDirectory = [&](const std::string& top) {
        std::string path = root.path() + top;
        makeDirectoryW(widen(path));
        while (path.size() + 1 < length) {
          path += "\\" + std::string(std::min<std::size_t>(length - path.size() - 1, 120), 'd');
          makeDirectoryW(widen(path));
        }
        return path + "\\";
      };
      const std::string original = deepDirectory("o"), pieces = deepDirectory("p"), restored = deepDirectory("r");
      ASSERT_GE(original.size(), length);
      std::vector<std::pair<std::wstring, Bytes>> files = {{L"a.bin", patternBytes(1, 25)},
                                                           {L"\u0436\u0436.x", patternBytes(2, 12)}};
      for (const auto& [name, bytes] : files) writeFileW(widen(original) + name, bytes);

      auto spell = [&](const std::string& path) {
        if (std::string(spelling) == "relative") return path.substr(root.path().size());
        if (std::string(spelling) == "slashes") {
          std::string slashed = path;
          std::replace(slashed.begin(), slashed.end(), '\\', '/');
          return slashed;
        }
        return path;
      };
      char current[MAX_PATH];
      GetCurrentDirectoryA(MAX_PATH, current);
      ASSERT_TRUE(SetCurrentDirectoryA(root.path().c_str()));
      expectRoundTrip(widen(original), widen(pieces), widen(restored), files, spell(original), spell(pieces),
                      spell(restored));
      SetCurrentDirectoryA(current);
    }
  }
}

// Windows takes names of up to 255 units: a piece name six characters longer than its
// file's name must fit, or the file is not cut at all. (Wine keeps names as UTF-8 in at
// most 255 bytes, so the long names here are ASCII; a multi-byte name stays within that.)
TEST(Names, NearTheLengthLimit) {
  {
    Dirs dirs;
    const std::vector<std::pair<std::wstring, Bytes>> files = {
        {std::wstring(245, L'n') + L".bin", patternBytes(1, 25)},                  // pieces of 255 units
        {std::wstring(116, L'\u0436') + L".bin", patternBytes(2, 25)},             // 238 bytes of UTF-8 in a piece
    };
    for (const auto& [name, bytes] : files) writeFileW(dirs.o() + name, bytes);
    expectRoundTrip(dirs.o(), dirs.p(), dirs.r(), files, dirs.original.path(), dirs.pieces.path(),
                    dirs.restored.path());
  }
  {
    Dirs dirs;
    const std::wstring tooLong = std::wstring(246, L'n') + L".bin";  // pieces of 256 units
    writeFileW(dirs.o() + tooLong, patternBytes(3, 25));
    writeFileW(dirs.o() + L"short.bin", patternBytes(4, 25));
    EXPECT_EQ(library().divide(dirs.original.path(), dirs.pieces.path(), 10, 1),
              "Function DIVIDEFILE Error -> EFCreateError");
    EXPECT_TRUE(readFileW(dirs.o() + tooLong) == patternBytes(3, 25)) << "the source of unmakeable pieces was lost";
    EXPECT_EQ(listNamesW(dirs.o()), std::vector<std::wstring>{tooLong});
    EXPECT_EQ(listNamesW(dirs.p()), sorted(pieceNamesW(L"short.bin", 3)));
  }
}

}  // namespace
}  // namespace testing_support
