#pragma once
#include <string>

namespace piecetool {

// piecetool check DIR [--json]: every set of pieces in the directory, whether it is
// complete and its sizes are those of one cut, and the files shaped like pieces of no set.
// Returns the exit status: 0 all sets complete and consistent, 1 otherwise.
int check(const std::wstring& directory, bool json);

}  // namespace piecetool
