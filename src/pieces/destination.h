#pragma once
#include <optional>

#include "base/failure.h"
#include "base/list.h"
#include "base/text.h"
#include "fs/path.h"
#include "fs/scratch_directory.h"
#include "fs/temp_output.h"

namespace piecefile {

// The destination directory of a call, listed once when the call starts: which names
// exist there, and which of them are read-only, hidden or system files (or directories)
// that an output must never replace. Outputs are written through it, as temporary files
// in a scratch directory of the call's own that is made on the first output.
class Destination {
 public:
  // Fails only when the memory runs out; a directory that cannot be listed has no names.
  static Result<Destination> list(TextView directory) noexcept;

  // Writes directory + name as a whole or not at all: fill(output) writes the bytes into
  // a temporary file, which takes the name only once it is complete. A name too long for
  // Windows (over 255 units), a device, or a file that must not be replaced is
  // EFCreateError, and nothing is written. With durable, the bytes reach the disk before
  // the name does, for callers that delete the inputs next.
  template <typename Fill>
  Status writeWholeFile(TextView name, bool durable, Fill&& fill) noexcept;

  // Removes the scratch directory; EInOutError when it cannot be removed. Called once the
  // call's last output is written (destruction removes it too, reporting nothing).
  Status finish() noexcept;

 private:
  struct Existing {
    Text name;
    bool mayBeReplaced;
  };

  // Where an output goes, and whether the listing saw a file of that name.
  struct Target {
    fs::Path path;
    bool listed;
  };

  Destination(Text directory, List<Existing> existing) noexcept;
  const Existing* find(TextView name) const noexcept;
  Result<Target> target(TextView name) const noexcept;
  Result<fs::TempOutput> createOutput() noexcept;
  Status putInPlace(fs::TempOutput& output, const Target& target, bool durable) const noexcept;

  Text directory_;
  List<Existing> existing_;  // sorted by name, letter case ignored
  std::optional<fs::ScratchDirectory> scratch_;
};

template <typename Fill>
Status Destination::writeWholeFile(TextView name, bool durable, Fill&& fill) noexcept {
  auto where = target(name);
  if (!where) return where.status();
  auto output = createOutput();
  if (!output) return output.status();
  const Status filled = fill(*output);
  if (!filled) return filled;
  return putInPlace(*output, *where, durable);
}

}  // namespace piecefile
