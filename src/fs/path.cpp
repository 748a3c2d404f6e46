#include "fs/path.h"

#include <windows.h>

#include <utility>

#include "fs/last_error.h"

namespace piecefile::fs {

namespace {

constexpr TextView kLongPrefix = L"\\\\?\\";
constexpr TextView kNativePrefix = L"\\??\\";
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

bool isDriveLetter(wchar_t unit) noexcept { return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z'); }

// "X:\..." or "X:" alone: what follows "\\.\" in a drive path of the device namespace.
bool isDrivePath(TextView text) noexcept {
  return text.size() >= 2 && isDriveLetter(text[0]) && text[1] == L':' && (text.size() == 2 || text[2] == L'\\');
}

Result<Text> endingInSeparator(TextView text) noexcept {
  Text copy;
  if (!copy.append(text)) return FailureKind::OutOfMemory;
  if ((copy.empty() || copy.view().back() != L'\\') && !copy.append(L'\\')) return FailureKind::OutOfMemory;
  return copy;
}

}  // namespace

Result<Directory> Directory::verbatim(TextView longPath) noexcept {
  auto text = endingInSeparator(longPath);
  if (!text) return text.status().failure();
  return Directory(std::move(*text), Form::Verbatim);
}

Result<Directory> Directory::resolve(TextView given) noexcept {
  if (startsWith(given, kLongPrefix)) return verbatim(given);
  if (startsWith(given, kNativePrefix)) {
    auto longForm = join({kLongPrefix, slice(given, kNativePrefix.size())});
    if (!longForm) return longForm.status().failure();
    return verbatim(*longForm);
  }

  Text text;
  if (!text.append(given)) return FailureKind::OutOfMemory;
  auto full = fullPathName(text);
  if (!full) return full.status().failure();
  if (full->empty()) return Directory(Text(), Form::Unusable);
  if (startsWith(*full, kLongPrefix)) return verbatim(*full);  // "//?/..." as Win32 reads it

  Form form = Form::Win32;
  TextView absolute = *full;
  if (startsWith(absolute, kDevicePrefix)) {
    const TextView inside = slice(absolute, kDevicePrefix.size());
    if (isDrivePath(inside)) absolute = inside;
    else form = Form::Device;
  }
  auto resolved = endingInSeparator(absolute);
  if (!resolved) return resolved.status().failure();
  return Directory(std::move(*resolved), form);
}

Result<Path> Path::of(const Directory& directory, TextView name) noexcept {
  if (directory.form_ == Directory::Form::Unusable) return Path(Text(), Form::Unusable);
  auto joined = join({directory.text(), name});
  if (!joined) return joined.status().failure();
  if (directory.form_ == Directory::Form::Verbatim) return Path(std::move(*joined), Form::File);
  if (directory.form_ == Directory::Form::Device) return Path(std::move(*joined), Form::Device);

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
