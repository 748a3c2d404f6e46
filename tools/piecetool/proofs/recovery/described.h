#pragma once
// What piecetool says of a set's recovery data: in check's line, in --json, and in the
// messages of repair and assemble.
#include <string>

#include "proofs/recovery/found.h"

namespace piecetool {

// "repairable: 2 pieces bad (002 missing, 003 damaged), 251 slices to rebuild, the
// recovery data holds 255 (any 1 whole piece)", and the like.
std::wstring describeRecovery(const SetRecovery& recovery, const par2::RecoveryFiles& files);

// "2 pieces bad (002 missing, 003 damaged), 251 slices to rebuild, and its recovery data
// holds 255": why a set cannot be repaired, or what a repair rebuilt.
std::wstring badPieces(const SetRecovery& recovery);

// What keeps a set from being rebuilt now though it may be mendable: pieces that cannot be
// read, pieces whose recovery data contradicts itself, other files of its recovery set
// that are not whole ("notes.txt is missing, and its recovery data needs it whole").
std::vector<std::wstring> blocks(const SetRecovery& recovery);

// The "recovery" member of a set in check --json: null, or an object.
std::wstring recoveryJson(const SetRecovery* recovery, const par2::RecoveryFiles& files);

}  // namespace piecetool
