#include "fs/scratch_directory.h"

#include <windows.h>

#include "fs/attributes.h"
#include "fs/final_path.h"
#include "fs/last_error.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

namespace {

// Whether what handle holds is name inside the directory parent holds. expected, the
// parent's final path when the call began with name, is tried first, told in room without
// taking memory. Failing that, both final paths are told again now: under Wine a drive
// letter mapped a moment ago may name the same directories from then on. The parent is
// told through the handle held on it, so a link put in its path's place since is no
// parent. Wanting the memory for that, it is not taken for inside.
bool isInside(RawHandle handle, RawHandle parent, TextView name, TextView expected, Text& room) noexcept {
  if (isAtFinalPath(handle, expected, room)) return true;
  auto where = finalPathOf(parent);
  if (!where || where->empty()) return false;
  auto again = finalPathInside(*where, name);
  if (!again) return false;
  auto final = finalPathOf(handle);
  return final && !final->empty() && final->view() == again->view();
}

// Others may look into the directory and make files in it, but not delete or rename it.
// (A handle with no access to the contents would take no part in sharing at all.) A link
// put in the new directory's place before it is held is never followed: Windows opens the
// link itself, which shows as one; Wine opens what it points at, which shows as another
// path than the one made.
UniqueFile holdDirectory(const Path& path, RawHandle parent, ScratchDirectory::Identity& identity) noexcept {
  UniqueFile holder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!holder) return holder;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(holder.get(), FileBasicInfo, &basic, sizeof basic) ||
      (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      !isInside(holder.get(), parent, identity.name, identity.expected, identity.room)) {
    holder.reset();
    SetLastError(ERROR_SHARING_VIOLATION);  // not ours: the next name
    return holder;
  }
  // Once held, it is marked as ours through the same handle, so that a later call may take
  // it for a leftover should this one be stopped; unheld and unmarked, nobody reclaims it.
  // Times of 0 stay as they are. A file system that keeps no such attributes leaves the
  // directory unmarked: then it is never reclaimed, which costs room, never a file.
  FILE_BASIC_INFO marked{};
  marked.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_DIRECTORY) | kOurMark;  // no file system sets that one
  (void)SetFileInformationByHandle(holder.get(), FileBasicInfo, &marked, sizeof marked);
  identity.marked = GetFileInformationByHandleEx(holder.get(), FileBasicInfo, &basic, sizeof basic) &&
                    carriesOurMark(basic.FileAttributes);
  return holder;
}

// Which directory a handle holds, to be told again after the handle is closed.
bool indexOf(RawHandle handle, std::uint64_t& index, DWORD& attributes) noexcept {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  attributes = information.dwFileAttributes;
  return true;
}

// The directory held once as identity, taken over again to be removed: opened for
// deletion, told to be the same directory (not a link or a look-alike put in its name's
// place once it was let go: under Wine, on Linux, a directory made in the place of one
// removed may be given its file index, and the open of a name that has gone may fall back
// to another letter case), and deleted through that handle. Others may have it open
// still (a listing), sharing deletion: then it goes when they let go. False when it cannot
// be opened or deleted now; true when it is gone, or is no longer ours to remove.
bool removeIfStill(const wchar_t* path, RawHandle parent, ScratchDirectory::Identity& identity) noexcept {
  UniqueFile directory(CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!directory) {
    const DWORD error = GetLastError();
    // Gone already: a later call reclaimed it, empty, in the moment after it was let go.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  std::uint64_t index = 0;
  DWORD attributes = 0;
  if (!indexOf(directory.get(), index, attributes) || index != identity.index ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || (identity.marked && !carriesOurMark(attributes)) ||
      !isInside(directory.get(), parent, identity.name, identity.expected, identity.room))
    return true;
  const bool marked = markForDeletion(directory.get());
  return directory.reset() && marked;
}

// About half a second in all: longer than a listing or a scan takes, short enough that a
// call never seems to hang on its own leftovers.
constexpr DWORD kRemovalWaitsMs[] = {5, 10, 20, 40, 80, 150, 200};

}  // namespace

Result<ScratchDirectory> ScratchDirectory::create(const Directory& parent) noexcept {
  // Where the parent is, so that the directory held can be told to be the one made. Where
  // that cannot be told, no scratch directory is used: the temporaries go in the parent.
  auto looking = lookAt(parent);
  if (!looking) return looking.status().failure();
  if (!*looking) return FailureKind::FCreateError;
  UniqueFile parentHandle = std::move(*looking);
  auto where = finalPathOf(parentHandle.get());
  if (!where) return where.status().failure();
  if (where->empty()) return FailureKind::FCreateError;
  TemporaryNames names(TemporaryNames::Kind::ScratchDirectory);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const TextView name = names.next();
    auto path = Path::of(parent, name);
    if (!path) return path.status().failure();
    if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
    // Taken before the directory is made: once it is, nothing may fail for want of memory
    // until it is held, told to be the one made, and can be removed again.
    Identity identity;
    auto expected = finalPathInside(*where, name);
    if (!expected) return expected.status().failure();
    identity.expected = std::move(*expected);
    if (!identity.room.resize(identity.expected.size()) || !identity.name.append(name)) return FailureKind::OutOfMemory;
    if (!CreateDirectoryW(path->c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return lastFailure(FailureKind::FCreateError);
    }
    // Until it is held and marked, no call takes the new directory for a leftover; but an
    // older release's, or a stranger, may remove it or put something in its place: then it
    // is gone, or not ours, and the next name is tried.
    UniqueFile holder = holdDirectory(*path, parentHandle.get(), identity);
    DWORD attributes = 0;
    if (holder && !indexOf(holder.get(), identity.index, attributes)) {
      holder.reset();
      SetLastError(ERROR_SHARING_VIOLATION);
    }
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
      (void)removeIfStill(path->c_str(), parentHandle.get(), identity);
      return directory.status().failure();
    }
    return ScratchDirectory(std::move(*directory), std::move(parentHandle), std::move(holder), std::move(identity));
  }
  return FailureKind::FCreateError;
}

void ScratchDirectory::remove() noexcept {
  if (!holder_) return;
  holder_.reset();
  const wchar_t* path = directory_.c_str();
  for (DWORD waitMs : kRemovalWaitsMs) {
    if (removeIfStill(path, parent_.get(), identity_)) return;
    Sleep(waitMs);
  }
  (void)removeIfStill(path, parent_.get(), identity_);
}

}  // namespace piecefile::fs
