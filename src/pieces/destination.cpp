#include "pieces/destination.h"

#include <algorithm>
#include <utility>

#include "fs/attributes.h"
#include "fs/compare.h"
#include "fs/listing.h"
#include "fs/probe.h"

namespace piecefile {

namespace {

// The longest name a Windows file system takes in one directory entry.
constexpr std::size_t kMaxNameLength = 255;

bool mayBeReplaced(std::uint32_t attributes) noexcept {
  return (attributes & (fs::kReadOnly | fs::kHidden | fs::kSystem | fs::kDirectory)) == 0;
}

}  // namespace

Destination::Destination(Text directory, List<Existing> existing) noexcept
    : directory_(std::move(directory)), existing_(std::move(existing)) {}

Result<Destination> Destination::list(TextView directory) noexcept {
  Text copy;
  if (!copy.append(directory)) return FailureKind::OutOfMemory;
  auto pattern = fs::Path::of(directory, L"*");
  if (!pattern) return pattern.status().failure();
  auto listing = fs::DirectoryListing::open(*pattern);
  if (!listing) return listing.status().failure();

  List<Existing> existing;
  fs::DirectoryEntry entry;
  while (listing->next(entry)) {
    Existing name{Text(), mayBeReplaced(entry.attributes)};
    if (!name.name.append(entry.name) || !existing.push(std::move(name))) return FailureKind::OutOfMemory;
  }
  const Status ended = listing->ended();
  if (!ended) return ended.failure();
  std::sort(existing.begin(), existing.end(), [](const Existing& a, const Existing& b) {
    return fs::compareIgnoringCase(a.name, b.name) < 0;
  });
  return Destination(std::move(copy), std::move(existing));
}

const Destination::Existing* Destination::find(TextView name) const noexcept {
  const Existing* at = std::lower_bound(existing_.begin(), existing_.end(), name, [](const Existing& e, TextView n) {
    return fs::compareIgnoringCase(e.name, n) < 0;
  });
  if (at == existing_.end() || fs::compareIgnoringCase(at->name, name) != 0) return nullptr;
  return at;
}

Result<Destination::Target> Destination::target(TextView name) const noexcept {
  if (name.size() > kMaxNameLength) return FailureKind::FCreateError;
  const Existing* seen = find(name);
  if (seen != nullptr && !seen->mayBeReplaced) return FailureKind::FCreateError;
  auto path = fs::Path::of(directory_, name);
  if (!path) return path.status().failure();
  if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
  return Target{std::move(*path), seen != nullptr};
}

Result<fs::TempOutput> Destination::createOutput() noexcept {
  if (!scratch_) {
    auto scratch = fs::ScratchDirectory::create(directory_);
    if (!scratch) return scratch.status().failure();
    scratch_.emplace(std::move(*scratch));
  }
  return fs::TempOutput::create(scratch_->path());
}

Status Destination::finish() noexcept {
  if (!scratch_) return Status();
  const Status removed = scratch_->remove();
  scratch_.reset();
  return removed;
}

namespace {

// Whether a file has the name at path now, one that may be replaced; EFCreateError when
// the file there must not be replaced.
Result<bool> replaceableNow(const fs::Path& path) noexcept {
  auto now = fs::probe(path);
  if (!now) return now.status().failure();
  if (now->exists && !mayBeReplaced(now->attributes)) return FailureKind::FCreateError;
  return bool{now->exists};
}

}  // namespace

// The listing is a snapshot: a name it saw is looked at again just before it is
// replaced, and a name it did not see is taken without replacing, so that a file which
// appeared meanwhile is looked at before it is replaced.
Status Destination::putInPlace(fs::TempOutput& output, const Target& target, bool durable) const noexcept {
  bool replace = false;
  if (target.listed) {
    auto exists = replaceableNow(target.path);
    if (!exists) return exists.status();
    replace = *exists;
  }
  auto committed = output.commit(target.path, replace, durable);
  if (!committed) return committed.status();
  if (*committed == fs::TempOutput::Commit::Done) return Status();

  auto exists = replaceableNow(target.path);
  if (!exists) return exists.status();
  committed = output.commit(target.path, true, durable);
  if (!committed) return committed.status();
  return Status();
}

}  // namespace piecefile
