#include "par2/verify.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "common/paths.h"
#include "common/utf8.h"
#include "par2/field/buffer.h"
#include "par2/format/slicing.h"
#include "par2/hashes/crc32.h"
#include "par2/hashes/md5_streams.h"
#include "par2/platform/input_file.h"
#include "par2/platform/md5.h"
#include "par2/repair_plan.h"
#include "par2/work/workers.h"

namespace par2 {

std::size_t FileCheck::bad() const {
  return slices - static_cast<std::size_t>(std::count(good.begin(), good.end(), true));
}

bool SetCheck::allWhole() const {
  for (const FileCheck& file : files)
    if (!file.whole) return false;
  return true;
}

bool SetCheck::blocked() const {
  for (const FileCheck& file : files)
    if (!file.unreadable.empty() || file.ambiguous) return true;
  return false;
}

std::wstring wideName(const std::string& utf8) { return piecefile_tools::fromUtf8(utf8); }

namespace {

// What one read of a file takes: under Wine each read costs some microseconds whatever its
// length, so as much as the buffers' share allows, within these bounds.
constexpr std::size_t kLeastChunk = std::size_t{16} << 10, kMostChunk = std::size_t{256} << 10;
// The chunks of all the files being read at once, every thread's together.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;

// Packets of the set give the file two MD5s or two lists of slice checksums.
bool ambiguous(const RecoverySet& set, const Digest& id) {
  return set.otherMd5s.count(id) != 0 || set.checksumsDisagree.count(id) != 0;
}

// One file of a group being read: its whole MD5 goes on chunk by chunk in a lane beside the
// group's others, and each slice's CRC-32 (with the padding of the last) chunk by chunk too.
struct Reading {
  const FileEntry* entry = nullptr;
  const std::vector<SliceChecksum>* checksums = nullptr;  // when they fit the file
  FileCheck* check = nullptr;
  std::optional<InputFile> file;
  bool sameLength = false, ended = false;
  std::vector<bool> crcMatches;
  Md5Stream whole;
  std::uint8_t* chunk = nullptr;  // the file's share of its group's buffer
  std::size_t got = 0;            // of the chunk now read
};

// What the MD5s of slices may hash of the zeros that pad a file's last slice, for one set:
// the padding of a small file in a set of large slices is the set's claim, not bytes read,
// and a slice it would take past this counts as not checked (so, bad: it is rebuilt, and
// the rebuilt slice is checked).
constexpr std::uint64_t kPaddingHashed = std::uint64_t{1} << 30;

// The slices of a file that is not whole: those whose CRC matched are read again, a chunk
// at a time through the file's share of its group's buffer, each counting when its MD5
// holds too (the CRC is only a filter). Nothing is held the size of a slice.
void checkSlices(const RecoverySet& set, Reading& reading, std::size_t chunkSize, std::atomic<std::uint64_t>& padding,
                 void (*counter)(std::uint64_t)) {
  static const std::vector<std::uint8_t> zeros(kMostChunk, 0);
  const std::uint64_t sliceSize = set.sliceSize;
  const FileEntry& entry = *reading.entry;
  for (std::size_t s = 0; s < reading.crcMatches.size(); ++s) {
    if (!reading.crcMatches[s]) continue;
    const std::uint64_t offset = s * sliceSize;
    const std::uint64_t length = std::min(sliceSize, entry.length - offset);
    const std::uint64_t pad = sliceSize - length;
    if (pad > 0 && padding.fetch_add(pad) + pad > kPaddingHashed) continue;
    Md5Stream md5;
    bool read = true;
    for (std::uint64_t done = 0; done < length && read;) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, length - done));
      read = reading.file->readExactly(offset + done, reading.chunk, step);
      if (!read) break;
      md5.add(reading.chunk, step);
      if (counter != nullptr) counter(step);
      done += step;
    }
    if (!read) continue;
    for (std::uint64_t left = pad; left > 0;) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), left));
      md5.add(zeros.data(), step);
      left -= step;
    }
    reading.check->good[s] = md5.finish() == (*reading.checksums)[s].md5;
  }
}

