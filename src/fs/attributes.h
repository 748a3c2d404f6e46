#pragma once
// File attribute bits, with the values Win32 gives them (FILE_ATTRIBUTE_*).
#include <cstdint>

namespace piecefile::fs {

constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kSystem = 0x4;
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kReparsePoint = 0x400;

}  // namespace piecefile::fs
