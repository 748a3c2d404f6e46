/*
 * Walks the scanned names and cuts each file front to back through one open input, writing every
 * piece as a whole file through the destination. The destination, the inputs and one copy buffer
 * are set up once and shared by the whole walk.
 */
#include "pieces/divide.h"

#include "fs/held_input.h"
#include "fs/path.h"
#include "pieces/copy.h"
#include "pieces/destination.h"
#include "pieces/failure_record.h"
#include "pieces/inputs.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecefile {

namespace {

Status divideFile(Inputs& inputs, std::size_t position, TextView name, Destination& destination, std::uint64_t pieceSize,
                  bool deleteSources, CopyBuffer& buffer) noexcept {
  auto input = inputs.open(position);
  if (!input) return input.status();
  const std::uint64_t size = input->size();
  if (size >= kSizeLimit) return Status();  // grew out of range since the scan: left alone like any such file
  const std::uint64_t remainder = size % pieceSize;
  const std::uint64_t count = pieceCount(size, pieceSize);
  // The count field has three digits, so a file that needs 1000 pieces is skipped without a
  // failure.
  if (count > kMaxPieces) return Status();

  const NameParts parts = splitName(name);
  const ThreeDigits countText(static_cast<int>(count));
  for (std::uint64_t index = 1; index <= count; ++index) {
    // Size 10 with pieceSize 4 gives remainder 2 and count 3, so lengths 4, 4, 2; size 8 gives 4,
    // 4.
    const std::uint64_t length = (index == count && remainder != 0) ? remainder : pieceSize;
    auto pieceName = buildPieceName(parts.stem, countText.view(), static_cast<int>(index), parts.tail);
    if (!pieceName) return pieceName.status();
    // deleteSources doubles as the durable flag: the pieces must be on disk before their source
    // goes.
    const Status written = destination.writeWholeFile(*pieceName, deleteSources, [&](fs::TempOutput& piece) {
      // Each copy continues where the last one stopped in input, so the pieces must be written in
      // index order.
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
  auto inputs = Inputs::of(source, *names, deleteSources);
  if (!inputs) return inputs.status();

  FailureRecord failures;
  for (std::size_t i = 0; i < names->size(); ++i) {
    const Status divided =
        divideFile(*inputs, i, (*names)[i], *target, static_cast<std::uint64_t>(pieceSize), deleteSources, *buffer);
    // This return skips finish(); the scratch directory then goes when target is destroyed.
    if (divided.is(FailureKind::OutOfMemory)) return divided;
    failures.note(divided);
  }
  target->finish();
  return failures.first();
}

}  // namespace piecefile
