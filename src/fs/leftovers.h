#pragma once
#include <cstdint>

#include "base/failure.h"
#include "base/text.h"
#include "fs/listing.h"
#include "fs/open_directory.h"
#include "fs/path.h"

namespace piecefile::fs {

// What a call leaves in a destination when it ends without cleaning up (killed, or the
// machine stopped): its scratch directory with a temporary output in it, or a temporary
// output made in the destination itself. Both are named exactly as TemporaryNames makes
// names (fs/temporary_name.h) and carry the library's mark (fs/mark.h); the temporaries
// inside a scratch directory are ours by where they are.

// Whether an entry of that name and kind is named as the library names a temporary file
// (a file) or a scratch directory (a directory).
bool isLeftoverName(TextView name, bool isDirectory) noexcept;

// Whether an entry, as a listing shows it, may be a leftover: named as ours, carrying our
// mark, and no link. Only such entries are ever looked at further.
bool mayBeLeftover(const DirectoryEntry& entry) noexcept;

// Reclaims the leftovers of one directory as its listing meets them. A name and a mark
// are no proof on their own: an entry is deleted only through a handle that holds it
// with no sharing and shows, through that same handle, that it is the very entry listed
// (this directory's entry of exactly that name, so neither a link's target nor a
// look-alike in another letter case), of the kind listed, no link, and marked; a scratch
// directory only when it holds nothing but temporary files, each proven the same way. A
// running call holds its scratch directory and its temporary file from the moment they are
// made, so its work is never touched. What cannot be proven stays; a leftover that cannot
// be removed now is tried again by a later call, so nothing but a memory shortage is
// reported.
class Reclaimer {
 public:
  // directory and open (the same directory, open for the call) must outlive the Reclaimer.
  Reclaimer(const Directory& directory, OpenDirectory& open) noexcept : directory_(&directory), open_(&open) {}

  Status reclaim(const DirectoryEntry& entry) noexcept;

 private:
  const Directory* directory_;
  OpenDirectory* open_;
};

// Whether the entry is in use now: held by a call that is still running.
bool leftoverInUse(const Directory& directory, TextView name, bool isDirectory) noexcept;

}  // namespace piecefile::fs
