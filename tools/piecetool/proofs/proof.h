#pragma once
// Something kept beside a set of pieces that tells whether bytes are the set's: a checksum
// file (proofs/checksums/) or recovery data (proofs/recovery/). Each plays the same part:
// made after a cut from pieces compared with their source, checked before a join, used to
// verify the joined file, deleted with the pieces. divide and assemble take every proof
// through the same steps (proofs/steps.h), so that a third kind would be one more
// implementation of this, not more flags.
#include <set>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "sets/plan.h"
#include "sets/sets.h"

namespace piecetool {

// The directories of a call, as the library reads them.
struct CallDirectories {
  std::wstring source, destination;
  bool same = false;  // one directory, however spelt
};

// What the steps found, said once the work is done, in this order: what was made, what
// was not done (one line each), and why nothing was joined.
struct Findings {
  std::vector<std::wstring> notes, problems, refusals;
};

class Proof {
 public:
  virtual ~Proof() = default;

  // divide, after the call: made beside the pieces of each cut whose pieces the call wrote,
  // from pieces compared with their source, in the order of cuts. The source of each cut
  // named in deleting is deleted through the handle that read it, once this proof is in
  // place. Returns the cuts it was made for.
  virtual std::set<std::wstring> makeAfterCut(const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                                              const std::set<std::wstring>& deleting, Findings& findings) = 0;

  // assemble, before the sets are looked at: mends the pieces it can. False when nothing
  // may be joined; it has said why.
  virtual bool mendBeforeJoin(const std::wstring& /*source*/, std::vector<std::wstring>& /*problems*/) { return true; }
  // assemble, before the call: the pieces of the sets to be joined checked against it. A
  // refusal keeps every set from being joined.
  virtual void checkBeforeJoin(const std::wstring& /*source*/, const std::vector<PieceSet>& /*joins*/,
                               Findings& /*findings*/) {}
  // Whether it stands beside any set of the source: then piecetool deletes the pieces
  // itself, each set's only once its joined file is proven.
  virtual bool presentFor(const std::vector<PieceSet>& joins, const std::vector<FileEntry>& entries) const = 0;
  // After the call, when pieces are to be deleted: the joined files it finds wrong, added
  // to disproven (by output name), each said.
  virtual void checkJoinedFiles(const CallDirectories& /*call*/, const std::vector<PieceSet>& /*joins*/,
                                std::set<std::wstring>& /*disproven*/, std::vector<std::wstring>& /*problems*/) {}

  // The steps of one joined set (finishJoins in proofs/steps.h), where it has a word to say.
  // Whether it can vouch for the set at all; false keeps its pieces, said why.
  virtual bool vouchesFor(const PieceSet& /*set*/, std::vector<std::wstring>& /*problems*/) const { return true; }
  // Whether it checks the joined file itself: its SHA-256 is then read.
  virtual bool checksJoinedFile(const PieceSet& /*set*/) const { return false; }
  // Whether a piece read again before its deletion still has the SHA-256 it gives.
  virtual bool pieceMatches(const PieceSet& /*set*/, const std::wstring& /*name*/, const std::string& /*sha256*/) const {
    return true;
  }
  // Whether the joined file is what it says; false keeps the pieces, said why.
  virtual bool joinedMatches(const PieceSet& /*set*/, const std::string& /*sha256*/,
                             std::vector<std::wstring>& /*problems*/) const {
    return true;
  }
  // Put in place beside the joined file; false keeps the pieces, said why.
  virtual bool placeBesideJoined(const CallDirectories& /*call*/, const PieceSet& /*set*/, bool /*deleting*/,
                                 std::vector<std::wstring>& /*problems*/) {
    return true;
  }
  // Once the pieces of a set are deleted: its own files beside them.
  virtual void removeWithPieces(const CallDirectories& /*call*/, const PieceSet& /*set*/,
                                std::vector<std::wstring>& /*problems*/) {}
  // Once every set is finished.
  virtual void afterJoins(const CallDirectories& /*call*/, bool /*deleting*/, Findings& /*findings*/) {}
};

}  // namespace piecetool
