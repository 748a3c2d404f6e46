/*
 * Collects the names of a directory's files within a size range by walking one listing to its end.
 */
#include "pieces/scan.h"

#include <utility>

#include "fs/attributes.h"
#include "fs/listing.h"

namespace piecefile {

Result<NameList> scanDirectory(const fs::Directory& directory, std::int32_t threshold) noexcept {
  auto pattern = fs::Path::of(directory, L"*.*");
  if (!pattern) return pattern.status().failure();
  auto listing = fs::DirectoryListing::open(*pattern);
  if (!listing) return listing.status().failure();

  NameList names;
  fs::DirectoryEntry entry;
  while (listing->next(entry)) {
    if ((entry.attributes & fs::kDirectory) != 0) continue;
    // The limit is tested first, so the signed cast sees only values below 2^31. A size equal to
    // threshold is skipped: 10 bytes need no cutting into pieces of 10.
    if (entry.size >= kSizeLimit || static_cast<std::int64_t>(entry.size) <= threshold) continue;
    Text name;
    if (!name.append(entry.name) || !names.push(std::move(name))) return FailureKind::OutOfMemory;
  }
  // The loop also stops when the listing fails, and only ended() tells that from a normal end.
  const Status ended = listing->ended();
  if (!ended) return ended.failure();
  return names;
}

}  // namespace piecefile
