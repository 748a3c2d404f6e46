#pragma once
// The steps every proof (proofs/proof.h) takes part in after a call, so that no input is
// deleted before its bytes are known to be in place: piecetool calls the DLL without
// deleting whenever a proof takes part, then checks, and deletes each input itself
// through the handle that read it for the check, as the library would (held with no
// sharing from the check to the deletion).
#include <string>
#include <vector>

#include "platform/hashing.h"
#include "proofs/proof.h"

namespace piecetool {

// After DIVIDEFILE: each proof, in order, made for the cuts. With deleteSources, the last
// proof deletes each source once every proof is in place for its cut. Each proof is given
// first the cuts that every proof before it was made for, then the others.
void makeAfterCut(const std::vector<Proof*>& proofs, const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                  bool deleteSources, Findings& findings);

// After ASSEMBLEFILE: each joined set of joins checked by the proofs that stand beside
// it, and their files put beside the joined file. With deletePieces, the pieces of each
// set are read again, held, and deleted when they make the joined file (and match what
// the proofs say of them), and only once every proof has vouched for the joined file and
// is in place beside it; then the proofs' own files go. Each set is finished, or left
// whole, on its own; the sets that a proof finds wrong as a whole last, never deleted.
void finishJoins(const std::vector<Proof*>& proofs, const CallDirectories& call, const std::vector<PieceSet>& joins,
                 bool deletePieces, ByteCounter counter, Findings& findings);

}  // namespace piecetool
