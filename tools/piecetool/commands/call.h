#pragma once
// What divide and assemble share around their call of the DLL: SOURCE and DESTINATION
// checked and spelt as the library takes them, the DLL loaded, the work run on the status
// line's thread, and what it came to said and turned into the exit status.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "outcome/warnings.h"
#include "platform/library.h"
#include "proofs/proof.h"
#include "sets/snapshot.h"
#include "text/options.h"

namespace piecetool {

struct Call {
  std::wstring shownSource, shownDestination;  // as the user typed them
  std::string source, destination;             // as the DLL takes them
  CallDirectories directories;                 // as the library reads them
  Library library;

  // The command's operands checked, the DLL loaded; otherwise nothing, with the exit
  // status in status (the problem said).
  static std::optional<Call> open(const std::wstring& source, const std::wstring& destination, int& status);

  // Listings of SOURCE, and of DESTINATION unless it is SOURCE.
  Snapshot snapshot() const;

  // work on the status line's thread, counting bytes of total: the library's result (null
  // when it was not called). What stopped the work, thrown, becomes one more problem.
  const char* run(std::uint64_t total, const Options& options, const std::function<const char*()>& work,
                  Findings& findings) const;
};

// The end of divide and assemble: what the proofs found, then each file or set that did
// not come out whole (warnings, made by judge from the listings before and after), and
// the library's own words where it failed. Returns the exit status.
using Judge = std::function<std::vector<Warning>(const Snapshot& after, const CallFacts& facts)>;
int sayOutcome(const Call& call, const char* result, bool libraryDeletes, std::int32_t pieceSize,
               const Findings& findings, const std::vector<std::wstring>& earlierProblems, const Snapshot& before,
               const Judge& judge);

}  // namespace piecetool
