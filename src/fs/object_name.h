#pragma once
// The name Windows keeps for an open file or directory, at any length: "\Device\...\path"
// on Windows, "\??\X:\path" under Wine. It is what tells where an entry is where the final
// path cannot be told: Wine's GetFinalPathNameByHandleW gives up at about 260 units.
// (ntdll's NtQueryObject: Win32 has no call that gives it.)
#include "base/failure.h"
#include "base/text.h"
#include "fs/handle.h"

namespace piecefile::fs {

// Empty when it cannot be told; fails only when the memory runs out.
Result<Text> objectNameOf(RawHandle handle) noexcept;

}  // namespace piecefile::fs
