/*
 * Judges whether a UTF-8 name can stand as one Windows file name, and gives the reason when it
 * cannot. The text is first decoded strictly to UTF-16, the units in which the later tests compare
 * and count. Where several problems hold, the order of the tests decides which is reported.
 */
#include "par2/format/file_names.h"

#include <cstdint>

namespace par2 {

bool utf8ToUtf16(const std::string& utf8, std::u16string& units) {
  units.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    std::uint32_t value = 0;
    std::size_t length = 0;
    // The smallest value that needs this many bytes; C0 AF decodes to 0x2F, below 0x80, and so
    // cannot pass as a slash.
    std::uint32_t least = 0;
    if (lead < 0x80) { value = lead; length = 1; }
    else if ((lead & 0xE0) == 0xC0) { value = lead & 0x1F; length = 2; least = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { value = lead & 0x0F; length = 3; least = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { value = lead & 0x07; length = 4; least = 0x10000; }
    else return false;
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // fails here. On failure units keeps what was decoded so far.
    if (at + length > utf8.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(utf8[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    // A surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
    if (value >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(value);
    }
    at += length;
  }
  return true;
}

namespace {

char16_t upper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit; }

// Only text is folded, and only in a to z, so word must be given in capitals.
bool sameLetters(const std::u16string& text, const char16_t* word) {
  std::size_t at = 0;
  for (; word[at] != 0; ++at)
    if (at >= text.size() || upper(text[at]) != word[at]) return false;
  return at == text.size();
}

// Win32 takes a name for a device by the part before its first dot, blanks at its end
// dropped: "con.txt", "COM1 .log" and "aux" all open the device.
bool isDeviceName(const std::u16string& name) {
  // Without a dot, find gives npos and substr takes the whole name.
  std::u16string base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  static const char16_t* const kPlain[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$", u"CLOCK$"};
  for (const char16_t* word : kPlain)
    if (sameLetters(base, word)) return true;
  if (base.size() != 4) return false;
  const std::u16string stem = base.substr(0, 3);
  if (!sameLetters(stem, u"COM") && !sameLetters(stem, u"LPT")) return false;
  // Digits, and the superscripts 1, 2 and 3 that Windows takes for digits here.
  const char16_t last = base[3];
  return (last >= u'0' && last <= u'9') || last == u'\u00B9' || last == u'\u00B2' || last == u'\u00B3';
}

}  // namespace

NameProblem checkBareName(const std::string& utf8) {
  std::u16string name;
  if (!utf8ToUtf16(utf8, name)) return NameProblem::NotUtf8;
  if (name.empty() || name == u"." || name == u"..") return NameProblem::Empty;
  NameProblem found = NameProblem::None;
  // The loop runs on after a forbidden character or a NUL, because a separator further on outranks
  // both: "a?b/c" is Path. A NUL likewise replaces Forbidden.
  for (char16_t unit : name) {
    if (unit == u'\\' || unit == u'/' || unit == u':') return NameProblem::Path;
    if (unit == 0) found = NameProblem::Nul;
    else if (found == NameProblem::None && (unit < 0x20 || unit == u'<' || unit == u'>' || unit == u'"' ||
                                           unit == u'|' || unit == u'?' || unit == u'*'))
      found = NameProblem::Forbidden;
  }
  if (found != NameProblem::None) return found;
  if (name.back() == u'.' || name.back() == u' ') return NameProblem::TrailingDotOrBlank;
  if (isDeviceName(name)) return NameProblem::Device;
  // Counted in UTF-16 units, so a character beyond U+FFFF counts as two.
  if (name.size() > kLongestName) return NameProblem::TooLong;
  return NameProblem::None;
}

}  // namespace par2
