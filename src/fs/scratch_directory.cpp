#include "fs/scratch_directory.h"

#include <windows.h>

#include "fs/attributes.h"
#include "fs/last_error.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

namespace {

// Others may look into the directory and make files in it, but not delete or rename it.
// (A handle with no access to the contents would take no part in sharing at all.) A link
// put in the new directory's place before it is held is never followed: it is refused.
// Once held, it is marked as ours through the same handle, so that a later call may take
// it for a leftover should this one be stopped; unheld and unmarked, nobody reclaims it.
UniqueFile holdDirectory(const Path& path) noexcept {
  UniqueFile holder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_BASIC_INFO basic;
  if (holder && (!GetFileInformationByHandleEx(holder.get(), FileBasicInfo, &basic, sizeof basic) ||
                 (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    holder.reset();
    SetLastError(ERROR_SHARING_VIOLATION);  // not ours: the next name
    return holder;
  }
  if (holder) {
    // Times of 0 stay as they are. A file system that keeps no such attributes leaves the
    // directory unmarked: then it is never reclaimed, which costs room, never a file.
    FILE_BASIC_INFO marked{};
    marked.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_DIRECTORY) | kOurMark;  // no file system sets that one
    (void)SetFileInformationByHandle(holder.get(), FileBasicInfo, &marked, sizeof marked);
  }
  return holder;
}

// About half a second in all: longer than a listing or a scan takes, short enough that a
// call never seems to hang on its own leftovers.
constexpr DWORD kRemovalWaitsMs[] = {5, 10, 20, 40, 80, 150, 200};

}  // namespace

Result<ScratchDirectory> ScratchDirectory::create(const Directory& parent) noexcept {
  TemporaryNames names(TemporaryNames::Kind::ScratchDirectory);
  for (int attempt = 0; attempt < 64; ++attempt) {
    auto path = Path::of(parent, names.next());
    if (!path) return path.status().failure();
    if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
    if (!CreateDirectoryW(path->c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return lastFailure(FailureKind::FCreateError);
    }
    // Until it is held and marked, no call takes the new directory for a leftover; but an
    // older release's, or a stranger, may remove it or put something in its place: then it
    // is gone, or not ours, and the next name is tried.
    UniqueFile holder = holdDirectory(*path);
    if (!holder) {
      const DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
      // Being deleted by another call that took it for a leftover (Windows refuses the
      // open of a directory whose deletion is pending): the next name.
      if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path->c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      // A directory this call may make but not open (an ACL that grants no listing) is no
      // use: it goes, and the temporaries are made in the destination itself.
      const FailureKind failure = lastFailure(FailureKind::FCreateError);
      RemoveDirectoryW(path->c_str());
      return failure;
    }
    auto directory = Directory::verbatim(path->text());
    if (!directory) {
      holder.reset();
      RemoveDirectoryW(path->c_str());
      return directory.status().failure();
    }
    return ScratchDirectory(std::move(*directory), std::move(holder));
  }
  return FailureKind::FCreateError;
}

void ScratchDirectory::remove() noexcept {
  if (!holder_) return;
  holder_.reset();
  const wchar_t* path = directory_.c_str();
  for (DWORD waitMs : kRemovalWaitsMs) {
    if (RemoveDirectoryW(path)) return;
    const DWORD error = GetLastError();
    // Gone already: a later call reclaimed it, empty, in the moment after it was let go.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    Sleep(waitMs);
  }
  RemoveDirectoryW(path);
}

}  // namespace piecefile::fs
