/*
 * Opens files held against others and hashes them in chunks. hashFile does both steps in one; a
 * caller that means to delete the file calls hold itself and keeps the result, so the file stays
 * held between hashing and deletion. A file that cannot be opened or read gives nothing, while
 * running out of memory throws.
 */
#include "platform/hashing.h"

#include <memory>
#include <new>

#include "common/paths.h"
#include "platform/sha256.h"
#include "platform/together.h"

namespace piecetool {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

}  // namespace

std::optional<piecefile::fs::HeldInput> hold(const std::wstring& directory, const std::wstring& name, bool forDeletion) {
  const auto path = piecefile_tools::pathIn(directory, name);
  // Only a starting value: both branches below replace it.
  piecefile::Result<piecefile::fs::HeldInput> input = piecefile::FailureKind::FOpenError;
  if (forDeletion) {
    auto resolved = piecefile::fs::Directory::resolve(directory);
    if (!resolved) throw std::bad_alloc();
    auto open = piecefile::fs::OpenDirectory::open(*resolved);
    if (!open) throw std::bad_alloc();
    input = piecefile::fs::HeldInput::openToDelete(path, *open, name);
  } else {
    input = piecefile::fs::HeldInput::open(path);
  }
  if (!input) {
    // Lack of memory must not pass for a file that cannot be opened.
    if (input.status().is(piecefile::FailureKind::OutOfMemory)) throw std::bad_alloc();
    return std::nullopt;
  }
  return std::move(*input);
}

std::wstring whyNotDeleted(const piecefile::fs::HeldInput& file) {
  if (file.keptAsALink())
    return L": it is a link, which cannot be deleted here apart from the file it points at, so both are kept";
  if (file.keptAsATwin())
    return L": another file's name differs from it only by the dots or blanks it ends in, which cannot be told "
           L"apart here from a link to it, so it is kept";
  return std::wstring();
}

std::optional<std::string> hashHeld(piecefile::fs::HeldInput& file, ByteCounter counter, Sha256* also) {
  Sha256 hash;
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  // An empty file skips the loop and gives the hash of no bytes. One of 2.5 MiB is read as 1, 1
  // and 0.5 MiB.
  for (std::uint64_t left = file.size(); left > 0;) {
    const std::size_t chunk = left < kBufferSize ? static_cast<std::size_t>(left) : kBufferSize;
    if (!file.read(buffer.get(), chunk)) return std::nullopt;
    // Both hashes read the same buffer, so both must be done before the next read overwrites it.
    // also is not finished here, so several files can go into it in turn.
    if (also != nullptr) together([&] { also->add(buffer.get(), chunk); }, [&] { hash.add(buffer.get(), chunk); });
    else hash.add(buffer.get(), chunk);
    if (counter != nullptr) counter(chunk);
    left -= chunk;
  }
  return hash.finish();
}

std::optional<std::string> hashFile(const std::wstring& directory, const std::wstring& name, ByteCounter counter,
                                    Sha256* also) {
  auto input = hold(directory, name, false);
  if (!input) return std::nullopt;
  return hashHeld(*input, counter, also);
}

}  // namespace piecetool
