#pragma once
// Rebuilds the missing and damaged slices of a set from its recovery slices, and rewrites
// each piece that is not whole: each as a temporary, checked against the set's MD5 (and,
// where asked, its SHA-256 line) before it takes the piece's name, so that a damaged
// original is never replaced by anything but its verified replacement. Nothing takes a
// name unless every rebuilt piece checks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../hashing.h"
#include "recovery_files.h"
#include "verify.h"

namespace piecetool::recovery {

struct RepairRequest {
  std::wstring directory;
  const RecoveryFiles* files = nullptr;
  const RecoverySet* set = nullptr;
  const SetCheck* check = nullptr;
  // When given, also asked of each rebuilt piece with its SHA-256 (64 hex digits): false
  // keeps it from replacing the piece.
  std::function<bool(const std::wstring& name, const std::string& sha256)> alsoMatches;
  bool durable = true;
  ByteCounter counter = nullptr;
};

// True once every piece that was not whole is rewritten, with their names in rebuilt;
// otherwise false with why, and every file as it was.
bool repairSet(const RepairRequest& request, std::vector<std::wstring>& rebuilt, std::wstring& why);

// The most slices one repair rebuilds: the matrix grows with their square.
constexpr std::size_t kMaxRebuiltSlices = 8192;

}  // namespace piecetool::recovery
