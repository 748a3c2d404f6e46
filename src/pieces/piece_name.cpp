#include "pieces/piece_name.h"

namespace piecefile {

namespace {

constexpr std::size_t kFieldLength = 6;

bool allDigits(const std::string& text, std::size_t from, std::size_t length) {
  for (std::size_t i = from; i < from + length; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

int threeDigitValue(const std::string& text, std::size_t from) {
  return (text[from] - '0') * 100 + (text[from + 1] - '0') * 10 + (text[from + 2] - '0');
}

}  // namespace

NameParts splitName(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return {std::string(), name};
  return {name.substr(0, dot + 1), name.substr(dot + 1)};
}

std::string threeDigits(int value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

std::string buildPieceName(const std::string& stem, const std::string& countText, int index,
                           const std::string& tail) {
  return stem + countText + threeDigits(index) + tail;
}

std::optional<PieceName> recognisePieceName(const std::string& name) {
  NameParts parts = splitName(name);
  const std::string& rest = parts.tail;
  if (rest.size() < kFieldLength || !allDigits(rest, 0, kFieldLength)) return std::nullopt;
  PieceName piece;
  piece.count = threeDigitValue(rest, 0);
  piece.index = threeDigitValue(rest, 3);
  if (piece.index > piece.count) return std::nullopt;
  piece.stem = std::move(parts.stem);
  piece.countText = rest.substr(0, 3);
  piece.tail = rest.substr(kFieldLength);
  return piece;
}

}  // namespace piecefile
