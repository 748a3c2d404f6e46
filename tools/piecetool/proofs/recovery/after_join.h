#pragma once
// assemble --delete for sets with recovery data: their pieces may go only once the joined
// file is known to hold what the recovery data says they held (every piece's MD5, read
// back from the joined file), and their recovery files only once the pieces are gone, each
// held with no sharing, read again and found to be the very bytes that were checked.
#include <map>
#include <string>
#include <vector>

#include "par2/platform/md5.h"
#include "platform/hashing.h"
#include "sets/sets.h"

namespace piecetool {

struct JoinedRecovery {
  std::map<std::wstring, bool> verified;  // by output: whether the joined file matches its recovery data
  std::map<std::wstring, std::vector<std::pair<std::wstring, par2::Digest>>> files;  // by output: its PAR2 files
  // By PAR2 file: the names of every file that any recovery set with packets in it covers.
  // A PAR2 file stays while one of them is still in the source: another set needs it.
  std::map<std::wstring, std::vector<std::wstring>> covers;
};

// After ASSEMBLEFILE: every joined set of source that has recovery data, its joined file
// in destination read against it. Problems are added for those that do not match.
JoinedRecovery checkJoined(const std::wstring& source, const std::wstring& destination,
                           const std::vector<PieceSet>& joins, ByteCounter counter,
                           std::vector<std::wstring>& problems);

// Once the pieces are deleted: the recovery files of every verified set whose pieces are
// all gone from source, but for those that hold recovery data of a file still there (each
// said in notes, with why).
void removeRecoveryFiles(const std::wstring& source, const JoinedRecovery& joined, std::vector<std::wstring>& notes,
                         std::vector<std::wstring>& problems);

}  // namespace piecetool
