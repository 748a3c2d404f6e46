#include "proofs/recovery/found.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/paths.h"
#include "fs/compare.h"
#include "fs/probe.h"
#include "par2/format/slicing.h"
#include "pieces/piece_name.h"
#include "platform/output.h"
#include "platform/sha256.h"
#include "proofs/checksums/file.h"
#include "proofs/recovery/refusals.h"

namespace piecetool {

std::vector<int> SetRecovery::missingPieces() const {
  std::vector<int> indices;
  for (std::size_t at = 0; at < check.files.size(); ++at)
    if (pieceIndex[at] > 0 && !check.files[at].present) indices.push_back(pieceIndex[at]);
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::vector<int> SetRecovery::damagedPieces() const {
  std::vector<int> indices;
  for (std::size_t at = 0; at < check.files.size(); ++at) {
    const par2::FileCheck& file = check.files[at];
    if (pieceIndex[at] > 0 && file.present && file.unreadable.empty() && !file.whole) indices.push_back(pieceIndex[at]);
  }
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::vector<std::wstring> SetRecovery::unreadablePieces() const {
  std::map<int, std::wstring> byIndex;
  for (std::size_t at = 0; at < check.files.size(); ++at)
    if (pieceIndex[at] > 0 && !check.files[at].unreadable.empty())
      byIndex[pieceIndex[at]] = threeDigits(pieceIndex[at]) + L": cannot be read: " + check.files[at].unreadable;
  std::vector<std::wstring> texts;
  for (const auto& [index, text] : byIndex) texts.push_back(text);
  return texts;
}

std::vector<int> SetRecovery::ambiguousPieces() const {
  std::vector<int> indices;
  for (std::size_t at = 0; at < check.files.size(); ++at)
    if (pieceIndex[at] > 0 && check.files[at].ambiguous) indices.push_back(pieceIndex[at]);
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::vector<int> SetRecovery::unrecognisedPieces() const {
  std::vector<int> indices;
  for (std::size_t at = 0; at < check.files.size(); ++at) {
    const par2::FileCheck& file = check.files[at];
    if (pieceIndex[at] > 0 && file.present && file.unreadable.empty() && !file.whole && file.size > 0 &&
        !file.anyGood())
      indices.push_back(pieceIndex[at]);
  }
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::vector<std::wstring> SetRecovery::inTheWay() const {
  std::vector<std::wstring> texts;
  for (std::size_t at = 0; at < check.files.size(); ++at) {
    const par2::FileCheck& file = check.files[at];
    if (pieceIndex[at] > 0 || file.whole) continue;
    if (!file.present) texts.push_back(file.name + L" is missing");
    else if (!file.unreadable.empty()) texts.push_back(file.name + L" cannot be read: " + file.unreadable);
    else texts.push_back(file.name + L" is damaged");
  }
  return texts;
}

bool SetRecovery::whole() const {
  if (!usable()) return false;
  for (std::size_t at = 0; at < check.files.size(); ++at)
    if (pieceIndex[at] > 0 && !check.files[at].whole) return false;
  return true;
}

bool SetRecovery::repairable() const {
  return usable() && !whole() && check.repairable() && inTheWay().empty() && unrecognisedPieces().empty();
}

std::size_t SetRecovery::wholePieces() const {
  if (set == nullptr) return 0;
  std::uint64_t largest = 1;
  for (std::size_t at = 0; at < set->order.size(); ++at)
    if (pieceIndex[at] > 0) largest = std::max(largest, par2::slicesIn(set->file(at)->length, set->sliceSize));
  return static_cast<std::size_t>(set->slices.size() / largest);
}

std::wstring RecoveryNote::name() const {
  if (files.size() <= 1) return files.empty() ? std::wstring() : files.front();
  return files.front() + L" and " + std::to_wstring(files.size() - 1) +
         (files.size() == 2 ? L" other file" : L" other files");
}

std::wstring RecoveryNote::text() const { return what + L": " + why; }

const SetRecovery* DirectoryRecovery::of(const PieceSet& set) const {
  const auto at = index.find({set.outputName(), set.countText});
  return at == index.end() ? nullptr : &sets[at->second];
}

void DirectoryRecovery::letGoOfFiles() {
  auto letGo = [](SetRecovery& recovery) {
    for (par2::FileCheck& file : recovery.check.files)
      if (file.held) file.held->reset();
  };
  for (SetRecovery& recovery : sets) {
    letGo(recovery);
    for (SetRecovery& other : recovery.alternatives) letGo(other);
  }
}

bool DirectoryRecovery::anyProblem() const {
  return std::any_of(notes.begin(), notes.end(), [](const RecoveryNote& note) { return note.problem; });
}

bool anyRecoveryFiles(const std::vector<FileEntry>& entries) {
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory && par2::isPar2Name(entry.name)) return true;
  return false;
}

namespace {

struct Key {
  std::wstring stem, countText, tail;
  bool operator<(const Key& other) const {
    return std::tie(stem, countText, tail) < std::tie(other.stem, other.countText, other.tail);
  }
  bool operator==(const Key& other) const {
    return stem == other.stem && countText == other.countText && tail == other.tail;
  }
};

// The directory's entries, found by a name as the file system finds it: letter case aside.
class Listing {
 public:
  explicit Listing(const std::vector<FileEntry>& entries) {
    for (const FileEntry& entry : entries) sorted_.push_back(&entry);
    std::sort(sorted_.begin(), sorted_.end(), [](const FileEntry* a, const FileEntry* b) {
      return piecefile::fs::compareIgnoringCase(a->name, b->name) < 0;
    });
  }
  // The entries the name reaches, the one of exactly that name first.
  std::vector<const FileEntry*> reached(const std::wstring& name) const {
    auto first = std::lower_bound(sorted_.begin(), sorted_.end(), name, [](const FileEntry* e, const std::wstring& n) {
      return piecefile::fs::compareIgnoringCase(e->name, n) < 0;
    });
    std::vector<const FileEntry*> found;
    for (auto at = first; at != sorted_.end() && piecefile::fs::compareIgnoringCase((*at)->name, name) == 0; ++at)
      found.push_back(*at);
    std::stable_partition(found.begin(), found.end(), [&](const FileEntry* e) { return e->name == name; });
    return found;
  }

 private:
  std::vector<const FileEntry*> sorted_;
};

// Names in the order the file system gives them, letter case aside beyond ASCII too.
struct IgnoringCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return piecefile::fs::compareIgnoringCase(a, b) < 0;
  }
};

// A usable recovery set as this directory sees it.
struct Candidate {
  const par2::RecoverySet* set;
  std::vector<std::wstring> names;  // each file's name, in the Main packet's order
  std::vector<bool> listed;
  std::vector<Key> keys;            // the sets of pieces it covers whole
  bool refused = false;
  std::wstring refusal;             // why it is not used, for the line of its set of pieces
  std::optional<par2::SetCheck> check;
};

// Where each name of a set leads in the directory: "" when to exactly that name, or why not.
std::wstring placeNames(const std::wstring& directory, const Listing& listing, Candidate& candidate) {
  const par2::RecoverySet& set = *candidate.set;
  for (std::size_t at = 0; at < set.order.size(); ++at) {
    const std::wstring name = fromUtf8(set.file(at)->name);
    const piecefile::fs::Path path = piecefile_tools::pathIn(directory, name);
    if (!path.usable() || path.isDevice() || std::wstring(path.name()) != name)
      return L"names a file outside the directory: " + shownName(set.file(at)->name);
    const std::vector<const FileEntry*> reached = listing.reached(name);
    bool listed = !reached.empty() && reached.front()->name == name;
    if (!reached.empty() && !listed)
      return L"names a file the directory holds under another name: " + shownName(set.file(at)->name) + L" is " +
             reached.front()->name;
    if (!listed) {
      // Not listed, yet Windows may find a file by it: a short name, or one made since.
      auto there = piecefile::fs::probe(path);
      if (!there || there->exists)
        return L"names a file Windows finds under another name: " + shownName(set.file(at)->name);
    }
    candidate.names.push_back(name);
    candidate.listed.push_back(listed);
  }
  return std::wstring();
}

// The sets of pieces whose every piece is one of the set's files.
void findKeys(Candidate& candidate) {
  std::map<Key, std::vector<bool>> seen;
  for (const std::wstring& name : candidate.names) {
    const auto field = piecefile::readPieceField(name);
    if (!field || field->index < 1 || field->index > field->count) continue;
    std::vector<bool>& indices =
        seen[Key{std::wstring(field->stem), std::wstring(field->countText), std::wstring(field->tail)}];
    indices.resize(static_cast<std::size_t>(field->count) + 1, false);
    indices[static_cast<std::size_t>(field->index)] = true;
  }
  for (const auto& [key, indices] : seen)
    if (std::count(indices.begin() + 1, indices.end(), true) == static_cast<long>(indices.size() - 1))
      candidate.keys.push_back(key);
}

std::vector<int> indicesFor(const Candidate& candidate, const Key& key) {
  std::vector<int> indices;
  for (const std::wstring& name : candidate.names) {
    const auto field = piecefile::readPieceField(name);
    const bool ours = field && field->index >= 1 && field->index <= field->count &&
                      Key{std::wstring(field->stem), std::wstring(field->countText), std::wstring(field->tail)} == key;
    indices.push_back(ours ? field->index : 0);
  }
  return indices;
}

std::vector<std::wstring> filesOf(const par2::RecoverySet& set, const par2::RecoveryFiles& files) {
  std::vector<std::wstring> names;
  for (std::size_t index : set.foundIn) names.push_back(files.names[index]);
  return names;
}

// What a file there says of one recovery set's claim on it: 2 whole, 1 some slices match, 0 none.
int support(const par2::FileCheck& file) {
  if (file.whole) return 2;
  return file.anyGood() ? 1 : 0;
}

class Chooser {
 public:
  Chooser(const std::wstring& directory, const par2::RecoveryFiles& files, ByteCounter counter,
          std::vector<RecoveryNote>& notes)
      : directory_(directory), files_(files), counter_(counter), notes_(notes) {}

  const par2::SetCheck& checkOf(Candidate& candidate) {
    if (!candidate.check) candidate.check = par2::checkSet(directory_, *candidate.set, candidate.names, candidate.listed, workers_, counter_);
    return *candidate.check;
  }

  void refuse(Candidate& candidate, const std::wstring& what, const std::wstring& why) {
    candidate.refused = true;
    candidate.refusal = why;
    notes_.push_back({filesOf(*candidate.set, files_), what, why, true});
  }

  // Where recovery sets describe one file (as the file system names it) two ways: the one
  // the file there matches best is kept; where no file tells, none of them. Each name's
  // claims are weighed once, so the work follows the number of claims.
  void settle(std::vector<Candidate>& candidates) {
    for (int round = 0; round < 2; ++round) {
      for (const auto& [name, claims] : disagreements(candidates)) {
        // The claims, each with the best support a file there gives it; a file not there
        // gives none, and its set is not read for it.
        std::vector<int> supports;
        for (const auto& [candidate, position] : claims)
          supports.push_back(candidate->listed[position] ? support(checkOf(*candidate).files[position]) : 0);
        const int best = *std::max_element(supports.begin(), supports.end());
        std::set<std::string> bestClaims;
        const Candidate* winner = nullptr;
        for (std::size_t i = 0; i < claims.size(); ++i)
          if (supports[i] == best) {
            bestClaims.insert(claimOf(claims[i]));
            winner = claims[i].first;
          }
        const bool told = best > 0 && bestClaims.size() == 1;
        if (!told && round == 0) continue;
        // The PAR2 files the claims come from, a few of them, for the words.
        std::vector<std::wstring> sources;
        for (std::size_t i = 0; i < claims.size() && sources.size() <= kNamedSources; ++i) {
          const std::wstring& first = firstFileOf(*claims[i].first);
          if (std::find(sources.begin(), sources.end(), first) == sources.end()) sources.push_back(first);
        }
        for (std::size_t i = 0; i < claims.size(); ++i) {
          Candidate& candidate = *claims[i].first;
          if (candidate.refused) continue;
          const std::wstring& shown = candidate.names[claims[i].second];
          if (told && supports[i] < best) {
            refuse(candidate, L"not used",
                   L"it describes " + shown + L" otherwise than the file there, which " + firstFileOf(*winner) +
                       L" matches");
          } else if (!told) {
            refuse(candidate, L"not used",
                   withOthers(firstFileOf(candidate), sources, claims.size()) + L" describe " + shown +
                       (claims.size() == 2 ? L" two ways" : L" in more than one way") +
                       L", and the files there cannot tell which is right; nothing is changed by " +
                       (claims.size() == 2 ? L"either" : L"any"));
          }
        }
      }
    }
  }

 private:
  using Claim = std::pair<Candidate*, std::size_t>;
  static constexpr std::size_t kNamedSources = 3;

  const std::wstring& firstFileOf(const Candidate& candidate) const {
    return files_.names[candidate.set->foundIn.front()];
  }

  // "it and b.par2", "it and another set in the same file", "it, b.par2, c.par2 and 7 other sets":
  // the sets that make one claim, said from the one refused, each PAR2 file named once.
  static std::wstring withOthers(const std::wstring& own, const std::vector<std::wstring>& sources, std::size_t claims) {
    std::vector<std::wstring> others;
    for (const std::wstring& source : sources)
      if (source != own && others.size() < kNamedSources) others.push_back(source);
    if (others.empty())
      return claims == 2 ? std::wstring(L"it and another set in the same file")
                         : L"it and " + std::to_wstring(claims - 1) + L" other sets in the same file";
    std::wstring text = L"it";
    for (std::size_t i = 0; i < others.size(); ++i)
      text += (i + 1 == others.size() && claims == others.size() + 1 ? L" and " : L", ") + others[i];
    const std::size_t more = claims - others.size() - 1;
    if (more > 0) text += L" and " + std::to_wstring(more) + (more == 1 ? L" other set" : L" other sets");
    return text;
  }

  // A claim is all a set says of the file: name, length and every MD5 it gives it. Another
  // MD5 added under a set's id makes its claim differ from one that gives only that MD5,
  // so that two sets cannot seem to agree on bytes one of them also disputes.
  static std::string claimOf(const Claim& claim) {
    const par2::RecoverySet& set = *claim.first->set;
    const par2::FileEntry& entry = *set.file(claim.second);
    std::string text = entry.name + '\0' + std::to_string(entry.length) + '\0';
    std::vector<par2::Digest> md5s{entry.md5};
    const auto others = set.otherMd5s.find(entry.id);
    if (others != set.otherMd5s.end()) md5s.insert(md5s.end(), others->second.begin(), others->second.end());
    std::sort(md5s.begin(), md5s.end());
    for (const par2::Digest& md5 : md5s) text.append(reinterpret_cast<const char*>(md5.data()), md5.size());
    if (set.checksumsDisagree.count(entry.id) != 0) text += "\0disputed";
    return text;
  }

  // The names (letter case aside) that sets not refused describe in more than one way.
  static std::map<std::wstring, std::vector<Claim>, IgnoringCase> disagreements(std::vector<Candidate>& candidates) {
    std::map<std::wstring, std::vector<Claim>, IgnoringCase> byName;
    for (Candidate& candidate : candidates)
      if (!candidate.refused && !candidate.keys.empty())
        for (std::size_t at = 0; at < candidate.names.size(); ++at)
          byName[candidate.names[at]].push_back({&candidate, at});
    for (auto it = byName.begin(); it != byName.end();) {
      std::set<std::string> claims;
      for (const Claim& claim : it->second) claims.insert(claimOf(claim));
      if (claims.size() < 2) it = byName.erase(it);
      else ++it;
    }
    return byName;
  }

  const std::wstring& directory_;
  const par2::RecoveryFiles& files_;
  ByteCounter counter_;
  // One pool for every set checked in the run, started only when a check needs it.
  par2::SharedWorkers workers_;
  std::vector<RecoveryNote>& notes_;
};

// Of the recovery sets that cover a set of pieces, the one to use: one that finds it whole,
// else one that can repair it, else the one with the most recovery slices.
bool better(const SetRecovery& a, const SetRecovery& b) {
  if (a.whole() != b.whole()) return a.whole();
  if (a.repairable() != b.repairable()) return a.repairable();
  return a.set->slices.size() > b.set->slices.size();
}

// PAR2 files that add nothing to any set that can be used, and are not named already.
void nameUselessFiles(const par2::RecoveryFiles& files, const std::vector<Candidate>& candidates,
                      std::vector<RecoveryNote>& notes) {
  std::set<std::size_t> useful, named;
  for (const Candidate& candidate : candidates)
    if (!candidate.refused) useful.insert(candidate.set->foundIn.begin(), candidate.set->foundIn.end());
  for (const RecoveryNote& note : notes)
    for (const std::wstring& file : note.files)
      for (std::size_t index = 0; index < files.names.size(); ++index)
        if (files.names[index] == file) named.insert(index);
  std::set<par2::Digest> withMain;
  for (const par2::RecoverySet& set : files.sets) withMain.insert(set.id);
  for (std::size_t index = 0; index < files.names.size(); ++index) {
    if (useful.count(index) != 0 || named.count(index) != 0) continue;
    const par2::FileReading& reading = files.readings[index];
    std::wstring why;
    if (!files.unreadable[index].empty()) {
      notes.push_back({{files.names[index]}, L"cannot be read", files.unreadable[index], true});
      continue;
    }
    if (reading.overBudget) {
      notes.push_back({{files.names[index]}, L"not read",
                       L"what it holds would take more than the " +
                           std::to_wstring(par2::defaultLimits().keptBudget >> 20) +
                           L" MiB that piecetool keeps of all recovery files; the others are read",
                       true});
      continue;
    }
    const auto dropped = files.dropped.find(index);
    if (dropped != files.dropped.end()) {
      const std::size_t count = dropped->second.withoutMain + dropped->second.unusable;
      why = std::to_wstring(count) + (count == 1 ? L" recovery set of it, which" : L" recovery sets of it, which") +
            L" could not have been used (" + std::to_wstring(dropped->second.withoutMain) + L" with no main packet, " +
            std::to_wstring(dropped->second.unusable) + L" unusable as they stood), " + (count == 1 ? L"was" : L"were") +
            L" let go of to make room for the other PAR2 files, and the rest have no main packet here";
    } else if (reading.count.packets == 0 && reading.count.damaged == 0) why = L"it holds no packet of a recovery set";
    else if (reading.count.packets == 0)
      why = reading.count.damaged == 1 ? L"its one packet is damaged"
                                       : L"its " + std::to_wstring(reading.count.damaged) + L" packets are all damaged";
    else if (std::none_of(reading.sets.begin(), reading.sets.end(), [&](const par2::Digest& id) { return withMain.count(id) != 0; }))
      why = L"its packets are of recovery sets whose main packet is in none of the PAR2 files here";
    else
      why = L"its packets are of recovery sets that cannot be used";
    notes.push_back({{files.names[index]}, L"no usable recovery data", why, true});
  }
}

// A set that would rewrite files there none of whose slices it matches describes other
// files under their names: whatever it rebuilt would be its own data, not theirs. Why, or
// empty when the files there bear it out (or it could rewrite nothing: a set that cannot
// repair is only said to be so).
std::wstring unsupported(const par2::SetCheck& check) {
  if (!check.repairable()) return std::wstring();
  std::size_t read = 0, rewritten = 0;
  for (const par2::FileCheck& file : check.files) {
    if (!file.present || !file.unreadable.empty()) continue;
    ++read;
    if (support(file) > 0) return std::wstring();
    ++rewritten;
  }
  if (read == 0 || rewritten == 0) return std::wstring();
  return L"it describes other files under these names: not one slice of the " +
         std::wstring(read == 1 ? L"file" : L"files") + L" there matches it; nothing is changed";
}

// The SHA-256 of a file the check read: through the check's own handle where it still
// holds the file (which shares it for reading only), so that the bytes are the ones checked.
std::optional<std::string> sha256Of(const std::wstring& directory, const par2::FileCheck& file, ByteCounter counter) {
  if (!file.held || !*file.held) return hashFile(directory, file.name, counter);
  const par2::InputFile& input = **file.held;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, input.size())));
  Sha256 hash;
  for (std::uint64_t at = 0; at < input.size();) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, input.size() - at));
    if (!input.readExactly(at, buffer.data(), length)) return std::nullopt;
    hash.add(buffer.data(), length);
    if (counter != nullptr) counter(length);
    at += length;
  }
  return hash.finish();
}

