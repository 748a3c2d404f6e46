#include "par2/format/recovery_set.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "par2/field/gf16.h"
#include "par2/format/packet_format.h"
#include "par2/format/slicing.h"

namespace par2 {

namespace {

// What the budget counts for each thing kept: its bytes and about what its containers
// cost beside them.
constexpr std::uint64_t kSetCost = 256;
constexpr std::uint64_t kFileCost = 160;
constexpr std::uint64_t kChecksumCost = 24;
constexpr std::uint64_t kSliceCost = 64;
// Exponents are 16-bit: 65535 and above are no recovery slice of any client.
constexpr std::uint32_t kExponents = 65535;
// Different MD5s one file may be given before more are ignored: one is the damage, the
// others are a set of the same id from someone else.
constexpr std::size_t kMostOtherMd5s = 3;

Digest digestAt(const std::uint8_t* at) {
  Digest digest;
  std::memcpy(digest.data(), at, digest.size());
  return digest;
}

struct SliceKey {
  std::uint32_t exponent;
  std::uint64_t dataLength;
  bool operator<(const SliceKey& other) const {
    return exponent != other.exponent ? exponent < other.exponent : dataLength < other.dataLength;
  }
};

struct SliceAt {
  std::size_t file;
  std::uint64_t offset;
};

// A set as far as its packets have come.
struct Partial {
  bool hasMain = false;
  std::uint64_t sliceSize = 0;
  std::vector<Digest> order;
  std::map<Digest, FileEntry> files;
  std::map<Digest, std::vector<Digest>> otherMd5s;
  std::map<Digest, std::vector<SliceChecksum>> checksums;
  std::set<Digest> checksumsDisagree;
  // By exponent and length: which length is a slice's is known once the Main packet is.
  std::map<SliceKey, SliceAt> slices;
  std::vector<std::size_t> foundIn;
};

void addFile(std::vector<std::size_t>& files, std::size_t index) {
  if (std::find(files.begin(), files.end(), index) == files.end()) files.push_back(index);
}

}  // namespace

struct RecoveryReader::Sets {
  std::unordered_map<Digest, Partial, DigestHash> byId;
  std::uint64_t kept = 0;

  Partial& at(const Digest& id, bool& made) {
    auto found = byId.find(id);
    made = found == byId.end();
    if (made) {
      found = byId.emplace(id, Partial()).first;
      kept += kSetCost;
    }
    return found->second;
  }

  // Each add* returns what it added to what is kept.
  void addMain(Partial& set, std::uint64_t sliceSize, std::vector<Digest> order) {
    if (set.hasMain) return;  // the set id is its MD5: any copy is the same
    set.hasMain = true;
    set.sliceSize = sliceSize;
    kept += 16 * order.size();
    set.order = std::move(order);
  }
  void addFile(Partial& set, const FileEntry& entry) {
    const auto found = set.files.find(entry.id);
    if (found == set.files.end()) {
      set.files.emplace(entry.id, entry);
      kept += kFileCost + entry.name.size();
      return;
    }
    if (found->second.md5 == entry.md5) return;
    std::vector<Digest>& others = set.otherMd5s[entry.id];
    if (others.size() >= kMostOtherMd5s || std::find(others.begin(), others.end(), entry.md5) != others.end()) return;
    others.push_back(entry.md5);
    kept += kChecksumCost + 16;
  }
  void addChecksums(Partial& set, const Digest& id, std::vector<SliceChecksum> slices) {
    const auto found = set.checksums.find(id);
    if (found == set.checksums.end()) {
      kept += 64 + kChecksumCost * slices.size();
      set.checksums.emplace(id, std::move(slices));
      return;
    }
    const bool same = found->second.size() == slices.size() &&
                      std::equal(slices.begin(), slices.end(), found->second.begin(),
                                 [](const SliceChecksum& a, const SliceChecksum& b) { return a.md5 == b.md5 && a.crc == b.crc; });
    if (!same && set.checksumsDisagree.insert(id).second) kept += 64;
  }
  void addSlice(Partial& set, const SliceKey& key, const SliceAt& at) {
    if (set.slices.emplace(key, at).second) kept += kSliceCost;
  }

