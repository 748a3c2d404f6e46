#include "par2/hashes/md5_streams.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace par2 {

// A stream's bytes as whole blocks for the lanes: runs of blocks in place where a part
// has them, the carried block where one spans two parts.
class Md5Lanes {
 public:
  Md5Lanes(const Md5Kernel& kernel, const std::vector<Md5Part>& parts) : kernel_(kernel), parts_(parts) {
    // Each stream's parts chained in list order, the streams taken in the order of their
    // first part.
    next_.assign(parts.size(), kNone);
    std::map<const Md5Stream*, std::size_t> last;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      const auto found = last.find(parts[p].stream);
      if (found == last.end()) heads_.push_back(p);
      else next_[found->second] = p;
      last[parts[p].stream] = p;
    }
  }

  void run() {
    const unsigned lanes = kernel_.lanes;
    for (unsigned l = 0; l < lanes; ++l) start(l);
    for (;;) {
      std::size_t blocks = SIZE_MAX;
      int first = -1;
      for (unsigned l = 0; l < lanes; ++l)
        if (lane_[l].part != kNone) {
          blocks = std::min(blocks, lane_[l].blocks);
          if (first < 0) first = static_cast<int>(l);
        }
      if (first < 0) return;
      // An idle lane reads what the first busy lane reads, which is there for as long.
      const std::uint8_t* data[kMaxMd5Lanes];
      for (unsigned l = 0; l < lanes; ++l) data[l] = lane_[l].part != kNone ? lane_[l].at : lane_[first].at;
      kernel_.compress(state_, data, blocks);
      for (unsigned l = 0; l < lanes; ++l) {
        Lane& lane = lane_[l];
        if (lane.part == kNone) continue;
        lane.at += blocks * kMd5Block;
        lane.blocks -= blocks;
        if (lane.blocks == 0 && !nextRun(l)) {
          save(l);
          start(l);
        }
      }
    }
  }

 private:
  static constexpr std::size_t kNone = SIZE_MAX;
  struct Lane {
    std::size_t part = kNone, offset = 0;  // where in its stream's parts
    const std::uint8_t* at = nullptr;      // the run under way
    std::size_t blocks = 0;
  };

  // The lane takes the next stream that has a block to hash; streams whose bytes all go
  // into their carry are done at once.
  void start(unsigned l) {
    Lane& lane = lane_[l];
    while (nextHead_ < heads_.size()) {
      lane.part = heads_[nextHead_++];
      lane.offset = 0;
      Md5Stream& stream = *parts_[lane.part].stream;
      for (int word = 0; word < 4; ++word) state_[word * kernel_.lanes + l] = stream.state_[word];
      if (nextRun(l)) return;
      save(l);
    }
    lane.part = kNone;
  }

  void save(unsigned l) {
    Md5Stream& stream = *stream_[l];
    for (int word = 0; word < 4; ++word) stream.state_[word] = state_[word * kernel_.lanes + l];
    lane_[l].part = kNone;
  }

  // The lane's next run of blocks, from its part or the next of its stream; false when the
  // stream has none left.
  bool nextRun(unsigned l) {
    Lane& lane = lane_[l];
    while (lane.part != kNone) {
      const Md5Part& part = parts_[lane.part];
      Md5Stream& stream = *part.stream;
      stream_[l] = &stream;
      const std::size_t left = part.length - lane.offset;
      const std::uint8_t* from = part.data + lane.offset;
      if (stream.carried_ > 0 && left > 0) {
        const std::size_t take = std::min(left, kMd5Block - stream.carried_);
        std::memcpy(stream.carry_ + stream.carried_, from, take);
        stream.carried_ += take;
        stream.length_ += take;
        lane.offset += take;
        if (stream.carried_ == kMd5Block) {
          // The carry is read while the run lasts and filled again only after it.
          stream.carried_ = 0;
          lane.at = stream.carry_;
          lane.blocks = 1;
          return true;
        }
      } else if (left >= kMd5Block) {
        lane.at = from;
        lane.blocks = left / kMd5Block;
        lane.offset += lane.blocks * kMd5Block;
        stream.length_ += lane.blocks * kMd5Block;
        return true;
      } else if (left > 0) {
        std::memcpy(stream.carry_, from, left);
        stream.carried_ = left;
        stream.length_ += left;
        lane.offset = part.length;
      } else {
        const std::size_t next = next_[lane.part];
        if (next == kNone) return false;
        lane.part = next;
        lane.offset = 0;
      }
    }
    return false;
  }

  const Md5Kernel& kernel_;
  const std::vector<Md5Part>& parts_;
  std::vector<std::size_t> next_, heads_;
  std::size_t nextHead_ = 0;
  std::uint32_t state_[4 * kMaxMd5Lanes] = {};
  Lane lane_[kMaxMd5Lanes];
  Md5Stream* stream_[kMaxMd5Lanes] = {};
};

void addParts(const Md5Kernel& kernel, const std::vector<Md5Part>& parts) {
  Md5Lanes lanes(kernel, parts);
  lanes.run();
}

void Md5Stream::add(const void* data, std::size_t length) {
  addParts(kMd5Scalar, {{this, static_cast<const std::uint8_t*>(data), length}});
}

Md5Digest Md5Stream::finish() {
  // The last bytes, a one bit, zeros, and the length in bits: one block or two.
  std::uint8_t tail[2 * kMd5Block] = {};
  std::memcpy(tail, carry_, carried_);
  tail[carried_] = 0x80;
  const std::size_t blocks = carried_ + 1 + 8 <= kMd5Block ? 1 : 2;
  const std::uint64_t bits = length_ * 8;
  for (int b = 0; b < 8; ++b) tail[blocks * kMd5Block - 8 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  const std::uint8_t* from = tail;
  kMd5Scalar.compress(state_, &from, blocks);
  Md5Digest digest;
  for (int word = 0; word < 4; ++word)
    for (int b = 0; b < 4; ++b) digest[4 * word + b] = static_cast<std::uint8_t>(state_[word] >> (8 * b));
  *this = Md5Stream();
  return digest;
}

Md5Digest md5Digest(const void* data, std::size_t length) {
  Md5Stream stream;
  stream.add(data, length);
  return stream.finish();
}

}  // namespace par2
