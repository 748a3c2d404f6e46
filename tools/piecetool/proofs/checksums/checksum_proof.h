#pragma once
// The checksum file as a proof (proofs/proof.h): NAME.sha256 beside the pieces
// (proofs/checksums/file.h). After a cut it is written from pieces read and found to hold
// the source's bytes; before a join the pieces are read against it; the joined file is
// checked against its whole-file line, and the file goes beside the joined file (moved
// there when the pieces are deleted).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/hashing.h"
#include "proofs/checksums/file.h"
#include "proofs/checksums/pieces.h"
#include "proofs/proof.h"

namespace piecetool {

class ChecksumProof : public Proof {
 public:
  explicit ChecksumProof(ByteCounter counter) : counter_(counter) {}

  std::set<std::wstring> makeAfterCut(const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                                      const std::set<std::wstring>& deleting, Findings& findings) override;

  // "movie.avi: 002 damaged" for every damaged piece; unless force, a refusal for those and
  // for each checksum file that is there but cannot be read.
  void checkBeforeJoin(const std::wstring& source, const std::vector<PieceSet>& joins, Findings& findings) override;
  bool presentFor(const std::vector<PieceSet>& joins, const std::vector<FileEntry>& entries) const override;

  bool vouchesFor(const PieceSet& set, std::vector<std::wstring>& problems) const override;
  bool checksJoinedFile(const PieceSet& set) const override;
  bool pieceMatches(const PieceSet& set, const std::wstring& name, const std::string& sha256) const override;
  bool joinedMatches(const PieceSet& set, const std::string& sha256, std::vector<std::wstring>& problems) const override;
  bool placeBesideJoined(const CallDirectories& call, const PieceSet& set, bool deleting,
                         std::vector<std::wstring>& problems) override;
  void removeWithPieces(const CallDirectories& call, const PieceSet& set, std::vector<std::wstring>& problems) override;

  // Joins even where pieces differ or a checksum file cannot be read (assemble --force).
  bool force = false;

 private:
  // The checksum file of a set, read before the join; null where it has none.
  const std::optional<ChecksumFile>* fileOf(const PieceSet& set) const;

  ByteCounter counter_;
  std::map<std::wstring, SetChecks> checks_;  // by output, for the sets of checkBeforeJoin
};

}  // namespace piecetool
