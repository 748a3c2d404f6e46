/*
 * Finds where a handle or directory really lies, as Windows names it once links are followed. A
 * directory is first opened by lookAt, and its handle is then asked for the path. An empty text
 * means no path could be had, while a failure is passed on as a kind.
 */
#include "fs/final_path.h"

#include <windows.h>

#include "fs/filled_text.h"

namespace piecefile::fs {

Result<Text> finalPathOf(RawHandle handle) noexcept {
  return filledText([&](DWORD room, wchar_t* into) {
    return GetFinalPathNameByHandleW(handle, into, room, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

Result<UniqueFile> lookAt(const Directory& directory) noexcept {
  auto self = Path::of(directory, L"");
  if (!self) return self.status().failure();
  if (!self->usable() || self->isDevice()) return UniqueFile();
  // Opening a directory needs the backup flag, and full sharing keeps this handle from blocking
  // others.
  return UniqueFile(CreateFileW(self->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

Result<Text> finalPathOf(const Directory& directory) noexcept {
  auto handle = lookAt(directory);
  if (!handle) return handle.status().failure();
  if (!*handle) return Text();
  return finalPathOf(handle->get());
}

// The caller sizes room to the expected length beforehand, so nothing is allocated here. If 10
// units are expected and the path has 11, Windows returns 12, which cannot match.
bool isAtFinalPath(RawHandle handle, TextView expected, Text& room) noexcept {
  if (room.size() != expected.size()) return false;
  const DWORD length = GetFinalPathNameByHandleW(handle, room.data(), static_cast<DWORD>(room.size() + 1),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return length == expected.size() && room.view() == expected;
}

Result<Text> finalPathInside(TextView directory, TextView name) noexcept {
  // A drive root already ends in a backslash, and a second one would spoil an exact comparison.
  const bool separated = !directory.empty() && directory.back() == L'\\';
  return join({directory, separated ? TextView() : TextView(L"\\"), name});
}

}  // namespace piecefile::fs
