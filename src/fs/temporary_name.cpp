/*
 * Makes temporary names from a thread id and a running number, and recognises them by parsing the
 * same shape, so both sides must change together.
 */
#include "fs/temporary_name.h"

#include <windows.h>

namespace piecefile::fs {

TemporaryNames::TemporaryNames(Kind kind) noexcept : kind_(kind), thread_(GetCurrentThreadId()), n_(0), name_{} {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Starting from the clock makes later calls on one thread unlikely to repeat earlier names.
  n_ = now.LowPart;
}

namespace {

// A run of 1 to 8 lowercase hex digits (a 32-bit value, as the names are made) from at.
bool readHex(TextView name, std::size_t& at) noexcept {
  const std::size_t start = at;
  while (at < name.size() && ((name[at] >= L'0' && name[at] <= L'9') || (name[at] >= L'a' && name[at] <= L'f'))) ++at;
  return at > start && at - start <= 8;
}

}  // namespace

bool isTemporaryName(TextView name, TemporaryNames::Kind kind) noexcept {
  const TextView prefix = kind == TemporaryNames::Kind::File ? L"pf" : L"pfs";
  if (!startsWith(name, prefix)) return false;
  std::size_t at = prefix.size();
  // For File, "pfs1_2.tmp" fails here: after "pf" comes "s", no digit.
  if (!readHex(name, at) || at >= name.size() || name[at] != L'_') return false;
  ++at;
  return readHex(name, at) && slice(name, at) == L".tmp";
}

// The view points into name_, so the following call overwrites it; the longest name takes 24 of
// the 32 characters.
TextView TemporaryNames::next() noexcept {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::size_t at = 0;
  auto hex = [&](unsigned long value) {
    wchar_t digits[16];
    int count = 0;
    // Digits come out lowest first and are copied backwards: 0x1a3 gives 3, a, 1, then "1a3"; 0
    // still gives "0".
    do {
      digits[count++] = kHex[value & 0xF];
      value >>= 4;
    } while (value != 0);
    while (count > 0) name_[at++] = digits[--count];
  };
  name_[at++] = L'p';
  name_[at++] = L'f';
  if (kind_ == Kind::ScratchDirectory) name_[at++] = L's';
  hex(thread_);
  name_[at++] = L'_';
  hex(n_++);
  for (const wchar_t* tail = L".tmp"; *tail != L'\0'; ++tail) name_[at++] = *tail;
  return TextView(name_, at);
}

}  // namespace piecefile::fs