// Files of set read side by side, a chunk of each at a time: their MD5s through the
// kernel's lanes.
void checkFiles(const std::wstring& directory, const RecoverySet& set, std::vector<Reading>& group,
                const Md5Kernel& kernel, std::size_t chunkSize, std::atomic<std::uint64_t>& padding,
                void (*counter)(std::uint64_t)) {
  const std::uint64_t sliceSize = set.sliceSize;
  std::vector<std::uint32_t> crcs(group.size(), 0);
  std::uint64_t longest = 0;
  std::size_t opened = 0;
  for (Reading& reading : group) {
    // A name the directory does not list is missing, and is not looked for: Windows could
    // find another file by it.
    if (!reading.check->present) continue;
    std::wstring why;
    reading.file = InputFile::open(piecefile_tools::pathIn(directory, reading.check->name), why);
    if (!reading.file) {
      reading.check->unreadable = why;  // there, but not readable: never taken for missing
      continue;
    }
    ++opened;
    reading.check->good.assign(reading.check->slices, false);
    reading.crcMatches.assign(reading.check->slices, false);
    reading.check->size = reading.file->size();
    reading.sameLength = reading.file->size() == reading.entry->length;
    if (reading.checksums != nullptr && reading.checksums->size() != reading.check->slices) reading.checksums = nullptr;
    // No further than the file goes: a length the set claims is no reason to read on.
    longest = std::max(longest, std::min(reading.entry->length, reading.file->size()));
  }
  if (opened == 0) return;
  // One block for the group: freed as a whole, it leaves no pieces of the heap behind.
  Buffer buffer(chunkSize * group.size());
  for (std::size_t r = 0; r < group.size(); ++r) group[r].chunk = buffer.data() + r * chunkSize;
  for (std::uint64_t at = 0; at < longest;) {
    if (std::none_of(group.begin(), group.end(), [&](const Reading& r) {
          return r.file && !r.ended && at < r.entry->length;
        }))
      break;
    // Within one slice, so that each slice's CRC ends on a chunk's end.
    const std::uint64_t inSlice = at % sliceSize;
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, sliceSize - inSlice));
    std::vector<Md5Part> parts;
    for (std::size_t r = 0; r < group.size(); ++r) {
      Reading& reading = group[r];
      reading.got = 0;
      if (!reading.file || reading.ended || at >= reading.entry->length) continue;
      const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(step, reading.entry->length - at));
      reading.got = reading.file->readAt(at, reading.chunk, length);
      if (counter != nullptr) counter(reading.got);
      if (reading.sameLength) parts.push_back({&reading.whole, reading.chunk, reading.got});
      if (reading.got < length) {
        reading.ended = true;  // shorter than it should be: this slice and the rest are missing
        continue;
      }
      if (reading.checksums == nullptr) continue;
      crcs[r] = crc32Of(reading.chunk, length, crcs[r]);
      const std::uint64_t sliceEnd = at - inSlice + sliceSize;
      if (at + length == sliceEnd || at + length == reading.entry->length) {
        // The slice ends here: its padding, then its CRC against the set's.
        crcs[r] = crc32OfZeros(sliceEnd - (at + length), crcs[r]);
        const std::size_t s = static_cast<std::size_t>(at / sliceSize);
        reading.crcMatches[s] = crcs[r] == (*reading.checksums)[s].crc;
        crcs[r] = 0;
      }
    }
    addParts(kernel, parts);
    at += step;
  }
  for (Reading& reading : group) {
    if (!reading.file) continue;
    const Digest md5 = reading.whole.finish();
    // Packets of the set may give a file more than one MD5: it is whole when it matches one.
    if (reading.sameLength && set.givesMd5(*reading.entry, md5)) {
      reading.check->whole = true;
      reading.check->good.assign(reading.check->good.size(), true);
    } else {
      reading.check->ambiguous = ambiguous(set, reading.entry->id);
      if (reading.checksums != nullptr && !reading.check->ambiguous) checkSlices(set, reading, chunkSize, padding, counter);
    }
    reading.check->held = std::make_shared<std::optional<InputFile>>(std::move(reading.file));
  }
}

}  // namespace

SetCheck checkSet(const std::wstring& directory, const RecoverySet& set, const std::vector<std::wstring>& names,
                  const std::vector<bool>& listed, SharedWorkers& workers, void (*counter)(std::uint64_t)) {
  SetCheck result;
  const std::size_t files = set.order.size();
  result.files.resize(files);
  std::vector<std::size_t> present;  // positions of the files there, the only ones read
  for (std::size_t position = 0; position < files; ++position) {
    FileCheck& file = result.files[position];
    file.name = names.at(position);
    file.present = listed.at(position);
    file.slices = static_cast<std::size_t>(slicesIn(set.file(position)->length, set.sliceSize));
    // A file gone is rebuilt only from what its set says of it: never one said two ways.
    if (!file.present) file.ambiguous = ambiguous(set, set.order[position]);
    else present.push_back(position);
  }
  // As many files to a task as the MD5 kernel has lanes where there are enough to keep
  // every thread busy so; otherwise a file to a task, each in the one-lane code, whose
  // speed a lane alone does not reach.
  const Md5Kernel& lanes = bestMd5Kernel();
  const bool inLanes = present.size() >= workers.size() * lanes.lanes / 2;
  const std::size_t perTask = inLanes ? lanes.lanes : 1;
  const Md5Kernel& kernel = inLanes ? lanes : kMd5Scalar;
  const std::size_t taskCount = (present.size() + perTask - 1) / perTask;
  const std::size_t atOnce = std::max<std::size_t>(1, std::min<std::size_t>(taskCount, workers.size()));
  const std::size_t chunk =
      std::max(kLeastChunk, std::min(kMostChunk, kChunkBytes / (atOnce * perTask)) / kLeastChunk * kLeastChunk);
  std::atomic<std::uint64_t> padding{0};
  std::vector<Task> tasks;
  for (std::size_t first = 0; first < present.size(); first += perTask) {
    const std::size_t end = std::min(present.size(), first + perTask);
    tasks.push_back([&, first, end] {
      std::vector<Reading> group(end - first);
      for (std::size_t at = first; at < end; ++at) {
        const std::size_t position = present[at];
        const FileEntry& entry = *set.file(position);
        Reading& reading = group[at - first];
        reading.entry = &entry;
        reading.check = &result.files[position];
        const auto checksums = set.checksums.find(entry.id);
        reading.checksums = checksums != set.checksums.end() ? &checksums->second : nullptr;
      }
      checkFiles(directory, set, group, kernel, chunk, padding, counter);
    });
  }
  // A single task needs no other thread.
  if (tasks.size() == 1) tasks.front()();
  else if (!tasks.empty()) workers.get().run(tasks);
  for (const FileCheck& file : result.files)
    if (file.unreadable.empty()) result.badSlices += file.bad();
  result.recoverySlices = set.slices.size();
  // What repair would find, found now: the same solve, bounded alike.
  if (!result.blocked() && result.badSlices > 0 && result.badSlices <= result.recoverySlices) {
    auto plan = std::make_shared<RepairPlan>(planRepair(set, result));
    result.unrebuildable = plan->refusal;
    if (plan->refusal.empty()) result.plan = std::move(plan);
  }
  // Nothing to repair: nothing is kept open.
  if (result.whole())
    for (FileCheck& file : result.files) file.held.reset();
  return result;
}

}  // namespace par2
