// A call is one act on two places: its directories are what they were when it started,
// however they are spelt and whatever the host does meanwhile, and it never replaces
// what it wrote itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/unix.h"

namespace testing_support {
namespace {

std::string withSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Each spelling of a directory that the ANSI file calls take, for a path "C:\...\".
const struct Spelling {
  const char* label;
  std::string (*spell)(const std::string& path);
} kSpellings[] = {
    {"plain", [](const std::string& p) { return p; }},
    {"\\\\?\\", [](const std::string& p) { return "\\\\?\\" + p; }},
    {"//?/", [](const std::string& p) { return withSlashes("\\\\?\\" + p); }},
    {"\\??\\", [](const std::string& p) { return "\\??\\" + p; }},
    {"\\\\.\\", [](const std::string& p) { return "\\\\.\\" + p; }},
    {"//./", [](const std::string& p) { return withSlashes("\\\\.\\" + p); }},
};

TEST(OneCall, EverySpellingOfADirectoryTheFileCallsTakeWorks) {
  for (const Spelling& from : kSpellings) {
    for (const Spelling& to : kSpellings) {
      SCOPED_TRACE(std::string("source ") + from.label + ", destination " + to.label);
      TestDir source, pieces, restored;
      const Bytes original = patternBytes(7, 25);
      writeFile(source / "a.x", original);
      ASSERT_EQ(library().divide(from.spell(source.path()), to.spell(pieces.path()), 10, 1), "");
      expectPieces(pieces.path(), pieceNames("a.", "x", 3), original, 10);
      expectExactly(source.path(), {});
      ASSERT_EQ(library().assemble(from.spell(pieces.path()), to.spell(restored.path()), 1), "");
      expectExactly(pieces.path(), {});
      expectExactly(restored.path(), {"a.x"});
      EXPECT_TRUE(readFile(restored / "a.x") == original);
    }
  }
}

// Device names are devices, whatever the spelling: nothing is read from or written there.
TEST(OneCall, ADeviceIsNoDirectory) {
  TestDir source;
  writeFile(source / "a.x", patternBytes(8, 25));
  for (const char* device : {"\\\\.\\nul", "//./nul", "\\\\.\\pipe\\nothing"}) {
    SCOPED_TRACE(device);
    EXPECT_EQ(library().divide(source.path(), device, 10, 1), "Function DIVIDEFILE Error -> EFCreateError");
    EXPECT_EQ(library().assemble(device, source.path(), 1), "");
    expectExactly(source.path(), {"a.x"});
  }
}

// Puts act() right after each of the library's calls to function, when it makes any.
template <typename Signature>
std::unique_ptr<AtImport<Signature>> afterEach(const char* function, const std::function<void()>& act) {
  if (!libraryImports(function)) return nullptr;
  return std::make_unique<AtImport<Signature>>(function, When::After, [act](auto...) { act(); });
}

// A host thread that changes the current directory while a call with relative directories
// runs (a file dialog does) cannot move any part of the call elsewhere: the whole call
// works in the directories the names meant when it started. The directory changes inside
// the call, after every call the library makes to read it or to reach a file, so it
// changes for certain between any two steps of the call, the two readings of a relative
// name included.
TEST(OneCall, RelativeDirectoriesAreResolvedOnceWhenTheCallStarts) {
  const struct {
    const char* label;
    bool divide;
  } cases[] = {{"DIVIDEFILE", true}, {"ASSEMBLEFILE", false}};
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDir root;
    const std::string places[] = {root / "A\\", root / "B\\"};
    const auto pieces = pieceNames("f.", "bin", 10);
    Bytes originals[2];
    for (int p = 0; p < 2; ++p) {
      ASSERT_TRUE(CreateDirectoryA(places[p].c_str(), nullptr));
      ASSERT_TRUE(CreateDirectoryA((places[p] + "s").c_str(), nullptr));
      ASSERT_TRUE(CreateDirectoryA((places[p] + "d").c_str(), nullptr));
      originals[p] = patternBytes(20 + p, 95);
      if (c.divide) {
        writeFile(places[p] + "s\\f.bin", originals[p]);
      } else {
        for (std::size_t k = 0; k < pieces.size(); ++k)
          writeFile(places[p] + "s\\" + pieces[k], originals[p].substr(k * 10, 10));
      }
    }
    ASSERT_TRUE(SetCurrentDirectoryA(places[0].c_str()));
    int switches = 0;
    const std::function<void()> elsewhere = [&] { SetCurrentDirectoryA(places[++switches % 2].c_str()); };
    std::string result;
    {
      const auto reading = afterEach<decltype(&GetCurrentDirectoryW)>("GetCurrentDirectoryW", elsewhere);
      const auto resolving = afterEach<decltype(&GetFullPathNameW)>("GetFullPathNameW", elsewhere);
      const auto listing = afterEach<decltype(&FindFirstFileExW)>("FindFirstFileExW", elsewhere);
      const auto looking = afterEach<decltype(&GetFileAttributesW)>("GetFileAttributesW", elsewhere);
      const auto opening = afterEach<decltype(&CreateFileW)>("CreateFileW", elsewhere);
      const auto making = afterEach<decltype(&CreateDirectoryW)>("CreateDirectoryW", elsewhere);
      result = c.divide ? library().divide("s", "d", 10, 1) : library().assemble("s", "d", 1);
    }
    SetCurrentDirectoryA(saved);
    ASSERT_EQ(result, "");
    // At least: a listing of each directory, and each of the ten pieces made or opened.
    ASSERT_GE(switches, static_cast<int>(pieces.size()) + 2)
        << "the current directory did not change during the call";

    // A, the current directory when the call started, holds the whole result and lost its
    // inputs; B is untouched.
    expectExactly(places[0] + "s\\", {});
    if (c.divide) {
      expectPieces(places[0] + "d\\", pieces, originals[0], 10);
      expectExactly(places[0] + "d\\", pieces);
      expectExactly(places[1] + "s\\", {"f.bin"});
      EXPECT_TRUE(readFile(places[1] + "s\\f.bin") == originals[1]);
    } else {
      expectExactly(places[0] + "d\\", {"f.bin"});
      EXPECT_TRUE(readFile(places[0] + "d\\f.bin") == originals[0]);
      expectExactly(places[1] + "s\\", pieces);
    }
    expectExactly(places[1] + "d\\", {});
  }
}

// In a case-sensitive source (a Linux directory under Wine, or one made case-sensitive on
// Windows) A.x and a.x are two files, whose pieces have one name in a destination that
// ignores case. The second file's pieces must not replace the first's: it stays whole.
TEST(OneCall, NeverReplacesAPieceItWroteItself) {
  // On Windows a case-sensitive directory takes administrator rights (or WSL) to make.
  if (!underWine()) GTEST_SKIP() << "needs a case-sensitive source directory: a Linux one, under Wine";
  TestDir source, destination;
  const Bytes upper = patternBytes(30, 25), lower = patternBytes(31, 25);
  writeFile(source / "A.x", upper);
  // Windows programs under Wine match names regardless of case; Linux makes the second.
  writeFile(source / "lower", lower);
  ASSERT_TRUE(runUnix("mv '" + unixPath(source / "lower") + "' '" + unixPath(source.path()) + "a.x'"));
  ASSERT_EQ(listNames(source.path()), (std::vector<std::string>{"A.x", "a.x"}));

  EXPECT_EQ(library().divide(source.path(), destination.path(), 10, 1), "Function DIVIDEFILE Error -> EFCreateError");
  // Whichever came first was cut and deleted; the other is kept as it was.
  const std::vector<std::string> left = listNames(source.path());
  ASSERT_EQ(left.size(), 1u);
  const bool upperCut = left[0] == "a.x";
  EXPECT_TRUE(readFile(source / left[0]) == (upperCut ? lower : upper));
  const auto pieces = pieceNames(upperCut ? "A." : "a.", "x", 3);
  expectPieces(destination.path(), pieces, upperCut ? upper : lower, 10);
  EXPECT_EQ(listNames(destination.path()).size(), 3u);
}

// Two outputs that Win32 reads as one name ("abc." is "abc"), and an output named like a
// temporary file, which the next call would take for a leftover and delete: the first is
// joined and the second kept; the temporary's name is never made.
TEST(OneCall, NeverReplacesAnOutputItWroteUnderAnotherSpelling) {
  const struct {
    const char* label;
    std::vector<std::string> pieces;
    std::vector<std::string> outputs;
    std::vector<std::string> kept;
  } cases[] = {
      {"a trailing dot", {"001001abc", "abc.001001"}, {"abc"}, {"abc.001001"}},
      {"a temporary's name", {"pf1_2.001001tmp"}, {}, {"pf1_2.001001tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDir source, destination;
    std::vector<Bytes> contents;
    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
      contents.push_back(patternBytes(40 + static_cast<std::uint32_t>(k), 25 + k));
      writeFile(source / c.pieces[k], contents.back());
    }
    EXPECT_EQ(library().assemble(source.path(), destination.path(), 1), "Function ASSEMBLEFILE Error -> EFCreateError");
    expectExactly(destination.path(), c.outputs);
    if (!c.outputs.empty()) {
      EXPECT_TRUE(readFile(destination / c.outputs[0]) == contents[0]);
    }
    expectExactly(source.path(), c.kept);
    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
      if (std::find(c.kept.begin(), c.kept.end(), c.pieces[k]) != c.kept.end()) {
        EXPECT_TRUE(readFile(source / c.pieces[k]) == contents[k]) << c.pieces[k];
      }
    }
  }
}

}  // namespace
}  // namespace testing_support
