/*
 * Reports on the piece sets in a directory, as plain lines or as one JSON document, and turns the
 * outcome into a status number. The directory listing goes through findSets once, and both formats
 * are built from that one result, so choosing JSON changes the text but not the returned status.
 * The helpers only build strings; writing is left to check at the end.
 */
#include "check.h"

#include "output.h"
#include "sets.h"

namespace piecetool {

namespace {

// The separator goes in front of each part but the first, so an empty list gives empty text and a
// single part stands alone.
std::wstring joined(const std::vector<std::wstring>& parts, const std::wstring& separator) {
  std::wstring text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? L"" : separator) + parts[i];
  return text;
}

std::wstring describe(const PieceSet& set) {
  std::vector<std::wstring> notes;
  const std::vector<int> missing = set.missing();
  if (!missing.empty()) {
    std::vector<std::wstring> indices;
    for (int index : missing) {
      // A missing index can still have an entry in sizes; the note then tells an empty piece from
      // one that isn't there.
      const auto piece = set.sizes.find(index);
      indices.push_back(threeDigits(index) + (piece != set.sizes.end() ? L" (empty)" : L""));
    }
    notes.push_back(L"missing " + joined(indices, L" "));
  }
  const std::vector<std::wstring> sizes = set.sizeProblems();
  if (!sizes.empty()) notes.push_back(L"sizes differ: " + joined(sizes, L", "));
  if (notes.empty()) notes.push_back(set.count == 0 ? L"complete (no pieces: an empty file)" : L"complete");
  // Empty pieces listed as missing are not counted as present: a count of 5 with one absent and
  // one empty gives "3 of 5".
  const int present = set.count - static_cast<int>(missing.size());
  return set.outputName() + L"  " + std::to_wstring(present) + L" of " + std::to_wstring(set.count) + L"  " +
         joined(notes, L"; ");
}

std::wstring jsonString(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (wchar_t unit : text) {
    switch (unit) {
      case L'"': quoted += L"\\\""; break;
      case L'\\': quoted += L"\\\\"; break;
      case L'\n': quoted += L"\\n"; break;
      case L'\r': quoted += L"\\r"; break;
      case L'\t': quoted += L"\\t"; break;
      default:
        if (unit < 0x20) {
          wchar_t escaped[8];
          swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(unit));
          quoted += escaped;
        } else {
          quoted += unit;
        }
    }
  }
  return quoted + L"\"";
}

std::wstring numbers(const std::vector<int>& values) {
  std::vector<std::wstring> parts;
  for (int value : values) parts.push_back(std::to_wstring(value));
  return L"[" + joined(parts, L", ") + L"]";
}

std::wstring asJson(const std::wstring& directory, const Sets& found) {
  std::vector<std::wstring> sets;
  for (const PieceSet& set : found.sets) {
    std::vector<int> present;
    std::vector<std::wstring> sizes, problems;
    // sizes gets every entry but present only those above zero, so sizes of 10 for piece 1 and 0
    // for piece 2 give present [1] and two entries in sizes.
    for (const auto& [index, size] : set.sizes) {
      if (size > 0) present.push_back(index);
      sizes.push_back(L"\"" + threeDigits(index) + L"\": " + std::to_wstring(size));
    }
    for (const std::wstring& problem : set.sizeProblems()) problems.push_back(jsonString(problem));
    sets.push_back(L"    {\"name\": " + jsonString(set.outputName()) + L", \"count\": " + std::to_wstring(set.count) +
                   L", \"present\": " + numbers(present) + L", \"missing\": " + numbers(set.missing()) +
                   L", \"sizes\": {" + joined(sizes, L", ") + L"}, \"complete\": " +
                   (set.complete() ? L"true" : L"false") + L", \"sizeProblems\": [" + joined(problems, L", ") + L"]}");
  }
  std::vector<std::wstring> strays;
  for (const Stray& stray : found.strays)
    strays.push_back(L"    {\"name\": " + jsonString(stray.name) + L", \"reason\": " + jsonString(stray.reason) + L"}");
  // The line breaks inside the brackets are added only for a list with entries, so an empty one
  // prints as [].
  return L"{\n  \"directory\": " + jsonString(directory) + L",\n  \"ok\": " + (found.allGood() ? L"true" : L"false") +
         L",\n  \"sets\": [" + (sets.empty() ? L"" : L"\n" + joined(sets, L",\n") + L"\n  ") + L"],\n  \"strays\": [" +
         (strays.empty() ? L"" : L"\n" + joined(strays, L",\n") + L"\n  ") + L"]\n}\n";
}

}  // namespace

int check(const std::wstring& directory, bool json) {
  const Sets found = findSets(listDirectory(directory));
  if (json) {
    write(Stream::Out, asJson(directory, found));
  } else {
    // Strays alone suppress this message, since they get lines of their own below.
    if (found.sets.empty() && found.strays.empty()) write(Stream::Out, L"no pieces in " + directory + L"\n");
    for (const PieceSet& set : found.sets) write(Stream::Out, describe(set) + L"\n");
    for (const Stray& stray : found.strays) write(Stream::Out, stray.name + L"  " + stray.reason + L"\n");
  }
  return found.allGood() ? 0 : 1;
}

}  // namespace piecetool
