/*
 * Collects the packets of a list of PAR2 files into recovery sets. readRecoveryFiles runs one
 * Scanner per file, which walks from packet to packet, searches for the next magic where the chain
 * breaks, and puts what passes its MD5 into the set named in the header. Recovery slices are kept
 * as places in a file, not as data, and their lengths are held aside. A Main packet may come later
 * than the slices it governs, so dropMisfits compares those lengths with the slice size only after
 * the last file.
 */
#include "recovery_set.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "../paths.h"
#include "gf16.h"
#include "input_file.h"
#include "slicing.h"

namespace piecetool::recovery {

namespace {

constexpr std::size_t kWindow = std::size_t{1} << 20;
// Larger packets than this are recovery slices or nothing we read: hashed, never kept.
constexpr std::uint64_t kKeptPacket = std::uint64_t{16} << 20;
// No slice is larger than this here: a packet that claims more is damage.
constexpr std::uint64_t kLargestPacket = std::uint64_t{1} << 34;

bool sameType(const std::uint8_t* at, const char (&type)[16]) { return std::memcmp(at, type, 16) == 0; }

Digest digestAt(const std::uint8_t* at) {
  Digest digest;
  std::memcpy(digest.data(), at, digest.size());
  return digest;
}

// The NULs at the end are padding, not name: "a.txt" is stored as 5 bytes and 3 NULs, and comes
// back as 5 characters.
std::string nameFrom(const std::uint8_t* at, std::size_t length) {
  std::string name(reinterpret_cast<const char*>(at), length);
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return name;
}

// Scans one file into the shared RecoveryFiles. window_ is scratch space for both the search and
// the hashing of large packets, so nothing may rely on its bytes across a call to either;
// nextMagic therefore gives back an offset, not a pointer.
class Scanner {
 public:
  Scanner(const InputFile& file, std::size_t index, RecoveryFiles& out, void (*counter)(std::uint64_t))
      : file_(file), index_(index), out_(out), counter_(counter), window_(kWindow), cache_(2 * kWindow) {}

  void scan() {
    std::uint64_t at = 0;
    while (true) {
      // Packets follow each other: the next one is looked for only where it is not.
      const std::optional<std::uint64_t> found = magicAt(at) ? std::optional<std::uint64_t>(at) : nextMagic(at);
      if (!found) return;
      const std::uint64_t next = readPacket(*found);
      // After a packet that failed, only its magic is stepped over, not its claimed length: that
      // length may be the damaged part, and a good packet may start inside the range.
      at = next != 0 ? next : *found + sizeof kMagic;
    }
  }

 private:
  // Reads through a window of the file, so that thousands of small packets cost a few
  // large reads.
  std::size_t readAt(std::uint64_t offset, void* into, std::size_t length) {
    if (length > cache_.size()) return file_.readAt(offset, into, length);
    // A request not wholly inside the cache loads it again from the request's own offset. With
    // bytes 0 to 2 MiB cached, 64 bytes wanted at 2 MiB - 10 move the start of the cache there, so
    // a request is never pieced together from two loads.
    if (offset < cacheStart_ || offset + length > cacheStart_ + cacheLength_) {
      cacheStart_ = offset;
      cacheLength_ = file_.readAt(offset, cache_.data(), cache_.size());
    }
    // Near the end of the file the load may be short, so the caller gets what there is, down to 0
    // bytes, and has to compare the count.
    const std::size_t available =
        offset >= cacheStart_ + cacheLength_ ? 0 : static_cast<std::size_t>(cacheStart_ + cacheLength_ - offset);
    const std::size_t got = std::min(length, available);
    std::memcpy(into, cache_.data() + (offset - cacheStart_), got);
    return got;
  }
  bool readExactly(std::uint64_t offset, void* into, std::size_t length) {
    return readAt(offset, into, length) == length;
  }

  bool magicAt(std::uint64_t at) {
    std::uint8_t bytes[sizeof kMagic];
    return at + kHeaderSize <= file_.size() && readExactly(at, bytes, sizeof bytes) &&
           std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
  }

