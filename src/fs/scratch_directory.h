#pragma once
#include <cstdint>
#include <utility>

#include "base/failure.h"
#include "fs/handle.h"
#include "fs/path.h"

namespace piecefile::fs {

// A directory of one call's own inside the destination ("pfs<thread>_<n>.tmp", never a
// piece name, and a directory, which no scan lists), where its temporary outputs are made
// before they are renamed into the destination. A name that does not exist costs Wine a
// search of the whole directory (to match it regardless of case), so making the
// temporaries in an almost empty directory saves a search of the destination per output.
//
// It is held open, without delete sharing, from just after it is made until it is
// removed: while its call runs, nobody can remove or rename it, and a later call that
// finds it cannot take it for a leftover (see fs/leftovers.h). It carries the library's
// mark (fs/attributes.h), set through the handle that holds it: what a stopped call leaves
// is told from a directory of the same name that somebody else made by that mark.
class ScratchDirectory {
 public:
  // EFCreateError when no directory can be made in parent.
  static Result<ScratchDirectory> create(const Directory& parent) noexcept;
  ~ScratchDirectory() { remove(); }
  ScratchDirectory(ScratchDirectory&& other) noexcept
      : directory_(std::move(other.directory_)),
        parent_(std::move(other.parent_)),
        holder_(std::move(other.holder_)),
        identity_(std::move(other.identity_)) {}
  ScratchDirectory& operator=(ScratchDirectory&&) = delete;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const Directory& directory() const noexcept { return directory_; }

  // Which directory it is: its file index, whether it kept the mark, and where it is (its
  // name inside the parent held, expected its final path), all told again through the
  // handle that removes it. (Not the volume's serial number: Wine tells that by the drive
  // letter a path is named by, which may change during a call.)
  struct Identity {
    std::uint64_t index = 0;
    bool marked = false;
    Text name;
    Text expected;
    Text room;  // as long as expected: a final path told without taking memory
  };

  // Removes the directory, which by then is empty, through a handle that shows it is still
  // the one this call made (never by its name alone). Another program looking into it (a
  // listing under Wine, a virus scanner) can keep it for a moment, so it is tried again
  // briefly; one that still stays is left for a later call to reclaim. Either way the
  // call's work is done, so this is never a failure.
  void remove() noexcept;

 private:
  ScratchDirectory(Directory directory, UniqueFile parent, UniqueFile holder, Identity identity) noexcept
      : directory_(std::move(directory)),
        parent_(std::move(parent)),
        holder_(std::move(holder)),
        identity_(std::move(identity)) {}

  Directory directory_;
  UniqueFile parent_;  // the destination, looked at: where this directory must still be
  UniqueFile holder_;  // closed once removed
  Identity identity_;
};

}  // namespace piecefile::fs
