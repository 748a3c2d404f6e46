/*
 * Uses recovery data to prove a joined file, then deletes the recovery files that nothing needs
 * any more. checkJoined must run while the recovery files are still in source: it compares the
 * joined file with the MD5s of its set and records in JoinedRecovery the verdict, a digest of each
 * recovery file and the names each one covers. removeRecoveryFiles works from that record after
 * the pieces are deleted; it lists the directory afresh and keeps a file that changed or still
 * covers something there. While pieces of a set remain, it leaves that set's files alone.
 */
#include "proofs/recovery/after_join.h"

#include <memory>

#include <algorithm>
#include <set>

#include "common/paths.h"
#include "fs/compare.h"
#include "fs/probe.h"
#include "par2/field/buffer.h"
#include "par2/platform/input_file.h"
#include "platform/output.h"
#include "proofs/recovery/found.h"

namespace piecetool {

namespace {

// Names that differ only in letter case are one key, so a covered "a.bin" is found when the
// directory has "A.BIN".
struct IgnoringCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return piecefile::fs::compareIgnoringCase(a, b) < 0;
  }
};

constexpr std::size_t kChunk = std::size_t{1} << 20;

// MD5 of the whole contents, read a chunk at a time, the last read cut to what is left. Gives
// nothing when the file cannot be opened or a read fails.
std::optional<par2::Digest> digestOfFile(const std::wstring& directory, const std::wstring& name) {
  std::wstring why;
  auto file = par2::InputFile::open(piecefile_tools::pathIn(directory, name), why);
  if (!file) return std::nullopt;
  par2::Md5 md5;
  std::vector<std::uint8_t> buffer(kChunk);
  for (std::uint64_t at = 0; at < file->size(); at += kChunk) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, file->size() - at));
    if (!file->readExactly(at, buffer.data(), length)) return std::nullopt;
    md5.add(buffer.data(), length);
  }
  return md5.finish();
}

// The joined file read piece by piece against the recovery set's MD5s and lengths.
bool joinedMatches(const std::wstring& destination, const PieceSet& pieces, const SetRecovery& found,
                   ByteCounter counter) {
  std::wstring why;
  auto joined = par2::InputFile::open(piecefile_tools::pathIn(destination, pieces.outputName()), why);
  if (!joined) return false;
  std::vector<std::uint8_t> buffer(kChunk);
  std::uint64_t at = 0;
  // Each part starts where the one before ended, by the lengths in the recovery set: lengths 100,
  // 100 and 40 are read at 0, 100 and 200.
  for (int index = 1; index <= pieces.count; ++index) {
    const std::string name = toUtf8(pieces.pieceName(index));
    const par2::FileEntry* entry = nullptr;
    for (const auto& [id, file] : found.set->files)
      if (file.name == name) entry = &file;
    if (entry == nullptr) return false;
    par2::Md5 md5;
    for (std::uint64_t done = 0; done < entry->length;) {
      const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, entry->length - done));
      if (!joined->readExactly(at + done, buffer.data(), length)) return false;
      md5.add(buffer.data(), length);
      if (counter != nullptr) counter(length);
      done += length;
    }
    // A piece its set gives two MD5s was whole by the one it matched: so is its part here.
    if (!found.set->givesMd5(*entry, md5.finish())) return false;
    at += entry->length;
  }
  // With those lengths at is now 240; a joined file with bytes beyond it fails here, though all
  // its parts matched.
  return at == joined->size();
}

}  // namespace

