#pragma once
// The checksum file of a cut: NAME.sha256 beside the pieces, named after the file, in the
// format of sha256sum (proofs/checksums/format.h): one line for each piece, in order, and one for
// the whole file. `sha256sum -c --ignore-missing` checks it on any platform, beside the
// pieces or beside the joined file.
#include <optional>
#include <string>
#include <vector>

#include "proofs/checksums/format.h"

namespace piecetool {

struct ChecksumFile {
  std::string text;  // its bytes as read: copied as they are, so that every tool reads the copy as the original
  std::vector<ChecksumLine> lines;

  // Whether a line names name.
  bool lists(const std::wstring& name) const;
  // Whether hash is what every line that names name says, and one does: a name listed
  // twice must match both lines, as sha256sum -c checks both.
  bool matches(const std::wstring& name, const std::string& hash) const;
};

// A checksum file looked for: read, not there, or there but not readable. Only "no such
// file" is not there: a file that cannot be read is never taken for one without checksums.
struct ChecksumLookup {
  std::optional<ChecksumFile> file;
  std::wstring unreadable;  // why it cannot be read ("it is a directory"); empty when read or not there
  bool there() const { return file.has_value() || !unreadable.empty(); }
};

std::wstring checksumFileName(const std::wstring& wholeName);

// directory + name, read while it is held with read sharing only: a viewer that has it
// open does not matter, a program that may be writing it does.
ChecksumLookup readChecksumFile(const std::wstring& directory, const std::wstring& name);

// Written whole or not at all: a temporary file that takes the name once its bytes are on
// the disk, replacing an older file of that name. False, with why in words, when it cannot
// be written; the temporary is gone then.
bool writeChecksumFile(const std::wstring& directory, const std::wstring& name, const std::string& text,
                       std::wstring& why);

// Deletes directory + name only when it still holds text (the bytes that were copied
// elsewhere), held with no sharing from that read to the deletion. False, with why, when
// it stays.
bool removeChecksumFile(const std::wstring& directory, const std::wstring& name, const std::string& text,
                        std::wstring& why);

}  // namespace piecetool
