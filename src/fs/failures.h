#pragma once
// The failure family of a call. A file operation that fails raises one of these;
// the class name is what the host sees in the result text, so the names are fixed.
// A memory shortage travels as std::bad_alloc and is named "EOutOfMemory" at the exports.

namespace piecefile {

#define PIECEFILE_FAILURE_KINDS(X) \
  X(OutOfMemory, "EOutOfMemory")   \
  X(FOpenError, "EFOpenError")     \
  X(FCreateError, "EFCreateError") \
  X(ReadError, "EReadError")       \
  X(WriteError, "EWriteError")     \
  X(InOutError, "EInOutError")     \
  X(Unknown, "Exception")

enum class FailureKind {
#define PIECEFILE_KIND_ENUM(kind, name) kind,
  PIECEFILE_FAILURE_KINDS(PIECEFILE_KIND_ENUM)
#undef PIECEFILE_KIND_ENUM
};

// A failed file operation. The bodies catch this one (and only this one) to record it
// and go on with the next file.
class FileFailure {
 public:
  explicit FileFailure(FailureKind kind) : kind_(kind) {}
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// An input cannot be opened (locked, vanished, access denied, not a disk file).
struct EFOpenError : FileFailure {
  EFOpenError() : FileFailure(FailureKind::FOpenError) {}
};
// An output cannot be created or put in place under its name.
struct EFCreateError : FileFailure {
  EFCreateError() : FileFailure(FailureKind::FCreateError) {}
};
// A read gave fewer bytes than asked, or failed.
struct EReadError : FileFailure {
  EReadError() : FileFailure(FailureKind::ReadError) {}
};
// A write took fewer bytes than given (a full disk), or failed.
struct EWriteError : FileFailure {
  EWriteError() : FileFailure(FailureKind::WriteError) {}
};
// An input could not be made deletable or deleted.
struct EInOutError : FileFailure {
  EInOutError() : FileFailure(FailureKind::InOutError) {}
};

}  // namespace piecefile
