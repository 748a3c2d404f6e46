#pragma once
#include "base/text.h"

namespace piecefile::fs {

// Below 0, 0 or above 0 as a sorts before, equals or sorts after b, with letter case
// ignored the way Windows file names ignore it.
int compareIgnoringCase(TextView a, TextView b) noexcept;

// name without the dots and blanks it ends in: what Win32 makes of a name as a path's last
// part, and what Wine calls a file wherever it says where a file is.
TextView withoutTrailingDotsAndBlanks(TextView name) noexcept;

// Whether the platform says where a file is without the dots and blanks its names end in:
// Wine does (a file x. is "x" in its final path and in every name it gives an open file),
// Windows does not. Where it does, two names that differ only so are told alike.
bool namesLoseTrailingDotsAndBlanks() noexcept;

}  // namespace piecefile::fs
