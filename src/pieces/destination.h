#pragma once
#include <cstddef>
#include <optional>

#include "base/failure.h"
#include "base/list.h"
#include "base/text.h"
#include "fs/open_directory.h"
#include "fs/path.h"
#include "fs/scratch_directory.h"
#include "fs/temp_output.h"

namespace piecefile {

// The destination directory of a call, listed once when the call starts: which names
// exist there, and which of them are read-only, hidden or system files (or directories)
// that an output must never replace. What earlier calls left behind when they were
// stopped is reclaimed then. Outputs are written through it, as temporary files in a
// scratch directory of the call's own that is made on the first output (or, where no
// directory can be made, in the destination itself), and it remembers each name it has
// put in place, so that the call never replaces its own work.
class Destination {
 public:
  // Fails only when the memory runs out; a directory that cannot be listed has no names.
  // directory must outlive the Destination.
  static Result<Destination> list(const fs::Directory& directory) noexcept;

  // Writes directory + name as a whole or not at all: fill(output) writes the bytes into
  // a temporary file, which takes the name only once it is complete. A name too long for
  // Windows (over 255 units), a device, a file that must not be replaced, a name this
  // call has put in place already (as Win32 reads names: "abc." is "abc"), or the name of
  // a temporary file (which a later call would take for a leftover) is EFCreateError, and
  // nothing is written. With durable,
  // the bytes reach the disk before the name does, for callers that delete the inputs next.
  template <typename Fill>
  Status writeWholeFile(TextView name, bool durable, Fill&& fill) noexcept;

  // Removes the scratch directory once the call's last output is written (destruction
  // removes it too). What cannot be removed now is reclaimed by a later call.
  void finish() noexcept;

 private:
  struct Existing {
    Text name;
    bool mayBeReplaced;
    bool writtenByThisCall;
  };

  // Where an output goes, and what the destination had of that name: the position of the
  // name in existing_, or where it would go, and whether it is there.
  struct Target {
    fs::Path path;
    std::size_t at;
    bool listed;
  };

  Destination(const fs::Directory& directory, fs::OpenDirectory open, List<Existing> existing) noexcept;
  Result<Target> target(TextView name) const noexcept;
  Result<fs::TempOutput> createOutput() noexcept;
  Status putInPlace(fs::TempOutput& output, const Target& target) const noexcept;
  Status remember(const Target& target) noexcept;

  const fs::Directory* directory_;
  fs::OpenDirectory open_;  // the destination itself, for as long as the call runs
  List<Existing> existing_;  // sorted by name, letter case ignored
  std::optional<fs::ScratchDirectory> scratch_;
  bool withoutScratch_ = false;  // no directory could be made: temporaries go in the destination
};

template <typename Fill>
Status Destination::writeWholeFile(TextView name, bool durable, Fill&& fill) noexcept {
  auto where = target(name);
  if (!where) return where.status();
  auto output = createOutput();
  if (!output) return output.status();
  const Status filled = fill(*output);
  if (!filled) return filled;
  // The flush can take seconds; the name is looked at only after it.
  const Status completed = output->complete(durable);
  if (!completed) return completed;
  const Status placed = putInPlace(*output, *where);
  if (!placed) return placed;
  return remember(*where);
}

}  // namespace piecefile
