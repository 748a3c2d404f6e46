#include "fs/mark.h"

#include <windows.h>

#include "fs/attributes.h"

namespace piecefile::fs {

namespace {

// 2098-07-05 12:34:56 UTC, on the two-second grid of FAT's times.
constexpr std::uint64_t kMarkTime = 0x22dc589a2c75800ull;
constexpr std::uint64_t kOneDay = 24ull * 60 * 60 * 10'000'000;
constexpr std::uint32_t kMarkAttributes = kHidden | kSystem;

bool nearTheMark(std::uint64_t time) noexcept {
  return time + kOneDay >= kMarkTime && time <= kMarkTime + kOneDay;
}

LARGE_INTEGER ticks(std::uint64_t value) noexcept {
  LARGE_INTEGER result;
  result.QuadPart = static_cast<LONGLONG>(value);
  return result;
}

std::uint64_t ticksOf(LARGE_INTEGER value) noexcept { return static_cast<std::uint64_t>(value.QuadPart); }

}  // namespace

bool carriesOurMark(std::uint32_t attributes, EntryTimes times) noexcept {
  return (attributes & kMarkAttributes) == kMarkAttributes && (nearTheMark(times.creation) || nearTheMark(times.lastAccess));
}

std::uint32_t markAttributes() noexcept { return kMarkAttributes; }

bool markAsOurs(RawHandle handle, std::uint32_t attributesNow) noexcept {
  // Times of 0 stay as they are. A directory's attribute is the file system's own to set.
  FILE_BASIC_INFO marked{};
  marked.CreationTime = ticks(kMarkTime);
  marked.LastAccessTime = ticks(kMarkTime);
  marked.FileAttributes = (attributesNow & ~(kDirectory | FILE_ATTRIBUTE_NORMAL)) | kMarkAttributes;
  return SetFileInformationByHandle(handle, FileBasicInfo, &marked, sizeof marked) != 0;
}

bool dropOurMark(RawHandle handle) noexcept {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t at = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  FILE_BASIC_INFO plain{};
  plain.CreationTime = ticks(at);
  plain.LastAccessTime = ticks(at);
  plain.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  return SetFileInformationByHandle(handle, FileBasicInfo, &plain, sizeof plain) != 0;
}

bool carriesOurMarkNow(RawHandle handle) noexcept {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  return carriesOurMark(basic.FileAttributes, {ticksOf(basic.CreationTime), ticksOf(basic.LastAccessTime)});
}

}  // namespace piecefile::fs
