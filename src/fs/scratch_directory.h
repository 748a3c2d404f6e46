#pragma once
#include "base/failure.h"
#include "base/text.h"

namespace piecefile::fs {

// A directory of one call's own inside the destination ("pf<thread>_<n>.tmp", never a
// piece name, and a directory, which no scan lists), where its temporary outputs are made
// before they are renamed into the destination. A name that does not exist costs Wine a
// search of the whole directory (to match it regardless of case), so making the
// temporaries in an almost empty directory saves a search of the destination per output.
class ScratchDirectory {
 public:
  // EFCreateError when no directory can be made in parent.
  static Result<ScratchDirectory> create(TextView parent) noexcept;
  ~ScratchDirectory();
  ScratchDirectory(ScratchDirectory&& other) noexcept;
  ScratchDirectory& operator=(ScratchDirectory&&) = delete;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory, ending in "\".
  TextView path() const noexcept { return path_; }

  // Removes the directory, which by then is empty; EInOutError when it stays.
  Status remove() noexcept;

 private:
  explicit ScratchDirectory(Text path) noexcept;
  Text path_;  // empty once removed
};

}  // namespace piecefile::fs
