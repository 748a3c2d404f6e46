/*
 * Runs two functions at once and carries an exception across the thread boundary in an
 * exception_ptr.
 */
#include "platform/together.h"

#include <exception>
#include <thread>

namespace piecetool {

void together(const std::function<void()>& first, const std::function<void()>& second) {
  std::exception_ptr failure;
  std::thread other([&] {
    try {
      first();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    second();
  } catch (...) {
    // Joined before the rethrow, since destroying a joinable std::thread calls std::terminate. If
    // both functions threw, second's exception is the one passed on.
    other.join();
    throw;
  }
  other.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace piecetool
