#pragma once
#include "base/text.h"

namespace piecefile::fs {

// Below 0, 0 or above 0 as a sorts before, equals or sorts after b, with letter case
// ignored the way Windows file names ignore it.
int compareIgnoringCase(TextView a, TextView b) noexcept;

}  // namespace piecefile::fs