  std::optional<std::uint64_t> nextMagic(std::uint64_t from) {
    while (from + kHeaderSize <= file_.size()) {
      const std::size_t got = readAt(from, window_.data(), window_.size());
      if (got < sizeof kMagic) return std::nullopt;
      const std::uint8_t* begin = window_.data();
      // One past the last position where a whole magic still fits in the bytes read, so the memcmp
      // below stays inside them.
      const std::uint8_t* end = begin + got - sizeof kMagic + 1;
      for (const std::uint8_t* p = begin; p < end; ++p) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 'P', static_cast<std::size_t>(end - p)));
        if (p == nullptr) break;
        if (std::memcmp(p, kMagic, sizeof kMagic) == 0) return from + static_cast<std::uint64_t>(p - begin);
      }
      // Moves on by 7 bytes less than was read, so that a magic cut by the end of this window is
      // whole in the next. As got is at least 8 here, the search moves forward each time.
      from += got - sizeof kMagic + 1;
    }
    return std::nullopt;
  }

  // The end of the packet at offset when its MD5 holds, else 0.
  std::uint64_t readPacket(std::uint64_t offset) {
    std::uint8_t header[kHeaderSize];
    if (!readExactly(offset, header, sizeof header)) return 0;
    const std::uint64_t length = getU64(header + 8);
    // The length is checked before anything is allocated or read by it. A packet cut off by the
    // end of the file fails here too and counts as damaged.
    if (length < kHeaderSize || length % 4 != 0 || length > kLargestPacket || offset + length > file_.size()) {
      ++out_.damagedPackets;
      ++out_.damagedIn[index_];
      return 0;
    }
    const bool keep = length <= kKeptPacket;
    std::vector<std::uint8_t> body(keep ? static_cast<std::size_t>(length - kHeaderSize) : 0);
    Md5& hash = hash_;
    // The MD5 covers the header from byte 32 on (set id and type) and then the body. The magic,
    // the length and the MD5 itself are outside it.
    hash.add(header + 32, kHeaderSize - 32);
    std::uint32_t exponent = 0;
    for (std::uint64_t done = kHeaderSize; done < length;) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(window_.size(), length - done));
      std::uint8_t* into = keep ? body.data() + (done - kHeaderSize) : window_.data();
      if (!readExactly(offset + done, into, chunk)) {
        hash.finish();  // starts it over for the next packet
        return 0;
      }
      // The exponent is the first 4 bytes of the body. For a packet that is not kept it has to be
      // taken now, because the next chunk overwrites window_.
      if (!keep && done == kHeaderSize && chunk >= 4) exponent = getU32(into);
      hash.add(into, chunk);
      if (counter_ != nullptr) counter_(chunk);
      done += chunk;
    }
    if (hash.finish() != digestAt(header + 16)) {
      ++out_.damagedPackets;
      ++out_.damagedIn[index_];
      return 0;
    }
    // Looked up only once the MD5 holds, so a damaged set id cannot create a set of its own.
    RecoverySet& set = setFor(digestAt(header + 32));
    const std::uint8_t* type = header + 48;
    const std::uint64_t bodyLength = length - kHeaderSize;
    if (sameType(type, kRecoverySliceType) && bodyLength >= 4) {
      // The slice's data starts behind the header and the exponent: for a packet at offset 1000
      // that is 1000 + 64 + 4 = 1068. When an exponent turns up again, emplace leaves the first
      // place in the set.
      if (keep) exponent = getU32(body.data());
      // The data's length is checked against the slice size once the Main packet is known.
      set.slices.emplace(exponent, RecoverySlice{index_, offset + kHeaderSize + 4, exponent});
      sliceLengths_[&set][exponent] = bodyLength - 4;
    } else if (keep) {
      take(set, type, body);
    }
    return offset + length;
  }

  // Stores a body by its type. A type not handled here, or a body too short for its type, leaves
  // the set as it was. Descriptions and checksums go into separate maps under the same file id, so
  // either may come first.
  void take(RecoverySet& set, const std::uint8_t* type, const std::vector<std::uint8_t>& body) {
    const std::uint8_t* at = body.data();
    if (sameType(type, kMainType) && body.size() >= 12) {
      const std::uint32_t count = getU32(at + 8);
      // The 64-bit product keeps a huge count from wrapping round to a small size and passing. Ids
      // beyond count may follow in the body and are not taken.
      if (body.size() < 12 + 16ull * count) return;
      set.hasMain = true;
      set.sliceSize = getU64(at);
      set.order.clear();
      for (std::uint32_t i = 0; i < count; ++i) set.order.push_back(digestAt(at + 12 + 16 * i));
    } else if (sameType(type, kFileDescType) && body.size() >= 56) {
      FileEntry entry;
      entry.id = digestAt(at);
      entry.md5 = digestAt(at + 16);
      entry.md5Of16k = digestAt(at + 32);
      entry.length = getU64(at + 48);
      entry.name = nameFrom(at + 56, body.size() - 56);
      set.files[entry.id] = entry;
    } else if (sameType(type, kSliceChecksumType) && body.size() >= 16 && (body.size() - 16) % 20 == 0) {
      std::vector<SliceChecksum> slices;
      for (std::size_t p = 16; p < body.size(); p += 20) slices.push_back({digestAt(at + p), getU32(at + p + 16)});
      set.checksums[digestAt(at)] = std::move(slices);
    }
  }

  // Finds the set or adds it, and notes the current file once in foundIn. The reference stays good
  // while more sets are added, because they live in a deque; sliceLengths_ relies on that too, as
  // it is keyed by address.
  RecoverySet& setFor(const Digest& id) {
    for (RecoverySet& set : out_.sets)
      if (set.id == id) {
        if (std::find(set.foundIn.begin(), set.foundIn.end(), index_) == set.foundIn.end()) set.foundIn.push_back(index_);
        return set;
      }
    out_.sets.emplace_back();
    out_.sets.back().id = id;
    out_.sets.back().foundIn.push_back(index_);
    return out_.sets.back();
  }

 public:
  // Recovery slices whose data is not one slice long are dropped.
  static void dropMisfits(RecoveryFiles& out, std::map<const RecoverySet*, std::map<std::uint32_t, std::uint64_t>>& lengths) {
    // A set without a Main packet still has slice size 0 here, so its slices that hold data are
    // dropped as well.
    for (RecoverySet& set : out.sets)
      for (auto slice = set.slices.begin(); slice != set.slices.end();) {
        if (lengths[&set][slice->first] != set.sliceSize) slice = set.slices.erase(slice);
        else ++slice;
      }
  }
  std::map<const RecoverySet*, std::map<std::uint32_t, std::uint64_t>>& lengths() { return sliceLengths_; }

 private:
  const InputFile& file_;
  std::size_t index_;
  RecoveryFiles& out_;
  void (*counter_)(std::uint64_t);
  std::vector<std::uint8_t> window_;
  std::vector<std::uint8_t> cache_;
  std::uint64_t cacheStart_ = 0;
  std::size_t cacheLength_ = 0;
  Md5 hash_;  // one for every packet: each finish starts it over
  std::map<const RecoverySet*, std::map<std::uint32_t, std::uint64_t>> sliceLengths_;
};

}  // namespace

