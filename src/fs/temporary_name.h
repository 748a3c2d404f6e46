#pragma once
// Names for temporary files, "pf" + thread + "_" + n + ".tmp", and for scratch
// directories, "pfs" + thread + "_" + n + ".tmp" (thread and n in lowercase hex): three
// characters after the only dot, so never a piece name. A scratch directory's name is its
// own ("s" is no hex digit), so that one which is held while in use is never taken for
// the unheld one of an older release.
#include "base/text.h"

namespace piecefile::fs {

class TemporaryNames {
 public:
  // Thread ids are unique system-wide while the thread runs, so racing calls in any
  // process start from different names; callers create with CREATE_NEW semantics and
  // take the next name on a collision.
  enum class Kind : unsigned char { File, ScratchDirectory };
  explicit TemporaryNames(Kind kind) noexcept;
  TextView next() noexcept;

 private:
  Kind kind_;
  unsigned long thread_;
  unsigned long n_;
  wchar_t name_[32];
};

// Whether name is exactly one that TemporaryNames makes of that kind (lowercase hex,
// nothing more), so that what a call left behind can be told from everything else.
bool isTemporaryName(TextView name, TemporaryNames::Kind kind = TemporaryNames::Kind::File) noexcept;

}  // namespace piecefile::fs
