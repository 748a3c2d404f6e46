/*
 * Puts the library's mark on a path, or looks for it, through a handle held only for that step.
 * Failing to mark throws, since the test's setup would be wrong; a path that cannot be opened
 * simply counts as unmarked.
 */
#include "support/leftover.h"

#include <windows.h>

#include <stdexcept>

#include "fs/mark.h"

namespace testing_support {

namespace {

HANDLE openAttributes(const std::string& path, DWORD access) {
  // Backup semantics let directories be opened too, and a link is opened itself, not its target.
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

void markAsLeftover(const std::string& path) {
  HANDLE handle = openAttributes(path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  FILE_BASIC_INFO basic;
  // The current attributes are read first because markAsOurs takes them; if that fails, marking is
  // skipped.
  const bool marked = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
                      piecefile::fs::markAsOurs(handle, basic.FileAttributes);
  CloseHandle(handle);
  if (!marked) throw std::runtime_error("cannot mark " + path);
}

bool carriesTheMark(const std::string& path) {
  HANDLE handle = openAttributes(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool marked = piecefile::fs::carriesOurMarkNow(handle);
  CloseHandle(handle);
  return marked;
}

}  // namespace testing_support
