#include "reader_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "par2/field/gf16.h"
#include "par2/format/file_names.h"
#include "par2/format/slicing.h"

namespace par2::fuzz {

namespace {

void broken(const char* rule) {
  std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
  std::abort();
}

class Memory : public par2::ByteSource {
 public:
  Memory(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, void* into, std::size_t length) const override {
    if (offset >= size_) return 0;
    const std::size_t got = length < size_ - offset ? length : static_cast<std::size_t>(size_ - offset);
    std::memcpy(into, data_ + offset, got);
    read += got;
    return got;
  }
  mutable std::uint64_t read = 0;  // what the reader asked for, counted as it reads

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

class Counting : public par2::Hasher {
 public:
  explicit Counting(par2::Hasher& inner) : inner_(inner) {}
  void add(const void* data, std::size_t length) override {
    hashed += length;
    inner_.add(data, length);
  }
  par2::Digest finish() override { return inner_.finish(); }
  std::uint64_t hashed = 0;

 private:
  par2::Hasher& inner_;
};

}  // namespace

std::deque<par2::RecoverySet> readAndCheck(const std::uint8_t* data, std::size_t size, par2::Hasher& md5) {
  // Up to three files: cut at the places the first two bytes say, so that sets spread over
  // volumes (and a budget passed by one of them) are fuzzed too.
  std::vector<std::pair<const std::uint8_t*, std::size_t>> files;
  std::size_t start = size >= 2 ? 2 : size;
  const std::size_t cuts[2] = {size >= 2 ? start + (data[0] * (size - start)) / 256 : size,
                               size >= 2 ? start + (data[1] * (size - start)) / 256 : size};
  const std::size_t first = cuts[0] < cuts[1] ? cuts[0] : cuts[1], second = cuts[0] < cuts[1] ? cuts[1] : cuts[0];
  files.emplace_back(data + start, first - start);
  files.emplace_back(data + first, second - first);
  files.emplace_back(data + second, size - second);

  par2::ReaderLimits limits = par2::defaultLimits();
  limits.keptBudget = std::uint64_t{1} << 20;  // small, so that inputs reach it
  par2::RecoveryReader reader(limits);
  std::vector<std::uint64_t> sizes;
  for (std::size_t index = 0; index < files.size(); ++index) {
    Memory source(files[index].first, files[index].second);
    Counting counting(md5);
    const par2::FileReading reading = reader.read(index, source, counting);
    sizes.push_back(files[index].second);
    // Linear work: a few times the file, whatever it holds.
    if (counting.hashed > 3 * files[index].second + 4096) broken("hashed more than 3x the file");
    if (source.read > 6 * files[index].second + (std::uint64_t{4} << 20)) broken("read more than 6x the file");
    if (reader.kept() > limits.keptBudget) broken("kept more than the budget");
    if (reading.overBudget && !reading.sets.empty()) broken("a skipped file gave sets");
  }
  std::deque<par2::RecoverySet> sets = reader.finish();
  for (const par2::RecoverySet& set : sets) {
    if (!set.usable()) continue;
    if (set.order.empty() || set.sliceSize == 0 || set.sliceSize % 4 != 0 || set.sliceSize > limits.largestSlice)
      broken("a usable set with an unusable slice size");
    // Counted here on its own, never through the reader's sum: each file's slices and the
    // running total compared before they are added, so that no length wraps the sum.
    std::uint64_t slices = 0;
    for (std::size_t at = 0; at < set.order.size(); ++at) {
      const par2::FileEntry* file = set.file(at);
      if (file == nullptr) break;
      const std::uint64_t own = file->length / set.sliceSize + (file->length % set.sliceSize != 0 ? 1 : 0);
      if (own > par2::kMaxInputSlicesInSet - slices) broken("a usable set with too many slices");
      slices += own;
    }
    for (std::size_t at = 0; at < set.order.size(); ++at) {
      const par2::FileEntry* file = set.file(at);
      if (file == nullptr) broken("a usable set with a file undescribed");
      // No name that leaves the directory, aliases another or is no Windows name.
      if (par2::checkBareName(file->name) != par2::NameProblem::None) broken("a usable set with a name that is not bare");
      for (char c : file->name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') broken("a separator in a usable set's name");
      const auto sums = set.checksums.find(file->id);
      if (sums != set.checksums.end() && sums->second.size() != par2::slicesIn(file->length, set.sliceSize))
        broken("slice checksums of another count than the file's slices");
    }
    for (const auto& [exponent, slice] : set.slices) {
      if (exponent >= 65535 || exponent != slice.exponent) broken("an exponent past 16 bits");
      if (slice.file >= sizes.size() || slice.offset + set.sliceSize > sizes[slice.file])
        broken("a recovery slice past the end of its file");
    }
  }
  return sets;
}

}  // namespace par2::fuzz
