// par2_fuzz SEEDS OUT SECONDS SEED: the PAR 2.0 reader as piecetool runs it (Windows' MD5),
// under Wine or on Windows, in both bitnesses, fed mutations of the PAR2 files in SEEDS
// (sets made by piecetool, par2cmdline and the tests' own writer): bytes flipped, length
// fields set to the values that matter, packets repeated, moved, cut and spliced between
// sets, false headers put in, packets given a valid MD5 after a change. Every input must
// keep the rules of reader_check.cpp, stay within MEMORY of peak working set, and take at
// most a few seconds; an input that breaks one is written to OUT (crash-N.par2) and the
// run stops with exit status 1. Prints the inputs run and the largest peak. With SECONDS
// 0 it runs the files of SEEDS once each, as they are: the crash files of a run.
#include <windows.h>

#include <psapi.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "par2/format/packet_format.h"
#include "par2/platform/md5.h"
#include "reader_check.h"

namespace {

constexpr SIZE_T kMemoryLimit = SIZE_T{512} << 20;
constexpr DWORD kSecondsPerInput = 10;

std::vector<std::uint8_t> current;
const char* phase = "starting";
std::wstring crashPath;

void saveCurrent() {
  HANDLE file = CreateFileW(crashPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, current.data(), static_cast<DWORD>(current.size()), &written, nullptr);
  CloseHandle(file);
}

void onAbort(int) {
  saveCurrent();
  std::fprintf(stderr, "par2_fuzz: the input is kept in crash file\n");
  _exit(1);
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
  std::fprintf(stderr, "par2_fuzz: exception %08lx at %p while %s\n", exception->ExceptionRecord->ExceptionCode,
               exception->ExceptionRecord->ExceptionAddress, phase);
  onAbort(0);
  return EXCEPTION_EXECUTE_HANDLER;
}

std::vector<std::uint8_t> readAll(const std::wstring& path) {
  std::vector<std::uint8_t> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  return bytes;
}

std::vector<std::size_t> packetsIn(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + 64 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[i], par2::kMagic, 8) == 0) at.push_back(i);
  return at;
}

void setU64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The packet at `at` given the MD5 its bytes now have, so that a change reaches the checks
// behind the MD5.
void resign(std::vector<std::uint8_t>& bytes, std::size_t at) {
  if (at + 64 > bytes.size()) return;
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | bytes[at + 8 + i];
  if (length < 64 || length > bytes.size() - at) return;
  const auto digest = par2::md5Of(&bytes[at + 32], static_cast<std::size_t>(length - 32));
  std::memcpy(&bytes[at + 16], digest.data(), 16);
}

std::vector<std::uint8_t> mutate(const std::vector<std::vector<std::uint8_t>>& seeds, std::mt19937_64& random) {
  std::vector<std::uint8_t> bytes = seeds[random() % seeds.size()];
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int step = 0; step < steps; ++step) {
    const std::vector<std::size_t> packets = packetsIn(bytes);
    const std::size_t packet = packets.empty() ? 0 : packets[random() % packets.size()];
    // Every change but the first and the last needs a packet to work on.
    const unsigned change = packets.empty() ? (random() % 2 == 0 ? 0 : 8) : static_cast<unsigned>(random() % 9);
    switch (change) {
      case 0:  // bytes flipped anywhere
        for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n && !bytes.empty(); ++i)
          bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1: {  // a length field set to a value that matters
        const std::uint64_t values[] = {0, 4, 60, 64, 68, 72, bytes.size() - packet, bytes.size(), (1ull << 32) + 16,
                                        1ull << 40, 1ull << 63, ~0ull, (random() % 4096) * 4};
        setU64(bytes, packet + 8, values[random() % (sizeof values / sizeof values[0])]);
        if (random() % 2) resign(bytes, packet);
        break;
      }
      case 2: {  // a body byte or field changed, the packet's MD5 made to hold again
        std::uint64_t length = 0;
        for (int i = 7; i >= 0 && packet + 16 <= bytes.size(); --i) length = (length << 8) | bytes[packet + 8 + i];
        if (length > 64 && length <= bytes.size() - packet) {
          const std::size_t where = packet + 64 + random() % (length - 64);
          if (random() % 2) bytes[where] = static_cast<std::uint8_t>(random());
          else setU64(bytes, where, random() % 2 ? ~0ull >> (random() % 64) : random() % 65540);
          resign(bytes, packet);
        }
        break;
      }
      case 3: {  // a packet repeated elsewhere
        std::uint64_t length = 0;
        for (int i = 7; i >= 0 && packet + 16 <= bytes.size(); --i) length = (length << 8) | bytes[packet + 8 + i];
        if (length >= 64 && length <= bytes.size() - packet && length < (1u << 20)) {
          const std::vector<std::uint8_t> copy(bytes.begin() + packet, bytes.begin() + packet + length);
          bytes.insert(bytes.begin() + (bytes.empty() ? 0 : random() % bytes.size()), copy.begin(), copy.end());
        }
        break;
      }
      case 4:  // cut
        if (!bytes.empty()) bytes.resize(random() % bytes.size());
        break;
      case 5: {  // spliced with another set's packets
        const std::vector<std::uint8_t>& other = seeds[random() % seeds.size()];
        const std::size_t from = other.empty() ? 0 : random() % other.size();
        bytes.insert(bytes.end(), other.begin() + from, other.end());
        break;
      }
      case 6:  // a false header
        if (!bytes.empty()) {
          std::vector<std::uint8_t> header(64, 0x11);
          std::memcpy(header.data(), par2::kMagic, 8);
          setU64(header, 8, (bytes.size() - bytes.size() / 2) / 4 * 4);
          std::memcpy(header.data() + 48, par2::kRecoverySliceType, 16);
          bytes.insert(bytes.begin() + random() % bytes.size(), header.begin(), header.end());
        }
        break;
      case 7:  // a packet's set id copied from another packet, so packets of sets mix
        if (packets.size() >= 2) {
          const std::size_t other = packets[random() % packets.size()];
          std::memcpy(&bytes[packet + 32], &bytes[other + 32], 16);
          resign(bytes, packet);
        }
        break;
      case 8:  // the two cuts into files moved
        if (bytes.size() >= 2) {
          bytes[0] = static_cast<std::uint8_t>(random());
          bytes[1] = static_cast<std::uint8_t>(random());
        }
        break;
    }
  }
  return bytes;
}

}  // namespace

