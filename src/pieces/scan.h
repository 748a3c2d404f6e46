#pragma once
#include <cstdint>

#include "base/failure.h"
#include "base/list.h"
#include "base/text.h"
#include "fs/path.h"

namespace piecefile {

// Bare file names in the order the directory gave them.
using NameList = List<Text>;

// Files of 2 GiB or more are outside the range of the piece format's users.
constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 31;

// The files of directory larger than threshold and below
// 2 GiB. Directories are never listed. A missing or unreadable directory gives none;
// the only failure is running out of memory.
Result<NameList> scanDirectory(const fs::Directory& directory, std::int32_t threshold) noexcept;

// For each name of names, whether another name there differs from it only by the dots and
// blanks they end in. Wine says where a file is without such dots and blanks, so an input
// of such a name cannot be told from a link to its twin: it is never deleted.
Result<List<bool>> twinnedNames(const NameList& names) noexcept;

}  // namespace piecefile
