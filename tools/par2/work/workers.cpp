#include "par2/work/workers.h"

#include <windows.h>

namespace par2 {

Workers::Workers(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

Workers::~Workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

// Takes tasks of the current list until none is left; called with mutex_ held.
void Workers::work() {
  while (tasks_ != nullptr && next_ < tasks_->size()) {
    const Task& task = (*tasks_)[next_++];
    ++running_;
    mutex_.unlock();
    std::exception_ptr thrown;
    try {
      task();
    } catch (...) {
      thrown = std::current_exception();
    }
    mutex_.lock();
    --running_;
    if (thrown && !failure_) {
      failure_ = thrown;
      next_ = tasks_->size();
    }
  }
}

void Workers::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  unsigned seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    work();
    if (running_ == 0) done_.notify_all();
  }
}

void Workers::run(const std::vector<Task>& tasks) {
  std::unique_lock<std::mutex> lock(mutex_);
  tasks_ = &tasks;
  next_ = 0;
  failure_ = nullptr;
  ++generation_;
  wake_.notify_all();
  work();
  done_.wait(lock, [&] { return running_ == 0; });
  tasks_ = nullptr;
  if (failure_) {
    std::exception_ptr thrown = failure_;
    failure_ = nullptr;
    std::rethrow_exception(thrown);
  }
}

unsigned defaultThreads() {
  DWORD_PTR process = 0, system = 0;
  unsigned count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process != 0; process &= process - 1) ++count;
  if (count == 0) count = 1;
  return count;
}

}  // namespace par2
