// piecetool: DIVIDEFILE and ASSEMBLEFILE from a shell or a batch file. It loads the
// piecefile.dll beside itself and calls it exactly as any host program does.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "piecefile.h"
#include "size.h"

namespace {

enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kNoLibrary = 3 };

const char kUsageText[] =
    "Usage: piecetool divide SOURCE DESTINATION SIZE [--delete] [--verbose]\n"
    "       piecetool assemble SOURCE DESTINATION [--delete] [--verbose]\n"
    "       piecetool --help\n";

const char kHelpText[] =
    "\n"
    "Cut the large files of a directory into numbered pieces, or join complete\n"
    "sets of pieces back into their files.\n"
    "\n"
    "  divide     cut every file of SOURCE larger than SIZE bytes into pieces of\n"
    "             SIZE bytes in DESTINATION: movie.avi in 3 pieces gives\n"
    "             movie.003001avi, movie.003002avi and movie.003003avi\n"
    "  assemble   join every complete set of pieces in SOURCE, in order, into its\n"
    "             file in DESTINATION\n"
    "\n"
    "  SIZE       bytes, or with a binary suffix: 1440K, 700M, 1G (at most 2G - 1)\n"
    "  --delete   delete each input once its output is safely in place\n"
    "  --verbose  list the files the call created and removed\n"
    "  --help     show this help\n"
    "\n"
    "Exit status: 0 done; 1 the library reported an error (printed); 2 bad usage;\n"
    "3 piecefile.dll could not be loaded.\n";

int usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "piecetool: %s\n", problem);
  std::fputs(kUsageText, stderr);
  std::fputs("Try 'piecetool --help' for more.\n", stderr);
  return kUsage;
}

std::string besideSelf(const char* name) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, length);
  return path.substr(0, path.find_last_of("\\/") + 1) + name;
}

std::string asDirectory(std::string path) {
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path;
}

std::set<std::string> listFiles(const std::string& directory) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((asDirectory(directory) + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

struct Snapshot {
  std::vector<std::string> directories;
  std::vector<std::set<std::string>> files;
  explicit Snapshot(std::vector<std::string> dirs) : directories(std::move(dirs)) {
    for (const auto& directory : directories) files.push_back(listFiles(directory));
  }
};

void reportChanges(const Snapshot& before) {
  const Snapshot after(before.directories);
  std::vector<std::string> created, removed;
  for (std::size_t d = 0; d < before.directories.size(); ++d) {
    const std::string prefix = asDirectory(before.directories[d]);
    for (const auto& name : after.files[d])
      if (!before.files[d].count(name)) created.push_back(prefix + name);
    for (const auto& name : before.files[d])
      if (!after.files[d].count(name)) removed.push_back(prefix + name);
  }
  std::printf("created %u file(s)\n", static_cast<unsigned>(created.size()));
  for (const auto& path : created) std::printf("  + %s\n", path.c_str());
  std::printf("removed %u file(s)\n", static_cast<unsigned>(removed.size()));
  for (const auto& path : removed) std::printf("  - %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  bool deleteInputs = false, verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      std::fputs(kUsageText, stdout);
      std::fputs(kHelpText, stdout);
      return kOk;
    }
    if (arg == "--delete") deleteInputs = true;
    else if (arg == "--verbose" || arg == "-v") verbose = true;
    else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') return usage(("unknown option '" + arg + "'").c_str());
    else positional.push_back(arg);
  }
  if (positional.empty()) return usage(nullptr);
  const std::string command = positional[0];
  std::int32_t pieceSize = 0;
  if (command == "divide") {
    if (positional.size() != 4) return usage("divide takes SOURCE DESTINATION SIZE");
    const auto size = parseSize(positional[3]);
    if (!size)
      return usage(("SIZE '" + positional[3] + "' is not a positive number of bytes below 2G (e.g. 1440K, 700M)").c_str());
    pieceSize = *size;
  } else if (command == "assemble") {
    if (positional.size() != 3) return usage("assemble takes SOURCE DESTINATION");
  } else {
    return usage(("unknown command '" + command + "'").c_str());
  }

  const std::string dll = besideSelf("piecefile.dll");
  HMODULE library = LoadLibraryA(dll.c_str());
  if (library == nullptr) {
    std::fprintf(stderr, "piecetool: cannot load %s (error %lu)\n", dll.c_str(), GetLastError());
    return kNoLibrary;
  }
  const char* exportName = command == "divide" ? "_DIVIDEFILE" : "_ASSEMBLEFILE";
  FARPROC entry = GetProcAddress(library, exportName);
  if (entry == nullptr) {
    std::fprintf(stderr, "piecetool: %s has no export %s\n", dll.c_str(), exportName);
    return kNoLibrary;
  }

  const std::string& source = positional[1];
  const std::string& destination = positional[2];
  std::vector<std::string> watched{source};
  if (asDirectory(destination) != asDirectory(source)) watched.push_back(destination);
  const Snapshot before(watched);
  const piecefile_int32 flag = deleteInputs ? 1 : 0;
  const char* result =
      command == "divide"
          ? reinterpret_cast<piecefile_divide_fn>(reinterpret_cast<void*>(entry))(source.c_str(), destination.c_str(),
                                                                                  pieceSize, flag)
          : reinterpret_cast<piecefile_assemble_fn>(reinterpret_cast<void*>(entry))(source.c_str(),
                                                                                    destination.c_str(), flag);
  if (verbose) reportChanges(before);
  if (result != nullptr && *result != '\0') {
    std::fprintf(stderr, "%s\n", result);
    return kFailed;
  }
  return kOk;
}
