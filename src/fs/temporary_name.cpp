#include "fs/temporary_name.h"

#include <windows.h>

namespace piecefile::fs {

TemporaryNames::TemporaryNames() noexcept : thread_(GetCurrentThreadId()), n_(0), name_{} {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  n_ = now.LowPart;
}

TextView TemporaryNames::next() noexcept {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::size_t at = 0;
  auto hex = [&](unsigned long value) {
    wchar_t digits[16];
    int count = 0;
    do {
      digits[count++] = kHex[value & 0xF];
      value >>= 4;
    } while (value != 0);
    while (count > 0) name_[at++] = digits[--count];
  };
  name_[at++] = L'p';
  name_[at++] = L'f';
  hex(thread_);
  name_[at++] = L'_';
  hex(n_++);
  for (const wchar_t* tail = L".tmp"; *tail != L'\0'; ++tail) name_[at++] = *tail;
  return TextView(name_, at);
}

}  // namespace piecefile::fs