// A piece that matches its line of the set's checksum file is whole, whatever a recovery
// set says of it: a set that calls such a piece damaged describes another file. The first
// such piece, or empty; pieces are read only where the recovery set finds them not whole.
std::wstring checksumDisproves(const std::wstring& directory, const Candidate& candidate, const par2::SetCheck& check,
                               const Key& key, ByteCounter counter) {
  const std::vector<int> indices = indicesFor(candidate, key);
  std::optional<ChecksumLookup> sums;
  for (std::size_t at = 0; at < check.files.size(); ++at) {
    const par2::FileCheck& file = check.files[at];
    if (indices[at] == 0 || !file.present || !file.unreadable.empty() || file.whole) continue;
    if (!sums) sums = readChecksumFile(directory, checksumFileName(key.stem + key.tail));
    if (!sums->file) return std::wstring();
    if (!sums->file->lists(file.name)) continue;
    const auto actual = sha256Of(directory, file, counter);
    if (actual && sums->file->matches(file.name, *actual))
      return L"it describes " + file.name + L" otherwise than the file there, which " +
             checksumFileName(key.stem + key.tail) + L" matches";
  }
  return std::wstring();
}

// Refusals of one kind from one PAR2 file said once, with how many more there are: a
// file of many sets is one line, not one a set.
void collapseNotes(std::vector<RecoveryNote>& notes) {
  std::map<std::pair<std::vector<std::wstring>, bool>, std::size_t> first;
  std::vector<std::size_t> more;
  std::vector<RecoveryNote> kept;
  for (RecoveryNote& note : notes) {
    const auto [at, added] = first.emplace(std::make_pair(note.files, note.problem), kept.size());
    if (added) {
      kept.push_back(std::move(note));
      more.push_back(0);
    } else {
      ++more[at->second];
    }
  }
  for (std::size_t at = 0; at < kept.size(); ++at)
    if (more[at] > 0)
      kept[at].why += L"; and so for " + std::to_wstring(more[at]) +
                      (more[at] == 1 ? L" other recovery set" : L" other recovery sets") + L" in it";
  notes = std::move(kept);
}

}  // namespace

