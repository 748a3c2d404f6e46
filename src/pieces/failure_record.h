#pragma once
#include <optional>

#include "fs/failures.h"

namespace piecefile {

// The first file failure of a walk that goes on past failures; raised once the walk
// is over, so the host learns that something went wrong and what kind of thing.
class FailureRecord {
 public:
  void note(const FileFailure& failure) {
    if (!first_) first_ = failure.kind();
  }
  void raiseIfAny() const {
    if (first_) throw FileFailure(*first_);
  }

 private:
  std::optional<FailureKind> first_;
};

}  // namespace piecefile
