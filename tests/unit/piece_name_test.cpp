/*
 * Checks the naming scheme of pieces in both directions. A file name is split after its first dot,
 * six digits (count, then index) go between the halves, and the recogniser must take the same
 * parts out again. A second table feeds the recogniser names that were not built here, to pin down
 * what it must refuse.
 */
#include "pieces/piece_name.h"

#include <gtest/gtest.h>

#include <string>

namespace piecefile {
namespace {

// Copies a view into an owning string, so that the assertions compare characters and can print
// them.
std::wstring text(TextView view) { return std::wstring(view.data(), view.size()); }

// Covers both ends of the range, 0 and 999, and the values where the number of leading zeros
// changes.
TEST(ThreeDigits, PadsToThreeDigits) {
  const struct {
    int value;
    const wchar_t* digits;
  } cases[] = {{0, L"000"}, {7, L"007"}, {10, L"010"}, {99, L"099"}, {100, L"100"}, {999, L"999"}};
  for (const auto& c : cases) EXPECT_EQ(text(ThreeDigits(c.value).view()), c.digits) << c.value;
}

// One round trip: name is split into stem and tail, and piece is the result for the given count
// and index. The stem keeps its dot.
struct BuildCase {
  std::wstring name;
  int count;
  int index;
  std::wstring stem, tail, piece;
};

// For "report.doc" with count 12 and index 1 the stem "report." is followed by "012", "001" and
// the tail "doc". A name without a dot is all tail, so the piece of "README" starts with its
// digits.
TEST(PieceName, SplitsAtFirstDotAndBuildsBothWays) {
  const BuildCase cases[] = {
      {L"report.doc", 12, 1, L"report.", L"doc", L"report.012001doc"},
      {L"report.doc", 12, 12, L"report.", L"doc", L"report.012012doc"},
      {L"archive.tar.gz", 12, 1, L"archive.", L"tar.gz", L"archive.012001tar.gz"},
      {L"a.b.c", 5, 3, L"a.", L"b.c", L"a.005003b.c"},
      {L"README", 3, 2, L"", L"README", L"003002README"},
      {L"notes.", 12, 1, L"notes.", L"", L"notes.012001"},
      {L".profile", 2, 2, L".", L"profile", L".002002profile"},
      {L"movie.avi", 999, 999, L"movie.", L"avi", L"movie.999999avi"},
      {L"\u043f\u0440\u0438\u0432\u0435\u0442.txt", 2, 1, L"\u043f\u0440\u0438\u0432\u0435\u0442.", L"txt",
       L"\u043f\u0440\u0438\u0432\u0435\u0442.002001txt"},
      {L"\U0001F600.\U0001F600", 3, 3, L"\U0001F600.", L"\U0001F600", L"\U0001F600.003003\U0001F600"},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.piece);
    const NameParts parts = splitName(c.name);
    EXPECT_EQ(text(parts.stem), c.stem);
    EXPECT_EQ(text(parts.tail), c.tail);
    // The count goes in as ready digits but the index as a number, so only the index is formatted
    // inside the call.
    auto piece = buildPieceName(parts.stem, ThreeDigits(c.count).view(), c.index, parts.tail);
    ASSERT_TRUE(piece);
    EXPECT_EQ(text(*piece), c.piece);

    // The way back starts from the built name, not from the expected literal, so it tests the two
    // functions against each other.
    const auto recognised = recognisePieceName(*piece);
    ASSERT_TRUE(recognised.has_value());
    EXPECT_EQ(text(recognised->stem), c.stem);
    EXPECT_EQ(text(recognised->countText), text(ThreeDigits(c.count).view()));
    EXPECT_EQ(recognised->count, c.count);
    EXPECT_EQ(recognised->index, c.index);
    EXPECT_EQ(text(recognised->tail), c.tail);
    // Stem and tail joined must give the original name, which is what lets an assembly restore it
    // from a piece name alone.
    EXPECT_EQ(text(recognised->stem) + text(recognised->tail), c.name);
  }
}

// A name and the parts expected from it. When isPiece is false the other fields are placeholders
// and are not compared.
struct RecogniseCase {
  std::wstring name;
  bool isPiece;
  std::wstring stem, countText;
  int count, index;
  std::wstring tail;
};

// The six characters after the first dot, or at the start if there is no dot, must be ASCII
// digits, and the index may not exceed the count. Index 0 is accepted, even with count 0.
TEST(PieceName, RecognisesOnlyWellFormedNames) {
  const RecogniseCase cases[] = {
      {L"data.001001x", true, L"data.", L"001", 1, 1, L"x"},
      {L"x.000000y", true, L"x.", L"000", 0, 0, L"y"},
      {L"000000abc", true, L"", L"000", 0, 0, L"abc"},
      {L"x.003000y", true, L"x.", L"003", 3, 0, L"y"},
      {L"003002README", true, L"", L"003", 3, 2, L"README"},
      {L"movie.003003avi", true, L"movie.", L"003", 3, 3, L"avi"},
      {L"notes.012001", true, L"notes.", L"012", 12, 1, L""},
      {L"a.005003b.c", true, L"a.", L"005", 5, 3, L"b.c"},
      // The first dot decides: the field of "x.y.002001z" is "y.0020", not digits.
      {L"x.y.002001z", false, L"", L"", 0, 0, L""},
      {L"photo.123456.jpg", false, L"", L"", 0, 0, L""},  // index 456 above count 123
      {L"x.003004y", false, L"", L"", 0, 0, L""},         // index above count
      {L"x.000001y", false, L"", L"", 0, 0, L""},         // count 0 passes only with index 0
      {L"data.12345", false, L"", L"", 0, 0, L""},        // field too short
      {L"data.12a456x", false, L"", L"", 0, 0, L""},      // a letter in the field
      {L"notes.txt", false, L"", L"", 0, 0, L""},
      {L"12345", false, L"", L"", 0, 0, L""},
      {L"data.-01001x", false, L"", L"", 0, 0, L""},
      {L"data. 01001x", false, L"", L"", 0, 0, L""},
      // Only the ASCII digits count: full-width and Arabic-Indic digits are letters here.
      {L"m.\uff10\uff10\uff13\uff10\uff10\uff13x", false, L"", L"", 0, 0, L""},
      {L"m.\u0660\u0660\u0661\u0660\u0660\u0661x", false, L"", L"", 0, 0, L""},
      {L"\u0436.002001\u0436", true, L"\u0436.", L"002", 2, 1, L"\u0436"},
  };
  for (const RecogniseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto piece = recognisePieceName(c.name);
    // ASSERT leaves the test at once, because the lines below dereference the result.
    ASSERT_EQ(piece.has_value(), c.isPiece);
    // A refused name has no parts to look at.
    if (!c.isPiece) continue;
    EXPECT_EQ(text(piece->stem), c.stem);
    EXPECT_EQ(text(piece->countText), c.countText);
    EXPECT_EQ(piece->count, c.count);
    EXPECT_EQ(piece->index, c.index);
    EXPECT_EQ(text(piece->tail), c.tail);
  }
}

}  // namespace
}  // namespace piecefile
