#include "par2/work/workers.h"

#include <windows.h>

namespace par2 {

Workers::Workers(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

Workers::~Workers() {
  {
    std::lock_guard<Lock> lock(mutex_);
    stopping_ = true;
  }
  wake_.wakeAll();
  for (std::thread& thread : threads_) thread.join();
}

// Takes tasks until none is waiting; called with mutex_ held.
void Workers::work(std::unique_lock<Lock>& lock) {
  while (!queue_.empty()) {
    Task task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task();
    } catch (...) {
      thrown = std::current_exception();
    }
    task = nullptr;  // what it holds goes before the run can be over
    lock.lock();
    --running_;
    if (thrown && !failure_) {
      failure_ = thrown;
      queue_.clear();
    }
    if (running_ == 0 && queue_.empty()) wake_.wakeAll();  // the caller waits for the last
  }
}

void Workers::serve() {
  std::unique_lock<Lock> lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [&] { return stopping_ || (active_ && !queue_.empty()); });
    --idle_;
    if (stopping_) return;
    work(lock);
  }
}

void Workers::run(const std::vector<Task>& tasks) {
  std::unique_lock<Lock> lock(mutex_);
  queue_.assign(tasks.begin(), tasks.end());
  failure_ = nullptr;
  active_ = true;
  if (tasks.size() > 1) wake_.wakeAll();
  for (;;) {
    work(lock);
    if (running_ == 0) break;  // nothing waits and nothing runs that could post more
    ++idle_;
    wake_.wait(lock, [&] { return !queue_.empty() || running_ == 0; });
    --idle_;
  }
  active_ = false;
  if (failure_) {
    std::exception_ptr thrown = failure_;
    failure_ = nullptr;
    std::rethrow_exception(thrown);
  }
}

void Workers::post(Task task) {
  std::lock_guard<Lock> lock(mutex_);
  if (failure_ || !active_) return;
  queue_.push_back(std::move(task));
  // One waiting thread for each task: a wake-up costs the waker too.
  if (idle_ > queue_.size() - 1) wake_.wakeOne();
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
