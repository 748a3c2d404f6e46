#pragma once
// Recovery data in PAR 2.0 as a proof (proofs/proof.h). After a cut it is made from the
// pieces compared byte for byte with their source (proofs/recovery/after_cut.h); before a
// join it mends what it can (proofs/recovery/repairs.h), and a complete set that differs
// from it and cannot be mended keeps everything from being joined, unless --force; when
// the pieces are to be deleted, each joined file is read back against it and its files go
// once the pieces are gone (proofs/recovery/after_join.h).
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/hashing.h"
#include "proofs/proof.h"
#include "proofs/recovery/after_join.h"
#include "text/options.h"

namespace piecetool {

class RecoveryProof : public Proof {
 public:
  // divide: PERCENT of the data; assemble: 0. The files reach the disk before they take
  // their names when the sources are to be deleted.
  RecoveryProof(const Options& options, HMODULE library, ByteCounter counter)
      : options_(options), library_(library), counter_(counter) {}

  std::set<std::wstring> makeAfterCut(const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                                      const std::set<std::wstring>& deleting, Findings& findings) override;
  bool mendBeforeJoin(const std::wstring& source, std::vector<std::wstring>& problems) override;
  bool presentFor(const std::vector<PieceSet>& joins, const std::vector<FileEntry>& entries) const override;
  void checkJoinedFiles(const CallDirectories& call, const std::vector<PieceSet>& joins,
                        std::set<std::wstring>& disproven, std::vector<std::wstring>& problems) override;
  void afterJoins(const CallDirectories& call, bool deleting, Findings& findings) override;

 private:
  const Options& options_;
  HMODULE library_;
  ByteCounter counter_;
  mutable bool present_ = false;  // PAR2 files in the source before the call
  JoinedRecovery joined_;
};

}  // namespace piecetool
