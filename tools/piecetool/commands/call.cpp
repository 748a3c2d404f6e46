/*
 * Carries a command from its operands to its exit status. Call::open prepares the directories and
 * the DLL, snapshot lists them before the work, run does the work under the status line, and
 * sayOutcome lists them again and reports what changed. Findings collects the problems of the work
 * on the way, including anything it throws, and a single problem is enough for a failed status.
 */
#include "commands/call.h"

#include <exception>

#include "commands/operands.h"
#include "common/error_words.h"
#include "platform/directories.h"
#include "platform/output.h"
#include "platform/progress.h"
#include "text/usage.h"

namespace piecetool {

// status starts as kUsage, so a return over a bad operand or directory needs no assignment of its
// own; a DLL that does not load changes it to kNoLibrary, and kOk is set last.
std::optional<Call> Call::open(const std::wstring& source, const std::wstring& destination, int& status) {
  Call call;
  call.shownSource = source;
  call.shownDestination = destination;
  std::wstring problem;
  status = kUsage;
  if (!ansiArgument(source, L"SOURCE", call.source, problem) ||
      !ansiArgument(destination, L"DESTINATION", call.destination, problem)) {
    say(problem);
    return std::nullopt;
  }
  call.directories.source = libraryDirectory(call.source);
  call.directories.destination = libraryDirectory(call.destination);
  // A DESTINATION that does not exist is left to the call, which names every file it could
  // not cut or join there.
  if (!checkDirectory(source, call.directories.source, L"SOURCE", false, problem) ||
      !checkDirectory(destination, call.directories.destination, L"DESTINATION", true, problem)) {
    say(problem);
    return std::nullopt;
  }
  if (!loadLibrary(call.library, problem)) {
    say(problem);
    status = kNoLibrary;
    return std::nullopt;
  }
  call.directories.same = sameDirectory(call.directories.source, call.directories.destination);
  status = kOk;
  return call;
}

Snapshot Call::snapshot() const {
  // SOURCE comes first: assemble takes the first place of the snapshot as its source listing.
  std::vector<std::pair<std::string, std::wstring>> watched{{source, directories.source}};
  if (!directories.same) watched.emplace_back(destination, directories.destination);
  return Snapshot::take(watched);
}

namespace {

// Both pointers lead to objects owned by the caller of Call::run, so this must not outlive that
// call.
struct Running {
  const std::function<const char*()>* work;
  Findings* findings;
};

// On the status line's thread, where nothing may be thrown: what stopped the work becomes
// one more problem.
const char* runWork(void* context) {
  auto& running = *static_cast<Running*>(context);
  try {
    return (*running.work)();
  } catch (const std::exception& failure) {
    running.findings->problems.push_back(L"stopped: " + piecefile_tools::exceptionWords(failure) +
                                         L"; what was not finished is left as it was");
  } catch (...) {
    running.findings->problems.push_back(L"stopped: an unexpected failure; what was not finished is left as it was");
  }
  // A throw after the library has returned ends here too, so null alone does not show that the
  // library was not called. assemble keeps the result in a variable of its own for this reason.
  return nullptr;
}

}  // namespace

const char* Call::run(std::uint64_t total, const Options& options, const std::function<const char*()>& work,
                      Findings& findings) const {
  Progress progress(library.module, total, !options.quiet, options.progress ? 0 : Progress::kDefaultDelayMs);
  Running running{&work, &findings};
  return progress.run(runWork, &running);
}

int sayOutcome(const Call& call, const char* result, bool libraryDeletes, std::int32_t pieceSize,
               const Findings& findings, const std::vector<std::wstring>& earlierProblems, const Snapshot& before,
               const Judge& judge) {
  for (const std::wstring& note : findings.notes) say(note);
  for (const std::wstring& problem : findings.problems) say(problem);
  for (const std::wstring& refusal : findings.refusals) say(refusal);
  // Refused work ends before the second listing and before judge, so no file is reported as not
  // done.
  if (!findings.refusals.empty()) return kFailed;

  const Snapshot after = before.again();
  // A null result becomes empty text, the same as a call that had nothing to say; text that is not
  // empty means failure.
  const CallFacts facts{call.directories.source, call.directories.destination, call.shownDestination, libraryDeletes,
                        result != nullptr ? result : "", pieceSize};
  // earlierProblems are not said here, yet they make the status a failure.
  bool notDone = !findings.problems.empty() || !earlierProblems.empty();
  for (const Warning& warning : judge(after, facts)) {
    say(warning.text);
    // A warning may be information alone; it changes the status when its notDone is set.
    notDone = notDone || warning.notDone;
  }
  if (!facts.result.empty()) {
    // The library's own words follow piecetool's, never alone.
    if (!notDone)
      say(call.shownSource + L": the call failed, and no file of it can be named");
    say(L"the library said: " + fromAnsi(facts.result));
    return kFailed;
  }
  return notDone ? kFailed : kOk;
}

}  // namespace piecetool
