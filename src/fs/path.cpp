#include "fs/path.h"

#include <windows.h>

#include <utility>

#include "fs/last_error.h"

namespace piecefile::fs {

namespace {

constexpr TextView kLongPrefix = L"\\\\?\\";
constexpr TextView kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr TextView kDevicePrefix = L"\\\\.\\";
constexpr TextView kUncPrefix = L"\\\\";

// GetFullPathNameW of text, or an empty text when Win32 cannot make one.
Result<Text> fullPathName(const Text& text) noexcept {
  Text full;
  DWORD capacity = MAX_PATH;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!full.resize(capacity)) return FailureKind::OutOfMemory;
    const DWORD length = GetFullPathNameW(text.c_str(), capacity + 1, full.data(), nullptr);
    if (length == 0) {
      if (lastErrorIsMemory()) return FailureKind::OutOfMemory;
      return Text();
    }
    if (length <= capacity) {
      if (!full.resize(length)) return FailureKind::OutOfMemory;
      return full;
    }
    capacity = length;  // too small: length is the size needed, terminator included
  }
  return Text();  // the current directory keeps changing under us
}

}  // namespace

Result<Path> Path::of(TextView directory, TextView name) noexcept {
  auto joined = join({directory, name});
  if (!joined) return joined.status().failure();
  if (startsWith(*joined, kLongPrefix)) return Path(std::move(*joined), Form::File);

  auto full = fullPathName(*joined);
  if (!full) return full.status().failure();
  if (full->empty()) return Path(Text(), Form::Unusable);
  if (startsWith(*full, kDevicePrefix)) return Path(std::move(*full), Form::Device);

  auto prefixed = startsWith(*full, kUncPrefix) ? join({kLongUncPrefix, slice(*full, kUncPrefix.size())})
                                                : join({kLongPrefix, *full});
  if (!prefixed) return prefixed.status().failure();
  return Path(std::move(*prefixed), Form::File);
}

}  // namespace piecefile::fs
