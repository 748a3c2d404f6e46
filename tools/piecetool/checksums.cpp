/*
 * Reads and writes checksum files and computes the SHA-256 of files. Reading goes through hold,
 * which opens a file for the time its handle lives; hashFile and readChecksumFile let go of it on
 * return, while hashHeld works on a handle its caller keeps. Lack of memory and failed writes are
 * thrown, whereas a file that cannot be opened or read gives an empty result.
 */
#include "checksums.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "fs/path.h"
#include "fs/temp_output.h"
#include "output.h"
#include "sha256.h"
#include "together.h"

namespace piecetool {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

piecefile::fs::Directory resolved(const std::wstring& directory) {
  auto resolvedDirectory = piecefile::fs::Directory::resolve(directory);
  if (!resolvedDirectory) throw std::bad_alloc();
  return std::move(*resolvedDirectory);
}

piecefile::fs::Path pathIn(const piecefile::fs::Directory& directory, const std::wstring& name) {
  auto path = piecefile::fs::Path::of(directory, name);
  if (!path) throw std::bad_alloc();
  return std::move(*path);
}

}  // namespace

// Lack of memory is thrown rather than returned, so that an empty result speaks of the file
// itself.
std::optional<piecefile::fs::HeldInput> hold(const std::wstring& directory, const std::wstring& name, bool forDeletion) {
  auto input = piecefile::fs::HeldInput::open(pathIn(resolved(directory), name), forDeletion);
  if (!input) {
    if (input.status().is(piecefile::FailureKind::OutOfMemory)) throw std::bad_alloc();
    return std::nullopt;
  }
  return std::move(*input);
}

namespace {

// Uppercase digits are refused, so a line written with them is left out by readChecksumFile.
bool isHex(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

// The first of several lines with the same name wins, and names are compared exactly, case
// included. The pointer leads into lines and is invalid once that vector changes.
const std::string* ChecksumFile::find(const std::wstring& name) const {
  for (const Line& line : lines)
    if (line.name == name) return &line.hex;
  return nullptr;
}

std::wstring checksumFileName(const std::wstring& wholeName) { return wholeName + L".sha256"; }

std::optional<ChecksumFile> readChecksumFile(const std::wstring& directory, const std::wstring& name) {
  auto input = hold(directory, name, false);
  // A file above 16 MiB is treated like one that is not there; exactly 16 MiB is still read.
  if (!input || input->size() > (std::uint64_t{16} << 20)) return std::nullopt;
  std::string text(static_cast<std::size_t>(input->size()), '\0');
  // An empty file skips the read and yields a ChecksumFile without lines, which differs from
  // nothing.
  if (!text.empty() && !input->read(&text[0], text.size())) return std::nullopt;
  ChecksumFile file;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The last line may lack its newline.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "HEX  NAME" (text mode) or "HEX *NAME" (binary mode), as sha256sum writes them.
    if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) continue;
    const std::string hex = line.substr(0, 64);
    if (!isHex(hex)) continue;
    file.lines.push_back({hex, fromUtf8(line.substr(66))});
  }
  return file;
}

void writeChecksumFile(const std::wstring& directory, const std::wstring& name, const ChecksumFile& file) {
  std::string text;
  for (const ChecksumFile::Line& line : file.lines) text += line.hex + "  " + toUtf8(line.name) + "\n";
  const piecefile::fs::Directory where = resolved(directory);
  auto output = piecefile::fs::TempOutput::create(where);
  // The steps stop at the first failure, before commit can give the temporary file its final name.
  if (!output || !output->write(text.data(), text.size()) || !output->complete(true))
    throw std::runtime_error("cannot write " + toUtf8(directory + name));
  auto committed = output->commit(pathIn(where, name), true);
  if (!committed) throw std::runtime_error("cannot write " + toUtf8(directory + name));
}

std::optional<std::string> hashHeld(piecefile::fs::HeldInput& file, ByteCounter counter, Sha256* also) {
  Sha256 hash;
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  // The size is the one the handle reports at the start. A file of 2.5 MiB is read as 1 MiB, 1 MiB
  // and 0.5 MiB; an empty one is not read and gives the hash of no bytes.
  for (std::uint64_t left = file.size(); left > 0;) {
    const std::size_t chunk = left < kBufferSize ? static_cast<std::size_t>(left) : kBufferSize;
    // After a failure also has already taken in the earlier chunks, so the caller must discard it.
    if (!file.read(buffer.get(), chunk)) return std::nullopt;
    // Both hashes read the same buffer, so both must be done before the next read overwrites it.
    if (also != nullptr) together([&] { also->add(buffer.get(), chunk); }, [&] { hash.add(buffer.get(), chunk); });
    else hash.add(buffer.get(), chunk);
    if (counter != nullptr) counter(chunk);
    left -= chunk;
  }
  return hash.finish();
}

std::optional<std::string> hashFile(const std::wstring& directory, const std::wstring& name, ByteCounter counter,
                                    Sha256* also) {
  auto input = hold(directory, name, false);
  if (!input) return std::nullopt;
  return hashHeld(*input, counter, also);
}

}  // namespace piecetool
