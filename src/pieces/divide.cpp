#include "pieces/divide.h"

#include <optional>
#include <utility>

#include "fs/held_input.h"
#include "fs/open_directory.h"
#include "fs/path.h"
#include "pieces/copy.h"
#include "pieces/destination.h"
#include "pieces/failure_record.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecefile {

namespace {

// sourceOpen is the source, open for the call, where the inputs are to be deleted.
Status divideFile(const fs::Directory& source, fs::OpenDirectory* sourceOpen, TextView name, Destination& destination,
                  std::uint64_t pieceSize, CopyBuffer& buffer) noexcept {
  const bool deleteSources = sourceOpen != nullptr;
  auto path = fs::Path::of(source, name);
  if (!path) return path.status();
  auto input = deleteSources ? fs::HeldInput::openToDelete(*path, *sourceOpen, name) : fs::HeldInput::open(*path);
  if (!input) return input.status();
  const std::uint64_t size = input->size();
  if (size >= kSizeLimit) return Status();  // grew out of range since the scan: left alone like any such file
  const std::uint64_t remainder = size % pieceSize;
  const std::uint64_t count = pieceCount(size, pieceSize);
  if (count > kMaxPieces) return Status();

  const NameParts parts = splitName(name);
  const ThreeDigits countText(static_cast<int>(count));
  for (std::uint64_t index = 1; index <= count; ++index) {
    const std::uint64_t length = (index == count && remainder != 0) ? remainder : pieceSize;
    auto pieceName = buildPieceName(parts.stem, countText.view(), static_cast<int>(index), parts.tail);
    if (!pieceName) return pieceName.status();
    const Status written = destination.writeWholeFile(*pieceName, deleteSources, [&](fs::TempOutput& piece) {
      return copyBytes(*input, piece, length, buffer);
    });
    if (!written) return written;
  }

  if (deleteSources) return input->remove();
  return Status();
}

}  // namespace

Status divide(const fs::Directory& source, const fs::Directory& destination, std::int32_t pieceSize,
              bool deleteSources) noexcept {
  // The destination first: what an earlier call left there is reclaimed before the source,
  // which may be the same directory, is scanned.
  auto target = Destination::list(destination);
  if (!target) return target.status();
  auto names = scanDirectory(source, pieceSize);
  if (!names) return names.status();
  if (names->empty()) return Status();
  auto buffer = CopyBuffer::make();
  if (!buffer) return buffer.status();
  std::optional<fs::OpenDirectory> sourceOpen;  // what tells the inputs to delete from links' targets
  if (deleteSources) {
    auto opened = fs::OpenDirectory::open(source);
    if (!opened) return opened.status();
    sourceOpen.emplace(std::move(*opened));
  }

  FailureRecord failures;
  for (const Text& name : *names) {
    const Status divided = divideFile(source, sourceOpen ? &*sourceOpen : nullptr, name, *target,
                                      static_cast<std::uint64_t>(pieceSize), *buffer);
    if (divided.is(FailureKind::OutOfMemory)) return divided;
    failures.note(divided);
  }
  target->finish();
  return failures.first();
}

}  // namespace piecefile
