#pragma once
#include <string>

namespace piecetool {

// piecetool check DIR [--json]: every set of pieces in the directory, whether it is
// complete and its sizes are those of one cut, the files shaped like pieces of no set, and
// what calls left there (a running call's work, or a stopped call's, with its size).
// Returns the exit status: 0 all sets complete and consistent, 1 otherwise; what calls
// left plays no part in it.
int check(const std::wstring& directory, bool json);

}  // namespace piecetool
