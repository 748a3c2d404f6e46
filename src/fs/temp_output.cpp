#include "fs/temp_output.h"

#include <algorithm>
#include <cstdio>

#include "fs/failures.h"

namespace piecefile::fs {

TempOutput::TempOutput(const std::string& directory) {
  // Thread ids are unique system-wide while the thread runs, so racing calls in any
  // process start from different names; CREATE_NEW settles any collision.
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const DWORD thread = GetCurrentThreadId();
  for (DWORD attempt = 0; attempt < 64; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "pf%lx_%lx.tmp", static_cast<unsigned long>(thread),
                  static_cast<unsigned long>(now.LowPart + attempt));
    std::string path = directory + name;
    file_ = UniqueFile(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file_) {
      path_ = std::move(path);
      return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw EFCreateError();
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
