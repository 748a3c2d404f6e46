#pragma once
// Rebuilds the missing and damaged slices of a set from its recovery slices, and rewrites
// each piece that is not whole: each as a temporary, checked against the set's MD5 (and,
// where asked, its SHA-256 line) before it takes the piece's name, so that a damaged
// original is never replaced by anything but its verified replacement. Nothing takes a
// name unless every rebuilt piece checks. A rebuilt slice is held to its slice checksum as
// it is made; where recovery packets of one exponent differ (someone else's among them),
// each choice of them is tried in turn until the result checks. Whether the repair can
// be made at all is par2/repair_plan.h's, as check finds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/byte_counter.h"
#include "par2/recovery_files.h"
#include "par2/repair_plan.h"
#include "par2/verify.h"

namespace par2 {

// A check that sees every byte of a rebuilt piece (a checksum of the program's own).
class PieceCheck {
 public:
  virtual ~PieceCheck() = default;
  virtual void add(const void* data, std::size_t length) = 0;
  // Empty when the piece may replace the original; otherwise why not, in words.
  virtual std::wstring refusal() = 0;
};

struct RepairRequest {
  std::wstring directory;
  const RecoveryFiles* files = nullptr;
  const RecoverySet* set = nullptr;
  const SetCheck* check = nullptr;
  // When given, a check of the program's own made for each rebuilt piece by name, besides
  // the set's MD5: a refusal keeps it from replacing the piece.
  std::function<std::unique_ptr<PieceCheck>(const std::wstring& name)> alsoCheck;
  bool durable = true;
  std::wstring program = L"this program";  // who rebuilds, in what it says: "piecetool"
  piecefile_tools::ByteCounter counter = nullptr;
  // The threads to work on, shared by every repair of a run; without them, threads of the
  // repair's own are started when its work first needs them.
  SharedWorkers* workers = nullptr;
};

// True once every piece that was not whole is rewritten, with their names in rebuilt;
// otherwise false with why, and every file as it was.
bool repairSet(const RepairRequest& request, std::vector<std::wstring>& rebuilt, std::wstring& why);

}  // namespace par2
