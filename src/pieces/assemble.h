#pragma once
#include "base/failure.h"
#include "base/text.h"
#include "fs/path.h"

namespace piecefile {

// Joins every complete set of piece files of source, in index order, into its whole
// file in destination; with deleteSources, a set's pieces are deleted once the whole
// file is in place. Incomplete sets are left alone. A set that cannot be joined keeps
// its pieces and the walk goes on; the first such failure is returned at the end.
// Running out of memory stops the walk at once.
Status assemble(const fs::Directory& source, const fs::Directory& destination, bool deleteSources) noexcept;

}  // namespace piecefile
