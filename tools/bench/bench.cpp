// Throughput and memory benchmark of piecefile.dll, loaded the way a host loads it.
//
//   bench [work-directory] [file-MiB] [names]
//
// Generates the input files, then runs each case in a fresh child process (so each peak
// working set is its own) and prints MB/s, the ratio to a plain ReadFile/WriteFile copy
// of the same bytes (the floor) and the peak working set; then the file-system calls the
// library makes per piece, counted through its import table.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "call_counts.h"
#include "piecefile.h"

namespace {

// The frequency is fixed while the system runs, so it is asked for once, at the first call. The
// counter has no agreed starting point: the difference of two results means something, a single
// one does not.
double seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The peak covers everything the process has done since it started and does not fall again, so two
// cases in one process would share a figure.
double peakMiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// Ends the process with code 1 and nothing on standard output. In a child, that missing line is
// how runOnce notices the failure. The error number is that of the last Win32 call, so it explains
// nothing when the library's own result text is what is reported.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s (error %lu)\n", what.c_str(), GetLastError());
  std::exit(1);
}

std::string selfPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

std::string beside(const std::string& name) {
  const std::string self = selfPath();
  // Without any separator find_last_of gives npos, and npos + 1 wraps to 0, which leaves the bare
  // name.
  return self.substr(0, self.find_last_of("\\/") + 1) + name;
}

struct Library {
  // The full path pins the DLL next to this program, so no other copy on the search path gets
  // measured. Member initialisers run before the constructor's body, which therefore finds module
  // set.
  HMODULE module = LoadLibraryA(beside("piecefile.dll").c_str());
  piecefile_divide_fn divide = nullptr;
  piecefile_assemble_fn assemble = nullptr;
  Library() {
    if (module == nullptr) fail("cannot load piecefile.dll");
    // The detour through void* keeps compilers from warning about a cast between unrelated
    // function types.
    divide = reinterpret_cast<piecefile_divide_fn>(reinterpret_cast<void*>(GetProcAddress(module, "_DIVIDEFILE")));
    assemble =
        reinterpret_cast<piecefile_assemble_fn>(reinterpret_cast<void*>(GetProcAddress(module, "_ASSEMBLEFILE")));
    if (divide == nullptr || assemble == nullptr) fail("piecefile.dll lacks an export");
  }
};

// A directory that already exists is accepted, so a work directory left by an earlier run can be
// used again. The parent has to exist: one level is made.
void makeDirectory(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) fail("mkdir " + path);
}

void removeFiles(const std::string& directory) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // This test also skips "." and "..". Real subdirectories stay, and then removeDirectory cannot
    // remove their parent, which it passes over in silence.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((directory + "\\" + data.cFileName).c_str());
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

void removeDirectory(const std::string& directory) {
  removeFiles(directory);
  RemoveDirectoryA(directory.c_str());
}

std::uint64_t fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) fail("stat " + path);
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void writeBytes(HANDLE file, const char* data, DWORD length) {
  DWORD written = 0;
  // A write that succeeds with fewer bytes than asked, as on some full devices, counts as a
  // failure too.
  if (!WriteFile(file, data, length, &written, nullptr) || written != length) fail("write");
}

void generate(const std::string& path, std::uint64_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("create " + path);
  std::vector<char> block(1 << 20);
  // A fixed start makes the content the same in each run, so that results can be compared. The
  // arithmetic wraps at 32 bits as intended for unsigned numbers.
  std::uint32_t state = 12345;
  for (char& byte : block) {
    state = state * 1103515245u + 12345u;
    // The byte is taken from the high bits because the low bits of such a generator repeat after a
    // short period.
    byte = static_cast<char>(state >> 23);
  }
  for (std::uint64_t done = 0; done < size; done += block.size()) {
    block[0] = static_cast<char>(done >> 20);  // no two blocks alike
    // The last block is cut to what is left: the small source of 56.25 MiB takes 56 full blocks
    // and one of 256 KiB.
    writeBytes(file, block.data(), static_cast<DWORD>(std::min<std::uint64_t>(block.size(), size - done)));
  }
  CloseHandle(file);
}

