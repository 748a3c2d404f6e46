#pragma once
// Threads that meet: each of a number of threads that arrives waits there until all have
// arrived, and they go on together. Put at a point inside the library's calls (an
// AtImport), it makes their calls be inside the library at once for certain. Each thread
// stops once, at its first arrival.
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <set>

namespace testing_support {

class Meeting {
 public:
  explicit Meeting(int threads) : missing_(threads) {}

  void arrive();
  // Whether all threads arrived; false when one waited in vain (a minute, so that a call
  // that never gets there fails the test instead of hanging it).
  bool allMet();

 private:
  std::mutex mutex_;
  std::condition_variable met_;
  std::set<DWORD> arrived_;
  int missing_;
  bool waitedInVain_ = false;
};

}  // namespace testing_support