  // Everything of other, as one more file read.
  void merge(Sets& other) {
    for (auto& [id, from] : other.byId) {
      bool made = false;
      Partial& into = at(id, made);
      if (from.hasMain) addMain(into, from.sliceSize, std::move(from.order));
      for (const auto& [fileId, entry] : from.files) {
        addFile(into, entry);
        const auto others = from.otherMd5s.find(fileId);
        if (others == from.otherMd5s.end()) continue;
        FileEntry variant = entry;
        for (const Digest& md5 : others->second) {
          variant.md5 = md5;
          addFile(into, variant);
        }
      }
      for (auto& [fileId, slices] : from.checksums) addChecksums(into, fileId, std::move(slices));
      for (const Digest& fileId : from.checksumsDisagree)
        if (into.checksumsDisagree.insert(fileId).second) kept += 64;
      for (const auto& [key, where] : from.slices) addSlice(into, key, where);
      for (std::size_t file : from.foundIn) par2::addFile(into.foundIn, file);
    }
  }
};

namespace {

struct OverBudget {};

// The packets of one file into sets of its own, checked against themselves.
class Collector : public PacketSink {
 public:
  Collector(std::size_t index, RecoveryReader::Sets& sets, Hasher& hasher, std::uint64_t room, FileReading& reading)
      : index_(index), sets_(sets), hasher_(hasher), room_(room), reading_(reading) {}

  void packet(const Digest& setId, PacketKind kind, const std::uint8_t* body, std::size_t length) override {
    switch (kind) {
      case PacketKind::Main: return main(setId, body, length);
      case PacketKind::FileDescription: return description(setId, body, length);
      case PacketKind::SliceChecksums: return checksums(setId, body, length);
      case PacketKind::RecoverySlice: break;
    }
  }

  void recoverySlice(const Digest& setId, std::uint32_t exponent, std::uint64_t dataOffset,
                     std::uint64_t dataLength) override {
    if (exponent >= kExponents) return rejected();
    sets_.addSlice(set(setId), SliceKey{exponent, dataLength}, SliceAt{index_, dataOffset});
    checkRoom();
  }

 private:
  Partial& set(const Digest& id) {
    bool made = false;
    Partial& found = sets_.at(id, made);
    if (made) reading_.sets.push_back(id);
    par2::addFile(found.foundIn, index_);
    return found;
  }

  // A packet whose MD5 holds but whose content contradicts itself: damage all the same.
  void rejected() { ++rejected_; }

 public:
  std::size_t rejectedCount() const { return rejected_; }

 private:

  void checkRoom() {
    if (sets_.kept > room_) throw OverBudget();
  }

  void main(const Digest& setId, const std::uint8_t* body, std::size_t length) {
    const std::uint32_t count = getU32(body + 8);
    if ((length - 12) % 16 != 0 || count == 0 || count > (length - 12) / 16) return rejected();
    hasher_.add(body, length);
    if (hasher_.finish() != setId) return rejected();
    std::vector<Digest> order;
    order.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) order.push_back(digestAt(body + 12 + 16 * std::size_t{i}));
    sets_.addMain(set(setId), getU64(body), std::move(order));
    checkRoom();
  }

  void description(const Digest& setId, const std::uint8_t* body, std::size_t length) {
    FileEntry entry;
    entry.id = digestAt(body);
    entry.md5 = digestAt(body + 16);
    entry.md5Of16k = digestAt(body + 32);
    entry.length = getU64(body + 48);
    std::size_t nameLength = length - 56;
    while (nameLength > 0 && body[56 + nameLength - 1] == 0) --nameLength;
    entry.name.assign(reinterpret_cast<const char*>(body + 56), nameLength);
    // The id names the file: MD5 of the 16 KiB hash, the length and the name.
    hasher_.add(body + 32, 24);
    hasher_.add(entry.name.data(), entry.name.size());
    if (hasher_.finish() != entry.id) return rejected();
    sets_.addFile(set(setId), entry);
    checkRoom();
  }

  void checksums(const Digest& setId, const std::uint8_t* body, std::size_t length) {
    if ((length - 16) % 20 != 0) return rejected();
    std::vector<SliceChecksum> slices;
    slices.reserve((length - 16) / 20);
    for (std::size_t p = 16; p < length; p += 20) slices.push_back({digestAt(body + p), getU32(body + p + 16)});
    sets_.addChecksums(set(setId), digestAt(body), std::move(slices));
    checkRoom();
  }

