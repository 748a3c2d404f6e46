// par2_craft: an independent PAR 2.0 writer for the tests, written from the format notes
// alone and sharing no code with piecetool's, so that a fault of one is not hidden by the
// same fault in the other. It writes well-formed sets (with their recovery slices) under
// any names, hostile names included, and the hostile shapes the reader must survive.
//
//   par2_craft set OUT --slice N [--slice-field V] [--recovery K] [--first E]
//                  [--decoy E:LEN] [--decoy-after E:LEN] [--set-id-of-main] FILE=NAME...
//       a recovery set of the files FILE (local paths), named NAME in the packets (%XX
//       writes the byte XX: %00 a NUL, %25 a '%'); K recovery slices from exponent E.
//       --slice-field writes V as the Main packet's slice size (the rest is made with N).
//       --decoy writes a recovery packet of exponent E with LEN bytes of data before the
//       genuine ones (--decoy-after: after them).
//   par2_craft lone-recovery OUT COUNT   COUNT recovery packets of 4-byte slices, each of
//                                        its own set id, no Main packet
//   par2_craft tiny-sets OUT COUNT       COUNT whole sets of one 4-byte file each, no recovery
//                                        slice, the files named s000000.001001x, s000001...
//   par2_craft false-headers OUT SIZE    a header every 64 bytes, each claiming to the end
//   par2_craft set-ids OUT COUNT         COUNT valid empty packets, each of its own set id
//   par2_craft mains OUT COUNT           COUNT valid Main packets, each of its own set id
//   par2_craft long-descriptions OUT COUNT BYTES   File Description packets of BYTES
//                                        bytes, one set id, distinct file ids, no Main
//   par2_craft tiny-slices OUT COUNT     COUNT recovery packets of 4-byte slices, one set
//                                        id, exponents 0, 1, 2, ..., no Main
//   par2_craft damaged OUT COUNT         COUNT packets whose MD5 fails
//   par2_craft forge OUT GENUINE TARGET=EVIL [--description] NAME=PATH...
//       packets under the set id of the PAR2 file GENUINE: an exponent-0 recovery packet
//       worked out so that, with the files NAME (read from PATH), the file TARGET is
//       rebuilt as the bytes of the file EVIL; with --description, a File Description for
//       TARGET's id too, giving it EVIL's MD5
//   par2_craft garbage OUT GENUINE EXPONENT [COUNT]   COUNT (1) recovery packets of
//                                        exponents from EXPONENT under GENUINE's set
//                                        id, each one slice of random bytes
//   par2_craft claims OUT SLICE STEM COUNT   a set of slice size SLICE whose COUNT files,
//                                        STEM.0CC0NNx, each claim SLICE bytes (with
//                                        a slice checksum each), no recovery packet
//   par2_craft wrapping OUT               a set of 4-byte slices whose files w.005001x ..
//                                        w.005005x claim 2^64-4 bytes (four) and 28
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Digest = std::array<std::uint8_t, 16>;
using Bytes = std::string;

Digest md5(const void* data, std::size_t length) {
  static BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  Digest digest{};
  if ((algorithm == nullptr && BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0) != 0) ||
      BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0 ||
      BCryptHashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(length), 0) != 0 ||
      BCryptFinishHash(hash, digest.data(), 16, 0) != 0)
    throw std::runtime_error("no MD5");
  BCryptDestroyHash(hash);
  return digest;
}
Digest md5(const Bytes& bytes) { return md5(bytes.data(), bytes.size()); }

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void u32(Bytes& out, std::uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i)); }
void u64(Bytes& out, std::uint64_t v) { for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i)); }
void digest(Bytes& out, const Digest& d) { out.append(reinterpret_cast<const char*>(d.data()), 16); }
void pad4(Bytes& out) { while (out.size() % 4 != 0) out += '\0'; }

const char kMain[] = "PAR 2.0\0Main\0\0\0\0";
const char kDesc[] = "PAR 2.0\0FileDesc";
const char kIfsc[] = "PAR 2.0\0IFSC\0\0\0\0";
const char kRecv[] = "PAR 2.0\0RecvSlic";
const char kCreator[] = "PAR 2.0\0Creator\0";
const char kUnknown[] = "Other\0\0\0\0\0\0\0\0\0\0\0";

