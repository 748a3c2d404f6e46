#pragma once
#include <cstdint>

#include "base/failure.h"
#include "fs/mark.h"
#include "fs/path.h"

namespace piecefile::fs {

struct Probe {
  bool exists = false;
  std::uint32_t attributes = 0;  // see fs/attributes.h; 0 when nothing exists there
  EntryTimes times;              // where the library's mark may be
};

// What the name at path holds now. Only "no such file" and "no such path" mean absent:
// a lookup that fails any other way (a name too long, access denied) tells nothing, and
// is EFCreateError, since only the name of an output about to be written is probed.
Result<Probe> probe(const Path& path) noexcept;

}  // namespace piecefile::fs
