#pragma once
#include <cstddef>

#include "base/failure.h"
#include "base/text.h"
#include "fs/handle.h"
#include "fs/path.h"
#include "fs/scratch_directory.h"

namespace piecefile::fs {

// An output under construction: a uniquely named temporary file ("pf<thread>_<n>.tmp",
// never a piece name) on the destination's volume, held with no sharing from the moment
// it is made, that takes its real name only through commit(). Until then the final name
// is never touched; if it dies uncommitted, it deletes its file through its own handle.
class TempOutput {
 public:
  // A temporary among other people's files: it carries the library's mark (fs/mark.h)
  // from the moment it is made until the moment after it takes its name in commit(), so
  // that what a stopped call leaves there can be told from a file of the same name that
  // somebody else made.
  // EFCreateError when no file can be made in the directory.
  static Result<TempOutput> create(const Directory& directory) noexcept;
  // A temporary in a call's own scratch directory, ours by where it is: no mark.
  static Result<TempOutput> createIn(const ScratchDirectory& scratch) noexcept;
  ~TempOutput();
  TempOutput(TempOutput&& other) noexcept;
  TempOutput& operator=(TempOutput&&) = delete;
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  // Writes every byte, or EWriteError (a full disk shows as a short write first).
  Status write(const void* data, std::size_t length) noexcept;

  // Once every byte is written: with durable makes the bytes reach the disk, for callers
  // that delete the inputs once the output is in place. EWriteError when the bytes may not
  // all be stored. The flush can take seconds, so this comes before the last look at the
  // final name, never between that look and commit().
  Status complete(bool durable) noexcept;

  enum class Commit : unsigned char { Done, NameTaken };

  // Renames the file, through its handle, to target, at once, and then drops the mark.
  // With replace, a file of that name is replaced; without, an existing file stays and the
  // result is NameTaken. EFCreateError when the file cannot take that name (a device, a
  // directory, a file another program holds open), or, in place, cannot lose the mark;
  // EWriteError when the file, in place, fails to close.
  Result<Commit> commit(const Path& target, bool replace) noexcept;

 private:
  TempOutput(UniqueFile file, bool marked) noexcept;
  static Result<TempOutput> createMarked(const Directory& directory, bool marked) noexcept;

  UniqueFile file_;
  bool marked_;
  bool committed_ = false;
};

}  // namespace piecefile::fs