// The floor: the same bytes copied by a plain read/write loop.
void plainCopy(const std::string& from, const std::string& to, std::size_t bufferSize) {
  HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  HANDLE out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) fail("open for copy");
  std::unique_ptr<char[]> buffer(new char[bufferSize]);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer.get(), static_cast<DWORD>(bufferSize), &got, nullptr)) fail("read");
    // A successful read of 0 bytes is the end of the file.
    if (got == 0) break;
    writeBytes(out, buffer.get(), got);
  }
  CloseHandle(in);
  CloseHandle(out);
}

// A floor for small pieces: the same bytes copied by a plain loop into one new file per
// piece, written directly under their names (no temporary file, no rename, no checks).
void plainCopyIntoFiles(const std::string& from, const std::string& directory, std::size_t pieceSize) {
  HANDLE in = CreateFileA(from.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) fail("open for copy");
  // The buffer holds a whole piece up to 1 MiB: pieces of 64 KiB take one read each, pieces of 256
  // MiB take 256.
  const std::size_t bufferSize = std::min<std::size_t>(pieceSize, 1 << 20);
  std::unique_ptr<char[]> buffer(new char[bufferSize]);
  for (int index = 1;; ++index) {
    HANDLE out = INVALID_HANDLE_VALUE;
    for (std::size_t left = pieceSize; left > 0;) {
      DWORD got = 0;
      if (!ReadFile(in, buffer.get(), static_cast<DWORD>(std::min(left, bufferSize)), &got, nullptr)) fail("read");
      if (got == 0) break;
      // The file is made once there is a byte to put into it. Made any earlier, an input that ends
      // exactly at a piece boundary would leave an empty file behind and skew the floor by one
      // creation.
      if (out == INVALID_HANDLE_VALUE) {
        const std::string path = directory + "\\piece" + std::to_string(index);
        out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) fail("create " + path);
      }
      writeBytes(out, buffer.get(), got);
      left -= got;
    }
    // No file was opened in this round, so the input is used up. For 3 MiB in pieces of 1 MiB,
    // index 4 reads nothing and the loop ends with piece1 to piece3 written.
    if (out == INVALID_HANDLE_VALUE) break;
    CloseHandle(out);
  }
  CloseHandle(in);
}

// Makes count files "name.002001x" (piece 1 of 2 whose piece 2 is missing), so an
// assembly walks, recognises and looks up every name but writes nothing.
void makeIncompleteSets(const std::string& directory, int count) {
  for (int i = 0; i < count; ++i) {
    // The running number stands before the dot, so each file belongs to a set of its own:
    // n0.002001x, n1.002001x and so on.
    const std::string path = directory + "\\n" + std::to_string(i) + ".002001x";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail("create " + path);
    writeBytes(file, "x", 1);
    CloseHandle(file);
  }
}

// The library reports success as an empty text. Anything else, NULL included, ends the benchmark,
// so no time is printed for a call that did not do its work.
void check(const char* result, const char* what) {
  if (result == nullptr || *result != '\0') fail(std::string(what) + ": " + (result ? result : "NULL"));
}

// Pieces of 64 KiB come from a smaller file: at most 999 pieces are cut.
constexpr long long kSmallPiece = 64 << 10;
// 900 pieces of 64 KiB make a source of 56.25 MiB and stay below the limit of 999.
constexpr int kSmallPieces = 900;

// The limit itself counts as small: 64 KiB reads src-small, 1 MiB and above read src.
std::string sourceFor(const std::string& work, long long piece) {
  return work + (piece <= kSmallPiece ? "\\src-small" : "\\src");
}

