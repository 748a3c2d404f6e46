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

// What the library sets on what it makes among other people's files (its scratch
// directory, and a temporary made in the destination itself), so that what a stopped call
// left can be told from a file of the same name that somebody else made: hidden and system
// together. They are the attributes that every Windows file system keeps, and the only
// ones besides read-only that Wine keeps on Linux. A temporary loses the mark before it
// takes its final name.
constexpr std::uint32_t kOurMark = kHidden | kSystem;

inline bool carriesOurMark(std::uint32_t attributes) noexcept { return (attributes & kOurMark) == kOurMark; }

}  // namespace piecefile::fs
