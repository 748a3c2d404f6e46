#pragma once
// Pieces against a recovery set: which slices are intact where they belong. A piece whose
// length and MD5 match is whole; otherwise each slice at its place is checked (CRC-32
// first, then MD5), and the rest count as missing. Pieces have fixed names and sizes, so
// no slice is looked for elsewhere.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "par2/format/recovery_set.h"
#include "par2/platform/input_file.h"
#include "par2/work/workers.h"

namespace par2 {

struct RepairPlan;  // par2/repair_plan.h

struct FileCheck {
  std::wstring name;        // as the directory names it
  bool present = false;     // the directory lists it
  std::uint64_t size = 0;   // of the file there, once it is opened
  std::wstring unreadable;  // present, but it cannot be read: why
  bool whole = false;       // its length and MD5 match
  // Not whole (present or missing), and the set's packets give it two MD5s or two lists of
  // slice checksums: which is right cannot be told, so it is never rebuilt.
  bool ambiguous = false;
  std::size_t slices = 0;   // as the set cuts it
  // Each slice, where it belongs; sized only for a file that was read (a missing file's
  // slices are all bad, and a set's claim of a length is no reason to hold anything).
  std::vector<bool> good;
  bool isGood(std::size_t slice) const { return slice < good.size() && good[slice]; }
  bool anyGood() const { return std::find(good.begin(), good.end(), true) != good.end(); }
  // The file as the check read it, still open with read sharing only where the set is not
  // whole: a repair takes it over and reads the very bytes that were checked, with no
  // second open. Emptied to let go of it.
  std::shared_ptr<std::optional<InputFile>> held;
  std::size_t bad() const;
};

struct SetCheck {
  std::vector<FileCheck> files;  // in the Main packet's order
  std::size_t badSlices = 0;     // of the files that could be read
  std::size_t recoverySlices = 0;  // intact recovery slices at hand
  // Enough recovery slices, nothing blocked, yet the bad slices cannot be rebuilt from
  // them: why (too many at once, more work than their size warrants, not independent),
  // as repair would say it (par2/repair_plan.h).
  std::wstring unrebuildable;
  // Otherwise, where slices are bad, how they are rebuilt: the solve made once, for check
  // and repair alike.
  std::shared_ptr<const RepairPlan> plan;
  bool whole() const { return badSlices == 0 && allWhole(); }
  bool allWhole() const;
  // A file that cannot be read, or that cannot be told whole: nothing can be rebuilt now.
  bool blocked() const;
  bool repairable() const { return !blocked() && badSlices <= recoverySlices && unrebuildable.empty(); }
};

// Reads every file of set in directory, several at once on workers (none started when no
// file is there). names: each file's name in the directory, in the Main packet's order;
// listed: whether the directory lists it (a name it does not list is missing, and is not
// looked for).
SetCheck checkSet(const std::wstring& directory, const RecoverySet& set, const std::vector<std::wstring>& names,
                  const std::vector<bool>& listed, SharedWorkers& workers, void (*counter)(std::uint64_t));

// UTF-8 (as packets hold names) to UTF-16 and back.
std::wstring wideName(const std::string& utf8);

}  // namespace par2