// The library's file-system calls for one call of kind with pieces of piece bytes.
// Prints "function calls moves" lines, then "pieces N".
int countCalls(const std::string& kind, long long piece, const std::string& work) {
  const std::string source = sourceFor(work, piece);
  // The process id in the name keeps the directories of successive children apart, even if one of
  // them stopped before it cleaned up.
  const std::string out = work + "\\out-" + std::to_string(GetCurrentProcessId());
  const std::string pieces = work + "\\pieces-" + std::to_string(GetCurrentProcessId());
  makeDirectory(out);
  makeDirectory(pieces);
  const Library library;
  std::vector<piecefile_tools::CallCount> counts;
  if (kind == "divide") {
    // The counter needs the loaded module, so it comes after the library. The counts are copied
    // out before it ends with the block.
    piecefile_tools::CallCounter counter(library.module);
    check(library.divide(source.c_str(), pieces.c_str(), static_cast<piecefile_int32>(piece), 0), "DIVIDEFILE");
    counts = counter.counts();
  } else {
    // The pieces have to exist first. They are cut before the counter is made, so the calls of
    // this DIVIDEFILE do not show up among those of ASSEMBLEFILE.
    check(library.divide(source.c_str(), pieces.c_str(), static_cast<piecefile_int32>(piece), 0), "DIVIDEFILE");
    piecefile_tools::CallCounter counter(library.module);
    check(library.assemble(pieces.c_str(), out.c_str(), kind == "assemble" ? 0 : 1), "ASSEMBLEFILE");
    counts = counter.counts();
  }
  const std::uint64_t bytes = fileSize(source + "\\input.bin");
  // The last column is 1 for calls that move the bytes and 0 for the rest; printCallsPerPiece
  // sorts by it. The "pieces" line has to come last because the reader stops there.
  for (const auto& count : counts) std::printf("%s %ld %d\n", count.function.c_str(), count.calls, count.moveBytes ? 1 : 0);
  // Rounded up, as the last piece may be short: 600 MiB in pieces of 1 MiB are 600, and one byte
  // more would make 601.
  std::printf("pieces %llu\n", static_cast<unsigned long long>((bytes + piece - 1) / piece));
  removeDirectory(pieces);
  removeDirectory(out);
  return 0;
}

// One case, in a child process. Prints "seconds bytes peakMiB".
int runCase(const std::string& kind, long long argument, const std::string& work) {
  if (kind.rfind("calls-", 0) == 0) return countCalls(kind.substr(6), argument, work);
  // For these two kinds the argument is a buffer size or a number of names, not a piece size.
  // Passed to sourceFor, a buffer of 64 KiB would pick the small source.
  const std::string source = kind == "floor" || kind == "names" ? work + "\\src" : sourceFor(work, argument);
  const std::string input = source + "\\input.bin";
  const std::uint64_t bytes = fileSize(input);
  const std::string out = work + "\\out-" + std::to_string(GetCurrentProcessId());
  makeDirectory(out);
  double elapsed = 0;
  std::uint64_t moved = bytes;
  if (kind == "floor") {
    const double start = seconds();
    plainCopy(input, out + "\\copy.bin", static_cast<std::size_t>(argument));
    elapsed = seconds() - start;
  } else if (kind == "files") {
    const double start = seconds();
    plainCopyIntoFiles(input, out, static_cast<std::size_t>(argument));
    elapsed = seconds() - start;
  } else if (kind == "divide") {
    // The library is loaded before the clock starts; the time is that of the call alone.
    const Library library;
    const double start = seconds();
    check(library.divide(source.c_str(), out.c_str(), static_cast<piecefile_int32>(argument), 0), "DIVIDEFILE");
    elapsed = seconds() - start;
  } else if (kind == "assemble" || kind == "assemble-delete") {
    // With -delete the pieces go as they are joined: each is told to be the source's own
    // entry before it is deleted.
    const Library library;
    const std::string pieces = work + "\\pieces-" + std::to_string(GetCurrentProcessId());
    makeDirectory(pieces);
    // Cutting the pieces is preparation and stays outside the measured time, as do the size check
    // and the clean-up after it.
    check(library.divide(source.c_str(), pieces.c_str(), static_cast<piecefile_int32>(argument), 0), "DIVIDEFILE");
    const double start = seconds();
    check(library.assemble(pieces.c_str(), out.c_str(), kind == "assemble" ? 0 : 1), "ASSEMBLEFILE");
    elapsed = seconds() - start;
    if (fileSize(out + "\\input.bin") != bytes) fail("assembled file has the wrong size");
    removeDirectory(pieces);
  } else if (kind == "names") {
    const Library library;
    const std::string pieces = work + "\\names-" + std::to_string(GetCurrentProcessId());
    makeDirectory(pieces);
    makeIncompleteSets(pieces, static_cast<int>(argument));
    const double start = seconds();
    check(library.assemble(pieces.c_str(), out.c_str(), 0), "ASSEMBLEFILE");
    elapsed = seconds() - start;
    // For this kind the amount is a number of names, not of bytes.
    moved = static_cast<std::uint64_t>(argument);
    removeDirectory(pieces);
  } else {
    fail("unknown case " + kind);
  }
  removeDirectory(out);
  std::printf("%.6f %llu %.1f\n", elapsed, static_cast<unsigned long long>(moved), peakMiB());
  return 0;
}

