#include "platform/progress.h"

#include <atomic>
#include <cstdio>

#include "import_patch.h"
#include "platform/output.h"

namespace piecetool {

namespace {

constexpr DWORD kIntervalMs = 250;

// The bytes the library has written so far, counted as its own WriteFile calls return,
// and those piecetool has read to check them.
// Looking at the destination instead would mean listing the call's scratch directory,
// and a listing open as the call ends can keep that directory from being removed.
std::atomic<std::uint64_t> bytesWritten{0};
using WriteFileFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
WriteFileFunction realWriteFile = nullptr;

BOOL WINAPI countedWriteFile(HANDLE file, LPCVOID data, DWORD length, LPDWORD written, LPOVERLAPPED overlapped) {
  const BOOL ok = realWriteFile(file, data, length, written, overlapped);
  if (ok && written != nullptr) bytesWritten += *written;
  return ok;
}

struct Job {
  const char* (*call)(void*);
  void* context;
  const char* result;
};

DWORD WINAPI runJob(void* parameter) {
  auto* job = static_cast<Job*>(parameter);
  job->result = job->call(job->context);
  return 0;
}

std::wstring mib(std::uint64_t bytes) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

Progress::Progress(HMODULE library, std::uint64_t total, bool enabled, DWORD delayMs)
    : total_(total), enabled_(enabled && total > 0 && isConsole(Stream::Err)), delayMs_(delayMs) {
  if (!enabled_) return;
  bytesWritten = 0;
  if (library == nullptr) return;  // only piecetool's own work is counted
  try {
    counter_ = std::make_unique<piecefile_tools::ImportPatch>(library, "KERNEL32.dll", "WriteFile",
                                                              reinterpret_cast<void*>(countedWriteFile));
    realWriteFile = reinterpret_cast<WriteFileFunction>(counter_->original());
  } catch (const std::exception&) {
    enabled_ = false;  // a library that writes some other way: no status line, the work goes on
  }
}

Progress::~Progress() = default;

void Progress::count(std::uint64_t bytes) { bytesWritten += bytes; }

void Progress::show(std::uint64_t done, double seconds) {
  if (done > total_) done = total_;
  wchar_t numbers[64];
  std::swprintf(numbers, 64, L"  %3d%%  ", static_cast<int>(100.0 * static_cast<double>(done) / total_));
  std::wstring line = mib(done) + L" of " + mib(total_) + numbers + mib(static_cast<std::uint64_t>(done / seconds)) + L"/s";
  const std::size_t length = line.size();
  if (length < shownLength_) line.append(shownLength_ - length, L' ');
  write(Stream::Err, L"\r" + line);
  shownLength_ = length;
}

void Progress::clear() {
  if (shownLength_ == 0) return;
  write(Stream::Err, L"\r" + std::wstring(shownLength_, L' ') + L"\r");
  shownLength_ = 0;
}

const char* Progress::run(const char* (*call)(void*), void* context) {
  Job job{call, context, nullptr};
  if (!enabled_) return call(context);
  HANDLE thread = CreateThread(nullptr, 0, runJob, &job, 0, nullptr);
  if (thread == nullptr) return call(context);
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(thread, kIntervalMs) == WAIT_TIMEOUT) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= delayMs_) show(bytesWritten.load(), elapsed / 1000.0);
  }
  CloseHandle(thread);
  clear();
  return job.result;
}

}  // namespace piecetool
