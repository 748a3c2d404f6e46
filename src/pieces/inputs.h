#pragma once
#include <optional>

#include "base/failure.h"
#include "base/list.h"
#include "base/text.h"
#include "fs/held_input.h"
#include "fs/open_directory.h"
#include "fs/path.h"
#include "pieces/scan.h"

namespace piecefile {

// The inputs of a call, opened from its source as the scan listed them: for reading only,
// or, where the call deletes its inputs, held to be deleted later as the source's own
// entries (fs/held_input.h), never what a link of that name points at. Whether a name has
// a twin beside it that differs only by trailing dots or blanks (which the file layer
// must know where the platform names files without them) is read from the scan, once,
// rather than asked of the directory for every input.
class Inputs {
 public:
  // source and names (the scan's) must outlive the Inputs.
  static Result<Inputs> of(const fs::Directory& source, const NameList& names, bool deleting) noexcept;

  // The input at position of the scan's names.
  Result<fs::HeldInput> open(std::size_t position) noexcept;

 private:
  Inputs(const fs::Directory& source, const NameList& names) noexcept : source_(&source), names_(&names) {}

  const fs::Directory* source_;
  const NameList* names_;
  std::optional<fs::OpenDirectory> open_;  // the source itself, where the inputs are to be deleted
  List<bool> twinned_;
};

}  // namespace piecefile
