// piecetool: DIVIDEFILE and ASSEMBLEFILE from a shell or a batch file, and a check of the
// sets of pieces in a directory. It loads the piecefile.dll beside itself and calls it
// exactly as any host program does; check reads the directory with the library's own
// piece-name code and needs no DLL.
#include <windows.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "commands/check.h"
#include "common/error_words.h"
#include "outcome/report.h"
#include "outcome/verdicts.h"
#include "outcome/warnings.h"
#include "piecefile.h"
#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "platform/arguments.h"
#include "platform/directories.h"
#include "platform/library.h"
#include "platform/output.h"
#include "platform/progress.h"
#include "proofs/checksums/after_call.h"
#include "proofs/recovery/after_cut.h"
#include "proofs/recovery/after_join.h"
#include "proofs/recovery/found.h"
#include "proofs/recovery/repairs.h"
#include "sets/sets.h"
#include "text/options.h"
#include "text/size.h"

namespace piecetool {
namespace {

enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kNoLibrary = 3 };

const wchar_t kHelpText[] =
    L"Usage: piecetool divide SOURCE DESTINATION SIZE [OPTION]...\n"
    L"       piecetool assemble SOURCE DESTINATION [OPTION]...\n"
    L"       piecetool check DIRECTORY [--json]\n"
    L"       piecetool repair DIRECTORY\n"
    L"       piecetool --help | --version\n"
    L"\n"
    L"Cut the large files of a directory into numbered pieces, join complete sets of\n"
    L"pieces back into their files, check which sets are complete, or repair sets\n"
    L"with their recovery data.\n"
    L"\n"
    L"  divide     cut every file of SOURCE larger than SIZE bytes into pieces of\n"
    L"             SIZE bytes in DESTINATION: movie.avi in 3 pieces gives\n"
    L"             movie.003001avi, movie.003002avi and movie.003003avi\n"
    L"  assemble   join every complete set of pieces in SOURCE, in order, into its\n"
    L"             file in DESTINATION\n"
    L"  check      list every set of pieces in DIRECTORY: complete or which pieces\n"
    L"             are missing, sizes that one cut would not give, pieces of 2 GiB\n"
    L"             or more (never joined), sets that join into one name, and\n"
    L"             pieces that differ from their checksum file or recovery data,\n"
    L"             and whether the recovery data can mend them\n"
    L"  repair     rebuild, in place, the missing and damaged pieces of every set in\n"
    L"             DIRECTORY that its recovery data can mend; a set it cannot mend\n"
    L"             is named and left as it was\n"
    L"\n"
    L"  SIZE            bytes, or with a binary suffix: 1440K, 700M, 1G (at most 2G - 1)\n"
    L"      --checksum  divide: write NAME.sha256 beside the pieces (sha256sum format:\n"
    L"                  a line for each piece and one for the whole file), once the\n"
    L"                  pieces are checked against the source\n"
    L"      --recovery PERCENT  divide: write recovery data in PAR 2.0 beside the\n"
    L"                  pieces, NAME.par2 and NAME.volXX+YY.par2 (par2cmdline,\n"
    L"                  MultiPar and QuickPar read them): PERCENT (1-100) of the\n"
    L"                  data, raised to at least one whole piece; it says how many\n"
    L"                  pieces it can rebuild. assemble repairs such sets first\n"
    L"      --force     assemble: join sets even where pieces differ from their\n"
    L"                  checksum file or from recovery data that cannot mend them (the\n"
    L"                  joined file is still checked), or a checksum file cannot\n"
    L"                  be read (such a set keeps its pieces)\n"
    L"      --delete    delete each input once its output is safely in place (and,\n"
    L"                  with checksums, checked)\n"
    L"  -v, --verbose   list the files the call created and removed, and what it did\n"
    L"  -q, --quiet     no status line on long work (what was left undone is still said)\n"
    L"      --progress  the status line from the start, however short the work\n"
    L"      --json      check: the sets as JSON, for scripts\n"
    L"  -h, --help      show this help\n"
    L"  -V, --version   show the version\n"
    L"      --          end of the options: every word after it is an operand, so a\n"
    L"                  directory may be named --delete\n"
    L"Short options may be given together, as -vq.\n"
    L"\n"
    L"On a console, work that takes more than about two seconds shows a status line.\n"
    L"Checksum files are read as sha256sum -c reads them (either case of hex, the\n"
    L"tagged and escaped lines); one that is there but cannot be read is said, never\n"
    L"taken for none.\n"
    L"\n"
    L"Whatever is left undone is said on standard error, each file or set by name and\n"
    L"why: a file larger than SIZE kept whole (2 GiB or more, more than 999 pieces, or\n"
    L"the call failed on it), a set not joined, a checksum that does not match; and\n"
    L"each incomplete set, with its missing pieces.\n"
    L"\n"
    L"Exit status:\n"
    L"  0  everything asked was done (check: every set complete and consistent). An\n"
    L"     incomplete set is named, but is no failure: its pieces may still be coming.\n"
    L"  1  something asked was not done, each named on standard error (check: a\n"
    L"     problem found; repair: a set not repaired)\n"
    L"  2  usage: a bad command line, or a directory that does not exist, is not one,\n"
    L"     or has a name that the code page of the library cannot hold\n"
    L"  3  piecefile.dll could not be loaded beside piecetool.exe\n";

// One line for the problem and one for the hint, as the shell's own tools say it.
int usage(const std::wstring& problem) {
  write(Stream::Err, L"piecetool: " + problem + L"\nTry 'piecetool --help'.\n");
  return kUsage;
}

// A directory argument as the DLL's 8-bit text. A name the code page cannot hold is
// refused: converted anyway it could name another directory (Ωmega as Omega), which the
// call would then cut or delete.
bool ansiArgument(const std::wstring& argument, const wchar_t* role, std::string& ansi, std::wstring& problem) {
  auto exact = toAnsiExactly(argument);
  if (exact) {
    ansi = std::move(*exact);
    return true;
  }
  problem = std::wstring(role) + L" '" + argument + L"' has characters that code page " +
            std::to_wstring(ansiCodePage()) + L", the one the library reads, cannot hold; nothing was done";
  return false;
}

// A directory the library would read as nothing (a SOURCE that is missing or a file) or
// fail on (a DESTINATION that is a file) is said here, before the library is called.
bool checkDirectory(const std::wstring& argument, const std::wstring& directory, const wchar_t* role,
                    bool mayBeMissing, std::wstring& problem) {
  const DirectoryState state = directory.empty() ? DirectoryState::Missing : stateOf(directory);
  if (state == DirectoryState::Directory || (state == DirectoryState::Missing && mayBeMissing)) return true;
  problem = std::wstring(role) + L" '" + argument +
            (state == DirectoryState::Missing ? L"' does not exist" : L"' is not a directory");
  return false;
}

// The DIRECTORY of check and repair, as the library reads it: one the code page holds, and
// that exists.
bool existingDirectory(const std::wstring& argument, std::wstring& directory, std::wstring& problem) {
  std::string ansi;
  if (!ansiArgument(argument, L"DIRECTORY", ansi, problem)) return false;
  directory = libraryDirectory(ansi);
  return checkDirectory(argument, directory, L"DIRECTORY", false, problem);
}

// One run of divide or assemble: the checks before the call, the call, the checks after.
struct Work {
  const Library* library;
  const Options* options;
  bool divide;
  std::string source, destination;  // as the DLL takes them
  std::wstring from, to;            // as the library reads them
  bool sameDirectory;
  piecefile_int32 pieceSize;
  std::vector<FileEntry> sourceEntries;
  // What it came to: the DLL's result (null when the call was not made), and the problems
  // piecetool found.
  const char* result = nullptr;
  std::vector<std::wstring> problems;
  std::vector<std::wstring> refusals;  // why nothing was joined (damaged pieces, a checksum file that cannot be read)
  bool libraryDeletes = false;         // the DLL was asked to delete its inputs
  std::vector<std::wstring> notes;     // what was made, where the user must know it (what recovery data can mend)
};

// divide: the checks after the call. Recovery data first, made from pieces compared with
// their source; the checksum file then, and a source is deleted only once both are in place.
void finishDivide(Work& work, const std::vector<PlannedCut>& cuts) {
  const Options& options = *work.options;
  std::vector<PlannedCut> withRecovery = cuts, without;
  if (options.recovery > 0) {
    RecoveryCuts made = finishRecoveryCuts(work.from, work.to, cuts, options.recovery,
                                           options.deleteInputs && !options.checksum, options.deleteInputs,
                                           Progress::count);
    work.problems = std::move(made.problems);
    work.notes = std::move(made.notes);
    withRecovery.clear();
    for (const PlannedCut& cut : cuts) (made.made.count(cut.name) != 0 ? withRecovery : without).push_back(cut);
  }
  if (!options.checksum) return;
  auto more = finishCuts(work.from, work.to, withRecovery, options.deleteInputs, Progress::count);
  work.problems.insert(work.problems.end(), more.begin(), more.end());
  more = finishCuts(work.from, work.to, without, false, Progress::count);
  work.problems.insert(work.problems.end(), more.begin(), more.end());
}

void perform(Work& work) {
  const Options& options = *work.options;
  if (work.divide) {
    // With --checksum or --recovery the sources are deleted here, once their pieces are
    // checked and what was asked is in place beside them.
    const bool checked = options.checksum || options.recovery > 0;
    const auto cuts = checked ? plannedCuts(work.sourceEntries, work.pieceSize) : std::vector<PlannedCut>();
    const piecefile_int32 flag = options.deleteInputs && !checked ? 1 : 0;
    work.libraryDeletes = flag == 1;
    work.result = work.library->divide(work.source.c_str(), work.destination.c_str(), work.pieceSize, flag);
    finishDivide(work, cuts);
    return;
  }
  const std::vector<PlannedJoin> joins = plannedJoins(work.from, work.sourceEntries, Progress::count);
  const std::vector<std::wstring> damaged = damagedPieces(joins), unreadable = unreadableChecksums(joins);
  work.problems = damaged;
  if (!options.force && (!damaged.empty() || !unreadable.empty())) {
    work.problems.insert(work.problems.end(), unreadable.begin(), unreadable.end());
    if (!damaged.empty())
      work.refusals.push_back(L"nothing was joined: pieces differ from their checksum files (--force joins them)");
    if (!unreadable.empty())
      work.refusals.push_back(
          L"nothing was joined: a checksum file cannot be read, so its pieces cannot be checked (--force joins them "
          L"unchecked and keeps their pieces)");
    return;
  }
  bool anyChecksums = false;
  for (const PlannedJoin& join : joins) anyChecksums = anyChecksums || join.checks.checksums.there();
  const bool anyRecovery = anyRecoveryFiles(work.sourceEntries);
  // Where a set has checksums or recovery data, the pieces are deleted here, once the
  // joined file is checked against them.
  const bool deleteHere = options.deleteInputs && (anyChecksums || anyRecovery);
  const piecefile_int32 flag = options.deleteInputs && !deleteHere ? 1 : 0;
  work.libraryDeletes = flag == 1;
  work.result = work.library->assemble(work.source.c_str(), work.destination.c_str(), flag);
  JoinedRecovery joined;
  if (deleteHere && anyRecovery) joined = checkJoined(work.from, work.to, joins, Progress::count, work.problems);
  std::vector<PlannedJoin> deletable, kept;
  for (const PlannedJoin& join : joins) {
    const auto verified = joined.verified.find(join.set.outputName());
    (verified == joined.verified.end() || verified->second ? deletable : kept).push_back(join);
  }
  auto after = finishJoins(work.from, work.to, deletable, deleteHere, work.sameDirectory, Progress::count);
  work.problems.insert(work.problems.end(), after.begin(), after.end());
  after = finishJoins(work.from, work.to, kept, false, work.sameDirectory, Progress::count);
  work.problems.insert(work.problems.end(), after.begin(), after.end());
  if (deleteHere && anyRecovery) removeRecoveryFiles(work.from, joined, work.problems);
}

// Repairs on the status line's thread, before assemble looks at the sets.
struct RepairWork {
  std::wstring directory;
  bool forAssemble;
  Repairs done;
};

const char* doRepairs(void* context) {
  auto& work = *static_cast<RepairWork*>(context);
  try {
    work.done = repairDirectory(work.directory, work.forAssemble, Progress::count);
  } catch (const std::exception& failure) {
    work.done.problems.push_back(L"stopped: " + piecefile_tools::exceptionWords(failure) + L"; what was not finished is left as it was");
  }
  return nullptr;
}

// The bytes repairs read: every file of the directory, about twice.
std::uint64_t bytesToRepair(const std::vector<FileEntry>& entries) {
  if (!anyRecoveryFiles(entries)) return 0;
  std::uint64_t total = 0;
  for (const FileEntry& entry : entries) total += entry.size;
  return 2 * total;
}

// piecetool repair DIRECTORY, and the repairs assemble makes first: what was rebuilt is
// said, what was not done is said with why. False when a complete set differs from its
// recovery data and cannot be mended: assemble then joins nothing, unless --force.
bool runRepairs(const std::wstring& directory, bool forAssemble, const Options& options, HMODULE library,
                std::vector<std::wstring>& problems) {
  RepairWork work{directory, forAssemble, {}};
  Progress progress(library, bytesToRepair(listDirectory(directory)), !options.quiet,
                    options.progress ? 0 : Progress::kDefaultDelayMs);
  progress.run(doRepairs, &work);
  for (const std::wstring& note : work.done.notes) write(Stream::Err, L"piecetool: " + note + L"\n");
  for (const std::wstring& problem : work.done.problems) write(Stream::Err, L"piecetool: " + problem + L"\n");
  problems = work.done.problems;
  if (!forAssemble || work.done.damaged.empty() || options.force) return true;
  write(Stream::Err,
        L"piecetool: nothing was joined: pieces differ from their recovery data, which cannot mend them (--force joins "
        L"them)\n");
  return false;
}

// On the status line's thread, where nothing may be thrown: what stopped the work becomes
// one more problem.
const char* doWork(void* context) {
  auto& done = *static_cast<Work*>(context);
  try {
    perform(done);
  } catch (const std::exception& failure) {
    done.problems.push_back(L"stopped: " + piecefile_tools::exceptionWords(failure) + L"; what was not finished is left as it was");
  } catch (...) {
    done.problems.push_back(L"stopped: an unexpected failure; what was not finished is left as it was");
  }
  return done.result;
}

// The bytes the work will write and read: the files DIVIDEFILE cuts, or the complete sets
// ASSEMBLEFILE joins; with checks, what they read (pieces and source once each for a cut;
// for a join, the pieces, the joined file, and the pieces again before they are deleted).
std::uint64_t bytesOfWork(const std::vector<FileEntry>& entries, bool divide,
                          std::int32_t pieceSize, const Options& options) {
  std::uint64_t total = 0;
  if (divide) {
    for (const PlannedCut& cut : plannedCuts(entries, pieceSize))
      total += cut.size * (1 + (options.checksum ? 2 : 0) + (options.recovery > 0 ? 2 : 0));
    return total;
  }
  std::vector<std::wstring> names;
  for (const FileEntry& entry : entries) names.push_back(entry.name);
  for (const PieceSet& set : findSets(entries).sets) {
    if (!set.complete()) continue;
    const bool checked = std::find(names.begin(), names.end(), checksumFileName(set.outputName())) != names.end();
    total += set.bytes() * (checked ? (options.deleteInputs ? 4 : 3) : 1);
  }
  return total;
}

int run(const std::vector<std::wstring>& positional, const Options& options) {
  const bool divide = positional[0] == L"divide";
  std::int32_t pieceSize = 0;
  if (divide) {
    if (positional.size() != 4) return usage(L"divide takes SOURCE DESTINATION SIZE");
    const auto size = parseSize(toUtf8(positional[3]));
    if (!size)
      return usage(L"SIZE '" + positional[3] +
                   L"' is not a positive number of bytes below 2G (e.g. 1440K, 700M)");
    pieceSize = *size;
  } else if (positional.size() != 3) {
    return usage(L"assemble takes SOURCE DESTINATION");
  }

  std::string source, destination;
  std::wstring problem;
  if (!ansiArgument(positional[1], L"SOURCE", source, problem) ||
      !ansiArgument(positional[2], L"DESTINATION", destination, problem)) {
    write(Stream::Err, L"piecetool: " + problem + L"\n");
    return kUsage;
  }
  const std::wstring from = libraryDirectory(source), to = libraryDirectory(destination);
  if (!checkDirectory(positional[1], from, L"SOURCE", false, problem) ||
      !checkDirectory(positional[2], to, L"DESTINATION", true, problem)) {
    write(Stream::Err, L"piecetool: " + problem + L"\n");
    return kUsage;
  }

  Library library;
  if (!loadLibrary(library, problem)) {
    write(Stream::Err, L"piecetool: " + problem + L"\n");
    return kNoLibrary;
  }

  // Sets that their recovery data can mend are mended first, so that they are joined.
  std::vector<std::wstring> repairProblems;
  if (!divide && !runRepairs(from, true, options, library.module, repairProblems)) return kFailed;

  const bool same = sameDirectory(from, to);
  std::vector<std::pair<std::string, std::wstring>> watched{{source, from}};
  if (!same) watched.emplace_back(destination, to);
  const Snapshot before = Snapshot::take(watched);
  const std::vector<FileEntry>& entries = before.places.front().entries;
  Progress progress(library.module, bytesOfWork(entries, divide, pieceSize, options), !options.quiet,
                    options.progress ? 0 : Progress::kDefaultDelayMs);
  Work work{&library, &options, divide, source, destination, from, to, same, pieceSize, entries, nullptr, {}, {}, false, {}};
  const char* result = progress.run(doWork, &work);

  for (const std::wstring& note : work.notes) write(Stream::Err, L"piecetool: " + note + L"\n");
  for (const std::wstring& problem : work.problems) write(Stream::Err, L"piecetool: " + problem + L"\n");
  for (const std::wstring& refusal : work.refusals) write(Stream::Err, L"piecetool: " + refusal + L"\n");
  if (!work.refusals.empty()) return kFailed;

  const Snapshot after = before.again();
  CallFacts facts{from, to, positional[2], work.libraryDeletes, result != nullptr ? result : "", pieceSize};
  std::vector<Warning> warnings;
  if (divide) {
    const std::vector<CutVerdict> verdicts = judgeCuts(before, after, pieceSize);
    if (options.verbose) reportDivide(before, after, verdicts);
    warnings = divideWarnings(verdicts, before, after, facts);
  } else {
    const Sets sets = findSets(entries);
    const std::vector<JoinVerdict> verdicts = judgeJoins(sets, before, after);
    if (options.verbose) reportAssemble(before, after, verdicts);
    warnings = assembleWarnings(verdicts, before, after, facts);
  }
  bool notDone = !work.problems.empty() || !repairProblems.empty();
  for (const Warning& warning : warnings) {
    write(Stream::Err, L"piecetool: " + warning.text + L"\n");
    notDone = notDone || warning.notDone;
  }
  if (!facts.result.empty()) {
    // The library's own words follow piecetool's, never alone.
    if (!notDone)
      write(Stream::Err, L"piecetool: " + positional[1] + L": the call failed, and no file of it can be named\n");
    write(Stream::Err, L"piecetool: the library said: " + fromAnsi(facts.result) + L"\n");
    return kFailed;
  }
  return notDone ? kFailed : kOk;
}

}  // namespace
}  // namespace piecetool

