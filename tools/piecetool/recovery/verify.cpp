/*
 * Compares each file of a recovery set with its recorded checksums and counts the slices that
 * would have to be rebuilt. checkSet makes one task per file and runs them on a few threads.
 * checkFile fills in that file's result in up to two passes: the first reads the file through for
 * its MD5 and the slices' CRCs, the second reads single slices again, only when the whole does not
 * match. The totals are added up after the tasks have run.
 */
#include "verify.h"

#include <algorithm>

#include "../output.h"
#include "../paths.h"
#include "buffer.h"
#include "crc32.h"
#include "input_file.h"
#include "md5.h"
#include "slicing.h"
#include "workers.h"

namespace piecetool::recovery {

std::size_t FileCheck::bad() const { return static_cast<std::size_t>(std::count(good.begin(), good.end(), false)); }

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

std::wstring wideName(const std::string& utf8) { return fromUtf8(utf8); }

namespace {

void checkFile(const std::wstring& directory, const RecoverySet& set, const FileEntry& entry,
               const std::vector<SliceChecksum>* checksums, FileCheck& check, void (*counter)(std::uint64_t)) {
  const std::uint64_t sliceSize = set.sliceSize;
  const std::size_t slices = static_cast<std::size_t>(slicesIn(entry.length, sliceSize));
  // Every slice starts as bad, so a file that is not there, or ends early, counts its unread
  // slices as missing.
  check.good.assign(slices, false);
  if (!check.present) return;
  std::wstring why;
  const auto file = InputFile::open(pathIn(directory, check.name), why);
  if (!file) {
    check.unreadable = why;
    return;
  }
  const bool sameLength = file->size() == entry.length;
  const bool canCheckSlices = checksums != nullptr && checksums->size() == slices;
  Buffer slice(static_cast<std::size_t>(sliceSize));
  Md5 whole;
  std::vector<bool> crcMatches(slices, false);
  for (std::size_t s = 0; s < slices; ++s) {
    const std::uint64_t offset = s * sliceSize;
    // The last slice may be short: 10 bytes in slices of 4 give lengths 4, 4 and 2.
    const std::size_t length = static_cast<std::size_t>(std::min(sliceSize, entry.length - offset));
    const std::size_t got = file->readAt(offset, slice.data(), length);
    if (counter != nullptr) counter(got);
    if (sameLength) whole.add(slice.data(), got);
    if (got < length) break;  // shorter than it should be: this slice and the rest are missing
    // PAR 2.0 takes a slice's checksums over the full slice size, a short last one padded with
    // zeros; without this the buffer would still hold the previous slice's bytes there.
    std::fill(slice.data() + length, slice.data() + sliceSize, std::uint8_t{0});
    if (canCheckSlices) crcMatches[s] = crc32Of(slice.data(), static_cast<std::size_t>(sliceSize)) == (*checksums)[s].crc;
  }
  const Digest md5 = whole.finish();
  const auto others = set.otherMd5s.find(entry.id);
  const bool matchesAnother = others != set.otherMd5s.end() &&
                              std::find(others->second.begin(), others->second.end(), md5) != others->second.end();
  if (sameLength && (md5 == entry.md5 || matchesAnother)) {
    check.whole = true;
    check.good.assign(slices, true);
    return;
  }
  // Reached only when no recorded MD5 matched. With conflicting records there is no telling which
  // slices are right, so all of them stay bad.
  check.ambiguous = others != set.otherMd5s.end() || set.checksumsDisagree.count(entry.id) != 0;
  if (!canCheckSlices || check.ambiguous) return;
  // The CRC is only a filter: a slice counts when its MD5 holds too.
  for (std::size_t s = 0; s < slices; ++s) {
    if (!crcMatches[s]) continue;
    const std::uint64_t offset = s * sliceSize;
    const std::size_t length = static_cast<std::size_t>(std::min(sliceSize, entry.length - offset));
    std::fill(slice.data(), slice.data() + sliceSize, std::uint8_t{0});
    if (!file->readExactly(offset, slice.data(), length)) continue;
    if (counter != nullptr) counter(length);
    check.good[s] = md5Of(slice.data(), static_cast<std::size_t>(sliceSize)) == (*checksums)[s].md5;
  }
}

}  // namespace

SetCheck checkSet(const std::wstring& directory, const RecoverySet& set, const std::vector<std::wstring>& names,
                  const std::vector<bool>& listed, void (*counter)(std::uint64_t)) {
  SetCheck result;
  // Sized before the tasks are made: each refers to its own element, which later growth could
  // move, and writes to no other.
  result.files.resize(set.order.size());
  std::vector<Task> tasks;
  for (std::size_t position = 0; position < set.order.size(); ++position) {
    const FileEntry& entry = *set.file(position);
    result.files[position].name = names.at(position);
    result.files[position].present = listed.at(position);
    const auto checksums = set.checksums.find(entry.id);
    const std::vector<SliceChecksum>* slices = checksums != set.checksums.end() ? &checksums->second : nullptr;
    // position and slices are copied because they end with this turn of the loop, before the task
    // runs.
    tasks.push_back([&, position, slices] { checkFile(directory, set, entry, slices, result.files[position], counter); });
  }
  Workers workers(std::min<unsigned>(defaultThreads(), 4));
  workers.run(tasks);
  // Slices of an unreadable file are left out of badSlices, so a sum of 0 does not by itself mean
  // a whole set.
  for (const FileCheck& file : result.files)
    if (file.unreadable.empty()) result.badSlices += file.bad();
  result.recoverySlices = set.slices.size();
  return result;
}

}  // namespace piecetool::recovery
