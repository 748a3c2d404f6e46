/*
 * Builds and reads piece names, both around the split that splitName makes. buildPieceName puts
 * count and index between stem and tail; readPieceField takes them out again, and
 * recognisePieceName adds the check of index against count.
 */
#include "pieces/piece_name.h"

namespace piecefile {

namespace {

constexpr std::size_t kFieldLength = 6;

bool isDigit(wchar_t unit) noexcept { return unit >= L'0' && unit <= L'9'; }

int threeDigitValue(TextView digits) noexcept {
  return (digits[0] - L'0') * 100 + (digits[1] - L'0') * 10 + (digits[2] - L'0');
}

}  // namespace

NameParts splitName(TextView name) noexcept {
  // Later dots stay in the tail: "a.b.c" gives "a." and "b.c".
  const std::size_t dot = name.find(L'.');
  if (dot == TextView::npos) return {TextView(), name};
  return {slice(name, 0, dot + 1), slice(name, dot + 1)};
}

ThreeDigits::ThreeDigits(int value) noexcept {
  units_[0] = static_cast<wchar_t>(L'0' + value / 100 % 10);
  units_[1] = static_cast<wchar_t>(L'0' + value / 10 % 10);
  units_[2] = static_cast<wchar_t>(L'0' + value % 10);
}

Result<Text> buildPieceName(TextView stem, TextView countText, int index, TextView tail) noexcept {
  const ThreeDigits indexText(index);
  return join({stem, countText, indexText.view(), tail});
}

std::optional<PieceName> readPieceField(TextView name) noexcept {
  const NameParts parts = splitName(name);
  const TextView rest = parts.tail;
  // This test comes first because the loop and the slices below rely on six units being there.
  if (rest.size() < kFieldLength) return std::nullopt;
  for (std::size_t i = 0; i < kFieldLength; ++i)
    if (!isDigit(rest[i])) return std::nullopt;
  PieceName piece;
  piece.stem = parts.stem;
  piece.countText = slice(rest, 0, 3);
  piece.count = threeDigitValue(piece.countText);
  piece.index = threeDigitValue(slice(rest, 3, 3));
  piece.tail = slice(rest, kFieldLength);
  return piece;
}

std::optional<PieceName> recognisePieceName(TextView name) noexcept {
  auto piece = readPieceField(name);
  // "a.002003x" has the shape of a piece name but is refused here, as 3 is above 2.
  if (piece && piece->index > piece->count) return std::nullopt;
  return piece;
}

}  // namespace piecefile
