#include "fs/scratch_directory.h"

#include <windows.h>

#include <utility>

#include "fs/last_error.h"
#include "fs/path.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

ScratchDirectory::ScratchDirectory(Text path) noexcept : path_(std::move(path)) {}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept : path_(std::move(other.path_)) {}

ScratchDirectory::~ScratchDirectory() { (void)remove(); }

Result<ScratchDirectory> ScratchDirectory::create(TextView parent) noexcept {
  TemporaryNames names;
  for (int attempt = 0; attempt < 64; ++attempt) {
    auto path = Path::of(parent, names.next());
    if (!path) return path.status().failure();
    if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
    if (CreateDirectoryW(path->c_str(), nullptr)) {
      Text directory;
      if (!directory.append(path->text()) || !directory.append(L'\\')) {
        RemoveDirectoryW(path->c_str());
        return FailureKind::OutOfMemory;
      }
      return ScratchDirectory(std::move(directory));
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return lastFailure(FailureKind::FCreateError);
  }
  return FailureKind::FCreateError;
}

Status ScratchDirectory::remove() noexcept {
  if (path_.empty()) return Status();
  const bool removed = RemoveDirectoryW(path_.c_str()) != 0;
  path_ = Text();
  return removed ? Status() : Status(FailureKind::InOutError);
}

}  // namespace piecefile::fs
