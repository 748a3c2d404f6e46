#pragma once
// Names for temporary files and directories: "pf" + thread + "_" + n + ".tmp", three
// characters after the only dot, so never a piece name.
#include "base/text.h"

namespace piecefile::fs {

class TemporaryNames {
 public:
  // Thread ids are unique system-wide while the thread runs, so racing calls in any
  // process start from different names; callers create with CREATE_NEW semantics and
  // take the next name on a collision.
  TemporaryNames() noexcept;
  TextView next() noexcept;

 private:
  unsigned long thread_;
  unsigned long n_;
  wchar_t name_[32];
};

// Whether name is exactly one that TemporaryNames makes (lowercase hex, nothing more), so
// that what a call left behind can be told from everything else.
bool isTemporaryName(TextView name) noexcept;

}  // namespace piecefile::fs
