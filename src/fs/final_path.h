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

// directory itself, opened only to look (sharing everything): its final path can be told
// through the handle for as long as it is held, wherever it is moved. No handle when it
// cannot be opened; fails only when the memory runs out.
Result<UniqueFile> lookAt(const Directory& directory) noexcept;

// The final path of directory itself, opened only to look. Empty when it cannot be told.
Result<Text> finalPathOf(const Directory& directory) noexcept;

// Whether the final path of what handle holds is exactly expected, told without taking any
// memory: room holds as many units as expected (made so before the entry was), and a
// path that does not fit is another path. False when it cannot be told.
bool isAtFinalPath(RawHandle handle, TextView expected, Text& room) noexcept;

// directory + "\" + name, for a final path that may end in "\" already (a drive root).
Result<Text> finalPathInside(TextView directory, TextView name) noexcept;

}  // namespace piecefile::fs
