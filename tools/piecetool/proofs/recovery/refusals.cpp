/*
 * Turns a refused recovery set into two pieces of text for the user: what is wrong, and why.
 * refusalWords picks them by the set's problem and, for a bad name, by its nameProblem as well.
 * Names taken from the PAR2 file pass through shownName first, so that ASCII control characters in
 * them are written out as visible text.
 */
#include "proofs/recovery/refusals.h"

#include <cstdio>

#include "platform/output.h"

namespace piecetool {

namespace {

constexpr std::size_t kShownUnits = 80;

std::wstring hexUnit(const wchar_t* format, unsigned value) {
  // Even a full 32-bit value fits: "<U+FFFFFFFF>" takes 12 characters and the terminator.
  wchar_t text[16];
  std::swprintf(text, 16, format, value);
  return text;
}

}  // namespace

std::wstring shownName(const std::string& utf8) {
  std::u16string units;
  std::wstring shown;
  if (par2::utf8ToUtf16(utf8, units)) {
    for (char16_t unit : units) {
      if (unit == 0) shown += L"<NUL>";
      else if (unit < 0x20 || unit == 0x7F) shown += hexUnit(L"<U+%04X>", unit);
      else shown += static_cast<wchar_t>(unit);
    }
  } else {
    // One byte that is not valid UTF-8 puts the whole name here, so its well-formed letters beyond
    // ASCII are also shown byte by byte.
    for (char byte : utf8) {
      // Where char is signed, byte 0xFF would widen to 0xFFFFFFFF and print as eight digits; the
      // cast keeps it at <0xFF>.
      const auto value = static_cast<unsigned char>(byte);
      if (value >= 0x20 && value < 0x7F) shown += static_cast<wchar_t>(value);
      else shown += hexUnit(L"<0x%02X>", value);
    }
  }
  // Measured after the escapes are written, so one NUL uses 5 of the 80 units. With the dots and
  // the quotes the result has at most 85.
  if (shown.size() > kShownUnits) shown = shown.substr(0, kShownUnits) + L"...";
  return L"'" + shown + L"'";
}

std::pair<std::wstring, std::wstring> refusalWords(const par2::RecoverySet& set) {
  using par2::NameProblem;
  using par2::SetProblem;
  // What problemValue means depends on the problem, so value is used only where it is a file's
  // size.
  const std::wstring value = std::to_wstring(set.problemValue), size = std::to_wstring(set.sliceSize);
  switch (set.problem) {
    case SetProblem::None: break;
    case SetProblem::NoFiles: return {L"no usable recovery data", L"its main packet lists no file"};
    case SetProblem::FileListedTwice: return {L"no usable recovery data", L"its main packet lists one file twice"};
    case SetProblem::FileUndescribed:
      return {L"no usable recovery data", L"a file of its main packet is described in none of the PAR2 files here"};
    case SetProblem::SliceSizeUnusable:
      return {L"no usable recovery data", L"its slice size, " + size + L" bytes, is no multiple of 4 above 0"};
    // Here problemValue is the limit in bytes, and the shift turns it into MiB: 67108864 >> 20 is
    // 64.
    case SetProblem::SliceSizeTooLarge:
      return {L"no usable recovery data", L"its slices of " + size + L" bytes are larger than the " +
                                              std::to_wstring(set.problemValue >> 20) +
                                              L" MiB that piecetool holds in memory for one"};
    case SetProblem::SliceSizeBeyondFiles:
      return {L"no usable recovery data",
              L"its slices of " + size + L" bytes are larger than its largest file, of " + value + L" bytes"};
    case SetProblem::TooManySlices:
      return {L"no usable recovery data", L"its files make more than the 32768 slices PAR 2.0 allows"};
    case SetProblem::BadName: {
      const std::wstring name = shownName(set.problemName);
      switch (set.nameProblem) {
        case NameProblem::None: break;
        case NameProblem::Path: return {L"names a file outside the directory", name};
        case NameProblem::Empty: return {L"names no file", name};
        case NameProblem::NotUtf8: return {L"names a file in bytes that are no UTF-8 text", name};
        case NameProblem::Nul:
          return {L"names a file Windows reads as another", name + L" holds a NUL, where Windows ends a name"};
        case NameProblem::TrailingDotOrBlank:
          return {L"names a file Windows reads as another", name + L" ends in a dot or a blank, which Windows drops"};
        case NameProblem::Forbidden:
          return {L"names a file Windows cannot hold", name + L" has a character no Windows name may have"};
        case NameProblem::Device: return {L"names a device, not a file", name};
        // The shown name is cut short, so the full length is counted again from problemName, in
        // UTF-16 units: a character above U+FFFF counts as two.
        case NameProblem::TooLong: {
          std::u16string units;
          par2::utf8ToUtf16(set.problemName, units);
          return {L"names a file longer than any Windows name",
                  name + L" is " + std::to_wstring(units.size()) + L" characters, and 255 is the most"};
        }
      }
      break;
    }
  }
  // Reached for None in either switch and for a value without a case, so the caller gets words for
  // every set.
  return {L"no usable recovery data", L"it cannot be used"};
}

}  // namespace piecetool
