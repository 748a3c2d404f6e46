/*
 * Reads a size as leading digits and an optional suffix, and multiplies the two in 64 bits.
 */
#include "text/size.h"

#include <cctype>
#include <cstdint>

std::optional<std::int32_t> parseSize(const std::string& text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  // Ten digits hold any valid result, and even 9999999999 times 2^30 still fits in 64 bits.
  if (digits == 0 || digits > 10) return std::nullopt;
  std::uint64_t multiplier = 1;
  const std::string suffix = text.substr(digits);
  if (suffix == "K" || suffix == "k") multiplier = 1ull << 10;
  else if (suffix == "M" || suffix == "m") multiplier = 1ull << 20;
  else if (suffix == "G" || suffix == "g") multiplier = 1ull << 30;
  else if (!suffix.empty()) return std::nullopt;
  const std::uint64_t value = std::stoull(text.substr(0, digits)) * multiplier;
  // "2G" is 2147483648, one too many, and is refused.
  if (value == 0 || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}
