#pragma once
// The sets of pieces in a directory, found the way ASSEMBLEFILE finds them: the same
// piece-name code, exact names (letter case included), empty files ignored.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"

namespace piecetool {

struct PieceSet {
  std::wstring stem, countText, tail;
  int count = 0;
  std::map<int, std::uint64_t> sizes;  // index -> size of every piece 1..count present, empty ones included

  std::wstring outputName() const { return stem + tail; }
  std::wstring pieceName(int index) const;  // "movie." "003" "002" "avi"
  // The set's piece names with the index left open: "movie.003nnnavi".
  std::wstring pattern() const { return stem + countText + L"nnn" + tail; }
  std::vector<int> missing() const;  // 1..count not present or empty: ASSEMBLEFILE does not see empty files
  // Present pieces of 2 GiB or more, which ASSEMBLEFILE never lists either.
  std::vector<int> tooLarge() const;
  bool complete() const { return missing().empty() && tooLarge().empty(); }
  // The counts of the other complete sets that join into the same output name (letter
  // case aside, as the file system takes it); a complete set only. ASSEMBLEFILE joins the
  // first of them the directory lists and reports the others as an error.
  std::vector<std::wstring> sameOutputAs;
  // Where the directory listed this set's first piece: which of colliding sets is joined.
  std::size_t firstListed = static_cast<std::size_t>(-1);
  // Sizes that a cut by one piece size never gives: pieces 1..count-1 of different sizes,
  // or a last piece larger than the others. Each as "002 is 1000 bytes, expected 4096".
  std::vector<std::wstring> sizeProblems() const;
  std::uint64_t bytes() const;  // what joining the present pieces writes
};

// A file shaped like a piece that belongs to no set ASSEMBLEFILE would join.
struct Stray {
  std::wstring name;
  std::wstring reason;
};

struct Sets {
  std::vector<PieceSet> sets;  // by output name, then count
  std::vector<Stray> strays;   // by name
  bool allGood() const;
};

Sets findSets(const std::vector<FileEntry>& entries);

// "7" -> "007", as in piece names.
std::wstring threeDigits(int value);

// The name of piece index of a set, by the library's own piece-name code.
std::wstring pieceName(std::wstring_view stem, std::wstring_view countText, int index, std::wstring_view tail);

}  // namespace piecetool
