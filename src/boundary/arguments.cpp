#include "boundary/arguments.h"

#include <cstring>

#include "fs/ansi.h"

namespace piecefile {

namespace {

bool isBlank(char byte) noexcept { return static_cast<unsigned char>(byte) <= 32; }

}  // namespace

std::string_view trimmedDirectory(const char* argument) noexcept {
  if (argument == nullptr) return std::string_view();
  const char* begin = argument;
  const char* end = argument + std::strlen(argument);
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
  return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

Result<Text> directoryText(std::string_view trimmed) noexcept {
  auto directory = fs::textFromAnsi(trimmed);
  if (!directory) return directory;
  // Only a whole character counts: in UTF-16 a backslash is never part of another one,
  // so a double-byte character whose second byte is 0x5C does not end the directory.
  const TextView units = *directory;
  if (!units.empty() && units.back() != L'\\' && !directory->append(L'\\')) return FailureKind::OutOfMemory;
  return directory;
}

Result<fs::Directory> callDirectory(std::string_view trimmed, const fs::Directory::Resolver& resolver) noexcept {
  auto text = directoryText(trimmed);
  if (!text) return text.status().failure();
  return resolver.resolve(*text);
}

}  // namespace piecefile
