#pragma once
// The piece-name format: stem + count (3 digits) + index (3 digits) + tail, where the
// stem is the whole file's name up to and including its first "." and the tail is the
// rest. "movie.avi" cut into 3 gives "movie.003001avi" .. "movie.003003avi";
// "README" gives "003001README" ..
#include <optional>
#include <string>

namespace piecefile {

constexpr int kMaxPieces = 999;

struct NameParts {
  std::string stem;  // up to and including the first ".", empty when there is none
  std::string tail;  // after the first ".", the whole name when there is none
};

struct PieceName {
  std::string stem;
  std::string countText;  // the three count digits exactly as written
  int count = 0;
  int index = 0;
  std::string tail;
};

NameParts splitName(const std::string& name);

// Three-digit field: 7 -> "007", 42 -> "042", 123 -> "123".
std::string threeDigits(int value);

std::string buildPieceName(const std::string& stem, const std::string& countText, int index,
                           const std::string& tail);

// The parts of a piece name, or nothing when the name is not one.
std::optional<PieceName> recognisePieceName(const std::string& name);

}  // namespace piecefile
