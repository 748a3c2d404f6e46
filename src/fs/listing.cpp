#include "fs/listing.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

#include "fs/last_error.h"

namespace piecefile::fs {

// Two find data buffers taking turns: the entry handed out stays readable in one while
// the next entry is read into the other.
struct DirectoryListing::State {
  WIN32_FIND_DATAW data[2];
  int current;   // the buffer holding the entry to hand out next
  bool pending;  // that buffer holds an entry not handed out yet
  bool ranOutOfMemory;
};

DirectoryListing::DirectoryListing(UniqueFind find, State* state) noexcept
    : find_(std::move(find)), state_(state) {}

DirectoryListing::DirectoryListing(DirectoryListing&& other) noexcept
    : find_(std::move(other.find_)), state_(std::exchange(other.state_, nullptr)) {}

DirectoryListing::~DirectoryListing() { std::free(state_); }

Result<DirectoryListing> DirectoryListing::open(const Path& pattern) noexcept {
  auto* state = static_cast<State*>(std::calloc(1, sizeof(State)));
  if (state == nullptr) return FailureKind::OutOfMemory;
  UniqueFind find;
  if (pattern.usable()) {
    find = UniqueFind(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state->data[0], FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH));
  }
  if (pattern.usable() && !find && lastErrorIsMemory()) {
    std::free(state);
    return FailureKind::OutOfMemory;
  }
  state->pending = static_cast<bool>(find);
  return DirectoryListing(std::move(find), state);
}

bool DirectoryListing::next(DirectoryEntry& entry) noexcept {
  if (state_ == nullptr || !state_->pending) return false;
  const WIN32_FIND_DATAW& data = state_->data[state_->current];
  entry.name = TextView(data.cFileName);
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  entry.attributes = data.dwFileAttributes;
  auto ticks = [](const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
  entry.lastWrite = ticks(data.ftLastWriteTime);
  entry.times = {ticks(data.ftCreationTime), ticks(data.ftLastAccessTime)};
  state_->current ^= 1;
  state_->pending = FindNextFileW(find_.get(), &state_->data[state_->current]) != 0;
  if (!state_->pending) {
    state_->ranOutOfMemory = lastErrorIsMemory();
    find_.reset();
  }
  return true;
}

Status DirectoryListing::ended() const noexcept {
  if (state_ != nullptr && state_->ranOutOfMemory) return FailureKind::OutOfMemory;
  return Status();
}

}  // namespace piecefile::fs