Bytes packet(const Digest& setId, const char* type, const Bytes& body) {
  Bytes rest;
  digest(rest, setId);
  rest.append(type, 16);
  rest += body;
  Bytes whole("PAR2\0PKT", 8);
  u64(whole, 64 + body.size());
  digest(whole, md5(rest));
  return whole + rest;
}

// GF(2^16) modulo x^16 + x^12 + x^3 + x + 1, by logarithms to base 2.
struct Field {
  std::vector<std::uint16_t> exp = std::vector<std::uint16_t>(65535);
  std::vector<std::uint32_t> log = std::vector<std::uint32_t>(65536);
  Field() {
    std::uint32_t x = 1;
    for (std::uint32_t i = 0; i < 65535; ++i) {
      exp[i] = static_cast<std::uint16_t>(x);
      log[x] = i;
      x <<= 1;
      if (x & 0x10000) x ^= 0x1100B;
    }
  }
  std::uint16_t multiply(std::uint16_t a, std::uint16_t b) const {
    return a == 0 || b == 0 ? 0 : exp[(log[a] + log[b]) % 65535];
  }
};

struct File {
  Bytes data, name;
  Digest id{}, whole{}, first16k{};
};

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes unescaped(const std::string& text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool idBefore(const Digest& a, const Digest& b) {
  for (int i = 15; i >= 0; --i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

void write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::uint64_t number(const std::string& text) { return std::stoull(text, nullptr, 0); }

int makeSet(int argc, char** argv) {
  const std::string out = argv[2];
  std::uint64_t slice = 0, sliceField = 0;
  std::uint32_t recovery = 0, first = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> decoys, decoysAfter;
  std::vector<File> files;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&] { return std::string(argv[++i]); };
    auto decoy = [&](std::vector<std::pair<std::uint32_t, std::uint64_t>>& into) {
      const std::string spec = next();
      into.emplace_back(static_cast<std::uint32_t>(number(spec.substr(0, spec.find(':')))),
                        number(spec.substr(spec.find(':') + 1)));
    };
    if (arg == "--slice") slice = number(next());
    else if (arg == "--slice-field") sliceField = number(next());
    else if (arg == "--recovery") recovery = static_cast<std::uint32_t>(number(next()));
    else if (arg == "--first") first = static_cast<std::uint32_t>(number(next()));
    else if (arg == "--decoy") decoy(decoys);
    else if (arg == "--decoy-after") decoy(decoysAfter);
    else {
      const std::size_t equals = arg.find('=');
      File file;
      file.data = readFile(arg.substr(0, equals));
      file.name = unescaped(arg.substr(equals + 1));
      files.push_back(file);
    }
  }
  if (slice == 0 || slice % 4 != 0 || files.empty()) throw std::runtime_error("set needs --slice (a multiple of 4) and files");
  if (sliceField == 0) sliceField = slice;
  for (File& file : files) {
    file.whole = md5(file.data);
    file.first16k = md5(file.data.data(), std::min<std::size_t>(file.data.size(), 16384));
    Bytes idInput;
    digest(idInput, file.first16k);
    u64(idInput, file.data.size());
    idInput += file.name;
    file.id = md5(idInput);
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return idBefore(a.id, b.id); });
  Bytes main;
  u64(main, sliceField);
  u32(main, static_cast<std::uint32_t>(files.size()));
  for (const File& file : files) digest(main, file.id);
  const Digest setId = md5(main);

  // The input slices in the Main packet's order, each zero-padded.
  std::vector<Bytes> slices;
  Bytes critical = packet(setId, kMain, main);
  for (const File& file : files) {
    Bytes desc;
    digest(desc, file.id);
    digest(desc, file.whole);
    digest(desc, file.first16k);
    u64(desc, file.data.size());
    desc += file.name;
    pad4(desc);
    Bytes ifsc;
    digest(ifsc, file.id);
    for (std::uint64_t at = 0; at < file.data.size(); at += slice) {
      Bytes piece = file.data.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(slice));
      piece.resize(static_cast<std::size_t>(slice), '\0');
      digest(ifsc, md5(piece));
      u32(ifsc, crc32(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
      slices.push_back(piece);
    }
    critical += packet(setId, kDesc, desc) + packet(setId, kIfsc, ifsc);
  }
  Bytes creator = "Created by the tests' own writer.";
  pad4(creator);
  critical += packet(setId, kCreator, creator);

  std::mt19937 random(7);
  auto decoyPackets = [&](const std::vector<std::pair<std::uint32_t, std::uint64_t>>& list) {
    Bytes all;
    for (const auto& [exponent, length] : list) {
      Bytes body;
      u32(body, exponent);
      for (std::uint64_t i = 0; i < length; ++i) body += static_cast<char>(random());
      all += packet(setId, kRecv, body);
    }
    return all;
  };
  const Field field;
  Bytes recoveryPackets;
  // The log of input slice i's constant: the i-th positive integer divisible by none of
  // 3, 5, 17 and 257.
  std::vector<std::uint32_t> logs;
  for (std::uint32_t n = 1; logs.size() < slices.size(); ++n)
    if (n % 3 && n % 5 && n % 17 && n % 257) logs.push_back(n);
  for (std::uint32_t e = first; e < first + recovery; ++e) {
    std::vector<std::uint16_t> sum(static_cast<std::size_t>(slice / 2), 0);
    for (std::uint32_t i = 0; i < slices.size(); ++i) {
      const std::uint16_t factor = field.exp[static_cast<std::uint64_t>(logs[i]) * e % 65535];
      const auto* words = reinterpret_cast<const std::uint8_t*>(slices[i].data());
      for (std::size_t w = 0; w < sum.size(); ++w)
        sum[w] ^= field.multiply(factor, static_cast<std::uint16_t>(words[2 * w] | words[2 * w + 1] << 8));
    }
    Bytes body;
    u32(body, e);
    for (std::uint16_t word : sum) {
      body += static_cast<char>(word & 0xFF);
      body += static_cast<char>(word >> 8);
    }
    recoveryPackets += packet(setId, kRecv, body);
  }
  write(out, decoyPackets(decoys) + recoveryPackets + decoyPackets(decoysAfter) + critical);
  return 0;
}

Digest counted(std::uint64_t n) {
  Digest id{};
  for (int i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(n >> (8 * i));
  id[15] = 0xA5;
  return id;
}

int makeShape(const std::string& shape, const std::string& out, std::uint64_t count, std::uint64_t bytes) {
  std::ofstream file(out, std::ios::binary);
  auto put = [&](const Bytes& b) { file.write(b.data(), static_cast<std::streamsize>(b.size())); };
  if (shape == "lone-recovery") {
    for (std::uint64_t n = 0; n < count; ++n) {
      Bytes body;
      u32(body, 0);
      u32(body, 0);
      put(packet(counted(n), kRecv, body));
    }
  } else if (shape == "tiny-sets") {
    for (std::uint64_t n = 0; n < count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "s%06llu.001001x", static_cast<unsigned long long>(n));
      Bytes data;
      u32(data, static_cast<std::uint32_t>(n));
      const Digest whole = md5(data);
      Bytes idInput;
      digest(idInput, whole);
      u64(idInput, 4);
      idInput += name;
      const Digest id = md5(idInput);
      Bytes main;
      u64(main, 4);
      u32(main, 1);
      digest(main, id);
      const Digest setId = md5(main);
      Bytes desc;
      digest(desc, id);
      digest(desc, whole);
      digest(desc, whole);
      u64(desc, 4);
      desc += name;
      pad4(desc);
      Bytes ifsc;
      digest(ifsc, id);
      digest(ifsc, whole);
      u32(ifsc, crc32(reinterpret_cast<const std::uint8_t*>(data.data()), 4));
      put(packet(setId, kMain, main) + packet(setId, kDesc, desc) + packet(setId, kIfsc, ifsc));
    }
  } else if (shape == "false-headers") {
    // count is the file's size: a header every 64 bytes, each claiming the rest of the file
    // as a recovery packet, none whose MD5 holds.
    for (std::uint64_t at = 0; at + 64 <= count; at += 64) {
      Bytes header("PAR2\0PKT", 8);
      u64(header, count - at);
      header.append(16, '\x11');
      digest(header, counted(1));
      header.append(kRecv, 16);
      put(header);
    }
  } else if (shape == "set-ids") {
    for (std::uint64_t n = 0; n < count; ++n) put(packet(counted(n), kUnknown, Bytes()));
  } else if (shape == "mains") {
    for (std::uint64_t n = 0; n < count; ++n) {
      Bytes main;
      u64(main, 4);
      u32(main, 1);
      digest(main, counted(n));
      put(packet(md5(main), kMain, main));
    }
  } else if (shape == "long-descriptions") {
    for (std::uint64_t n = 0; n < count; ++n) {
      Bytes desc;
      const Bytes name(static_cast<std::size_t>(bytes - 56), 'n');
      Digest first16k = counted(n);
      Bytes idInput;
      digest(idInput, first16k);
      u64(idInput, 1);
      idInput += name;
      digest(desc, md5(idInput));
      digest(desc, first16k);
      digest(desc, first16k);
      u64(desc, 1);
      desc += name;
      pad4(desc);
      put(packet(counted(1), kDesc, desc));
    }
  } else if (shape == "tiny-slices") {
    for (std::uint64_t n = 0; n < count; ++n) {
      Bytes body;
      u32(body, static_cast<std::uint32_t>(n));
      u32(body, 0);
      put(packet(counted(1), kRecv, body));
    }
  } else if (shape == "damaged") {
    for (std::uint64_t n = 0; n < count; ++n) {
      Bytes main;
      u64(main, 4);
      u32(main, 1);
      digest(main, counted(n));
      Bytes broken = packet(md5(main), kMain, main);
      broken[70] ^= 1;
      put(broken);
    }
  } else {
    throw std::runtime_error("unknown shape " + shape);
  }
  if (!file) throw std::runtime_error("cannot write " + out);
  return 0;
}

// The hostile repair data: packets added to a genuine set, and claims that cost memory.
struct Parsed {
  Digest setId{};
  std::uint64_t slice = 0;
  std::vector<Digest> order;                 // the Main packet's files
  std::vector<std::pair<Digest, Bytes>> descriptions;  // id, body
};

Parsed parsePar2(const std::string& path) {
  const Bytes data = readFile(path);
  Parsed parsed;
  for (std::size_t at = data.find(Bytes("PAR2\0PKT", 8)); at != Bytes::npos && at + 64 <= data.size();
       at = data.find(Bytes("PAR2\0PKT", 8), at + 8)) {
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = length << 8 | static_cast<std::uint8_t>(data[at + 8 + i]);
    if (length < 64 || at + length > data.size()) continue;
    const Bytes type = data.substr(at + 48, 16), body = data.substr(at + 64, static_cast<std::size_t>(length - 64));
    std::memcpy(parsed.setId.data(), data.data() + at + 32, 16);
    auto digestAt = [&](std::size_t offset) {
      Digest d{};
      std::memcpy(d.data(), body.data() + offset, 16);
      return d;
    };
    if (type == Bytes(kMain, 16)) {
      for (int i = 7; i >= 0; --i) parsed.slice = parsed.slice << 8 | static_cast<std::uint8_t>(body[i]);
      parsed.order.clear();
      for (std::size_t offset = 12; offset + 16 <= body.size(); offset += 16) parsed.order.push_back(digestAt(offset));
    } else if (type == Bytes(kDesc, 16)) {
      parsed.descriptions.emplace_back(digestAt(0), body);
    }
  }
  if (parsed.slice == 0) throw std::runtime_error("no Main packet in " + path);
  return parsed;
}

std::string nameIn(const Bytes& description) {
  std::string name = description.substr(56);
  return name.substr(0, name.find('\0'));
}

std::uint64_t lengthIn(const Bytes& description) {
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = length << 8 | static_cast<std::uint8_t>(description[48 + i]);
  return length;
}

int makeHostileRepair(int argc, char** argv) {
  const std::string kind = argv[1], out = argv[2];
  if (kind == "claims" || kind == "wrapping") {
    const std::uint64_t slice = kind == "claims" ? number(argv[3]) : 4;
    const std::string stem = kind == "claims" ? argv[4] : "w";
    const std::uint64_t count = kind == "claims" ? number(argv[5]) : 5;
    std::vector<std::pair<Digest, Bytes>> files;  // id, description
    std::mt19937 random(11);
    auto randomDigest = [&] {
      Digest d{};
      for (auto& byte : d) byte = static_cast<std::uint8_t>(random());
      return d;
    };
    for (std::uint64_t n = 1; n <= count; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "%s.%03u%03ux", stem.c_str(), static_cast<unsigned>(count), static_cast<unsigned>(n));
      const std::uint64_t length = kind == "claims" ? slice : n < 5 ? ~std::uint64_t{3} : 28;
      const Digest first16k = randomDigest();
      Bytes idInput;
      digest(idInput, first16k);
      u64(idInput, length);
      idInput += name;
      Bytes desc;
      const Digest id = md5(idInput);
      digest(desc, id);
      digest(desc, randomDigest());
      digest(desc, first16k);
      u64(desc, length);
      desc += name;
      pad4(desc);
      files.emplace_back(id, desc);
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return idBefore(a.first, b.first); });
    Bytes main;
    u64(main, slice);
    u32(main, static_cast<std::uint32_t>(files.size()));
    for (const auto& file : files) digest(main, file.first);
    const Digest setId = md5(main);
    Bytes all = packet(setId, kMain, main);
    for (const auto& file : files) {
      all += packet(setId, kDesc, file.second);
      if (kind != "claims") continue;
      Bytes ifsc;
      digest(ifsc, file.first);
      digest(ifsc, randomDigest());
      u32(ifsc, static_cast<std::uint32_t>(random()));
      all += packet(setId, kIfsc, ifsc);
    }
    write(out, all);
    return 0;
  }
  const Parsed genuine = parsePar2(argv[3]);
  const std::size_t slice = static_cast<std::size_t>(genuine.slice);
  if (kind == "garbage") {
    const std::uint32_t exponent = static_cast<std::uint32_t>(number(argv[4]));
    const std::uint32_t count = argc >= 6 ? static_cast<std::uint32_t>(number(argv[5])) : 1;
    std::mt19937 random(13);
    Bytes all;
    for (std::uint32_t e = exponent; e < exponent + count; ++e) {
      Bytes body;
      u32(body, e);
      for (std::size_t i = 0; i < slice; ++i) body += static_cast<char>(random());
      all += packet(genuine.setId, kRecv, body);
    }
    write(out, all);
    return 0;
  }
  if (kind != "forge" || argc < 5) throw std::runtime_error("unknown kind " + kind);
  const std::string target = std::string(argv[4]).substr(0, std::string(argv[4]).find('='));
  const Bytes evil = readFile(std::string(argv[4]).substr(target.size() + 1));
  bool withDescription = false;
  std::vector<std::pair<std::string, Bytes>> given;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--description") {
      withDescription = true;
      continue;
    }
    given.emplace_back(arg.substr(0, arg.find('=')), readFile(arg.substr(arg.find('=') + 1)));
  }
  given.emplace_back(target, evil);
  // Exponent 0: every constant to the power 0 is 1, so the recovery slice is the sum (the
  // XOR) of every input slice; with the target's slices as EVIL, that is what it rebuilds.
  Bytes sum(slice, '\0');
  Bytes forged;
  for (const Digest& id : genuine.order) {
    const auto description = std::find_if(genuine.descriptions.begin(), genuine.descriptions.end(),
                                           [&](const auto& d) { return d.first == id; });
    if (description == genuine.descriptions.end()) throw std::runtime_error("a file without its description");
    const std::string name = nameIn(description->second);
    const auto file = std::find_if(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
    if (file == given.end()) throw std::runtime_error("no file given for " + name);
    Bytes data = file->second;
    data.resize(static_cast<std::size_t>(lengthIn(description->second)), '\0');
    for (std::size_t at = 0; at < data.size(); ++at) sum[at % slice] ^= data[at];
    if (name == target && withDescription) {
      Bytes desc = description->second;
      const Digest whole = md5(evil);
      std::memcpy(&desc[16], whole.data(), 16);
      forged += packet(genuine.setId, kDesc, desc);
    }
  }
  Bytes body;
  u32(body, 0);
  write(out, forged + packet(genuine.setId, kRecv, body + sum));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 3 && std::string(argv[1]) == "set") return makeSet(argc, argv);
    for (const char* kind : {"forge", "garbage", "claims", "wrapping"})
      if (argc >= 3 && std::string(argv[1]) == kind) return makeHostileRepair(argc, argv);
    if (argc >= 4)
      return makeShape(argv[1], argv[2], number(argv[3]), argc >= 5 ? number(argv[4]) : 0);
    std::fprintf(stderr, "usage: par2_craft set OUT --slice N [...] FILE=NAME... | SHAPE OUT COUNT [BYTES]\n");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "par2_craft: %s\n", failure.what());
  }
  return 2;
}
