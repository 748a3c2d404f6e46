#pragma once
// The checksum file of a cut: NAME.sha256 beside the pieces, named after the file, in the
// format of sha256sum (lowercase hex, two spaces, the name, in UTF-8): one line for each
// piece, in order, and one for the whole file. `sha256sum -c --ignore-missing` checks it
// on any platform, beside the pieces or beside the joined file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fs/held_input.h"

namespace piecetool {

class Sha256;

struct ChecksumFile {
  struct Line {
    std::string hex;
    std::wstring name;
  };
  std::vector<Line> lines;

  // The checksum of name, or nothing when no line names it.
  const std::string* find(const std::wstring& name) const;
};

std::wstring checksumFileName(const std::wstring& wholeName);

// The file directory + name, or nothing when there is none or it cannot be read. Lines
// that are not in the format are left out.
std::optional<ChecksumFile> readChecksumFile(const std::wstring& directory, const std::wstring& name);

// Written whole or not at all: a temporary file that takes the name once it is complete,
// replacing an older one. Throws when it cannot be written.
void writeChecksumFile(const std::wstring& directory, const std::wstring& name, const ChecksumFile& file);

// Told of the bytes as they are read, for the status line.
using ByteCounter = void (*)(std::uint64_t bytes);

// directory + name held with no sharing (nobody can change, rename or delete it while it
// is held), with the right to delete it through the same handle when forDeletion; nothing
// when it cannot be opened.
std::optional<piecefile::fs::HeldInput> hold(const std::wstring& directory, const std::wstring& name,
                                             bool forDeletion);

// The SHA-256 of a file just held: all of its bytes, from its start; with also, every
// byte goes into that hash too (the whole file of a set of pieces), on a second thread.
// Nothing when it cannot be read through.
std::optional<std::string> hashHeld(piecefile::fs::HeldInput& file, ByteCounter counter, Sha256* also = nullptr);

// The same for directory + name, held only while it is read.
std::optional<std::string> hashFile(const std::wstring& directory, const std::wstring& name, ByteCounter counter,
                                    Sha256* also = nullptr);

}  // namespace piecetool
