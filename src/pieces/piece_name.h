#pragma once
// The piece-name format: stem + count (3 digits) + index (3 digits) + tail, where the
// stem is the whole file's name up to and including its first "." and the tail is the
// rest. "movie.avi" cut into 3 gives "movie.003001avi" .. "movie.003003avi"; "README"
// gives "003001README" .. Names are UTF-16, as Windows keeps them; the digits are the
// ASCII ones only.
#include <optional>

#include "base/failure.h"
#include "base/text.h"

namespace piecefile {

constexpr int kMaxPieces = 999;

struct NameParts {
  TextView stem;  // up to and including the first ".", empty when there is none
  TextView tail;  // after the first ".", the whole name when there is none
};

NameParts splitName(TextView name) noexcept;

// Three-digit field: 7 -> "007", 42 -> "042", 123 -> "123" (values 0 to 999).
class ThreeDigits {
 public:
  explicit ThreeDigits(int value) noexcept;
  TextView view() const noexcept { return TextView(units_, 3); }

 private:
  wchar_t units_[3];
};

Result<Text> buildPieceName(TextView stem, TextView countText, int index, TextView tail) noexcept;

// A recognised piece name. The views look into the name it was recognised in.
struct PieceName {
  TextView stem;
  TextView countText;  // the three count digits exactly as written
  int count = 0;
  int index = 0;
  TextView tail;
};

// The parts of a name shaped like a piece name (six ASCII digits right after the first
// ".", or at the start of a name without one), whatever its index: a name whose index is
// above its count has this shape but is no piece name.
std::optional<PieceName> readPieceField(TextView name) noexcept;

// The parts of a piece name, or nothing when the name is not one.
std::optional<PieceName> recognisePieceName(TextView name) noexcept;

}  // namespace piecefile
