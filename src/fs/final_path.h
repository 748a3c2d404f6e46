#pragma once
// Where an open file or directory is, as Windows names it once every link on the way is
// followed and every name is in the letter case it is stored in: what tells the very
// entry a call made or listed from a link put in its place, or from a look-alike that
// Wine opens in place of a name that has just gone.
#include "base/failure.h"
#include "base/text.h"
#include "fs/handle.h"
#include "fs/path.h"

namespace piecefile::fs {

// Empty when it cannot be told; fails only when the memory runs out.
Result<Text> finalPathOf(RawHandle handle) noexcept;

// The final path of directory itself, opened only to look (sharing everything). Empty
// when it cannot be told.
Result<Text> finalPathOf(const Directory& directory) noexcept;

// Whether the final path of what handle holds is exactly expected, told without taking any
// memory: room holds as many units as expected (made so before the entry was), and a
// path that does not fit is another path. False when it cannot be told.
bool isAtFinalPath(RawHandle handle, TextView expected, Text& room) noexcept;

// Whether the last name in the final path of what handle holds is exactly name, in the
// letter case it is stored in, whatever the path before it is spelt with (under Wine a
// drive letter mapped a moment ago may name the same directory from then on). room, as
// for isAtFinalPath, spares the memory for a path no longer than itself. False when it
// cannot be told.
bool hasFinalName(RawHandle handle, TextView name, Text& room) noexcept;

// directory + "\" + name, for a final path that may end in "\" already (a drive root).
Result<Text> finalPathInside(TextView directory, TextView name) noexcept;

}  // namespace piecefile::fs
