/*
 * Opens a disk file and serves reads at absolute offsets. Each read carries its own offset, so no
 * call depends on where an earlier one ended, and a short count, not an error, marks the file's
 * end.
 */
#include "par2/platform/input_file.h"

#include <windows.h>

#include <stdexcept>

#include "common/error_words.h"
#include "common/utf8.h"

namespace par2 {

std::optional<InputFile> InputFile::open(const piecefile::fs::Path& path, std::wstring& why) {
  if (!path.usable() || path.isDevice()) {
    why = L"Windows cannot make a path of its name";
    return std::nullopt;
  }
  piecefile::fs::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    why = piecefile_tools::errorWords(GetLastError());
    return std::nullopt;
  }
  LARGE_INTEGER size;
  // Pipes and consoles open too, but have no size or offsets to read by, so they are turned away
  // here.
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) {
    why = L"it is no file";
    return std::nullopt;
  }
  return InputFile(std::move(file), static_cast<std::uint64_t>(size.QuadPart), std::wstring(path.name()));
}

std::size_t InputFile::readAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  auto* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    OVERLAPPED where{};
    const std::uint64_t position = offset + done;
    where.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    // ReadFile counts in 32 bits, so a long read goes in steps of at most 1 GiB: 2.5 GiB takes
    // three calls, of 1, 1 and 0.5.
    const DWORD ask = length - done < (1u << 30) ? static_cast<DWORD>(length - done) : (1u << 30);
    DWORD got = 0;
    if (!ReadFile(file_.get(), at + done, ask, &got, &where)) {
      const DWORD error = GetLastError();
      // A read that starts at or past the end fails with this code when it is given an offset; it
      // ends the loop like a read of zero bytes.
      if (error == ERROR_HANDLE_EOF) break;
      throw piecefile_tools::Failure(piecefile_tools::toUtf8(name_ + L" could not be read: " + piecefile_tools::errorWords(error)));
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace par2
