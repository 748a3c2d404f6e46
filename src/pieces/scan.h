#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace piecefile {

// Bare file names in the order the directory gave them. An entry may be blanked to
// mark it consumed; entries are never removed, so positions stay stable.
using NameList = std::vector<std::string>;

// Files of 2 GiB or more are outside the range of the piece format's users.
constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 31;

// Files of the directory (normalised, ending in "\") larger than threshold and below
// 2 GiB. Directories are never listed. A missing or unreadable directory gives none.
NameList scanDirectory(const std::string& directory, std::int32_t threshold);

}  // namespace piecefile
