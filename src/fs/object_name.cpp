#include "fs/object_name.h"

#include <windows.h>
#include <winternl.h>

#include <cstdlib>

namespace piecefile::fs {

namespace {

using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);

constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);

}  // namespace

Result<Text> objectNameOf(RawHandle handle) noexcept {
  // Looked up on each use: the library keeps nothing between calls.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return Text();
  const auto query = reinterpret_cast<QueryObject>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")));
  if (query == nullptr) return Text();
  ULONG room = sizeof(OBJECT_NAME_INFORMATION) + 1024 * sizeof(wchar_t);
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto* info = static_cast<OBJECT_NAME_INFORMATION*>(std::malloc(room));
    if (info == nullptr) return FailureKind::OutOfMemory;
    ULONG needed = 0;
    const NTSTATUS status = query(handle, ObjectNameInformation, info, room, &needed);
    if (status >= 0) {
      Text name;
      const bool kept = info->Name.Buffer == nullptr ||
                        name.append(TextView(info->Name.Buffer, info->Name.Length / sizeof(wchar_t)));
      std::free(info);
      if (!kept) return FailureKind::OutOfMemory;
      return name;
    }
    std::free(info);
    if (status != kBufferOverflow && status != kInfoLengthMismatch && status != kBufferTooSmall) return Text();
    room = needed > room ? needed : room * 2;
  }
  return Text();
}

}  // namespace piecefile::fs
