#pragma once
// A directory of a call, held open to be looked at (sharing everything) for as long as the
// call runs. Through it an entry the call opened by name is told to be this directory's
// entry of exactly that name: not what a link of that name points at (Wine opens a link as
// its target, whatever the flags), nor a look-alike that Wine opens in place of a name
// that has just gone (in a case-sensitive Linux directory, another letter case).
#include "base/failure.h"
#include "base/text.h"
#include "fs/handle.h"
#include "fs/path.h"

namespace piecefile::fs {

enum class Belonging : unsigned char { Yes, No, CannotTell };

class OpenDirectory {
 public:
  // Fails only when the memory runs out; a directory that cannot be opened gives one
  // that tells nothing (CannotTell).
  static Result<OpenDirectory> open(const Directory& directory) noexcept;
  // A directory held by a handle of somebody else's, which must outlive this.
  static OpenDirectory borrowing(RawHandle handle) noexcept;

  OpenDirectory(OpenDirectory&&) noexcept = default;
  OpenDirectory& operator=(OpenDirectory&&) noexcept = default;

  // Whether entry, opened by the name directory + name, is this directory's entry of
  // exactly that name, told by where Windows says each of them is once every link on the
  // way is followed: the final path, or where Windows cannot tell that (Wine, beyond about
  // 260 units) the name it keeps for the open file. The directory's own place is told
  // again where the two differ: under Wine a drive letter mapped a moment ago renames both
  // from the moment the program notices it. Wine names a file without its trailing dots
  // and blanks, so where a directory on the way has, beside it, one of the same name but
  // for such dots or blanks, where an entry is tells nothing (CannotTell); so it does of a
  // directory given by such a name. (Two entries of one directory that differ only so are
  // the caller's to tell apart: it has the listing.)
  Result<Belonging> holds(RawHandle entry, TextView name) noexcept;

  // The same told by the directory's own listing, read through its handle, for an entry
  // that is a directory: the entry of exactly that name is a directory, no link, and has
  // the file index of entry. It names nothing, so neither a renaming of drives nor Wine's
  // way with trailing dots fools it. (Not for files: Wine lists a link to a file as the
  // file it points at.)
  Result<Belonging> listsDirectory(RawHandle entry, TextView name) const noexcept;

 private:
  OpenDirectory(UniqueFile owned, RawHandle handle) noexcept : owned_(std::move(owned)), handle_(handle) {}

  // Where the directory is, in one of the two forms: told when first asked, and again on
  // demand; an answer that tells nothing is never kept.
  struct Place {
    Text path;
    bool byObjectName = false;
  };
  Status tell(Place& place) noexcept;
  Result<bool> hasLookAlikesOnTheWay() noexcept;

  UniqueFile owned_;
  RawHandle handle_;
  Place final_;
  Place object_{Text(), true};
  signed char lookAlikes_ = -1;  // not told yet; then 0 or 1
};

// Whether the directory at parent (a \\?\ path, no final "\") lists, beside name, an entry
// that differs from it only by the dots and blanks either ends in: Wine names both alike
// wherever it says where a file is, so neither can be told from a link to the other. A
// listing that cannot be read says yes: it proves nothing.
Result<bool> listsATwinOf(TextView parent, TextView name) noexcept;

}  // namespace piecefile::fs
