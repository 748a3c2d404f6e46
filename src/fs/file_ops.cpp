/*
 * Guards outputs and deletes inputs by file attributes; only the deletion reports failure, by
 * throwing.
 */
#include "fs/file_ops.h"

#include <windows.h>

#include "fs/failures.h"

namespace piecefile::fs {

bool isProtected(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A missing file has no attributes to read and counts as unprotected.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

void removeInput(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw EInOutError();
  // Windows refuses to delete a read-only file, so the attribute has to go first.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 && !SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL))
    throw EInOutError();
  if (!DeleteFileA(path.c_str())) throw EInOutError();
}

}  // namespace piecefile::fs
