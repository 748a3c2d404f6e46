#include "par2/format/recovery_set.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include "par2/field/gf16.h"
#include "par2/format/packet_format.h"
#include "par2/format/slicing.h"

namespace par2 {

namespace {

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
  Digest packet;  // the packet's MD5: two of one exponent with one MD5 are copies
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
  // By exponent and length (which length is a slice's is known once the Main packet is):
  // the first packet read, then others with other data.
  std::map<SliceKey, std::vector<SliceAt>> slices;
  std::vector<std::size_t> foundIn;
  std::uint64_t cost = 0;  // of all the above, as the budget counts it
};

// What the budget counts for each thing kept: the memory it takes, its containers' links
// and the heap's own bookkeeping beside every block included, so that the budget is what
// the process holds and not half of it.
constexpr std::uint64_t kBlock = 2 * sizeof(void*) + 8;       // the heap's header and rounding
constexpr std::uint64_t kTreeNode = 4 * sizeof(void*) + kBlock;  // a std::map node beside its value
constexpr std::uint64_t kHashNode = 2 * sizeof(void*) + kBlock;  // a hash map node, and its bucket
constexpr std::uint64_t kSetCost = sizeof(std::pair<const Digest, Partial>) + kHashNode;
constexpr std::uint64_t kFileCost = sizeof(std::pair<const Digest, FileEntry>) + kTreeNode + kBlock;
constexpr std::uint64_t kOtherMd5Cost = sizeof(std::pair<const Digest, std::vector<Digest>>) + kTreeNode + kBlock;
constexpr std::uint64_t kChecksumsCost = sizeof(std::pair<const Digest, std::vector<SliceChecksum>>) + kTreeNode + kBlock;
constexpr std::uint64_t kDisagreeCost = sizeof(Digest) + kTreeNode;
constexpr std::uint64_t kSliceCost = sizeof(std::pair<const SliceKey, std::vector<SliceAt>>) + kTreeNode + kBlock;
// foundIn grows by doubling: twice its entries.
constexpr std::uint64_t kFoundInCost = 2 * sizeof(std::size_t);

// What a set is let go of for, when room is needed: 0 never (it may be used).
int dropReason(const Partial& set, std::uint64_t largestSlice) {
  if (!set.hasMain) return 1;
  if (set.sliceSize == 0 || set.sliceSize % 4 != 0 || set.sliceSize > largestSlice) return 2;
  for (const Digest& id : set.order) {
    const auto entry = set.files.find(id);
    if (entry == set.files.end() || checkBareName(entry->second.name) != NameProblem::None) return 2;
  }
  return 0;
}

}  // namespace

struct RecoveryReader::Sets {
  std::unordered_map<Digest, Partial, DigestHash> byId;
  std::uint64_t kept = 0;

  void charge(Partial& set, std::uint64_t cost) {
    set.cost += cost;
    kept += cost;
  }

  Partial& at(const Digest& id, bool& made) {
    auto found = byId.find(id);
    made = found == byId.end();
    if (made) {
      found = byId.emplace(id, Partial()).first;
      charge(found->second, kSetCost);
    }
    return found->second;
  }

