// The PAR 2.0 reader through its seam: bytes from memory, MD5s counted. What a hostile
// file costs is counted here, in bytes hashed and read, never timed: a false header
// every 64 bytes, each claiming the rest of the file, must cost a few times the file and
// not the file times its headers; what one file keeps has a budget, and a file that would
// pass it is skipped whole without keeping another file's set from being read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "par2/format/file_names.h"
#include "par2/format/packets.h"
#include "par2/format/recovery_set.h"
#include "par2/platform/md5.h"

namespace par2 {
namespace {

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t readAt(std::uint64_t offset, void* into, std::size_t length) const override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t got = std::min<std::size_t>(length, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(into, bytes_.data() + offset, got);
    read += got;
    return got;
  }
  mutable std::uint64_t read = 0;  // what the reader asked for, counted as it reads

 private:
  std::string bytes_;
};

class CountingMd5 : public Hasher {
 public:
  void add(const void* data, std::size_t length) override {
    hashed += length;
    md5_.add(data, length);
  }
  Digest finish() override { return md5_.finish(); }
  std::uint64_t hashed = 0;

 private:
  Md5 md5_;
};

Digest numbered(std::uint32_t n) {
  Digest id{};
  std::memcpy(id.data(), &n, sizeof n);
  id[15] = 0x5A;
  return id;
}

// A set of one file of length bytes (no data needed to describe it), slice size slice,
// with recovery packets of the given exponents: Main, File Description, the slices.
struct SmallSet {
  std::string bytes;
  Digest id;
};
SmallSet smallSet(const std::string& name, std::uint64_t length, std::uint64_t slice, std::vector<std::uint32_t> exponents) {
  FileEntry file;
  file.md5Of16k = numbered(1);
  file.md5 = numbered(2);
  file.length = length;
  file.name = name;
  file.id = fileId(file.md5Of16k, file.length, file.name);
  const std::string main = mainBody(slice, {file.id});
  SmallSet set{std::string(), md5Of(main.data(), main.size())};
  set.bytes = packet(set.id, kMainType, main) + packet(set.id, kFileDescType, fileDescriptionBody(file));
  for (std::uint32_t exponent : exponents) {
    std::string body;
    putU32(body, exponent);
    body.append(static_cast<std::size_t>(slice), '\x42');
    set.bytes += packet(set.id, kRecoverySliceType, body);
  }
  return set;
}

std::string falseHeaders(std::size_t size) {
  std::string bytes;
  for (std::size_t at = 0; at + 64 <= size; at += 64) {
    std::string header(kMagic, sizeof kMagic);
    putU64(header, size - at);
    header.append(32, '\x11');
    header.append(kRecoverySliceType, 16);
    bytes += header;
  }
  return bytes;
}

TEST(Reader, HashesAFalseHeaderEvery64BytesAFewTimesOverNotOncePerHeader) {
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{4} << 20}) {
    SCOPED_TRACE(size);
    MemorySource source(falseHeaders(size));
    CountingMd5 md5;
    RecoveryReader reader;
    const FileReading reading = reader.read(0, source, md5);
    EXPECT_EQ(reading.count.packets, 0u);
    EXPECT_EQ(reading.count.damaged, size / 64);
    // One header hashed to the end, the next inside it while the budget lasts: about 2x.
    EXPECT_LE(md5.hashed, 3 * size);
    EXPECT_LE(source.read, 4 * size);
  }
}

TEST(Reader, FindsThePacketsAfterALengthFieldDamagedToClaimTheRestOfTheFile) {
  const SmallSet set = smallSet("a.001001b", 4096, 1024, {0, 1, 2, 3});
  std::string bytes = set.bytes;
  // The first recovery packet claims the whole rest of the file: its MD5 fails, and every
  // packet inside what it claimed is still found.
  const std::size_t first = bytes.find(std::string(kRecoverySliceType, 16)) - 48;
  const std::string claimed = [&] { std::string l; putU64(l, bytes.size() - first); return l; }();
  bytes.replace(first + 8, 8, claimed);
  MemorySource source(bytes);
  CountingMd5 md5;
  RecoveryReader reader;
  const FileReading reading = reader.read(0, source, md5);
  EXPECT_EQ(reading.count.damaged, 1u);
  const auto sets = reader.finish();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_TRUE(sets[0].usable());
  EXPECT_EQ(sets[0].slices.size(), 3u);  // exponents 1, 2 and 3
}

TEST(Reader, KeepsNothingForPacketsOfNoKindASetIsMadeOf) {
  std::string bytes;
  for (std::uint32_t n = 0; n < 65536; ++n) {
    const char other[16] = {'O', 't', 'h', 'e', 'r'};
    bytes += packet(numbered(n), other, std::string());
  }
  MemorySource source(bytes);
  CountingMd5 md5;
  RecoveryReader reader;
  reader.read(0, source, md5);
  EXPECT_EQ(reader.kept(), 0u);
  EXPECT_EQ(md5.hashed, 0u);
  EXPECT_TRUE(reader.finish().empty());
}

