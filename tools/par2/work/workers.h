#pragma once
// A few threads that run a list of tasks together, the calling thread among them: the
// recovery arithmetic is split over the processors, and reading and hashing run beside it.
// A task may add further tasks to the run it is part of, so that work that waits on other
// work starts as soon as that is done, with no step that waits for its slowest task.
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "par2/work/sync.h"

namespace par2 {

using Task = std::function<void()>;

class Workers {
 public:
  // threads: how many run the tasks, the caller included (at least 1).
  explicit Workers(unsigned threads);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  unsigned size() const { return static_cast<unsigned>(threads_.size()) + 1; }

  // Runs every task, each once, in list order as threads come free, and every task they
  // post meanwhile, and returns when all are done. What the first failing task threw is
  // thrown here; the tasks not yet begun are then skipped, and later posts dropped.
  void run(const std::vector<Task>& tasks);

  // From a task of the current run: adds task to it, after those already waiting.
  void post(Task task);

 private:
  void serve();
  void work(std::unique_lock<Lock>& lock);

  std::vector<std::thread> threads_;
  Lock mutex_;
  Condition wake_;  // for tasks to take, and for the caller, for the last task's end
  std::deque<Task> queue_;
  std::size_t running_ = 0, idle_ = 0;  // idle_: threads waiting on wake_
  bool active_ = false, stopping_ = false;
  std::exception_ptr failure_;
};

// The threads for the arithmetic and the hashes: every processor this process may use.
unsigned defaultThreads();

// One Workers for a whole run, started only when work first needs more than the calling
// thread: a directory of thousands of small recovery sets costs no thread for each, and
// none at all for a set whose files are all gone.
class SharedWorkers {
 public:
  SharedWorkers() : threads_(defaultThreads()) {}
  explicit SharedWorkers(unsigned threads) : threads_(threads) {}
  unsigned size() const { return threads_; }
  Workers& get() {
    if (!workers_) workers_ = std::make_unique<Workers>(threads_);
    return *workers_;
  }

 private:
  unsigned threads_;
  std::unique_ptr<Workers> workers_;
};

}  // namespace par2
