#pragma once
#include "base/failure.h"
#include "base/text.h"

#include <utility>

namespace piecefile::fs {

// The one way a file's full path is made: directory + name, made absolute the way every
// Win32 call makes a path absolute (relative directories, ".", "..", "/", trailing dots
// and blanks of the last name, device names such as "nul.x"), then written in the
// \\?\ form, which takes any length. A directory the caller spelt with \\?\ is taken as
// it stands.
class Path {
 public:
  // Fails only when the memory runs out; a path Win32 cannot make is an unusable Path.
  static Result<Path> of(TextView directory, TextView name) noexcept;

  const wchar_t* c_str() const noexcept { return text_.c_str(); }
  TextView text() const noexcept { return text_.view(); }
  // False when Win32 could not make a full path: nothing can be opened or created there.
  bool usable() const noexcept { return form_ != Form::Unusable; }
  // A device such as \\.\nul rather than a file in a directory.
  bool isDevice() const noexcept { return form_ == Form::Device; }

 private:
  enum class Form : unsigned char { File, Device, Unusable };
  Path(Text text, Form form) noexcept : text_(std::move(text)), form_(form) {}

  Text text_;
  Form form_;
};

}  // namespace piecefile::fs
