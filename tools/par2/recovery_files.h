#pragma once
// Every PAR2 file of a directory read once, through the PAR 2.0 reader (recovery_set.h):
// Windows' reads and MD5 behind its seam.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "par2/format/recovery_set.h"

namespace par2 {

struct RecoveryFiles {
  std::vector<std::wstring> names;       // the PAR2 files read
  std::vector<std::wstring> unreadable;  // for each of names: why it cannot be read, or empty
  std::vector<std::uint64_t> sizes;      // of names, as read
  std::vector<FileReading> readings;     // of names
  std::deque<RecoverySet> sets;          // a deque: what refers to one set stays valid
  std::size_t damagedPackets = 0;        // packets whose MD5 failed
  std::vector<std::size_t> damagedIn;    // of them, in each of names
  // By the index in names: sets that could not be used, let go of to make room for others.
  std::map<std::size_t, Dropped> dropped;
};

// Reads every one of names (PAR2 files in directory). Throws when the memory runs out.
RecoveryFiles readRecoveryFiles(const std::wstring& directory, const std::vector<std::wstring>& names,
                                void (*counter)(std::uint64_t) = nullptr);

// Whether a file name is one of a PAR2 set's: ends in ".par2", letter case aside.
bool isPar2Name(const std::wstring& name);

}  // namespace par2
