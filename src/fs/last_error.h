#pragma once
#include "base/failure.h"

namespace piecefile::fs {

// The failure of the Win32 call that just failed: OutOfMemory when Windows says it ran
// out of memory or resources, since a host must not take that for a locked or missing
// file (or for an empty directory); otherwise the kind of the operation that failed.
FailureKind lastFailure(FailureKind operation) noexcept;

// Whether the Win32 call that just failed ran out of memory or resources.
bool lastErrorIsMemory() noexcept;

}  // namespace piecefile::fs
