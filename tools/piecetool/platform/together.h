#pragma once
#include <functional>

namespace piecetool {

// Runs first on a thread of its own while second runs on this one: reading and hashing
// two files at once, which takes half the time where the hashing, not the disk, is the
// limit. Whatever either throws is thrown here once both are done.
void together(const std::function<void()>& first, const std::function<void()>& second);

}  // namespace piecetool