// What a child printed: seconds, the amount handled (bytes, or names for the names case) and the
// peak working set in MiB.
struct Figures {
  double seconds = 0, amount = 0, peak = 0;
};

Figures runOnce(const std::string& kind, long long argument, const std::string& work) {
  const std::string command = "\"" + selfPath() + "\" --case " + kind + " " + std::to_string(argument) + " \"" + work + "\"";
  FILE* child = _popen(("\"" + command + "\"").c_str(), "r");  // cmd /c strips the outer quotes
  if (child == nullptr) fail("cannot start " + command);
  Figures figures;
  // A child that ended through fail() has printed no figures, so fewer than three numbers mean
  // that the case failed; its own message is already on standard error.
  if (std::fscanf(child, "%lf %lf %lf", &figures.seconds, &figures.amount, &figures.peak) != 3) fail(kind + " failed");
  _pclose(child);
  return figures;
}

// Best of three: the machine's other work only ever slows a run down.
Figures runChild(const std::string& kind, long long argument, const std::string& work) {
  // The figures of the fastest run are kept together: the peak shown belongs to that run and is
  // not the lowest or highest of the three.
  Figures best = runOnce(kind, argument, work);
  for (int run = 1; run < 3; ++run) {
    const Figures f = runOnce(kind, argument, work);
    if (f.seconds < best.seconds) best = f;
  }
  return best;
}

const char* mib(long long bytes) {
  // One buffer serves all calls, so each text is gone at the next one; the callers copy it into a
  // string first. The shifts round down: 64 << 10 gives "64 KiB", 1 << 20 gives "1 MiB".
  static char text[32];
  if (bytes >= (1 << 20)) std::snprintf(text, sizeof text, "%lld MiB", bytes >> 20);
  else std::snprintf(text, sizeof text, "%lld KiB", bytes >> 10);
  return text;
}

