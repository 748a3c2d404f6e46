#pragma once
#include "base/failure.h"
#include "base/text.h"
#include "fs/path.h"

namespace piecefile::fs {

// What a call leaves in a destination when it ends without cleaning up (killed, or the
// machine stopped): its scratch directory with a temporary output in it, or a temporary
// output made in the destination itself. Both are named exactly as TemporaryNames makes
// names (fs/temporary_name.h).

// Whether an entry of that name and kind is named as the library names a temporary file
// (a file) or a scratch directory (a directory).
bool isLeftoverName(TextView name, bool isDirectory) noexcept;

// Removes the entry name of directory if it is a leftover: a temporary file that nobody
// holds, or a scratch directory that nobody holds and that holds nothing but such files.
// A running call holds its scratch directory and its temporary file from the moment they
// are made, so its work is never touched; anything else (a directory of that name with
// anything else in it) is not ours and stays. A leftover that cannot be removed now is
// tried again by a later call, so nothing but a memory shortage is reported.
Status reclaimLeftover(const Directory& directory, TextView name, bool isDirectory) noexcept;

// Whether the entry is in use now: held by a call that is still running.
bool leftoverInUse(const Directory& directory, TextView name, bool isDirectory) noexcept;

}  // namespace piecefile::fs
