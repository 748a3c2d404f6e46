#pragma once
// Acting at an exact point inside a call of the library. For as long as an AtImport
// lives, one Win32 function that piecefile.dll imports is pointed at a stand-in that runs
// an action just before or just after the real function. The action runs on the thread
// that makes the call, in the middle of it: what it does happens there for certain, however
// the machine schedules threads, so a test of a race brings the race about instead of
// waiting for luck. Calls other modules make are not touched.
//
//   AtImport<decltype(&CreateFileW)> hold("CreateFileW", When::After,
//                                         [&](LPCWSTR name, auto...) { ... });
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "import_patch.h"
#include "support/library.h"

namespace testing_support {

enum class When { Before, After };

// Whether the library imports a function of KERNEL32.dll: a stand-in can be put there.
bool libraryImports(const char* function);

template <typename Signature, int Slot = 0>
class AtImport;

// One live AtImport per Signature and Slot at a time (the stand-in is one function).
template <typename R, typename... A, int Slot>
class AtImport<R(WINAPI*)(A...), Slot> {
 public:
  using Action = std::function<void(A...)>;

  AtImport(const char* function, When when, Action action) : when_(when), action_(std::move(action)) {
    if (active_ != nullptr) throw std::logic_error(std::string("a stand-in is in place already for ") + function);
    active_ = this;
    try {
      patch_ = std::make_unique<piecefile_tools::ImportPatch>(library().module(), "KERNEL32.dll", function,
                                                              reinterpret_cast<void*>(&standIn));
    } catch (...) {
      active_ = nullptr;
      throw;
    }
    real_ = reinterpret_cast<R(WINAPI*)(A...)>(patch_->original());
  }
  ~AtImport() {
    patch_.reset();
    active_ = nullptr;
  }
  AtImport(const AtImport&) = delete;
  AtImport& operator=(const AtImport&) = delete;

  // The function itself, for an action that must make the call it stands in for.
  R real(A... args) const { return real_(args...); }

 private:
  // The action keeps the error the library is to see: the real function's. Nothing may
  // unwind through the library, which is built without exceptions: what the action
  // throws fails the test here.
  static R WINAPI standIn(A... args) {
    AtImport& self = *active_;
    if (self.when_ == When::Before) self.act(args...);
    const R result = self.real_(args...);
    if (self.when_ == When::After) {
      const DWORD error = GetLastError();
      self.act(args...);
      SetLastError(error);
    }
    return result;
  }
  void act(A... args) {
    try {
      action_(args...);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the action inside the call failed: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "the action inside the call failed";
    }
  }

  static inline AtImport* active_ = nullptr;
  When when_;
  Action action_;
  std::unique_ptr<piecefile_tools::ImportPatch> patch_;
  R(WINAPI* real_)(A...) = nullptr;
};

}  // namespace testing_support
