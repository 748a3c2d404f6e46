// DIVIDEFILE end to end: what gets cut, into which pieces, holding which bytes.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// Pieces are 100 bytes here, so the table sits on the boundary: 100 bytes stay whole, 101 need two
// pieces and 300 exactly three, with no empty fourth.
TEST(Divide, CutsOnlyFilesLargerThanOnePiece) {
  TestDir source, destination;
  // In a piece's name the count and then the index, three digits each, go in right after the first
  // dot. The 201 bytes of archive.tar.gz need three pieces, the first being archive.003001tar.gz.
  // Without a dot, as in README, the digits lead the name.
  const struct {
    const char* name;
    std::size_t size;
    std::vector<std::string> pieces;  // empty: not cut
  } files[] = {
      {"exact.bin", 100, {}},
      {"tiny.bin", 1, {}},
      {"plus.bin", 101, {"plus.002001bin", "plus.002002bin"}},
      {"movie.avi", 250, {"movie.003001avi", "movie.003002avi", "movie.003003avi"}},
      {"triple.bin", 300, {"triple.003001bin", "triple.003002bin", "triple.003003bin"}},
      {"README", 150, {"002001README", "002002README"}},
      {"archive.tar.gz", 201, {"archive.003001tar.gz", "archive.003002tar.gz", "archive.003003tar.gz"}},
      {".profile", 101, {".002001profile", ".002002profile"}},
  };
  std::vector<std::string> expected;
  // The contents are not kept but made again from the seed, so both loops must walk the table in
  // the same order from 10.
  std::uint32_t seed = 10;
  for (const auto& f : files) {
    writeFile(source / f.name, patternBytes(seed++, f.size));
    expected.insert(expected.end(), f.pieces.begin(), f.pieces.end());
  }
  ASSERT_EQ(library().divide(source.path(), destination.path(), 100, 0), "");

  // Uncut files add nothing to the expected names, so a stray piece of exact.bin or tiny.bin fails
  // here.
  expectExactly(destination.path(), expected);
  seed = 10;
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const Bytes original = patternBytes(seed++, f.size);
    EXPECT_TRUE(readFile(source / f.name) == original) << "flag 0 keeps the source as it was";
    if (!f.pieces.empty()) expectPieces(destination.path(), f.pieces, original, 100);
  }
}

// With pieces of one byte, a file of n bytes needs n pieces. The count has three digits in a name,
// so 999 is the most that fits.
TEST(Divide, CountFieldsUpTo999AndSkipsFilesNeedingMore) {
  TestDir source, destination;
  const int counts[] = {9, 10, 99, 100, 999};
  for (int count : counts) writeFile(source / ("n" + std::to_string(count) + ".x"), patternBytes(count, count));
  const Bytes tooMany = patternBytes(1000, 1000);
  writeFile(source / "n1000.x", tooMany);

  ASSERT_EQ(library().divide(source.path(), destination.path(), 1, 1), "");

  std::vector<std::string> expected;
  for (int count : counts) {
    SCOPED_TRACE(count);
    const std::string stem = "n" + std::to_string(count) + ".";
    const auto names = pieceNames(stem, "x", count);
    expectPieces(destination.path(), names, patternBytes(count, count), 1);
    expected.insert(expected.end(), names.begin(), names.end());
  }
  // Spelt out by hand, because the names checked above come from pieceNames and would share a
  // mistake in its padding.
  EXPECT_TRUE(fileExists(destination / "n9.009009x"));
  EXPECT_TRUE(fileExists(destination / "n10.010010x"));
  EXPECT_TRUE(fileExists(destination / "n99.099099x"));
  EXPECT_TRUE(fileExists(destination / "n100.100100x"));
  EXPECT_TRUE(fileExists(destination / "n999.999999x"));
  expectExactly(destination.path(), expected);
  // Cut sources are gone; the one needing 1000 pieces is neither cut nor deleted.
  expectExactly(source.path(), {"n1000.x"});
  EXPECT_TRUE(readFile(source / "n1000.x") == tooMany);
}

TEST(Divide, HiddenSystemAndReadOnlyFilesAreCutAndDeleted) {
  TestDir source, destination;
  const struct {
    const char* name;
    DWORD attributes;
  } files[] = {{"h.x", FILE_ATTRIBUTE_HIDDEN},
               {"s.x", FILE_ATTRIBUTE_SYSTEM},
               {"r.x", FILE_ATTRIBUTE_READONLY},
               {"all.x", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}};
  std::uint32_t seed = 40;
  for (const auto& f : files) {
    writeFile(source / f.name, patternBytes(seed++, 25));
    // Set only after the bytes are written, since Windows refuses to open a read-only file for
    // writing. It refuses a plain delete of one too, which is what makes r.x and all.x worth
    // cutting with flag 1.
    setAttributes(source / f.name, f.attributes);
  }
  ASSERT_EQ(library().divide(source.path(), destination.path(), 10, 1), "");
  seed = 40;
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string name = f.name;
    // The + 1 keeps the dot in the stem: "all.x" gives "all.".
    expectPieces(destination.path(), pieceNames(name.substr(0, name.find('.') + 1), "x", 3), patternBytes(seed++, 25),
                 10);
  }
  expectExactly(source.path(), {});
}

TEST(Divide, SourceMayBeTheDestination) {
  TestDir dir;
  const Bytes original = patternBytes(50, 35);
  writeFile(dir / "same.dat", original);
  ASSERT_EQ(library().divide(dir.path(), dir.path(), 10, 0), "");
  const auto names = pieceNames("same.", "dat", 4);
  expectPieces(dir.path(), names, original, 10);
  std::vector<std::string> expected = names;
  expected.push_back("same.dat");
  expectExactly(dir.path(), expected);

  // The pieces of the first call are now inputs as well, but none exceeds 10 bytes, so only
  // same.dat is cut again, over pieces of the same names, and then deleted.
  ASSERT_EQ(library().divide(dir.path(), dir.path(), 10, 1), "");
  expectPieces(dir.path(), names, original, 10);
  expectExactly(dir.path(), names);
}

TEST(Divide, ReplacesAnOrdinaryExistingPiece) {
  TestDir source, destination;
  const Bytes original = patternBytes(60, 20);
  writeFile(source / "a.x", original);
  // Far longer than the 10 bytes that replace it, so any old tail left behind would show.
  writeFile(destination / "a.002001x", patternBytes(61, 500));
  ASSERT_EQ(library().divide(source.path(), destination.path(), 10, 0), "");
  expectPieces(destination.path(), pieceNames("a.", "x", 2), original, 10);
  expectExactly(destination.path(), pieceNames("a.", "x", 2));
}

}  // namespace
}  // namespace testing_support
