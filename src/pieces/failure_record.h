#pragma once
#include "base/failure.h"

namespace piecefile {

// The first failure of a walk that goes on past failed files, so that the host learns
// that something went wrong, and what kind of thing, once the walk is over.
class FailureRecord {
 public:
  void note(Status status) noexcept {
    if (first_ && !status) first_ = status;
  }
  Status first() const noexcept { return first_; }

 private:
  Status first_;
};

}  // namespace piecefile
