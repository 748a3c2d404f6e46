/*
 * Counts distinct threads under one mutex; the last arrival wakes the others. A timeout is
 * remembered, so a later arrival cannot turn the meeting into a success.
 */
#include "support/meeting.h"

#include <chrono>

namespace testing_support {

void Meeting::arrive() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!arrived_.insert(GetCurrentThreadId()).second) return;
  if (--missing_ == 0) {
    met_.notify_all();
    return;
  }
  if (!met_.wait_for(lock, std::chrono::minutes(1), [this] { return missing_ == 0; })) waitedInVain_ = true;
}

bool Meeting::allMet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return missing_ == 0 && !waitedInVain_;
}

}  // namespace testing_support
