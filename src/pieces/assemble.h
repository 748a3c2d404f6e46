#pragma once
#include <string>

namespace piecefile {

// Joins every complete set of piece files of source, in index order, into its whole
// file in destination; with deleteSources, a set's pieces are deleted once the whole
// file is in place. Incomplete sets are left alone. A set that cannot be joined keeps
// its pieces and the walk goes on; the first such failure is raised at the end.
void assemble(const std::string& source, const std::string& destination, bool deleteSources);

}  // namespace piecefile
