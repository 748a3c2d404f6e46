#include "pieces/piece_name.h"

#include <gtest/gtest.h>

namespace piecefile {
namespace {

TEST(ThreeDigits, PadsToThreeDigits) {
  EXPECT_EQ(threeDigits(0), "000");
  EXPECT_EQ(threeDigits(7), "007");
  EXPECT_EQ(threeDigits(10), "010");
  EXPECT_EQ(threeDigits(99), "099");
  EXPECT_EQ(threeDigits(100), "100");
  EXPECT_EQ(threeDigits(999), "999");
}

struct BuildCase {
  std::string name;
  int count;
  int index;
  std::string stem, tail, piece;
};

TEST(PieceName, SplitsAtFirstDotAndBuildsBothWays) {
  const BuildCase cases[] = {
      {"report.doc", 12, 1, "report.", "doc", "report.012001doc"},
      {"report.doc", 12, 12, "report.", "doc", "report.012012doc"},
      {"archive.tar.gz", 12, 1, "archive.", "tar.gz", "archive.012001tar.gz"},
      {"a.b.c", 5, 3, "a.", "b.c", "a.005003b.c"},
      {"README", 3, 2, "", "README", "003002README"},
      {"notes.", 12, 1, "notes.", "", "notes.012001"},
      {".profile", 2, 2, ".", "profile", ".002002profile"},
      {"movie.avi", 999, 999, "movie.", "avi", "movie.999999avi"},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NameParts parts = splitName(c.name);
    EXPECT_EQ(parts.stem, c.stem);
    EXPECT_EQ(parts.tail, c.tail);
    const std::string piece = buildPieceName(parts.stem, threeDigits(c.count), c.index, parts.tail);
    EXPECT_EQ(piece, c.piece);

    const auto recognised = recognisePieceName(piece);
    ASSERT_TRUE(recognised.has_value());
    EXPECT_EQ(recognised->stem, c.stem);
    EXPECT_EQ(recognised->countText, threeDigits(c.count));
    EXPECT_EQ(recognised->count, c.count);
    EXPECT_EQ(recognised->index, c.index);
    EXPECT_EQ(recognised->tail, c.tail);
    EXPECT_EQ(recognised->stem + recognised->tail, c.name);
  }
}

struct RecogniseCase {
  std::string name;
  bool isPiece;
  std::string stem, countText;
  int count, index;
  std::string tail;
};

TEST(PieceName, RecognisesOnlyWellFormedNames) {
  const RecogniseCase cases[] = {
      {"data.001001x", true, "data.", "001", 1, 1, "x"},
      {"x.000000y", true, "x.", "000", 0, 0, "y"},
      {"000000abc", true, "", "000", 0, 0, "abc"},
      {"x.003000y", true, "x.", "003", 3, 0, "y"},
      {"003002README", true, "", "003", 3, 2, "README"},
      {"movie.003003avi", true, "movie.", "003", 3, 3, "avi"},
      {"notes.012001", true, "notes.", "012", 12, 1, ""},
      {"a.005003b.c", true, "a.", "005", 5, 3, "b.c"},
      // The first dot decides: the field of "x.y.002001z" is "y.0020", not digits.
      {"x.y.002001z", false, "", "", 0, 0, ""},
      {"photo.123456.jpg", false, "", "", 0, 0, ""},  // index 456 above count 123
      {"x.003004y", false, "", "", 0, 0, ""},         // index above count
      {"x.000001y", false, "", "", 0, 0, ""},         // count 0 passes only with index 0
      {"data.12345", false, "", "", 0, 0, ""},        // field too short
      {"data.12a456x", false, "", "", 0, 0, ""},      // a letter in the field
      {"notes.txt", false, "", "", 0, 0, ""},
      {"12345", false, "", "", 0, 0, ""},
      {"data.-01001x", false, "", "", 0, 0, ""},
      {"data. 01001x", false, "", "", 0, 0, ""},
  };
  for (const RecogniseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto piece = recognisePieceName(c.name);
    ASSERT_EQ(piece.has_value(), c.isPiece);
    if (!c.isPiece) continue;
    EXPECT_EQ(piece->stem, c.stem);
    EXPECT_EQ(piece->countText, c.countText);
    EXPECT_EQ(piece->count, c.count);
    EXPECT_EQ(piece->index, c.index);
    EXPECT_EQ(piece->tail, c.tail);
  }
}

}  // namespace
}  // namespace piecefile
