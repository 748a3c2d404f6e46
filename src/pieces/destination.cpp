#include "pieces/destination.h"

#include <algorithm>
#include <utility>

#include "fs/attributes.h"
#include "fs/compare.h"
#include "fs/leftovers.h"
#include "fs/listing.h"
#include "fs/probe.h"

namespace piecefile {

namespace {

// The longest name a Windows file system takes in one directory entry.
constexpr std::size_t kMaxNameLength = 255;

// Neither read-only, hidden, system nor a directory; or one of the library's own outputs
// that a stopped call left with its mark (in the moment between taking its name and
// losing the mark).
bool mayBeReplaced(std::uint32_t attributes, fs::EntryTimes times) noexcept {
  if ((attributes & (fs::kReadOnly | fs::kDirectory)) != 0) return false;
  return (attributes & (fs::kHidden | fs::kSystem)) == 0 || fs::carriesOurMark(attributes, times);
}

}  // namespace

Destination::Destination(const fs::Directory& directory, fs::OpenDirectory open, List<Existing> existing) noexcept
    : directory_(&directory), open_(std::move(open)), existing_(std::move(existing)) {}

Result<Destination> Destination::list(const fs::Directory& directory) noexcept {
  auto pattern = fs::Path::of(directory, L"*");
  if (!pattern) return pattern.status().failure();
  auto listing = fs::DirectoryListing::open(*pattern);
  if (!listing) return listing.status().failure();

  auto open = fs::OpenDirectory::open(directory);
  if (!open) return open.status().failure();
  List<Existing> existing;
  fs::Reclaimer leftovers(directory, *open);
  fs::DirectoryEntry entry;
  while (listing->next(entry)) {
    const Status reclaimed = leftovers.reclaim(entry);
    if (!reclaimed) return reclaimed.failure();
    Existing name{Text(), mayBeReplaced(entry.attributes, entry.times), false};
    if (!name.name.append(entry.name) || !existing.push(std::move(name))) return FailureKind::OutOfMemory;
  }
  const Status ended = listing->ended();
  if (!ended) return ended.failure();
  std::sort(existing.begin(), existing.end(), [](const Existing& a, const Existing& b) {
    return fs::compareIgnoringCase(a.name, b.name) < 0;
  });
  return Destination(directory, std::move(*open), std::move(existing));
}

Result<Destination::Target> Destination::target(TextView name) const noexcept {
  auto path = fs::Path::of(*directory_, name);
  if (!path) return path.status().failure();
  if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
  // Every rule is judged on the name the file will have: Win32 drops trailing dots and
  // blanks ("abc." is "abc").
  const TextView named = path->name();
  if (named.size() > kMaxNameLength) return FailureKind::FCreateError;
  // A file of a temporary's name could be taken for a leftover by an older release, which
  // reclaims by name alone.
  if (fs::isLeftoverName(named, false)) return FailureKind::FCreateError;
  const Existing* at = std::lower_bound(existing_.begin(), existing_.end(), named, [](const Existing& e, TextView n) {
    return fs::compareIgnoringCase(e.name, n) < 0;
  });
  const bool listed = at != existing_.end() && fs::compareIgnoringCase(at->name, named) == 0;
  if (listed && (!at->mayBeReplaced || at->writtenByThisCall)) return FailureKind::FCreateError;
  return Target{std::move(*path), static_cast<std::size_t>(at - existing_.begin()), listed};
}

Result<fs::TempOutput> Destination::createOutput() noexcept {
  if (!scratch_ && !withoutScratch_) {
    auto scratch = fs::ScratchDirectory::create(*directory_, open_);
    if (scratch) scratch_.emplace(std::move(*scratch));
    else if (scratch.status().is(FailureKind::OutOfMemory)) return FailureKind::OutOfMemory;
    else withoutScratch_ = true;
  }
  return scratch_ ? fs::TempOutput::createIn(*scratch_) : fs::TempOutput::create(*directory_);
}

void Destination::finish() noexcept {
  if (scratch_) scratch_->remove();
  scratch_.reset();
}

// Entries that appear after the listing (a name taken meanwhile) are not added: only the
// names this call has put in place matter from here on.
Status Destination::remember(const Target& target) noexcept {
  if (target.listed) {
    existing_[target.at].writtenByThisCall = true;
    return Status();
  }
  Existing written{Text(), true, true};
  if (!written.name.append(target.path.name()) || !existing_.insert(target.at, std::move(written)))
    return FailureKind::OutOfMemory;
  return Status();
}

namespace {

// Whether a file has the name at path now, one that may be replaced; EFCreateError when
// the file there must not be replaced.
Result<bool> replaceableNow(const fs::Path& path) noexcept {
  auto now = fs::probe(path);
  if (!now) return now.status().failure();
  if (now->exists && !mayBeReplaced(now->attributes, now->times)) return FailureKind::FCreateError;
  return bool{now->exists};
}

}  // namespace

// The listing is a snapshot: a name it saw is looked at again just before it is
// replaced, and a name it did not see is taken without replacing, so that a file which
// appeared meanwhile is looked at before it is replaced. Nothing slow comes between a
// look and the rename that relies on it.
Status Destination::putInPlace(fs::TempOutput& output, const Target& target) const noexcept {
  bool replace = false;
  if (target.listed) {
    auto exists = replaceableNow(target.path);
    if (!exists) return exists.status();
    replace = *exists;
  }
  auto committed = output.commit(target.path, replace);
  if (!committed) return committed.status();
  if (*committed == fs::TempOutput::Commit::Done) return Status();

  auto exists = replaceableNow(target.path);
  if (!exists) return exists.status();
  committed = output.commit(target.path, true);
  if (!committed) return committed.status();
  return Status();
}

}  // namespace piecefile
