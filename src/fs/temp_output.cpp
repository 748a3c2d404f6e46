#include "fs/temp_output.h"

#include <algorithm>

#include "fs/failures.h"

namespace piecefile::fs {

TempOutput::TempOutput(const std::string& directory) {
  char name[MAX_PATH];
  // Creates the file with a name no other caller holds, so racing calls never share one.
  if (GetTempFileNameA(directory.c_str(), "pf", 0, name) == 0) throw EFCreateError();
  path_ = name;
  file_ = UniqueFile(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file_) {
    DeleteFileA(name);
    throw EFCreateError();
  }
}

TempOutput::~TempOutput() {
  if (committed_) return;
  file_.reset();
  DeleteFileA(path_.c_str());
}

void TempOutput::write(const void* data, std::size_t length) {
  const auto* at = static_cast<const char*>(data);
  while (length > 0) {
    const DWORD give = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    DWORD took = 0;
    if (!WriteFile(file_.get(), at, give, &took, nullptr)) throw EWriteError();
    if (took == 0) throw EWriteError();
    at += took;
    length -= took;
  }
}

void TempOutput::commit(const std::string& finalPath, bool durable) {
  if (durable && !FlushFileBuffers(file_.get())) throw EWriteError();
  if (!file_.reset()) throw EWriteError();
  if (!MoveFileExA(path_.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING)) throw EFCreateError();
  committed_ = true;
}

}  // namespace piecefile::fs
