#include "pieces/divide.h"

#include "pieces/copy.h"
#include "pieces/failure_record.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecefile {

namespace {

void divideFile(const std::string& source, const std::string& name, const std::string& destination,
                std::uint64_t pieceSize, bool deleteSources, CopyBuffer& buffer) {
  fs::InputFile input(source + name);
  const std::uint64_t size = input.size();
  if (size >= kSizeLimit) return;  // grew out of range since the scan: left alone like any such file
  const std::uint64_t remainder = size % pieceSize;
  const std::uint64_t count = size / pieceSize + (remainder != 0 ? 1 : 0);
  if (count > kMaxPieces) return;

  const NameParts parts = splitName(name);
  const std::string countText = threeDigits(static_cast<int>(count));
  for (std::uint64_t index = 1; index <= count; ++index) {
    const std::uint64_t length = (index == count && remainder != 0) ? remainder : pieceSize;
    const std::string pieceName = buildPieceName(parts.stem, countText, static_cast<int>(index), parts.tail);
    writeWholeFile(destination, pieceName, deleteSources,
                   [&](fs::TempOutput& piece) { copyBytes(input, piece, length, buffer); });
  }
  input.close();

  if (deleteSources) fs::removeInput(source + name);
}

}  // namespace

void divide(const std::string& source, const std::string& destination, std::int32_t pieceSize,
            bool deleteSources) {
  const NameList names = scanDirectory(source, pieceSize);
  CopyBuffer buffer;
  FailureRecord failures;
  for (const std::string& name : names) {
    try {
      divideFile(source, name, destination, static_cast<std::uint64_t>(pieceSize), deleteSources, buffer);
    } catch (const FileFailure& failure) {
      failures.note(failure);
    }
  }
  failures.raiseIfAny();
}

}  // namespace piecefile
