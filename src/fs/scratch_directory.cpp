#include "fs/scratch_directory.h"

#include <windows.h>

#include "fs/last_error.h"
#include "fs/mark.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

namespace {

// Others may look into the directory and make files in it, but not delete or rename it.
// A link put in the new directory's place before it is held is never followed on Windows,
// which opens the link itself (and shows it as one); Wine opens what it points at, which
// is told apart by where it is.
UniqueFile hold(const Path& path) noexcept {
  return UniqueFile(CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opened only to be removed: for a directory the call may make but not list (an ACL that
// grants no listing).
UniqueFile holdToRemove(const Path& path) noexcept {
  return UniqueFile(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Whether held is the directory made as name in parent: a directory, no link, and listed
// by parent under that name with held's file index (the listing names nothing, so neither
// a renaming of drives nor a path too long for Wine to name matters). A look that runs out
// of memory tells nothing.
Belonging madeThere(RawHandle held, const OpenDirectory& parent, TextView name, std::uint32_t& attributes) noexcept {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(held, FileBasicInfo, &basic, sizeof basic)) return Belonging::CannotTell;
  attributes = basic.FileAttributes;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != FILE_ATTRIBUTE_DIRECTORY)
    return Belonging::No;
  auto listed = parent.listsDirectory(held, name);
  return listed ? *listed : Belonging::CannotTell;
}

// A directory the call made and cannot use goes, unless it is shown to be something else.
// Through the handle that holds it only (never by its name): deleting a directory that
// holds anything fails, so nothing in it is touched.
void letGo(UniqueFile& held, Belonging verdict) noexcept {
  if (verdict != Belonging::No) (void)markForDeletion(held.get());
  held.reset();
}

}  // namespace

Result<ScratchDirectory> ScratchDirectory::create(const Directory& parent, const OpenDirectory& open) noexcept {
  TemporaryNames names(TemporaryNames::Kind::ScratchDirectory);
  for (int attempt = 0; attempt < 64; ++attempt) {
    const TextView name = names.next();
    auto path = Path::of(parent, name);
    if (!path) return path.status().failure();
    if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
    if (!CreateDirectoryW(path->c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;  // somebody else's, or another call's: not this one's
      return lastFailure(FailureKind::FCreateError);
    }
    // Made: from here on it is this call's scratch directory, or the call goes on without
    // one. Until it is held and marked no call takes it for a leftover, but another
    // program may remove it or put something else in its place.
    UniqueFile holder = hold(*path);
    std::uint32_t attributes = 0;
    if (!holder) {
      UniqueFile remover = holdToRemove(*path);
      if (remover) letGo(remover, madeThere(remover.get(), open, name, attributes));
      return FailureKind::FCreateError;
    }
    const Belonging verdict = madeThere(holder.get(), open, name, attributes);
    if (verdict != Belonging::Yes) {
      letGo(holder, verdict);
      return FailureKind::FCreateError;
    }
    auto directory = Directory::verbatim(path->text());
    if (!directory) {
      letGo(holder, verdict);
      return directory.status().failure();
    }
    // Unmarked, a directory left by a stopped call is never reclaimed: that costs room,
    // never a file, so a file system that keeps no mark is no reason to go without one.
    (void)markAsOurs(holder.get(), attributes);
    return ScratchDirectory(std::move(*directory), std::move(holder));
  }
  return FailureKind::FCreateError;
}

void ScratchDirectory::remove() noexcept {
  if (!holder_) return;
  (void)markForDeletion(holder_.get());
  holder_.reset();
}

}  // namespace piecefile::fs
