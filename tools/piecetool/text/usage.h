#pragma once
// What piecetool says of itself: its synopsis, its options and its exit statuses, each
// written once. --help prints them; the code returns the statuses from the same table; the
// README and docs/piecetool.md are held to them by a test (tests/piecetool/docs_test.sh).
#include <string>

namespace piecetool {

// The exit statuses, each with what it means beside it in kExits.
enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kNoLibrary = 3 };

struct ExitMeaning {
  Exit status;
  const wchar_t* meaning;
};

extern const ExitMeaning kExits[4];

// The lines of the synopsis, "piecetool divide SOURCE ...", in the order --help gives them.
extern const wchar_t* const kSynopsis[6];

// The whole of --help.
std::wstring helpText();

}  // namespace piecetool
