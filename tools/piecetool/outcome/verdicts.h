#pragma once
// What a call of divide or assemble came to for each file it was asked to cut and each
// set it was asked to join, judged from listings of both directories before and after the
// call: a piece counts as made by the call only when it is new or changed and of the size
// a cut gives, so that an earlier call's work is never taken for this one's.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sets/sets.h"
#include "sets/snapshot.h"

namespace piecetool {

// The files of a listing by name; directories left out.
using Files = std::map<std::wstring, FileEntry>;
Files filesOf(const std::vector<FileEntry>& entries);

// A file this call wrote: new, or of another size or last-write time than before. A name
// alone would credit the call with pieces an earlier call left.
const FileEntry* madeByCall(const Files& before, const Files& after, const std::wstring& name);

struct CutVerdict {
  enum class Kind { Cut, FitsInOnePiece, TwoGiBOrMore, MoreThan999Pieces, NotCut };
  std::wstring name;
  std::uint64_t size = 0;
  std::uint64_t count = 0;  // the pieces a cut takes
  Kind kind = Kind::NotCut;
  int firstMissing = 0;     // NotCut: the first piece this call did not make
  bool stillThere = false;  // the file is in SOURCE after the call
};

// Every file of the source before the call, by name.
std::vector<CutVerdict> judgeCuts(const Snapshot& before, const Snapshot& after, std::int32_t pieceSize);

struct JoinVerdict {
  enum class Kind { Joined, Incomplete, PieceOf2GiBOrMore, SameOutput, NotJoined };
  PieceSet set;
  Kind kind = Kind::NotJoined;
  const PieceSet* joinedFirst = nullptr;  // SameOutput: the set of that output that was joined
  std::vector<int> piecesLeft;            // the set's pieces still in SOURCE after the call
};

// Every set of the source before the call, as findSets orders them. The verdicts point
// into sets, which must outlive them.
std::vector<JoinVerdict> judgeJoins(const Sets& sets, const Snapshot& before, const Snapshot& after);

}  // namespace piecetool
