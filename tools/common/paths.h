#pragma once
// Directories already resolved (as piecetool's libraryDirectory gives them) and the files
// in them, as the library's own path code makes them.
#include <string>

#include "fs/path.h"

namespace piecefile_tools {

// The directories are resolved already, so resolving them again gives the same directory.
piecefile::fs::Directory resolvedDirectory(const std::wstring& directory);

piecefile::fs::Path pathIn(const std::wstring& directory, const std::wstring& name);

}  // namespace piecefile_tools
