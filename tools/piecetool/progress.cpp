/*
 * Measures a running call from outside, by listing its destination. run moves the call to a worker
 * thread and wakes every 250 ms on the calling thread; after the delay, bytesWritten sums what is
 * new there and show redraws the line. shownLength_ links show and clear, telling them how much
 * old text must be covered with spaces.
 */
#include "progress.h"

#include <cstdio>

#include "directories.h"
#include "output.h"

namespace piecetool {

namespace {

constexpr DWORD kIntervalMs = 250;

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

Progress::Progress(const std::wstring& destination, const std::vector<FileEntry>& before, std::uint64_t total,
                   bool enabled, DWORD delayMs)
    : destination_(destination),
      total_(total),
      enabled_(enabled && total > 0 && isConsole(Stream::Err)),
      delayMs_(delayMs) {
  if (!enabled_) return;
  for (const FileEntry& entry : before)
    if (!entry.isDirectory) before_[entry.name] = entry.size;
}

// The bytes of the files that were not in the destination before (each output in place)
// and of the temporaries in the call's scratch directory (the output being written).
std::uint64_t Progress::bytesWritten() const {
  std::uint64_t done = 0;
  for (const FileEntry& entry : listDirectory(destination_)) {
    if (entry.isDirectory) {
      if (entry.name.rfind(L"pf", 0) == 0)
        for (const FileEntry& inside : listDirectory(destination_ + entry.name + L"\\")) done += inside.size;
      continue;
    }
    // A file that was there before counts only once its size differs, and then with its whole
    // size, not the difference.
    const auto was = before_.find(entry.name);
    if (was == before_.end() || was->second != entry.size) done += entry.size;
  }
  // Capped so that the percentage stays at 100 or below even if other files land in the
  // destination meanwhile.
  return done < total_ ? done : total_;
}

void Progress::show(std::uint64_t done, double seconds) {
  wchar_t numbers[64];
  std::swprintf(numbers, 64, L"  %3d%%  ", static_cast<int>(100.0 * static_cast<double>(done) / total_));
  std::wstring line = mib(done) + L" of " + mib(total_) + numbers + mib(static_cast<std::uint64_t>(done / seconds)) + L"/s";
  const std::size_t length = line.size();
  // The carriage return erases nothing: a 40-character line after one of 44 needs 4 spaces to
  // cover the old tail. The length kept is the one without padding.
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
  // job lives on this stack frame and the worker writes its result there, so run must not return
  // while the worker runs.
  Job job{call, context, nullptr};
  if (!enabled_) return call(context);
  HANDLE thread = CreateThread(nullptr, 0, runJob, &job, 0, nullptr);
  // Without a thread the call still has to be made, so it runs here with no status line.
  if (thread == nullptr) return call(context);
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(thread, kIntervalMs) == WAIT_TIMEOUT) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // gives 0x200, or 512 ms.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= delayMs_) show(bytesWritten(), elapsed / 1000.0);
  }
  CloseHandle(thread);
  clear();
  return job.result;
}

}  // namespace piecetool
