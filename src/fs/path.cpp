#include "fs/path.h"

#include <windows.h>

#include <utility>

#include "fs/filled_text.h"

namespace piecefile::fs {

namespace {

constexpr TextView kLongPrefix = L"\\\\?\\";
constexpr TextView kNativePrefix = L"\\??\\";
constexpr TextView kLongUncPrefix = L"\\\\?\\UNC\\";
constexpr TextView kDevicePrefix = L"\\\\.\\";
constexpr TextView kUncPrefix = L"\\\\";

// GetFullPathNameW of text, or an empty text when Win32 cannot make one.
Result<Text> fullPathName(const Text& text) noexcept {
  return filledText([&](DWORD room, wchar_t* into) { return GetFullPathNameW(text.c_str(), room, into, nullptr); });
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

namespace {

bool isSeparator(wchar_t unit) noexcept { return unit == L'\\' || unit == L'/'; }

// "X:" of a drive path, or "\\server\share" of a UNC one: what a rooted path ("\x") is
// rooted in.
TextView rootOf(TextView current) noexcept {
  if (current.size() >= 2 && current[1] == L':') return slice(current, 0, 2);
  std::size_t at = 2, separators = 0;
  while (at < current.size() && !(isSeparator(current[at]) && ++separators == 2)) ++at;
  return slice(current, 0, at);
}

// text made absolute against current, as Win32 would against that current directory; a
// text that does not depend on the current directory as it is.
Result<Text> againstCurrent(TextView text, TextView current) noexcept {
  auto joinedWith = [&](TextView base, TextView rest) -> Result<Text> {
    const bool separated = !base.empty() && isSeparator(base.back());
    return join({base, separated ? TextView() : TextView(L"\\"), rest});
  };
  const bool drive = text.size() >= 2 && isDriveLetter(text[0]) && text[1] == L':';
  if (current.empty() || (!text.empty() && isSeparator(text[0]) && text.size() >= 2 && isSeparator(text[1])) ||
      (drive && text.size() >= 3 && isSeparator(text[2]))) {
    return join({text});  // absolute, UNC or a device: no current directory in it
  }
  if (drive) {
    // "X:name": relative to the current directory of drive X, which is ours only on our drive.
    const bool ours = current.size() >= 2 && current[1] == L':' && ((current[0] | 0x20) == (text[0] | 0x20));
    if (!ours) return join({text});
    return joinedWith(current, slice(text, 2));
  }
  if (!text.empty() && isSeparator(text[0])) return join({rootOf(current), text});
  return joinedWith(current, text);
}

}  // namespace

Result<Directory::Resolver> Directory::Resolver::now() noexcept {
  auto current = filledText([](DWORD room, wchar_t* into) { return GetCurrentDirectoryW(room, into); });
  if (!current) return current.status().failure();
  // A host may have set it in the \\?\ form; texts are joined to it as Win32 paths.
  if (startsWith(*current, kLongUncPrefix) || startsWith(*current, kLongPrefix)) {
    const bool unc = startsWith(*current, kLongUncPrefix);
    auto plain = unc ? join({kUncPrefix, slice(*current, kLongUncPrefix.size())})
                     : join({slice(*current, kLongPrefix.size())});
    if (!plain) return plain.status().failure();
    return Resolver(std::move(*plain));
  }
  return Resolver(std::move(*current));
}

Result<Directory> Directory::Resolver::resolve(TextView text) const noexcept {
  if (startsWith(text, kLongPrefix) || startsWith(text, kNativePrefix)) return Directory::resolve(text);
  auto absolute = againstCurrent(text, current_);
  if (!absolute) return absolute.status().failure();
  return Directory::resolve(*absolute);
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