DirectoryRecovery findRecovery(const std::wstring& directory, const std::vector<FileEntry>& entries, Sets& sets,
                               ByteCounter counter) {
  DirectoryRecovery found;
  std::vector<std::wstring> names;
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory && par2::isPar2Name(entry.name)) names.push_back(entry.name);
  if (names.empty()) return found;
  found.files = par2::readRecoveryFiles(directory, names, counter);

  const Listing listing(entries);
  std::vector<Candidate> candidates;
  for (const par2::RecoverySet& set : found.files.sets) {
    if (!set.usable()) {
      const auto [what, why] = refusalWords(set);
      found.notes.push_back({filesOf(set, found.files), what, why, true});
      continue;
    }
    Candidate candidate{&set, {}, {}, {}, false, {}, std::nullopt};
    const std::wstring refusal = placeNames(directory, listing, candidate);
    if (!refusal.empty()) {
      const std::size_t colon = refusal.find(L": ");
      found.notes.push_back({filesOf(set, found.files), refusal.substr(0, colon), refusal.substr(colon + 2), true});
      continue;
    }
    findKeys(candidate);
    if (candidate.keys.empty()) {
      const std::size_t more = candidate.names.size() - 1;
      found.notes.push_back({filesOf(set, found.files), L"recovery data of no set of pieces here",
                             L"it covers " + candidate.names.front() +
                                 (more == 0 ? L"" : L" and " + std::to_wstring(more) + (more == 1 ? L" other file" : L" other files")),
                             false});
    }
    candidates.push_back(std::move(candidate));
  }
  Chooser chooser(directory, found.files, counter, found.notes);
  chooser.settle(candidates);
  // What the files there say against a set the choice kept.
  for (Candidate& candidate : candidates) {
    if (candidate.refused || candidate.keys.empty()) continue;
    const par2::SetCheck& check = chooser.checkOf(candidate);
    std::wstring why = unsupported(check);
    for (const Key& key : candidate.keys)
      if (why.empty()) why = checksumDisproves(directory, candidate, check, key, counter);
    if (!why.empty()) chooser.refuse(candidate, L"not used", why);
  }
  nameUselessFiles(found.files, candidates, found.notes);
  collapseNotes(found.notes);

  // Each set of pieces, and the recovery sets for it, the best first.
  std::map<Key, std::vector<SetRecovery>> usable;
  std::map<Key, std::pair<std::wstring, std::wstring>> refusedFor;  // the first file, and why
  for (Candidate& candidate : candidates) {
    for (const Key& key : candidate.keys) {
      if (candidate.refused) {
        refusedFor.emplace(key, std::make_pair(filesOf(*candidate.set, found.files).front(), candidate.refusal));
        continue;
      }
      SetRecovery recovery;
      recovery.set = candidate.set;
      recovery.check = chooser.checkOf(candidate);
      recovery.pieceIndex = indicesFor(candidate, key);
      recovery.files = filesOf(*candidate.set, found.files);
      usable[key].push_back(std::move(recovery));
    }
  }
  std::map<Key, SetRecovery> best;
  for (auto& [key, found] : usable) {
    std::stable_sort(found.begin(), found.end(), better);
    SetRecovery chosen = std::move(found.front());
    for (std::size_t at = 1; at < found.size(); ++at) chosen.alternatives.push_back(std::move(found[at]));
    best.emplace(key, std::move(chosen));
  }
  std::set<Key> known;
  for (const PieceSet& pieces : sets.sets) known.insert(Key{pieces.stem, pieces.countText, pieces.tail});
  for (const auto& [key, recovery] : best) {
    if (known.count(key) != 0) continue;
    PieceSet gone;
    gone.stem = key.stem;
    gone.countText = key.countText;
    gone.tail = key.tail;
    gone.count = std::max(1, static_cast<int>(std::count_if(recovery.pieceIndex.begin(), recovery.pieceIndex.end(),
                                                           [](int index) { return index > 0; })));
    sets.sets.push_back(gone);
  }
  for (const PieceSet& pieces : sets.sets) {
    const Key key{pieces.stem, pieces.countText, pieces.tail};
    const auto chosen = best.find(key);
    SetRecovery recovery;
    if (chosen != best.end()) recovery = chosen->second;
    recovery.output = pieces.outputName();
    recovery.countText = pieces.countText;
    if (chosen == best.end()) {
      const auto refused = refusedFor.find(key);
      if (refused != refusedFor.end()) {
        recovery.files.push_back(refused->second.first);
        recovery.problem = refused->second.second;
      } else {
        // PAR2 files named for the set that hold nothing usable for it.
        for (const std::wstring& name : names)
          if (name.compare(0, recovery.output.size(), recovery.output) == 0) recovery.files.push_back(name);
        if (recovery.files.empty()) continue;
        recovery.problem = L"its recovery files hold no usable recovery set for these pieces";
      }
    }
    found.index.emplace(std::make_pair(recovery.output, recovery.countText), found.sets.size());
    found.sets.push_back(std::move(recovery));
  }
  return found;
}

}  // namespace piecetool
