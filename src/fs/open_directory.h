#pragma once
// A directory of a call, held open to be looked at (sharing everything) for as long as the
// call runs. Through it an entry the call opened by name is told to be this directory's
// entry of exactly that name: not what a link of that name points at (Wine opens a link as
// its target, whatever the flags), nor a look-alike that Wine opens in place of a name
// that has just gone (in a case-sensitive Linux directory, another letter case).
#include <cstdint>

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

  RawHandle handle() const noexcept { return handle_; }

  // Whether entry, opened by the name directory + name, is this directory's entry of
  // exactly that name, told by where Windows says each of them is once every link on the
  // way is followed: the final path, or where Windows cannot tell that (Wine, beyond about
  // 260 units) the volume's serial number and the path within it. The directory's own
  // place is told again where the two differ: under Wine a drive letter mapped a moment
  // ago renames both from the moment the program notices it.
  Result<Belonging> holds(RawHandle entry, TextView name) noexcept;

  // The same told by the directory's own listing, read through its handle, for an entry
  // that is a directory: the entry of exactly that name is a directory, no link, and has
  // the file index of entry. It names nothing, so no renaming of drives fools it. (Not for
  // files: Wine lists a link to a file as the file it points at.)
  Result<Belonging> listsDirectory(RawHandle entry, TextView name) const noexcept;

 private:
  OpenDirectory(UniqueFile owned, RawHandle handle) noexcept : owned_(std::move(owned)), handle_(handle) {}

  // Where the directory is, in one of the two forms; told once, and again on demand.
  struct Place {
    Text path;                // empty until told, and when it cannot be told
    std::uint32_t volume = 0; // the volume's serial number, in the second form only
    bool told = false;
  };
  Result<Belonging> compare(Place& place, bool byVolume, TextView entryPath, std::uint32_t entryVolume,
                            TextView name) noexcept;

  UniqueFile owned_;
  RawHandle handle_;
  Place final_;
  Place onVolume_;
};

}  // namespace piecefile::fs