namespace piecetool {
namespace {

int runCommandLine(int argc, wchar_t** argv) {
  std::wstring problem;
  const auto line = readCommandLine(argc, argv, problem);
  if (!line) return usage(problem);
  const Options& options = line->options;
  const std::vector<std::wstring>& positional = line->operands;
  if (options.help) {
    write(Stream::Out, kHelpText);
    return kOk;
  }
  if (options.version) {
    // The header's version, which the DLL's version resource carries too.
    write(Stream::Out, L"piecetool " PIECEFILE_VERSION L"\n");
    return kOk;
  }
  if (positional.empty()) return usage(L"no command: divide, assemble, check or repair");
  const std::wstring& command = positional[0];
  if (command == L"check") {
    if (positional.size() != 2) return usage(L"check takes DIRECTORY");
    std::wstring directory;
    if (!existingDirectory(positional[1], directory, problem)) {
      write(Stream::Err, L"piecetool: " + problem + L"\n");
      return kUsage;
    }
    return check(directory, options.json);
  }
  if (command == L"repair") {
    if (positional.size() != 2) return usage(L"repair takes DIRECTORY");
    if (options.json || options.checksum || options.force || options.deleteInputs || options.recovery > 0)
      return usage(L"repair takes no --json, --checksum, --force, --delete or --recovery");
    std::wstring directory;
    if (!existingDirectory(positional[1], directory, problem)) {
      write(Stream::Err, L"piecetool: " + problem + L"\n");
      return kUsage;
    }
    std::vector<std::wstring> problems;
    runRepairs(directory, false, options, nullptr, problems);
    return problems.empty() ? kOk : kFailed;
  }
  if (command != L"divide" && command != L"assemble") return usage(L"unknown command '" + command + L"'");
  if (options.json) return usage(L"--json belongs to check");
  if (options.checksum && command != L"divide") return usage(L"--checksum belongs to divide");
  if (options.recovery > 0 && command != L"divide") return usage(L"--recovery belongs to divide");
  if (options.force && command != L"assemble") return usage(L"--force belongs to assemble");
  return run(positional, options);
}

}  // namespace
}  // namespace piecetool

// wmain: the command line in UTF-16, as typed. The C runtime's 8-bit argv would already
// have mapped names outside the code page to look-alikes. Nothing is thrown past it: a
// failure nobody expected (the memory running out) is said, with exit status 1, and never
// taken for a DLL that cannot be loaded.
extern "C" int wmain(int argc, wchar_t** argv) {
  using namespace piecetool;
  std::wstring why;
  try {
    return runCommandLine(argc, argv);
  } catch (const std::exception& failure) {
    try {
      why = piecefile_tools::exceptionWords(failure);
    } catch (...) {
    }
  } catch (...) {
  }
  try {
    write(Stream::Err, L"piecetool: stopped: " + (why.empty() ? std::wstring(L"an unexpected failure") : why) +
                           L"; what was not finished is left as it was\n");
  } catch (...) {
    // No memory even for the message: said without building a text.
    static const char kStopped[] = "piecetool: stopped: the memory ran out\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kStopped, sizeof kStopped - 1, &written, nullptr);
  }
  return kFailed;
}
