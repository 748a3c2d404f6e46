#pragma once
// Files read for their SHA-256, held with no sharing while they are read, as the library
// holds its inputs.
#include <cstdint>
#include <optional>
#include <string>

#include "common/byte_counter.h"
#include "fs/held_input.h"

namespace piecetool {

class Sha256;

// Told of the bytes as they are read, for the status line.
using ByteCounter = piecefile_tools::ByteCounter;

// directory + name held with no sharing (nobody can change, rename or delete it while it
// is held), with the right to delete it through the same handle when forDeletion; nothing
// when it cannot be opened.
std::optional<piecefile::fs::HeldInput> hold(const std::wstring& directory, const std::wstring& name,
                                             bool forDeletion);

// Why a file held for deletion was not deleted, where the file can tell: ": it is a link,
// ..." for a link that cannot be deleted apart from what it points at, or the like for a
// file kept for a twin beside it (fs/held_input.h); empty otherwise.
std::wstring whyNotDeleted(const piecefile::fs::HeldInput& file);

// The SHA-256 of a file just held: all of its bytes, from its start; with also, every
// byte goes into that hash too (the whole file of a set of pieces), on a second thread.
// Nothing when it cannot be read through.
std::optional<std::string> hashHeld(piecefile::fs::HeldInput& file, ByteCounter counter, Sha256* also = nullptr);

// The same for directory + name, held only while it is read.
std::optional<std::string> hashFile(const std::wstring& directory, const std::wstring& name, ByteCounter counter,
                                    Sha256* also = nullptr);

}  // namespace piecetool
