/*
 * Wraps the library's path calls so that an empty result becomes std::bad_alloc, which lets
 * callers use the returned value without a check of their own.
 */
#include "common/paths.h"

#include <new>

namespace piecefile_tools {

piecefile::fs::Directory resolvedDirectory(const std::wstring& directory) {
  auto resolved = piecefile::fs::Directory::resolve(directory);
  if (!resolved) throw std::bad_alloc();
  return std::move(*resolved);
}

piecefile::fs::Path pathIn(const std::wstring& directory, const std::wstring& name) {
  auto path = piecefile::fs::Path::of(resolvedDirectory(directory), name);
  if (!path) throw std::bad_alloc();
  return std::move(*path);
}

}  // namespace piecefile_tools
