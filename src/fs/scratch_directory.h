#pragma once
#include <utility>

#include "base/failure.h"
#include "fs/handle.h"
#include "fs/open_directory.h"
#include "fs/path.h"

namespace piecefile::fs {

// A directory of one call's own inside the destination ("pfs<thread>_<n>.tmp", never a
// piece name, and a directory, which no scan lists), where its temporary outputs are made
// before they are renamed into the destination. A name that does not exist costs Wine a
// search of the whole directory (to match it regardless of case), so making the
// temporaries in an almost empty directory saves a search of the destination per output.
//
// It is held from just after it is made until it is removed, through one handle that may
// delete it and shares no deletion: while its call runs, nobody can remove or rename it,
// and a later call that finds it cannot take it for a leftover (see fs/leftovers.h). Once
// told to be the directory made, it carries the library's mark (fs/mark.h), set through
// that handle: what a stopped call leaves is told from a directory of the same name that
// somebody else made by that mark. It is removed through the same handle, so what goes is
// the very directory made, wherever it is named from.
class ScratchDirectory {
 public:
  // A directory made in parent (open for the call as open) and told, through the handle
  // that holds it and parent's own listing, to be parent's entry of the name it was made
  // under. Where it cannot be
  // used (none can be made, it cannot be held, or something else stands in its place: a
  // link put there, a look-alike), EFCreateError: the call makes its temporaries in the
  // destination itself, and makes no second directory. What was made and cannot be used
  // is removed through its handle when it is empty and nothing shows it to be anything but
  // the one made; what is shown to be something else is left as it is.
  static Result<ScratchDirectory> create(const Directory& parent, const OpenDirectory& open) noexcept;
  ~ScratchDirectory() { remove(); }
  ScratchDirectory(ScratchDirectory&& other) noexcept
      : directory_(std::move(other.directory_)), holder_(std::move(other.holder_)) {}
  ScratchDirectory& operator=(ScratchDirectory&&) = delete;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const Directory& directory() const noexcept { return directory_; }

  // Removes the directory, by then empty, through the handle that holds it. One that
  // still holds something (a file somebody else put there) stays, marked, for a later call
  // to judge. Either way the call's work is done, so this is never a failure.
  void remove() noexcept;

 private:
  ScratchDirectory(Directory directory, UniqueFile holder) noexcept
      : directory_(std::move(directory)), holder_(std::move(holder)) {}

  Directory directory_;
  UniqueFile holder_;
};

}  // namespace piecefile::fs
