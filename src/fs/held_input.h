#pragma once
#include <cstddef>
#include <cstdint>

#include "base/failure.h"
#include "fs/handle.h"
#include "fs/open_directory.h"
#include "fs/path.h"

namespace piecefile::fs {

// An input, held open from before its first byte is read until it is deleted or given
// up, with no sharing: while it is held nobody else can open, change, rename or delete
// it, so the file that is deleted is the very file whose bytes were copied.
class HeldInput {
 public:
  // For reading only. EFOpenError when the file cannot be opened or is not a disk file (a
  // device name such as "nul.x" must never be read as an empty file).
  static Result<HeldInput> open(const Path& path) noexcept;

  // For reading and, later, deleting: path is directory + name, and directory is open for
  // the call. What may be deleted is directory's entry itself, never what a link of that
  // name points at: the file read is told to be that entry (fs/open_directory.h), and
  // where it is not (a link, read through), the entry itself is held as well, with no
  // sharing, when it can be opened as the link it is. Where that cannot be done (Wine
  // opens a link as its target, whatever the flags), or the rights to delete are refused,
  // the file is still opened for reading, and remove() reports EInOutError.
  //
  // Where the platform names files without the dots and blanks their names end in (Wine),
  // an entry beside a twin that differs from it only so cannot be told from a link to it
  // either: it too is opened for reading only. twin says whether directory lists one, when
  // the caller knows from its own listing; LookFor asks the directory.
  enum class Twin : unsigned char { LookFor, No, Yes };
  static Result<HeldInput> openToDelete(const Path& path, OpenDirectory& directory, TextView name,
                                        Twin twin = Twin::LookFor) noexcept;

  // The size when it was opened.
  std::uint64_t size() const noexcept { return size_; }

  // Whether the file read is not the directory's entry itself but what a link of that
  // name points at (or something else in its place), and the entry cannot be held apart
  // from it: then remove() keeps both.
  bool keptAsALink() const noexcept { return throughALink_ && !link_; }
  // Whether it is kept for a twin beside it (see openToDelete).
  bool keptAsATwin() const noexcept { return twin_; }

  // Fills the whole buffer from the current position, or EReadError.
  Status read(void* buffer, std::size_t length) noexcept;

  // Deletes the entry through the handle that holds it (the file that was read, or the
  // link it was read through), and lets go of both. The size is checked first: bytes added
  // by a program that ignores share modes mean the file is not what was copied, and it
  // stays. A read-only attribute is cleared (with hidden, system and archive) as the delete
  // requires. EInOutError when the entry stays.
  Status remove() noexcept;

  // Letting go of a held input (destroying it) closes it and keeps the file.

 private:
  HeldInput(UniqueFile file, UniqueFile link, std::uint64_t size, bool deletable, bool throughALink, bool twin) noexcept;

  UniqueFile file_;
  UniqueFile link_;  // the entry itself, where the file was read through a link
  std::uint64_t size_;
  bool deletable_;
  bool throughALink_;
  bool twin_;
};

}  // namespace piecefile::fs
