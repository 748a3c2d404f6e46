// piecetool: DIVIDEFILE and ASSEMBLEFILE from a shell or a batch file, and a check of the
// sets of pieces in a directory. It loads the piecefile.dll beside itself and calls it
// exactly as any host program does; check reads the directory with the library's own
// piece-name code and needs no DLL.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "check.h"
#include "directories.h"
#include "library.h"
#include "output.h"
#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "progress.h"
#include "report.h"
#include "sets.h"
#include "size.h"

namespace piecetool {
namespace {

enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kNoLibrary = 3 };

const wchar_t kUsageText[] =
    L"Usage: piecetool divide SOURCE DESTINATION SIZE [--delete] [--verbose] [--quiet|--progress]\n"
    L"       piecetool assemble SOURCE DESTINATION [--delete] [--verbose] [--quiet|--progress]\n"
    L"       piecetool check DIRECTORY [--json]\n"
    L"       piecetool --help\n";

const wchar_t kHelpText[] =
    L"\n"
    L"Cut the large files of a directory into numbered pieces, join complete sets of\n"
    L"pieces back into their files, or check which sets are complete.\n"
    L"\n"
    L"  divide     cut every file of SOURCE larger than SIZE bytes into pieces of\n"
    L"             SIZE bytes in DESTINATION: movie.avi in 3 pieces gives\n"
    L"             movie.003001avi, movie.003002avi and movie.003003avi\n"
    L"  assemble   join every complete set of pieces in SOURCE, in order, into its\n"
    L"             file in DESTINATION\n"
    L"  check      list every set of pieces in DIRECTORY: complete or which pieces\n"
    L"             are missing, sizes that one cut would not give, pieces of 2 GiB\n"
    L"             or more (never joined), and sets that join into one name\n"
    L"\n"
    L"  SIZE       bytes, or with a binary suffix: 1440K, 700M, 1G (at most 2G - 1)\n"
    L"  --delete   delete each input once its output is safely in place\n"
    L"  --verbose  list the files the call created and removed, and what it did\n"
    L"  --quiet    no status line on long work\n"
    L"  --progress the status line from the start, however short the work\n"
    L"  --json     check: the sets as JSON, for scripts\n"
    L"  --help     show this help\n"
    L"\n"
    L"On a console, work that takes more than about two seconds shows a status line.\n"
    L"Exit status: 0 done (check: every set complete and consistent); 1 the library\n"
    L"reported an error (printed), or check found a problem; 2 bad usage, or a\n"
    L"directory that does not exist or is not one, or whose name the code page of the\n"
    L"library cannot hold; 3 piecefile.dll could not be loaded.\n";

int usage(const std::wstring& problem) {
  if (!problem.empty()) write(Stream::Err, L"piecetool: " + problem + L"\n");
  write(Stream::Err, kUsageText);
  write(Stream::Err, L"Try 'piecetool --help' for more.\n");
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

struct Call {
  const Library* library;
  bool divide;
  const char* source;
  const char* destination;
  piecefile_int32 pieceSize;
  piecefile_int32 flag;
};

const char* makeCall(void* context) {
  const auto* call = static_cast<const Call*>(context);
  return call->divide ? call->library->divide(call->source, call->destination, call->pieceSize, call->flag)
                      : call->library->assemble(call->source, call->destination, call->flag);
}

// The bytes the call will write: the files DIVIDEFILE cuts, or the complete sets
// ASSEMBLEFILE joins.
std::uint64_t bytesToWrite(const std::vector<FileEntry>& source, bool divide, std::int32_t pieceSize) {
  std::uint64_t total = 0;
  if (divide) {
    const auto piece = static_cast<std::uint64_t>(pieceSize);
    for (const FileEntry& entry : source)
      if (!entry.isDirectory && entry.size > piece && entry.size < piecefile::kSizeLimit &&
          piecefile::pieceCount(entry.size, piece) <= piecefile::kMaxPieces)
        total += entry.size;
    return total;
  }
  for (const PieceSet& set : findSets(source).sets)
    if (set.complete()) total += set.bytes();
  return total;
}

struct Options {
  bool deleteInputs = false, verbose = false, quiet = false, progress = false, json = false;
};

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

  std::vector<std::pair<std::string, std::wstring>> watched{{source, from}};
  if (!sameDirectory(from, to)) watched.emplace_back(destination, to);
  const Snapshot before = Snapshot::take(watched);
  Progress progress(library.module, bytesToWrite(before.places.front().entries, divide, pieceSize), !options.quiet,
                    options.progress ? 0 : Progress::kDefaultDelayMs);
  Call call{&library, divide, source.c_str(), destination.c_str(), pieceSize, options.deleteInputs ? 1 : 0};
  const char* result = progress.run(makeCall, &call);

  if (options.verbose) {
    if (divide) reportDivide(before, pieceSize);
    else reportAssemble(before);
  }
  if (result != nullptr && *result != '\0') {
    write(Stream::Err, fromAnsi(result) + L"\n");
    return kFailed;
  }
  return kOk;
}

}  // namespace
}  // namespace piecetool

// wmain: the command line in UTF-16, as typed. The C runtime's 8-bit argv would already
// have mapped names outside the code page to look-alikes.
extern "C" int wmain(int argc, wchar_t** argv) {
  using namespace piecetool;
  std::vector<std::wstring> positional;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
      write(Stream::Out, kUsageText);
      write(Stream::Out, kHelpText);
      return kOk;
    }
    if (arg == L"--delete") options.deleteInputs = true;
    else if (arg == L"--verbose" || arg == L"-v") options.verbose = true;
    else if (arg == L"--quiet" || arg == L"-q") options.quiet = true;
    else if (arg == L"--progress") options.progress = true;
    else if (arg == L"--json") options.json = true;
    else if (arg.size() > 1 && arg[0] == L'-' && arg[1] == L'-') return usage(L"unknown option '" + arg + L"'");
    else positional.push_back(arg);
  }
  if (positional.empty()) return usage(L"");
  const std::wstring& command = positional[0];
  if (command == L"check") {
    if (positional.size() != 2) return usage(L"check takes DIRECTORY");
    std::string ansi;
    std::wstring problem;
    if (!ansiArgument(positional[1], L"DIRECTORY", ansi, problem)) {
      write(Stream::Err, L"piecetool: " + problem + L"\n");
      return kUsage;
    }
    const std::wstring directory = libraryDirectory(ansi);
    if (!checkDirectory(positional[1], directory, L"DIRECTORY", false, problem)) {
      write(Stream::Err, L"piecetool: " + problem + L"\n");
      return kUsage;
    }
    return check(directory, options.json);
  }
  if (command != L"divide" && command != L"assemble") return usage(L"unknown command '" + command + L"'");
  if (options.json) return usage(L"--json belongs to check");
  return run(positional, options);
}
