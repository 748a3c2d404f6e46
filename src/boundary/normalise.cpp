#include "boundary/normalise.h"

#include <cstring>

#include "fs/codepage.h"

namespace piecefile {

namespace {

bool isBlank(char byte) { return static_cast<unsigned char>(byte) <= 32; }

// Whether the last character of text is a single-byte backslash. Lead bytes can only be
// told from trail bytes by walking from the start.
bool endsWithBackslash(const std::string& text) {
  std::size_t lastStart = 0;
  for (std::size_t at = 0; at < text.size();) {
    lastStart = at;
    at += (fs::isLeadByte(text[at]) && at + 1 < text.size()) ? 2 : 1;
  }
  return lastStart == text.size() - 1 && text.back() == '\\';
}

}  // namespace

std::string normaliseDirectory(const char* text) {
  if (text == nullptr) return std::string();
  const char* begin = text;
  const char* end = text + std::strlen(text);
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  std::string directory(begin, end);
  if (!directory.empty() && !endsWithBackslash(directory)) directory += '\\';
  return directory;
}

}  // namespace piecefile