TEST(Reader, GroupsEverySetIdOnceWhateverTheirNumber) {
  std::string bytes;
  const std::uint32_t count = 65536;
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::string main = mainBody(4, {numbered(n)});
    bytes += packet(md5Of(main.data(), main.size()), kMainType, main);
  }
  bytes += bytes;  // every packet twice: the copies join the sets already found
  MemorySource source(bytes);
  CountingMd5 md5;
  RecoveryReader reader;
  EXPECT_EQ(reader.read(0, source, md5).count.packets, 2 * count);
  const auto sets = reader.finish();
  EXPECT_EQ(sets.size(), count);
  for (const RecoverySet& set : sets) EXPECT_EQ(set.problem, SetProblem::FileUndescribed);
}

TEST(Reader, SkipsWholeAFileThatWouldPassTheBudgetAndReadsTheNext) {
  ReaderLimits limits = defaultLimits();
  limits.keptBudget = 1 << 20;
  std::string many;
  for (std::uint32_t n = 0; n < 10000; ++n) {
    const std::string main = mainBody(4, {numbered(n)});
    many += packet(md5Of(main.data(), main.size()), kMainType, main);
  }
  const SmallSet genuine = smallSet("a.001001b", 4096, 1024, {0, 1});
  MemorySource hostile(many + genuine.bytes), good(genuine.bytes);
  CountingMd5 md5;
  RecoveryReader reader(limits);
  EXPECT_TRUE(reader.read(0, hostile, md5).overBudget);
  EXPECT_EQ(reader.kept(), 0u);
  EXPECT_FALSE(reader.read(1, good, md5).overBudget);
  const auto sets = reader.finish();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_TRUE(sets[0].usable());
  EXPECT_EQ(sets[0].foundIn, std::vector<std::size_t>{1});
}

TEST(Reader, RefusesPacketsThatContradictThemselves) {
  const SmallSet genuine = smallSet("a.001001b", 4096, 1024, {0});
  struct Case {
    const char* label;
    std::string bytes;
  };
  // A Main packet under a set id that is not its MD5, a File Description whose id is not
  // the MD5 of what names the file, a recovery slice of an exponent past 16 bits.
  const std::string main = mainBody(1024, {numbered(9)});
  FileEntry lying;
  lying.id = numbered(3);
  lying.name = "a.001001b";
  std::string past;
  putU32(past, 70000);
  past.append(1024, '\0');
  const Case cases[] = {
      {"a Main packet of another set id", packet(numbered(7), kMainType, main)},
      {"a File Description of another file id", packet(genuine.id, kFileDescType, fileDescriptionBody(lying))},
      {"an exponent past 16 bits", packet(genuine.id, kRecoverySliceType, past)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySource source(c.bytes);
    CountingMd5 md5;
    RecoveryReader reader;
    const FileReading reading = reader.read(0, source, md5);
    EXPECT_EQ(reading.count.packets, 0u);
    EXPECT_EQ(reading.count.damaged, 1u);
  }
}

TEST(Names, AreBareWindowsFileNamesOnly) {
  const struct {
    std::string name;
    NameProblem problem;
  } cases[] = {
      {"movie.003001avi", NameProblem::None},
      {"Тест-日本.001001bin", NameProblem::None},
      {"a b.001001c d", NameProblem::None},
      {"con1.001001x", NameProblem::None},  // no device: CON1 is none
      {"x.001001y\\..\\..\\victim.txt", NameProblem::Path},
      {"x.001001y/../victim.txt", NameProblem::Path},
      {"C:x.001001y", NameProblem::Path},
      {"x.001001y:stream", NameProblem::Path},
      {std::string("x.001001y\0q", 11), NameProblem::Nul},
      {"x.001001y\x01", NameProblem::Forbidden},
      {"x.001001y?", NameProblem::Forbidden},
      {"x.001001y\"", NameProblem::Forbidden},
      {"x.001001y.", NameProblem::TrailingDotOrBlank},
      {"x.001001y ", NameProblem::TrailingDotOrBlank},
      {"con.001001x", NameProblem::Device},
      {"CON", NameProblem::Device},
      {"aux.001001x", NameProblem::Device},
      {"com1.001001x", NameProblem::Device},
      {"COM1 .001001x", NameProblem::Device},
      {"lpt9.001001x", NameProblem::Device},
      {"com\xC2\xB9.001001x", NameProblem::Device},  // COM and a superscript 1
      {"conin$.001001x", NameProblem::Device},
      {std::string(255, 'a'), NameProblem::None},
      {std::string(256, 'a'), NameProblem::TooLong},
      {"", NameProblem::Empty},
      {"..", NameProblem::Empty},
      {"x.001001\xFF", NameProblem::NotUtf8},
      {"x.001001\xC0\xAF", NameProblem::NotUtf8},      // an overlong "/"
      {"x.001001\xED\xA0\x80", NameProblem::NotUtf8},  // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(checkBareName(c.name), c.problem) << c.name;
}

}  // namespace
}  // namespace par2
