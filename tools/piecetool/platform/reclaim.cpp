/*
 * Walks one listing of a directory and offers its entries to a single Reclaimer made for that same
 * directory; a listing, directory or entry that gives a false result ends the walk with
 * std::bad_alloc.
 */
#include "platform/reclaim.h"

#include <new>

#include "common/paths.h"
#include "fs/leftovers.h"
#include "fs/listing.h"
#include "fs/open_directory.h"

namespace piecetool {

void reclaimLeftovers(const std::wstring& directory) {
  const piecefile::fs::Directory where = piecefile_tools::resolvedDirectory(directory);
  auto listing = piecefile::fs::DirectoryListing::open(piecefile_tools::pathIn(directory, L"*"));
  if (!listing) throw std::bad_alloc();
  auto open = piecefile::fs::OpenDirectory::open(where);
  if (!open) throw std::bad_alloc();
  piecefile::fs::Reclaimer leftovers(where, *open);
  piecefile::fs::DirectoryEntry entry;
  while (listing->next(entry))
    if (!leftovers.reclaim(entry)) throw std::bad_alloc();
}

}  // namespace piecetool
