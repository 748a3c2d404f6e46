#pragma once
#include <cstdint>
#include <optional>
#include <string>

// "1440K" -> 1474560. Digits with an optional binary suffix K, M or G (either case);
// nothing when the text is not a positive whole number that fits in 32 bits signed.
std::optional<std::int32_t> parseSize(const std::string& text);
