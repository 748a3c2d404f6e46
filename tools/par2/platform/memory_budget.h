#pragma once
// How many bytes of recovery slices one pass over the pieces may hold: a share of the
// memory this machine has, and within what a 32-bit process can address. A set whose
// recovery slices fit is made in one pass, one read of the pieces.
#include <cstdint>

namespace par2 {

std::uint64_t outputBudget();

}  // namespace par2
