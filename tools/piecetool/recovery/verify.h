#pragma once
// Pieces against a recovery set: which slices are intact where they belong. A piece whose
// length and MD5 match is whole; otherwise each slice at its place is checked (CRC-32
// first, then MD5), and the rest count as missing. Pieces have fixed names and sizes, so
// no slice is looked for elsewhere.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_file.h"
#include "recovery_set.h"

namespace piecetool::recovery {

struct FileCheck {
  std::wstring name;        // as the directory names it
  bool present = false;     // a file of that name could be opened
  bool whole = false;       // its length and MD5 match
  std::vector<bool> good;   // each slice, where it belongs
  // The file as the check read it, still open with read sharing only where the set is not
  // whole: a repair takes it over and reads the very bytes that were checked, with no
  // second open. Emptied to let go of it.
  std::shared_ptr<std::optional<InputFile>> held;
  std::size_t bad() const;
};

struct SetCheck {
  std::vector<FileCheck> files;  // in the Main packet's order
  std::size_t badSlices = 0;
  std::size_t recoverySlices = 0;  // intact recovery slices at hand
  bool whole() const { return badSlices == 0 && allWhole(); }
  bool allWhole() const;
  bool repairable() const { return badSlices <= recoverySlices; }
};

// Reads every file of set in directory, several at once.
SetCheck checkSet(const std::wstring& directory, const RecoverySet& set, void (*counter)(std::uint64_t));

// UTF-8 (as packets hold names) to UTF-16 and back.
std::wstring wideName(const std::string& utf8);

}  // namespace piecetool::recovery