  void addFoundIn(Partial& set, std::size_t index) {
    if (std::find(set.foundIn.begin(), set.foundIn.end(), index) != set.foundIn.end()) return;
    set.foundIn.push_back(index);
    charge(set, kFoundInCost);
  }
  void addMain(Partial& set, std::uint64_t sliceSize, std::vector<Digest> order) {
    if (set.hasMain) return;  // the set id is its MD5: any copy is the same
    set.hasMain = true;
    set.sliceSize = sliceSize;
    charge(set, sizeof(Digest) * order.capacity() + kBlock);
    set.order = std::move(order);
  }
  void addFile(Partial& set, FileEntry entry) {
    const auto found = set.files.find(entry.id);
    if (found == set.files.end()) {
      charge(set, kFileCost + entry.name.capacity());
      set.files.emplace(entry.id, std::move(entry));
      return;
    }
    if (found->second.md5 == entry.md5) return;
    auto others = set.otherMd5s.find(entry.id);
    if (others == set.otherMd5s.end()) {
      others = set.otherMd5s.emplace(entry.id, std::vector<Digest>()).first;
      others->second.reserve(kMostOtherMd5s);
      charge(set, kOtherMd5Cost + sizeof(Digest) * kMostOtherMd5s);
    }
    if (others->second.size() >= kMostOtherMd5s ||
        std::find(others->second.begin(), others->second.end(), entry.md5) != others->second.end())
      return;
    others->second.push_back(entry.md5);
  }
  void addChecksums(Partial& set, const Digest& id, std::vector<SliceChecksum> slices) {
    const auto found = set.checksums.find(id);
    if (found == set.checksums.end()) {
      charge(set, kChecksumsCost + sizeof(SliceChecksum) * slices.capacity());
      set.checksums.emplace(id, std::move(slices));
      return;
    }
    const bool same = found->second.size() == slices.size() &&
                      std::equal(slices.begin(), slices.end(), found->second.begin(),
                                 [](const SliceChecksum& a, const SliceChecksum& b) { return a.md5 == b.md5 && a.crc == b.crc; });
    if (!same && set.checksumsDisagree.insert(id).second) charge(set, kDisagreeCost);
  }
  void addSlice(Partial& set, const SliceKey& key, const SliceAt& at) {
    auto found = set.slices.find(key);
    if (found == set.slices.end()) {
      found = set.slices.emplace(key, std::vector<SliceAt>()).first;
      charge(set, kSliceCost);
    }
    std::vector<SliceAt>& packets = found->second;
    if (packets.size() > kMostOtherSlices ||
        std::any_of(packets.begin(), packets.end(), [&](const SliceAt& p) { return p.packet == at.packet; }))
      return;
    // Room for the first and a few others at once, so that what is counted is held.
    if (packets.empty()) {
      packets.reserve(1);
      charge(set, sizeof(SliceAt));
    } else if (packets.size() == 1) {
      packets.reserve(1 + kMostOtherSlices);
      charge(set, sizeof(SliceAt) * kMostOtherSlices);
    }
    packets.push_back(at);
  }

  // Everything of other, as one more file read: each set of it moved over and let go of in
  // turn, so that the two together never hold much more than either.
  void merge(Sets& other) {
    for (auto it = other.byId.begin(); it != other.byId.end(); it = other.byId.erase(it)) {
      auto& [id, from] = *it;
      bool made = false;
      Partial& into = at(id, made);
      if (from.hasMain) addMain(into, from.sliceSize, std::move(from.order));
      for (auto& [fileId, entry] : from.files) {
        const auto others = from.otherMd5s.find(fileId);
        FileEntry variant = entry;
        addFile(into, std::move(entry));
        if (others == from.otherMd5s.end()) continue;
        for (const Digest& md5 : others->second) {
          variant.md5 = md5;
          addFile(into, variant);
        }
      }
      for (auto& [fileId, slices] : from.checksums) addChecksums(into, fileId, std::move(slices));
      for (const Digest& fileId : from.checksumsDisagree)
        if (into.checksumsDisagree.insert(fileId).second) charge(into, kDisagreeCost);
      for (const auto& [key, packets] : from.slices)
        for (const SliceAt& where : packets) addSlice(into, key, where);
      for (std::size_t file : from.foundIn) addFoundIn(into, file);
      other.kept -= from.cost;
    }
  }

  // Lets go of sets that cannot be used as they stand (but none that staged, the file being
  // read, completes), the largest first, until needed more fits the budget. False when
  // that is not enough.
  bool makeRoom(std::uint64_t needed, std::uint64_t budget, std::uint64_t largestSlice, const Sets& staged,
                std::map<std::size_t, Dropped>& dropped) {
    if (kept + needed <= budget) return true;
    std::vector<std::pair<std::uint64_t, const Digest*>> spare;
    for (const auto& [id, set] : byId) {
      const auto completing = staged.byId.find(id);
      if (completing != staged.byId.end() && completing->second.hasMain) continue;
      if (dropReason(set, largestSlice) != 0) spare.emplace_back(set.cost, &id);
    }
    std::sort(spare.begin(), spare.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Room to spare once it is made, so that a file that goes on growing does not look
    // through every set again for each packet.
    const std::uint64_t slack = budget / 8;
    std::uint64_t freed = 0;
    std::size_t count = 0;
    while (count < spare.size() && kept - freed + needed + slack > budget) freed += spare[count++].first;
    if (kept - freed + needed > budget) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const auto found = byId.find(*spare[i].second);
      const bool withoutMain = !found->second.hasMain;
      for (std::size_t file : found->second.foundIn) ++(withoutMain ? dropped[file].withoutMain : dropped[file].unusable);
      kept -= found->second.cost;
      byId.erase(found);
    }
    return true;
  }
};

