#pragma once
// A few threads that run a list of tasks together, the calling thread among them: the
// recovery arithmetic is split over the processors, and reading and hashing run beside it.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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

  // Runs every task, each once, in list order as threads come free, and returns when all
  // are done. What the first failing task threw is thrown here; the tasks not yet begun
  // are then skipped.
  void run(const std::vector<Task>& tasks);

 private:
  void serve();
  void work();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::vector<Task>* tasks_ = nullptr;
  std::size_t next_ = 0, running_ = 0;
  unsigned generation_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

// The threads for the arithmetic and the hashes: every processor this process may use.
unsigned defaultThreads();

}  // namespace par2