// File-system calls per piece, for each operation at pieces of 1 MiB: counted in a child
// process, so that the counters see nothing but that one call.
void printCallsPerPiece(const std::string& work) {
  std::printf("\nfile-system calls per piece, pieces of 1 MiB (ReadFile/WriteFile move the bytes):\n");
  for (const char* kind : {"divide", "assemble"}) {
    const std::string command = "\"\"" + selfPath() + "\" --case calls-" + kind + " " + std::to_string(1 << 20) + " \"" +
                                work + "\"\"";
    FILE* child = _popen(command.c_str(), "r");
    if (child == nullptr) fail("cannot start " + command);
    // One more than the 63 characters the format lets through, for the terminating zero.
    char name[64];
    long calls = 0;
    int moves = 0;
    std::vector<std::pair<std::string, long>> metadata, data;
    // Stays 1 if the child's "pieces" line does not arrive, so the divisions below have a divisor.
    double pieces = 1;
    // Two fields are read first because the closing "pieces N" line has just two. The third field,
    // which the function lines have, is fetched after that line is ruled out.
    while (std::fscanf(child, "%63s %ld", name, &calls) == 2) {
      if (std::string(name) == "pieces") {
        pieces = static_cast<double>(calls);
        break;
      }
      if (std::fscanf(child, "%d", &moves) != 1) break;
      (moves ? data : metadata).emplace_back(name, calls);
    }
    _pclose(child);
    double total = 0;
    std::printf("  %s (%.0f pieces):", kind == std::string("divide") ? "DIVIDEFILE" : "ASSEMBLEFILE", pieces);
    for (const auto& [function, count] : metadata) {
      std::printf(" %s %.2f", function.c_str(), count / pieces);
      total += count / pieces;
    }
    // The total leaves out the calls that move bytes: their number depends on the size of the
    // piece and of the buffer, while the others are the fixed cost of each piece.
    std::printf("; metadata calls %.2f per piece;", total);
    for (const auto& [function, count] : data) std::printf(" %s %.2f", function.c_str(), count / pieces);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program starts itself again for each case, and this turns such a start into a child. It
  // has to come before the set-up below, or each child would generate the input files anew.
  if (argc == 5 && std::string(argv[1]) == "--case") return runCase(argv[2], std::atoll(argv[3]), argv[4]);

  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string work = argc > 1 ? argv[1] : std::string(temp) + "piecefile-bench";
  // This is also the number of pieces at 1 MiB each, so the limit of 999 pieces applies to it. At
  // 600, the largest piece size gives two full pieces of 256 MiB and one of 88 MiB.
  const long long fileMiB = argc > 2 ? std::atoll(argv[2]) : 600;  // larger than the largest piece
  // Wine makes each new file cost time in proportion to the files already in its
  // directory, so filling 8 x 10,000 names takes many minutes there; pass more on Windows.
  const int names = argc > 3 ? std::atoi(argv[3]) : 1000;
  makeDirectory(work);
  makeDirectory(work + "\\src");
  makeDirectory(work + "\\src-small");
  generate(work + "\\src\\input.bin", static_cast<std::uint64_t>(fileMiB) << 20);
  generate(work + "\\src-small\\input.bin", static_cast<std::uint64_t>(kSmallPieces) * kSmallPiece);

  std::printf("file: %lld MiB, for pieces of 64 KiB %d x 64 KiB (%s bit)\n\n", fileMiB, kSmallPieces,
              sizeof(void*) == 8 ? "64" : "32");
  std::printf("%-34s %10s %10s %12s\n", "case", "MB/s", "vs floor", "peak WS MiB");
  // MB here means a million bytes, although the sizes are in MiB: 600 MiB are 629,145,600 bytes,
  // which in half a second make 1258 MB/s.
  auto mbps = [](const Figures& f) { return f.amount / f.seconds / 1e6; };

  double floor = 0;
  for (long long buffer : {64LL << 10, 256LL << 10, 1LL << 20, 4LL << 20}) {
    const Figures f = runChild("floor", buffer, work);
    // The copy with a buffer of 1 MiB is the reference for all "vs floor" figures. It has to be
    // measured before any of the rows that divide by it.
    if (buffer == (1LL << 20)) floor = mbps(f);
    std::printf("%-34s %10.0f %10s %12.1f\n", (std::string("plain copy, buffer ") + mib(buffer)).c_str(), mbps(f), "",
                f.peak);
  }
  const long long pieceSizes[] = {kSmallPiece, 1LL << 20, 64LL << 20, 256LL << 20};
  // Filled in the order of pieceSizes, so fileFloors[i] is the floor for pieceSizes[i]. The loop
  // over the library's calls below relies on that.
  std::vector<double> fileFloors;
  for (long long piece : pieceSizes) {
    const Figures f = runChild("files", piece, work);
    fileFloors.push_back(mbps(f));
    std::printf("%-34s %10.0f %10.2f %12.1f\n", (std::string("plain copy into files of ") + mib(piece)).c_str(),
                mbps(f), mbps(f) / floor, f.peak);
  }
  std::printf("%-34s %10s %10s %12s %14s\n", "", "", "", "", "vs file floor");
  for (const char* kind : {"divide", "assemble"}) {
    for (std::size_t i = 0; i < std::size(pieceSizes); ++i) {
      const Figures f = runChild(kind, pieceSizes[i], work);
      std::printf("%-34s %10.0f %10.2f %12.1f %14.2f\n",
                  (std::string(kind == std::string("divide") ? "DIVIDEFILE" : "ASSEMBLEFILE") + ", pieces of " +
                   mib(pieceSizes[i]))
                      .c_str(),
                  mbps(f), mbps(f) / floor, f.peak, mbps(f) / fileFloors[i]);
    }
  }
  printCallsPerPiece(work);
  std::printf("\nASSEMBLEFILE over a directory of piece names (no output written):\n");
  double first = 0;
  // Eight times the names show how the cost grows: the factor stays near x1 when each name costs
  // the same and goes towards x8 when each name costs time in proportion to all of them.
  for (int n : {names, names * 8}) {
    const Figures f = runChild("names", n, work);
    const double perName = f.seconds / n * 1e6;
    // The first round sets the reference, so its own line shows x1.00.
    if (first == 0) first = perName;
    std::printf("  %7d names: %8.2f us per name (x%.2f)\n", n, perName, perName / first);
  }
  removeDirectory(work + "\\src");
  removeDirectory(work + "\\src-small");
  // Succeeds when nothing else is in the directory. A work directory of the user's that holds
  // other files stays as it is.
  RemoveDirectoryA(work.c_str());
  return 0;
}
