#pragma once
// How a step of a call goes wrong, as a value. The library is built without exceptions:
// a step that fails returns its failure kind, and its caller decides what that means for
// the rest of the work. The kinds are the names a host sees in the result text.
#include <optional>
#include <utility>

namespace piecefile {

#define PIECEFILE_FAILURE_KINDS(X) \
  X(OutOfMemory, "EOutOfMemory")   \
  X(FOpenError, "EFOpenError")     \
  X(FCreateError, "EFCreateError") \
  X(ReadError, "EReadError")       \
  X(WriteError, "EWriteError")     \
  X(InOutError, "EInOutError")

enum class FailureKind : unsigned char {
#define PIECEFILE_KIND_ENUM(kind, name) kind,
  PIECEFILE_FAILURE_KINDS(PIECEFILE_KIND_ENUM)
#undef PIECEFILE_KIND_ENUM
};

// Success, or the kind of failure. `if (!status) return status;` passes a failure on.
class [[nodiscard]] Status {
 public:
  Status() noexcept = default;
  // A kind is a failed status, so a step can `return FailureKind::ReadError;`.
  Status(FailureKind kind) noexcept : failed_(true), kind_(kind) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const noexcept { return !failed_; }
  // Meaningful only for a failed status.
  FailureKind failure() const noexcept { return kind_; }
  bool is(FailureKind kind) const noexcept { return failed_ && kind_ == kind; }

 private:
  bool failed_ = false;
  FailureKind kind_ = FailureKind::OutOfMemory;
};

// A value, or the kind of failure that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T&& value) noexcept : value_(std::move(value)) {}     // NOLINT(google-explicit-constructor)
  Result(FailureKind kind) noexcept : kind_(kind) {}            // NOLINT(google-explicit-constructor)

  explicit operator bool() const noexcept { return value_.has_value(); }
  T& operator*() noexcept { return *value_; }
  const T& operator*() const noexcept { return *value_; }
  T* operator->() noexcept { return &*value_; }
  const T* operator->() const noexcept { return &*value_; }
  Status status() const noexcept { return value_ ? Status() : Status(kind_); }

 private:
  std::optional<T> value_;
  FailureKind kind_ = FailureKind::OutOfMemory;
};

}  // namespace piecefile
