#include "proofs/checksums/format.h"

#include <windows.h>

#include <optional>
#include <string_view>

#include "platform/output.h"

namespace piecetool {

namespace {

constexpr std::size_t kHexDigits = 64;
constexpr std::string_view kTag = "SHA256";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isHex(std::string_view text) {
  if (text.size() != kHexDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string lowered(std::string_view hex) {
  std::string lower(hex);
  for (char& c : lower)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// What a C string of these bytes holds: sha256sum reads an unescaped name only up to a NUL.
std::string_view upToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// An escaped name: \\, \n and \r stand for themselves; any other escape, a backslash at the
// end or a NUL make the line one sha256sum does not take.
std::optional<std::string> unescaped(std::string_view text) {
  std::string name;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\0') return std::nullopt;
    if (c != '\\') {
      name += c;
      continue;
    }
    if (++at == text.size()) return std::nullopt;
    switch (text[at]) {
      case '\\': name += '\\'; break;
      case 'n': name += '\n'; break;
      case 'r': name += '\r'; break;
      default: return std::nullopt;
    }
  }
  return name;
}

std::optional<std::string> nameOf(std::string_view text, bool escaped) {
  if (escaped) return unescaped(text);
  return std::string(upToNul(text));
}

// The name as it is found in the checksum file's own directory: "./" (and "././", ".//")
// is that directory; a name that is not UTF-8 is no name Windows can have.
std::wstring inThisDirectory(std::string_view name) {
  while (name.size() > 2 && name[0] == '.' && name[1] == '/') {
    name.remove_prefix(2);
    while (!name.empty() && name[0] == '/') name.remove_prefix(1);
  }
  if (name.empty()) return std::wstring();
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()),
                                        nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), &wide[0], units);
  return wide;
}

struct Parsed {
  std::string hex;
  std::string name;
};

// "NAME) = HEX", after "SHA256 (": the name runs to the last ")".
std::optional<Parsed> tagged(std::string_view rest, bool escaped) {
  const std::size_t close = rest.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::size_t at = close + 1;
  while (at < rest.size() && isBlank(rest[at])) ++at;
  if (at == rest.size() || rest[at] != '=') return std::nullopt;
  ++at;
  while (at < rest.size() && isBlank(rest[at])) ++at;
  const std::string_view hex = upToNul(rest.substr(at));
  if (!isHex(hex)) return std::nullopt;
  auto name = nameOf(rest.substr(0, close), escaped);
  if (!name) return std::nullopt;
  return Parsed{lowered(hex), std::move(*name)};
}

// A file's lines are either "HEX NAME" (one blank, as md5 -r writes them) or "HEX  NAME" and
// "HEX *NAME"; the first such line decides, and the other kind is then not a checksum line
// (or, for "HEX  NAME" in a file of the first kind, a name that starts with a blank).
enum class Spacing { Undecided, Two, One };

std::optional<Parsed> untagged(std::string_view line, bool escaped, Spacing& spacing) {
  if (line.size() < kHexDigits + 2) return std::nullopt;
  const std::string_view hex = line.substr(0, kHexDigits);
  if (!isBlank(line[kHexDigits]) || !isHex(hex)) return std::nullopt;
  std::string_view rest = line.substr(kHexDigits + 1);
  if (rest.size() == 1 || (rest[0] != ' ' && rest[0] != '*')) {
    if (spacing == Spacing::Two) return std::nullopt;
    spacing = Spacing::One;
  } else if (spacing != Spacing::One) {
    spacing = Spacing::Two;
    rest.remove_prefix(1);
  }
  auto name = nameOf(rest, escaped);
  if (!name) return std::nullopt;
  return Parsed{lowered(hex), std::move(*name)};
}

std::optional<Parsed> parsed(std::string_view line, Spacing& spacing) {
  std::size_t at = 0;
  while (at < line.size() && isBlank(line[at])) ++at;
  const bool escaped = at < line.size() && line[at] == '\\';
  if (escaped) ++at;
  line.remove_prefix(at);
  if (line.substr(0, kTag.size()) == kTag) {
    line.remove_prefix(kTag.size());
    if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
    if (line.empty() || line[0] != '(') return std::nullopt;
    return tagged(line.substr(1), escaped);
  }
  return untagged(line, escaped, spacing);
}

}  // namespace

std::vector<ChecksumLine> parseChecksumLines(const std::string& text) {
  std::vector<ChecksumLine> lines;
  Spacing spacing = Spacing::Undecided;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (auto found = parsed(line, spacing)) lines.push_back({std::move(found->hex), inThisDirectory(found->name)});
  }
  return lines;
}

std::string formatChecksumLines(const std::vector<ChecksumLine>& lines) {
  std::string text;
  for (const ChecksumLine& line : lines) {
    const std::string name = toUtf8(line.name);
    if (name.find_first_of("\\\n\r") == std::string::npos) {
      text += line.hex + "  " + name + "\n";
      continue;
    }
    text += "\\" + line.hex + "  ";
    for (char c : name) {
      if (c == '\\') text += "\\\\";
      else if (c == '\n') text += "\\n";
      else if (c == '\r') text += "\\r";
      else text += c;
    }
    text += "\n";
  }
  return text;
}

}  // namespace piecetool
