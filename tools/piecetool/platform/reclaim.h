#pragma once
// What calls that were stopped left in a directory (their marked temporaries and scratch
// directories), reclaimed as the library reclaims its destination when a call starts, so
// that a repair in a directory cleans up after an earlier one that was killed, and what
// check says of such leftovers ("removed by the next call into this directory") holds.
#include <string>

namespace piecetool {

// Over a listing of directory, through the library's own proof of each entry (fs/leftovers.h):
// a running call's work is never touched, and what cannot be proven stays. Throws when the
// memory runs out.
void reclaimLeftovers(const std::wstring& directory);

}  // namespace piecetool
