#include "call_counts.h"

#include "import_patch.h"

namespace piecefile_tools {

namespace {

// Every file-system function either build of the library may import: name, result,
// parameters, arguments, whether it moves file bytes.
#define PIECEFILE_COUNTED_CALLS(X)                                                                                  \
  X(CreateFileA, HANDLE, (LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),       \
    (a, b, c, d, e, f, g), false)                                                                                   \
  X(CreateFileW, HANDLE, (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),      \
    (a, b, c, d, e, f, g), false)                                                                                   \
  X(CloseHandle, BOOL, (HANDLE a), (a), false)                                                                      \
  X(ReadFile, BOOL, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e), true)                \
  X(WriteFile, BOOL, (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e), true)              \
  X(FlushFileBuffers, BOOL, (HANDLE a), (a), false)                                                                 \
  X(GetFileSizeEx, BOOL, (HANDLE a, PLARGE_INTEGER b), (a, b), false)                                               \
  X(GetFileType, DWORD, (HANDLE a), (a), false)                                                                     \
  X(SetFilePointerEx, BOOL, (HANDLE a, LARGE_INTEGER b, PLARGE_INTEGER c, DWORD d), (a, b, c, d), false)            \
  X(GetFileInformationByHandleEx, BOOL, (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d), (a, b, c, d),   \
    false)                                                                                                          \
  X(SetFileInformationByHandle, BOOL, (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d), (a, b, c, d),     \
    false)                                                                                                          \
  X(GetFileAttributesA, DWORD, (LPCSTR a), (a), false)                                                              \
  X(GetFileAttributesW, DWORD, (LPCWSTR a), (a), false)                                                             \
  X(SetFileAttributesA, BOOL, (LPCSTR a, DWORD b), (a, b), false)                                                   \
  X(SetFileAttributesW, BOOL, (LPCWSTR a, DWORD b), (a, b), false)                                                  \
  X(MoveFileExA, BOOL, (LPCSTR a, LPCSTR b, DWORD c), (a, b, c), false)                                             \
  X(MoveFileExW, BOOL, (LPCWSTR a, LPCWSTR b, DWORD c), (a, b, c), false)                                           \
  X(DeleteFileA, BOOL, (LPCSTR a), (a), false)                                                                      \
  X(DeleteFileW, BOOL, (LPCWSTR a), (a), false)                                                                     \
  X(FindFirstFileA, HANDLE, (LPCSTR a, LPWIN32_FIND_DATAA b), (a, b), false)                                        \
  X(FindFirstFileW, HANDLE, (LPCWSTR a, LPWIN32_FIND_DATAW b), (a, b), false)                                       \
  X(FindFirstFileExW, HANDLE, (LPCWSTR a, FINDEX_INFO_LEVELS b, LPVOID c, FINDEX_SEARCH_OPS d, LPVOID e, DWORD f),  \
    (a, b, c, d, e, f), false)                                                                                      \
  X(FindNextFileA, BOOL, (HANDLE a, LPWIN32_FIND_DATAA b), (a, b), false)                                           \
  X(FindNextFileW, BOOL, (HANDLE a, LPWIN32_FIND_DATAW b), (a, b), false)                                           \
  X(FindClose, BOOL, (HANDLE a), (a), false)                                                                       \
  X(GetFileInformationByHandle, BOOL, (HANDLE a, LPBY_HANDLE_FILE_INFORMATION b), (a, b), false)                     \
  X(GetFinalPathNameByHandleW, DWORD, (HANDLE a, LPWSTR b, DWORD c, DWORD d), (a, b, c, d), false)                   \
  X(GetVolumeInformationByHandleW, BOOL,                                                                            \
    (HANDLE a, LPWSTR b, DWORD c, LPDWORD d, LPDWORD e, LPDWORD f, LPWSTR g, DWORD h), (a, b, c, d, e, f, g, h),     \
    false)                                                                                                          \
  X(CreateDirectoryW, BOOL, (LPCWSTR a, LPSECURITY_ATTRIBUTES b), (a, b), false)                                    \
  X(RemoveDirectoryW, BOOL, (LPCWSTR a), (a), false)

// One function of the list. real stays null when the library does not import it; its wrapper is
// then never installed, so it is not called through this table.
struct Counted {
  const char* name;
  void* wrapper;
  void* real;
  long calls;
  bool moveBytes;
};

// Each function's position in the list, as kCreateFileA and so on. kCount comes last and so equals
// the number of functions, which sizes the table.
enum Index {
#define PIECEFILE_INDEX(name, result, parameters, arguments, moves) k##name,
  PIECEFILE_COUNTED_CALLS(PIECEFILE_INDEX)
#undef PIECEFILE_INDEX
      kCount
};

Counted table[kCount];  // one counter per process: the benchmark counts one case per child

// Each wrapper has the calling convention and parameters of the function it replaces, because the
// library calls it as if it were that function. It counts the call before passing it on, so failed
// calls count too, and returns the real result unchanged.
#define PIECEFILE_WRAPPER(name, result, parameters, arguments, moves) \
  result WINAPI counted##name parameters {                           \
    ++table[k##name].calls;                                          \
    return reinterpret_cast<decltype(&name)>(table[k##name].real) arguments; \
  }
PIECEFILE_COUNTED_CALLS(PIECEFILE_WRAPPER)
#undef PIECEFILE_WRAPPER

}  // namespace

// Owns the installed patches, one for each listed function the library imports.
struct CallCounter::Patches {
  std::vector<std::unique_ptr<ImportPatch>> patches;
};

// Create it after any preparation that should not be counted, and make no library call until it
// returns: between installing a patch and storing the real address a wrapper would have nothing to
// call.
CallCounter::CallCounter(HMODULE library) : patches_(new Patches) {
// Writes the entry afresh with a count of 0, so numbers from an earlier counter do not carry over.
#define PIECEFILE_ENTRY(name, result, parameters, arguments, moves) \
  table[k##name] = {#name, reinterpret_cast<void*>(&counted##name), nullptr, 0, moves};
  PIECEFILE_COUNTED_CALLS(PIECEFILE_ENTRY)
#undef PIECEFILE_ENTRY
  for (Counted& counted : table) {
    // The list covers both builds, and each imports only some of it, so a missing function is
    // skipped and keeps a count of 0.
    if (!imports(library, "kernel32.dll", counted.name)) continue;
    patches_->patches.push_back(std::make_unique<ImportPatch>(library, "kernel32.dll", counted.name, counted.wrapper));
    // The wrapper calls through this address, taken from the patch that replaced it.
    counted.real = patches_->patches.back()->original();
  }
}

// Defined here because Patches is a complete type only in this file, and destroying it destroys
// each ImportPatch.
CallCounter::~CallCounter() = default;

// Returns the functions called at least once, in the order of the list. The result is a copy, so
// later calls do not change it.
std::vector<CallCount> CallCounter::counts() const {
  std::vector<CallCount> counts;
  for (const Counted& counted : table)
    if (counted.calls > 0) counts.push_back({counted.name, counted.calls, counted.moveBytes});
  return counts;
}

}  // namespace piecefile_tools