std::wstring wide(const char* text) {
  std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], static_cast<int>(out.size()));
  out.pop_back();
  return out;
}

// main: a console program of its own, with the PAR 2.0 library linked in.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: par2_fuzz SEEDS OUT SECONDS SEED\n");
    return 2;
  }
  const std::wstring seedsDirectory = wide(argv[1]), out = wide(argv[2]);
  const ULONGLONG seconds = std::strtoull(argv[3], nullptr, 10);
  std::mt19937_64 random(std::strtoull(argv[4], nullptr, 10));
  crashPath = out + L"\\crash-" + wide(argv[4]) + L".par2";
  std::vector<std::vector<std::uint8_t>> seeds;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((seedsDirectory + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // Two bytes first: where the input is cut into files (none: one file). With
        // SECONDS 0, the files are inputs as they are (crash files kept by a run).
        std::vector<std::uint8_t> bytes;
        if (seconds > 0) bytes = {255, 255};
        const std::vector<std::uint8_t> file = readAll(seedsDirectory + L"\\" + found.cFileName);
        bytes.insert(bytes.end(), file.begin(), file.end());
        seeds.push_back(bytes);
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "par2_fuzz: no seeds in the folder\n");
    return 2;
  }
  std::signal(SIGABRT, onAbort);
  SetUnhandledExceptionFilter(onCrash);
  par2::Md5 md5;
  const ULONGLONG end = GetTickCount64() + seconds * 1000;
  unsigned long long inputs = 0, usable = 0;
  SIZE_T peak = 0;
  for (std::size_t replayed = 0; seconds == 0 && replayed < seeds.size(); ++replayed) {
    current = seeds[replayed];
    par2::fuzz::readAndCheck(current.data(), current.size(), md5);
    std::printf("par2_fuzz: input %u passes\n", static_cast<unsigned>(replayed));
  }
  while (GetTickCount64() < end) {
    phase = "mutating";
    current = mutate(seeds, random);
    phase = "reading";
    const ULONGLONG started = GetTickCount64();
    for (const auto& set : par2::fuzz::readAndCheck(current.data(), current.size(), md5)) usable += set.usable();
    ++inputs;
    if (GetTickCount64() - started > kSecondsPerInput * 1000) {
      saveCurrent();
      std::fprintf(stderr, "par2_fuzz: one input took more than %lu s\n", kSecondsPerInput);
      return 1;
    }
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) peak = counters.PeakWorkingSetSize;
    if (peak > kMemoryLimit) {
      saveCurrent();
      std::fprintf(stderr, "par2_fuzz: the peak working set passed %u MiB\n", static_cast<unsigned>(kMemoryLimit >> 20));
      return 1;
    }
  }
  std::printf("par2_fuzz: %llu inputs, %llu usable sets among them, peak working set %u MiB, no rule broken\n", inputs,
              usable, static_cast<unsigned>(peak >> 20));
  return 0;
}
