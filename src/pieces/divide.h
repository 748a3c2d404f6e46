#pragma once
#include <cstdint>

#include "base/failure.h"
#include "base/text.h"
#include "fs/path.h"

namespace piecefile {

// How many pieces a file of size bytes is cut into: whole pieces, and one more for a
// remainder.
inline std::uint64_t pieceCount(std::uint64_t size, std::uint64_t pieceSize) noexcept {
  return size / pieceSize + (size % pieceSize != 0 ? 1 : 0);
}

// Cuts every file of source larger than pieceSize into piece files in destination;
// with deleteSources, a file is deleted once all its pieces are in place. Both
// directories are normalised and non-empty, pieceSize is at least 1. A file that cannot
// be cut keeps its source and the walk goes on; the first such failure is returned at
// the end. Running out of memory stops the walk at once.
Status divide(const fs::Directory& source, const fs::Directory& destination, std::int32_t pieceSize, bool deleteSources) noexcept;

}  // namespace piecefile
