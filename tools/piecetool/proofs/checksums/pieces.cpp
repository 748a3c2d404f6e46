/*
 * Tells, by hashing, whether files still hold the bytes their checksum lines give. checkPieces
 * takes a set, parts its pieces into listed and unlisted, and hashes the listed ones.
 * loneChecksumFiles takes the checksum files that no set in the listing claims and compares the
 * joined file instead. Both get their lines from readChecksumFile and judge a hash with
 * ChecksumFile::matches.
 */
#include "proofs/checksums/pieces.h"

#include <algorithm>
#include <set>

#include "platform/together.h"

namespace piecetool {

namespace {

constexpr wchar_t kSuffix[] = L".sha256";
// The length of kSuffix without its terminator; the two must change together, since names are
// compared and cut by it.
constexpr std::size_t kSuffixLength = 7;

}  // namespace

SetChecks checkPieces(const std::wstring& directory, const PieceSet& set, ByteCounter counter) {
  SetChecks checks;
  checks.checksums = readChecksumFile(directory, checksumFileName(set.outputName()));
  if (!checks.file()) return checks;
  const ChecksumFile& file = *checks.file();
  std::vector<int> listed;
  for (const auto& [index, size] : set.sizes) {
    // An empty piece goes into neither list, so it is never hashed or reported.
    if (size == 0) continue;
    if (!file.lists(set.pieceName(index))) checks.unlisted.push_back(index);
    else listed.push_back(index);
  }
  // Every other piece on a second thread.
  std::vector<int> damaged[2];
  // Hashes every second listed piece and writes only to its own damaged[first], so the two threads
  // need no lock; counter is used from both. With pieces 1 to 5 listed, one takes 1, 3, 5 and the
  // other 2, 4, and the sort below restores the order.
  auto checkEvery = [&](std::size_t first) {
    for (std::size_t at = first; at < listed.size(); at += 2) {
      const std::wstring name = set.pieceName(listed[at]);
      const auto actual = hashFile(directory, name, counter);
      if (!actual || !file.matches(name, *actual)) damaged[first].push_back(listed[at]);
    }
  };
  together([&] { checkEvery(1); }, [&] { checkEvery(0); });
  checks.damaged = damaged[0];
  checks.damaged.insert(checks.damaged.end(), damaged[1].begin(), damaged[1].end());
  std::sort(checks.damaged.begin(), checks.damaged.end());
  return checks;
}

std::vector<LoneChecksumFile> loneChecksumFiles(const std::wstring& directory, const std::vector<FileEntry>& entries,
                                                const Sets& sets, ByteCounter counter) {
  std::set<std::wstring> withPieces, files;
  for (const PieceSet& set : sets.sets) withPieces.insert(checksumFileName(set.outputName()));
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory) files.insert(entry.name);
  std::vector<LoneChecksumFile> lone;
  for (const FileEntry& entry : entries) {
    // A name must be longer than the suffix, so that the whole name cut from it is never empty.
    if (entry.isDirectory || entry.name.size() <= kSuffixLength ||
        entry.name.compare(entry.name.size() - kSuffixLength, kSuffixLength, kSuffix) != 0 ||
        withPieces.count(entry.name) != 0)
      continue;
    const ChecksumLookup lookup = readChecksumFile(directory, entry.name);
    if (!lookup.there()) continue;  // gone since the listing
    LoneChecksumFile found{entry.name, entry.name.substr(0, entry.name.size() - kSuffixLength),
                           LoneChecksumFile::Whole::Missing, {}};
    if (!lookup.file) {
      found.whole = LoneChecksumFile::Whole::Unreadable;
      found.unreadable = lookup.unreadable;
    } else if (files.count(found.wholeName) != 0) {
      if (!lookup.file->lists(found.wholeName)) {
        found.whole = LoneChecksumFile::Whole::Unlisted;
      } else {
        // A joined file that gives no hash counts as Damaged.
        const auto actual = hashFile(directory, found.wholeName, counter);
        found.whole = actual && lookup.file->matches(found.wholeName, *actual) ? LoneChecksumFile::Whole::Matches
                                                                              : LoneChecksumFile::Whole::Damaged;
      }
    }
    lone.push_back(found);
  }
  return lone;
}

}  // namespace piecetool
