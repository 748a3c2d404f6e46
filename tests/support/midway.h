#pragma once
// Looking, from outside, at the work of a call that another process runs.
#include <string>

namespace testing_support {

// Size of the first file in directory whose name matches pattern, or -1 when none does.
long long sizeOfMatch(const std::string& directory, const std::string& pattern);

// Size of the output a call is writing into directory, in its scratch directory there
// (pf*.tmp\pf*.tmp), or -1 when there is none.
long long temporaryOutputSize(const std::string& directory);

}  // namespace testing_support
