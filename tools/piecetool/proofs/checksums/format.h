#pragma once
// The lines of a checksum file, taken exactly as GNU `sha256sum -c` takes them, so that a
// file a user made with any tool (PowerShell's uppercase hex, GNU's escaped names, BSD's
// tagged lines) means the same to piecetool as to sha256sum, and written as sha256sum
// writes them.
#include <string>
#include <vector>

namespace piecetool {

struct ChecksumLine {
  std::string hex;    // 64 lowercase hex digits
  std::wstring name;  // the file the line names, in this directory; empty when it can name none here
};

// Every line sha256sum -c checks, in order, with the name as it opens it: a name listed
// twice gives two lines. Comments, blank lines and lines it would call improperly
// formatted give none.
//
// What it takes: "HEX  NAME", "HEX *NAME" (binary), "HEX NAME" (md5 -r; a file holds
// either these or the two-character kind, as its first such line says), and the tagged
// "SHA256 (NAME) = HEX"; hex in either case; leading blanks and tabs; a "\" before
// any of these for a name written with the escapes \\, \n and \r; one "\r" before each
// "\n" dropped; "#" in the first column a comment. A NUL ends a name that is not escaped.
//
// Names are compared as the file system of the pieces names them: exactly, letter case
// included. A leading "./" is this directory, as it is to sha256sum; any other path
// (another directory, an absolute one) and a name that is not UTF-8 name no file here.
std::vector<ChecksumLine> parseChecksumLines(const std::string& text);

// The lines as sha256sum writes them: "hex  name", or "\hex  name" with the name escaped
// where it holds a backslash or a line break.
std::string formatChecksumLines(const std::vector<ChecksumLine>& lines);

}  // namespace piecetool