namespace {

struct OverBudget {};

// The packets of one file into sets of its own, checked against themselves.
class Collector : public PacketSink {
 public:
  // room(): whether what the file holds so far can be kept beside the rest.
  Collector(std::size_t index, RecoveryReader::Sets& sets, Hasher& hasher, std::function<bool()> room, FileReading& reading)
      : index_(index), sets_(sets), hasher_(hasher), room_(std::move(room)), reading_(reading) {}

  void packet(const Digest& setId, PacketKind kind, const std::uint8_t* body, std::size_t length) override {
    switch (kind) {
      case PacketKind::Main: return main(setId, body, length);
      case PacketKind::FileDescription: return description(setId, body, length);
      case PacketKind::SliceChecksums: return checksums(setId, body, length);
      case PacketKind::RecoverySlice: break;
    }
  }

  void recoverySlice(const Digest& setId, std::uint32_t exponent, std::uint64_t dataOffset,
                     std::uint64_t dataLength, const Digest& packetMd5) override {
    if (exponent >= kExponents) return rejected();
    sets_.addSlice(set(setId), SliceKey{exponent, dataLength}, SliceAt{index_, dataOffset, packetMd5});
    checkRoom();
  }

 private:
  Partial& set(const Digest& id) {
    bool made = false;
    Partial& found = sets_.at(id, made);
    if (made) reading_.sets.push_back(id);
    sets_.addFoundIn(found, index_);
    return found;
  }

  // A packet whose MD5 holds but whose content contradicts itself: damage all the same.
  void rejected() { ++rejected_; }

 public:
  std::size_t rejectedCount() const { return rejected_; }

 private:

  void checkRoom() {
    if (!room_()) throw OverBudget();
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
    sets_.addFile(set(setId), std::move(entry));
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
  std::function<bool()> room_;
  FileReading& reading_;
  std::size_t rejected_ = 0;
};

// Whether a slice size (a multiple of 4) is larger than length rounded up to 4, which for
// a length near 2^64 is no number: compared in quarters, so that nothing wraps.
bool beyondRoundedUp(std::uint64_t sliceSize, std::uint64_t length) {
  return sliceSize / 4 > length / 4 + (length % 4 != 0 ? 1 : 0);
}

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
  if (beyondRoundedUp(set.sliceSize, largestFile)) return refuse(SetProblem::SliceSizeBeyondFiles, largestFile);
  if (set.inputSlices() > kMaxInputSlicesInSet) return refuse(SetProblem::TooManySlices);
  // Slice checksums only of the set's files, and only as many as each file has slices.
  for (auto& [fileId, slices] : from.checksums) {
    const auto entry = set.files.find(fileId);
    if (entry != set.files.end() && slices.size() == slicesIn(entry->second.length, set.sliceSize))
      set.checksums.emplace(fileId, std::move(slices));
  }
  // A recovery packet whose data is not one slice long is damage; of those for one
  // exponent the first read comes first, and the others are kept for a repair whose
  // result does not check.
  for (const auto& [key, packets] : from.slices) {
    if (key.dataLength != set.sliceSize) continue;
    set.slices.emplace(key.exponent, RecoverySlice{packets.front().file, packets.front().offset, key.exponent});
    for (std::size_t i = 1; i < packets.size(); ++i)
      set.otherSlices[key.exponent].push_back(RecoverySlice{packets[i].file, packets[i].offset, key.exponent});
  }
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
  auto room = [&] {
    return sets_->makeRoom(staged.kept, limits_.keptBudget, limits_.largestSlice, staged, dropped_);
  };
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
  // Each file's count bounded before it is added, and the sum stopped once past the
  // format's limit: lengths near 2^64 would otherwise wrap it back below.
  for (const Digest& id : order) {
    const auto found = files.find(id);
    if (found == files.end()) continue;
    total += std::min<std::uint64_t>(slicesIn(found->second.length, sliceSize), kMaxInputSlicesInSet + 1);
    if (total > kMaxInputSlicesInSet) return kMaxInputSlicesInSet + 1;
  }
  return total;
}

const FileEntry* RecoverySet::file(std::size_t position) const {
  const auto found = files.find(order.at(position));
  return found != files.end() ? &found->second : nullptr;
}

bool RecoverySet::givesMd5(const FileEntry& entry, const Digest& md5) const {
  if (md5 == entry.md5) return true;
  const auto others = otherMd5s.find(entry.id);
  return others != otherMd5s.end() && std::find(others->second.begin(), others->second.end(), md5) != others->second.end();
}

}  // namespace par2
