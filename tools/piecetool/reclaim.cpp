/*
 * Walks the entries of a directory once and offers each to a Reclaimer; when no listing can be
 * opened, or reclaim returns false, the walk ends with std::bad_alloc.
 */
#include "reclaim.h"

#include <new>

#include "fs/leftovers.h"
#include "fs/listing.h"
#include "paths.h"

namespace piecetool {

void reclaimLeftovers(const std::wstring& directory) {
  const piecefile::fs::Directory where = resolvedDirectory(directory);
  auto listing = piecefile::fs::DirectoryListing::open(pathIn(directory, L"*"));
  if (!listing) throw std::bad_alloc();
  piecefile::fs::Reclaimer leftovers(where);
  piecefile::fs::DirectoryEntry entry;
  while (listing->next(entry))
    if (!leftovers.reclaim(entry.name, entry.attributes)) throw std::bad_alloc();
}

}  // namespace piecetool
