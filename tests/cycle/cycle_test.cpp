// Loading, calling and unloading the library a thousand times leaves nothing behind: no
// handle of any type and no memory beyond noise. Hosts such as installer scripts and
// plug-in hosts load the DLL once per operation. This program never loads the DLL
// outside the measured cycles, so each LoadLibrary really maps and starts it afresh.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <map>
#include <string>
#include <vector>

#include "piecefile.h"
#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// The handles of this process by object type ("File", "Event", "Semaphore", ...): each
// handle value in turn is asked its type, until far past the last one in use (handles are
// taken lowest free first). GetProcessHandleCount says 0 under Wine, and Wine's server
// crashes now and then reading the system handle table while other programs of the
// prefix come and go, as in a parallel test run.
std::map<std::string, int> handlesByType() {
  using QueryObject = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
  const auto queryObject = reinterpret_cast<QueryObject>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
  constexpr ULONG kTypeInformation = 2;
  constexpr LONG kInvalidHandle = static_cast<LONG>(0xC0000008);
  constexpr int kPastTheLast = 4096;  // handle values tried past the last one in use
  std::map<std::string, int> counts;
  int misses = 0;
  for (ULONG_PTR value = 4; misses < kPastTheLast; value += 4) {
    alignas(8) char type[1024];
    ULONG length = 0;
    const LONG status = queryObject(reinterpret_cast<HANDLE>(value), kTypeInformation, type, sizeof type, &length);
    if (status == kInvalidHandle) {
      ++misses;
      continue;
    }
    misses = 0;
    std::string name = "(unnamed)";
    if (status == 0) {
      struct Counted {
        USHORT length, capacity;
        const wchar_t* units;
      };
      const auto* text = reinterpret_cast<const Counted*>(type);
      name.assign(text->units, text->units + text->length / sizeof(wchar_t));
    }
    ++counts[name];
  }
  return counts;
}

// Bytes in use in every heap of the process.
long long heapBytesInUse() {
  std::vector<HANDLE> heaps(256);
  const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  long long used = 0;
  for (DWORD h = 0; h < count && h < heaps.size(); ++h) {
    if (!HeapLock(heaps[h])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[h], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
    HeapUnlock(heaps[h]);
  }
  return used;
}

long long privateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return static_cast<long long>(counters.PrivateUsage);
}

struct Footprint {
  std::map<std::string, int> handles;
  long long heap = 0, privateMemory = 0;
  static Footprint now() { return {handlesByType(), heapBytesInUse(), privateBytes()}; }
};

// One cycle: LoadLibrary, whatever work, FreeLibrary. Nothing in a cycle allocates on the
// test's side, so what grows is the library's.
using Work = void (*)(piecefile_divide_fn, piecefile_assemble_fn, void*);

void cycle(const std::wstring& dll, Work work, void* context) {
  HMODULE module = LoadLibraryW(dll.c_str());
  ASSERT_NE(module, nullptr);
  const auto divide =
      reinterpret_cast<piecefile_divide_fn>(reinterpret_cast<void*>(GetProcAddress(module, "_DIVIDEFILE")));
  const auto assemble =
      reinterpret_cast<piecefile_assemble_fn>(reinterpret_cast<void*>(GetProcAddress(module, "_ASSEMBLEFILE")));
  ASSERT_NE(divide, nullptr);
  ASSERT_NE(assemble, nullptr);
  work(divide, assemble, context);
  ASSERT_TRUE(FreeLibrary(module));
}

struct Directories {
  std::string source, pieces, missing;
  bool allOk = true;
};

void nothing(piecefile_divide_fn, piecefile_assemble_fn, void*) {}

void failingCalls(piecefile_divide_fn divide, piecefile_assemble_fn assemble, void* context) {
  auto& dirs = *static_cast<Directories*>(context);
  dirs.allOk &= *divide(dirs.source.c_str(), dirs.missing.c_str(), 10, 1) != '\0';
  dirs.allOk &= *assemble(dirs.pieces.c_str(), dirs.missing.c_str(), 1) != '\0';
}

void roundTrip(piecefile_divide_fn divide, piecefile_assemble_fn assemble, void* context) {
  auto& dirs = *static_cast<Directories*>(context);
  dirs.allOk &= *divide(dirs.source.c_str(), dirs.pieces.c_str(), 10, 1) == '\0';
  dirs.allOk &= *assemble(dirs.pieces.c_str(), dirs.source.c_str(), 1) == '\0';
}

TEST(LoadCycles, LeaveNoHandleAndNoMemoryBehind) {
  constexpr int kCycles = 1000;
  constexpr long long kNoise = 64 * 1024;
  const std::wstring dll = Library::besideProgram(L"piecefile.dll");
  TestDir source, pieces, empty;
  writeFile(source / "a.x", patternBytes(1, 25));  // failing calls divide it nowhere
  writeFile(pieces / "p.002001x", patternBytes(2, 10));
  writeFile(pieces / "p.002002x", patternBytes(3, 10));
  const struct {
    const char* label;
    Work work;
  } kinds[] = {{"no call", nothing}, {"failing calls", failingCalls}, {"divide and assemble", roundTrip}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.label);
    Directories dirs{source.path(), pieces.path(), pieces.path() + "missing\\"};
    if (kind.work == roundTrip) dirs.pieces = empty.path();
    for (int warm = 0; warm < 3; ++warm) cycle(dll, kind.work, &dirs);
    const Footprint before = Footprint::now();
    for (int c = 0; c < kCycles && !HasFatalFailure(); ++c) cycle(dll, kind.work, &dirs);
    const Footprint after = Footprint::now();
    EXPECT_TRUE(dirs.allOk) << "a call did not return what it should";
    EXPECT_EQ(after.handles, before.handles) << "handles left behind";
    EXPECT_LE(after.heap - before.heap, kNoise) << "heap bytes left behind";
    EXPECT_LE(after.privateMemory - before.privateMemory, kNoise) << "private bytes left behind";
    std::printf("%s: heap %+lld bytes, private %+lld bytes over %d cycles\n", kind.label, after.heap - before.heap,
                after.privateMemory - before.privateMemory, kCycles);
  }
  EXPECT_TRUE(readFile(source / "a.x") == patternBytes(1, 25));
}

}  // namespace
}  // namespace testing_support