  std::size_t index_;
  RecoveryReader::Sets& sets_;
  Hasher& hasher_;
  std::uint64_t room_;
  FileReading& reading_;
  std::size_t rejected_ = 0;
};

std::uint64_t roundUpToFour(std::uint64_t value) { return value / 4 * 4 + (value % 4 != 0 ? 4 : 0); }

// The set made whole from its packets, and why it cannot be used, if it cannot.
RecoverySet judged(const Digest& id, Partial& from, std::uint64_t largestSlice) {
  RecoverySet set;
  set.id = id;
  set.sliceSize = from.sliceSize;
  set.order = std::move(from.order);
  set.files = std::move(from.files);
  set.otherMd5s = std::move(from.otherMd5s);
  set.checksumsDisagree = std::move(from.checksumsDisagree);
  set.foundIn = std::move(from.foundIn);
  std::sort(set.foundIn.begin(), set.foundIn.end());
  auto refuse = [&](SetProblem problem, std::uint64_t value = 0) {
    set.problem = problem;
    set.problemValue = value;
    return std::move(set);
  };
  if (set.order.empty()) return refuse(SetProblem::NoFiles);
  std::vector<Digest> sorted = set.order;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return refuse(SetProblem::FileListedTwice);
  std::uint64_t largestFile = 0;
  for (const Digest& fileId : set.order) {
    const auto entry = set.files.find(fileId);
    if (entry == set.files.end()) return refuse(SetProblem::FileUndescribed);
    const NameProblem name = checkBareName(entry->second.name);
    if (name != NameProblem::None) {
      set.problemName = entry->second.name;
      set.nameProblem = name;
      return refuse(SetProblem::BadName);
    }
    largestFile = std::max(largestFile, entry->second.length);
  }
  if (set.sliceSize == 0 || set.sliceSize % 4 != 0) return refuse(SetProblem::SliceSizeUnusable, set.sliceSize);
  if (set.sliceSize > largestSlice) return refuse(SetProblem::SliceSizeTooLarge, largestSlice);
  if (set.sliceSize > roundUpToFour(largestFile)) return refuse(SetProblem::SliceSizeBeyondFiles, largestFile);
  if (set.inputSlices() > kMaxInputSlicesInSet) return refuse(SetProblem::TooManySlices, set.inputSlices());
  // Slice checksums only of the set's files, and only as many as each file has slices.
  for (auto& [fileId, slices] : from.checksums) {
    const auto entry = set.files.find(fileId);
    if (entry != set.files.end() && slices.size() == slicesIn(entry->second.length, set.sliceSize))
      set.checksums.emplace(fileId, std::move(slices));
  }
  // A recovery packet whose data is not one slice long is damage; of two for one
  // exponent, the first read serves.
  for (const auto& [key, where] : from.slices)
    if (key.dataLength == set.sliceSize) set.slices.emplace(key.exponent, RecoverySlice{where.file, where.offset, key.exponent});
  return set;
}

}  // namespace

ReaderLimits defaultLimits() {
  // A 32-bit process holds a few slices at once in 2 GiB of address space, beside its
  // batches; a 64-bit one more.
  const std::uint64_t largestSlice = sizeof(void*) == 4 ? std::uint64_t{64} << 20 : std::uint64_t{256} << 20;
  return {std::uint64_t{64} << 20, largestSlice};
}

RecoveryReader::RecoveryReader(ReaderLimits limits) : limits_(limits), sets_(std::make_unique<Sets>()) {}
RecoveryReader::~RecoveryReader() = default;

std::uint64_t RecoveryReader::kept() const { return sets_->kept; }

FileReading RecoveryReader::read(std::size_t index, ByteSource& source, Hasher& hasher, void (*counter)(std::uint64_t)) {
  FileReading reading;
  Sets staged;
  const std::uint64_t room = limits_.keptBudget > sets_->kept ? limits_.keptBudget - sets_->kept : 0;
  Collector collector(index, staged, hasher, room, reading);
  try {
    reading.count = scanPackets(source, hasher, collector, limits_.largestSlice, counter);
    reading.count.packets -= collector.rejectedCount();
    reading.count.damaged += collector.rejectedCount();
  } catch (const OverBudget&) {
    hasher.finish();
    reading.overBudget = true;
    reading.sets.clear();
    return reading;
  }
  // What a file adds is at most what it kept on its own: copies already kept add nothing.
  sets_->merge(staged);
  return reading;
}

std::deque<RecoverySet> RecoveryReader::finish() {
  std::deque<RecoverySet> sets;
  for (auto& [id, partial] : sets_->byId)
    if (partial.hasMain) sets.push_back(judged(id, partial, limits_.largestSlice));
  sets_ = std::make_unique<Sets>();
  // In the order of the files that hold them, so that what is said does not depend on a hash.
  std::sort(sets.begin(), sets.end(), [](const RecoverySet& a, const RecoverySet& b) {
    return a.foundIn != b.foundIn ? a.foundIn < b.foundIn : a.id < b.id;
  });
  return sets;
}

std::uint64_t RecoverySet::inputSlices() const {
  std::uint64_t total = 0;
  if (sliceSize == 0) return 0;
  for (const Digest& id : order) {
    const auto found = files.find(id);
    if (found != files.end()) total += slicesIn(found->second.length, sliceSize);
  }
  return total;
}

const FileEntry* RecoverySet::file(std::size_t position) const {
  const auto found = files.find(order.at(position));
  return found != files.end() ? &found->second : nullptr;
}

}  // namespace par2
