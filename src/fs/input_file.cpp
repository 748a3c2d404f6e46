/*
 * Opens a disk file unshared, notes its size once, then reads it forward through that one handle,
 * throwing on failure.
 */
#include "fs/input_file.h"

#include <algorithm>

#include "fs/failures.h"

namespace piecefile::fs {

InputFile::InputFile(const std::string& path)
    : file_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
  if (!file_) throw EFOpenError();
  // A throw here still closes the handle, because file_ is already constructed.
  if (GetFileType(file_.get()) != FILE_TYPE_DISK) throw EFOpenError();
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_.get(), &size)) throw EReadError();
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

void InputFile::readExactly(void* buffer, std::size_t length) {
  auto* at = static_cast<char*>(buffer);
  while (length > 0) {
    // ReadFile takes a 32-bit count, so a 5 GiB request needs at least five reads.
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file_.get(), at, ask, &got, nullptr)) throw EReadError();
    if (got == 0) throw EReadError();  // the file ended early
    at += got;
    length -= got;
  }
}

}  // namespace piecefile::fs