// The slice size is tested before inputSlices, which passes it on to slicesIn, and the
// descriptions before it too, since inputSlices counts nothing for a file it has no description
// of.
bool RecoverySet::usable() const {
  if (!hasMain || sliceSize == 0 || sliceSize % 4 != 0 || order.empty()) return false;
  for (const Digest& id : order)
    if (files.count(id) == 0) return false;
  return inputSlices() <= kMaxInputSlicesInSet;
}

std::uint64_t RecoverySet::inputSlices() const {
  std::uint64_t total = 0;
  for (const Digest& id : order) {
    const auto found = files.find(id);
    if (found != files.end()) total += slicesIn(found->second.length, sliceSize);
  }
  return total;
}

// Null when the file has no description; a position past the end of order throws.
const FileEntry* RecoverySet::file(std::size_t position) const {
  const auto found = files.find(order.at(position));
  return found != files.end() ? &found->second : nullptr;
}

bool isPar2Name(const std::wstring& name) {
  // A bare ".par2" has nothing before the ending and does not count.
  if (name.size() <= 5) return false;
  std::wstring tail = name.substr(name.size() - 5);
  for (wchar_t& unit : tail) unit = static_cast<wchar_t>(unit >= L'A' && unit <= L'Z' ? unit - L'A' + L'a' : unit);
  return tail == L".par2";
}

RecoveryFiles readRecoveryFiles(const std::wstring& directory, const std::vector<std::wstring>& names,
                                void (*counter)(std::uint64_t)) {
  RecoveryFiles out;
  out.names = names;
  out.damagedIn.assign(names.size(), 0);
  std::map<const RecoverySet*, std::map<std::uint32_t, std::uint64_t>> lengths;
  for (std::size_t index = 0; index < names.size(); ++index) {
    std::wstring why;
    auto file = InputFile::open(pathIn(directory, names[index]), why);
    // A file that did not open gets size 0, so that sizes keeps the same indexes as names and
    // damagedIn.
    out.sizes.push_back(file ? file->size() : 0);
    if (!file) {
      out.unreadable.push_back(names[index] + L": " + why);
      continue;
    }
    Scanner scanner(*file, index, out, counter);
    try {
      scanner.scan();
    } catch (const std::runtime_error&) {
      out.unreadable.push_back(names[index] + L": reading it failed midway; what was read before is used");
    }
    // Done after a failed scan too: without its length here, a slice found before the failure
    // would be taken for 0 bytes long and dropped.
    for (auto& [set, byExponent] : scanner.lengths())
      for (auto& [exponent, length] : byExponent) lengths[set].emplace(exponent, length);
  }
  Scanner::dropMisfits(out, lengths);
  return out;
}

}  // namespace piecetool::recovery
