#pragma once
#include <cstddef>
#include <cstdint>

#include "base/failure.h"
#include "fs/handle.h"
#include "fs/path.h"

namespace piecefile::fs {

// An input, held open from before its first byte is read until it is deleted or given
// up, with no sharing: while it is held nobody else can open, change, rename or delete
// it, so the file that is deleted is the very file whose bytes were copied.
class HeldInput {
 public:
  // EFOpenError when the file cannot be opened or is not a disk file (a device name such
  // as "nul.x" must never be read as an empty file). forDeletion also asks for the rights
  // to delete it later through the same handle; where those are refused it is still
  // opened for reading, and remove() reports EInOutError.
  static Result<HeldInput> open(const Path& path, bool forDeletion) noexcept;

  // The size when it was opened.
  std::uint64_t size() const noexcept { return size_; }

  // Fills the whole buffer from the current position, or EReadError.
  Status read(void* buffer, std::size_t length) noexcept;

  // Deletes the file through the handle that read it, and lets go of it. Its size is
  // checked first: bytes added by a program that ignores share modes mean the file is
  // not what was copied, and it stays. A read-only attribute is cleared (with hidden,
  // system and archive) as the delete requires. EInOutError when the file stays.
  Status remove() noexcept;

  // Letting go of a held input (destroying it) closes it and keeps the file.

 private:
  HeldInput(UniqueFile file, std::uint64_t size, bool deletable) noexcept;

  UniqueFile file_;
  std::uint64_t size_;
  bool deletable_;
};

}  // namespace piecefile::fs