JoinedRecovery checkJoined(const std::wstring& source, const std::wstring& destination,
                           const std::vector<PieceSet>& joins, ByteCounter counter,
                           std::vector<std::wstring>& problems) {
  JoinedRecovery joined;
  const std::vector<FileEntry> entries = listDirectory(source);
  Sets sets = findSets(entries);
  const DirectoryRecovery recovery = findRecovery(source, entries, sets, counter);
  for (const PieceSet& join : joins) {
    const SetRecovery* found = recovery.of(join);
    // Recovery data that cannot be used vouches neither way: the pieces are then held to
    // the joined file alone, as where there is none.
    if (found == nullptr || !found->usable()) continue;
    const std::wstring output = join.outputName();
    // When whole() is false the joined file is not read at all and counts as a mismatch.
    const bool matches = found->whole() && joinedMatches(destination, join, *found, counter);
    // False means checked and failed; an output with no entry had no usable recovery data, so
    // there is no verdict on it.
    joined.verified[output] = matches;
    if (!matches) {
      problems.push_back(output + L": the joined file does not match its recovery data; its pieces are kept");
      continue;
    }
    for (const std::wstring& name : found->files) {
      const auto digest = digestOfFile(source, name);
      // A file whose digest cannot be read is left out of joined.files, so removeRecoveryFiles
      // never tries to delete it.
      if (digest) joined.files[output].emplace_back(name, *digest);
      joined.covers.emplace(name, std::vector<std::wstring>());
    }
  }
  // Goes through all recovery sets found in the directory, not just those of the joins: a file
  // that holds data of two sets gets the names of both, so it stays while a file of either is
  // still here.
  for (const par2::RecoverySet& set : recovery.files.sets)
    for (std::size_t index : set.foundIn) {
      const auto covers = joined.covers.find(recovery.files.names[index]);
      if (covers == joined.covers.end()) continue;
      for (const auto& [id, file] : set.files) covers->second.push_back(par2::wideName(file.name));
    }
  return joined;
}

void removeRecoveryFiles(const std::wstring& source, const JoinedRecovery& joined, std::vector<std::wstring>& notes,
                         std::vector<std::wstring>& problems) {
  const std::vector<FileEntry> entries = listDirectory(source);
  const Sets left = findSets(entries);
  // What is still there, as the file system finds a name: letter case aside.
  std::set<std::wstring, IgnoringCase> there;
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory && !par2::isPar2Name(entry.name)) there.insert(entry.name);
  for (const auto& [output, files] : joined.files) {
    const auto verified = joined.verified.find(output);
    if (verified == joined.verified.end() || !verified->second) continue;
    bool piecesLeft = false;
    for (const PieceSet& set : left.sets) piecesLeft = piecesLeft || (set.outputName() == output && !set.sizes.empty());
    if (piecesLeft) continue;
    std::vector<std::wstring> kept;
    std::wstring needed;
    for (const auto& [name, digest] : files) {
      const auto covers = joined.covers.find(name);
      if (covers != joined.covers.end())
        for (const std::wstring& covered : covers->second)
          if (there.count(covered) != 0) {
            // The first name found stands for all of them in the note; the break keeps this file
            // from entering kept twice.
            if (needed.empty()) needed = covered;
            kept.push_back(name);
            break;
          }
    }
    if (!kept.empty()) {
      const std::size_t more = kept.size() - 1;
      notes.push_back(output + L": kept " + kept.front() +
                      (more == 0 ? L"" : L" and " + std::to_wstring(more) + (more == 1 ? L" other file" : L" other files")) +
                      L": " + (more == 0 ? L"it holds" : L"they hold") + L" recovery data of " + needed +
                      L", which is still here");
    }
    for (const auto& [name, digest] : files) {
      if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
      // Read again and deleted through one handle, so the file removed is the one whose digest was
      // just compared with that of checkJoined.
      auto held = hold(source, name, true);
      bool same = false;
      if (held) {
        par2::Md5 md5;
        std::vector<std::uint8_t> buffer(kChunk);
        same = true;
        for (std::uint64_t at = 0; at < held->size() && same; at += kChunk) {
          const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, held->size() - at));
          same = static_cast<bool>(held->read(buffer.data(), length));
          // After a failed read same is false, so what the buffer adds here is never compared.
          md5.add(buffer.data(), length);
        }
        same = same && md5.finish() == digest;
      }
      // When hold gave nothing, same is still false, and held is not touched here or in the
      // message.
      if (!same || !held->remove())
        problems.push_back(output + L": " + name +
                           (same ? L" could not be deleted" + whyNotDeleted(*held) : L" changed since it was checked, so it is kept"));
    }
  }
}

}  // namespace piecetool
