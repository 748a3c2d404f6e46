#pragma once
// A lock and a condition for the recovery threads, on the system's slim reader/writer lock
// and condition variable. The C++ library of this toolchain builds std::mutex and
// std::condition_variable on semaphores and events, and under Wine every wait on those
// and every wake-up is a call to the Wine server, tens of microseconds each, where these
// wait on the address itself. Tasks that hand work to each other meet thousands of times
// a second.
#include <windows.h>

#include <mutex>

namespace par2 {

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  friend class Condition;
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  // Waits, the lock let go of meanwhile, until ready() holds.
  template <typename Ready>
  void wait(std::unique_lock<Lock>& held, Ready ready) {
    while (!ready()) SleepConditionVariableSRW(&condition_, &held.mutex()->lock_, INFINITE, 0);
  }
  void wakeOne() { WakeConditionVariable(&condition_); }
  void wakeAll() { WakeAllConditionVariable(&condition_); }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

}  // namespace par2
