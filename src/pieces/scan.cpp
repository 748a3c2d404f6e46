/*
 * Picks a directory's files by size, and marks names that become equal once their trailing dots
 * and blanks are dropped. The two functions share no state. Flag i of the second answers for name
 * i of its input.
 */
#include "pieces/scan.h"

#include <algorithm>
#include <utility>

#include "fs/compare.h"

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
    // The signed comparison lets a negative threshold admit empty files; at threshold 10, size 10
    // is skipped and 11 kept.
    if (entry.size >= kSizeLimit || static_cast<std::int64_t>(entry.size) <= threshold) continue;
    Text name;
    if (!name.append(entry.name) || !names.push(std::move(name))) return FailureKind::OutOfMemory;
  }
  // An enumeration that ended in failure discards the names gathered so far.
  const Status ended = listing->ended();
  if (!ended) return ended.failure();
  return names;
}

Result<List<bool>> twinnedNames(const NameList& names) noexcept {
  List<bool> twinned;
  List<std::size_t> order;
  if (!twinned.reserve(names.size()) || !order.reserve(names.size())) return FailureKind::OutOfMemory;
  for (std::size_t i = 0; i < names.size(); ++i) {
    (void)twinned.push(false);
    (void)order.push(std::size_t{i});
  }
  auto core = [&](std::size_t i) { return fs::withoutTrailingDotsAndBlanks(names[i]); };
  // Sorting indices puts equal cores side by side, so comparing neighbours suffices: "a.x", "b",
  // "a.x." gives true, false, true.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return core(a) < core(b); });
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (core(order[k]) == core(order[k - 1])) twinned[order[k]] = twinned[order[k - 1]] = true;
  }
  return twinned;
}

}  // namespace piecefile
