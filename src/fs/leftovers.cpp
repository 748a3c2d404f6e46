#include "fs/leftovers.h"

#include <windows.h>

#include <cstdlib>

#include "base/list.h"
#include "fs/handle.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

namespace {

// Opened for deletion with no sharing: this fails while anybody else holds the entry, and
// while it is open nobody else can open it (a call that is making it tries another name).
UniqueFile takeOver(const Path& path, bool isDirectory) noexcept {
  const DWORD access = DELETE | (isDirectory ? FILE_LIST_DIRECTORY | SYNCHRONIZE : 0);
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (isDirectory ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  return UniqueFile(CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, flags, nullptr));
}

bool deleteThrough(UniqueFile& file) noexcept {
  const bool marked = markForDeletion(file.get());
  return file.reset() && marked;
}

bool isDotEntry(TextView name) noexcept { return name == L"." || name == L".."; }

// Some file systems list nothing at all for an empty directory, not even "." and "..".
bool endsTheListing(DWORD error, bool first) noexcept {
  return error == ERROR_NO_MORE_FILES || (first && error == ERROR_FILE_NOT_FOUND);
}

// The names in the directory held by handle, read through that handle (any other listing
// would have to open it again, which its holding forbids). False when anything in it is
// not a temporary file of ours, or it cannot be read.
Result<bool> onlyTemporaryFiles(RawHandle handle, List<Text>& names) noexcept {
  constexpr std::size_t kBufferBytes = 16 * 1024;
  void* buffer = std::malloc(kBufferBytes);
  if (buffer == nullptr) return FailureKind::OutOfMemory;
  bool ours = true;
  bool first = true;
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (ours && GetFileInformationByHandleEx(handle, kind, buffer, kBufferBytes)) {
    kind = FileIdBothDirectoryInfo;
    first = false;
    for (auto* at = static_cast<const unsigned char*>(buffer);;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const TextView name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (!isDotEntry(name)) {
        if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !isTemporaryName(name)) ours = false;
        Text copy;
        if (ours && (!copy.append(name) || !names.push(std::move(copy)))) {
          std::free(buffer);
          return FailureKind::OutOfMemory;
        }
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const bool ended = endsTheListing(GetLastError(), first);
  std::free(buffer);
  return ours && ended;
}

}  // namespace

bool isLeftoverName(TextView name, bool isDirectory) noexcept {
  return isTemporaryName(name, isDirectory ? TemporaryNames::Kind::ScratchDirectory : TemporaryNames::Kind::File);
}

Status reclaimLeftover(const Directory& directory, TextView name, bool isDirectory) noexcept {
  if (!isLeftoverName(name, isDirectory)) return Status();
  auto path = Path::of(directory, name);
  if (!path) return path.status();
  if (!path->usable() || path->isDevice()) return Status();
  UniqueFile entry = takeOver(*path, isDirectory);
  if (!entry) return Status();
  if (!isDirectory) {
    (void)deleteThrough(entry);
    return Status();
  }

  List<Text> inside;
  auto ours = onlyTemporaryFiles(entry.get(), inside);
  if (!ours) return ours.status();
  if (!*ours) return Status();
  auto scratch = Directory::verbatim(path->text());
  if (!scratch) return scratch.status().failure();
  for (const Text& file : inside) {
    auto filePath = Path::of(*scratch, file);
    if (!filePath) return filePath.status();
    UniqueFile temporary = takeOver(*filePath, false);
    if (!temporary || !deleteThrough(temporary)) return Status();  // held after all: it stays
  }
  (void)deleteThrough(entry);
  return Status();
}

bool leftoverInUse(const Directory& directory, TextView name, bool isDirectory) noexcept {
  auto path = Path::of(directory, name);
  if (!path || !path->usable()) return false;
  UniqueFile entry = takeOver(*path, isDirectory);
  return !entry && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace piecefile::fs
