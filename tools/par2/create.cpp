/*
 * Builds PAR 2.0 recovery files for a set of pieces. Each piece is opened and identified from its
 * first 16 KiB, its length and its name; the sorted ids then number the slices and give the set
 * id. The pieces are read in one or more passes, each producing a group of recovery slices, and
 * the first pass also hashes pieces and slices and compares them with the source, if one is given.
 * The index file is written after that first pass, and volumes fill as groups finish. Outputs stay
 * temporary until all of them are complete, and only then are they renamed.
 */
#include "par2/create.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>

#include "common/error_words.h"
#include "common/paths.h"
#include "common/utf8.h"
#include "fs/temp_output.h"
#include "par2/field/gf16.h"
#include "par2/format/packets.h"
#include "par2/format/slicing.h"
#include "par2/format/volumes.h"
#include "par2/hashes/md5_streams.h"
#include "par2/platform/input_file.h"
#include "par2/platform/memory_budget.h"
#include "par2/platform/slice_reads.h"
#include "par2/work/hash_tasks.h"
#include "par2/work/pass.h"

namespace par2 {

namespace {

constexpr std::size_t k16k = 16384;
// The source read beside the pieces, with one call for so many bytes.
constexpr std::size_t kSourceChunk = std::size_t{1} << 20;

// What is kept for one piece over all passes. first16k hashes the opening bytes again during the
// first pass, to be compared with the MD5 taken when the piece was opened.
struct Piece {
  std::optional<InputFile> file;
  FileEntry entry;
  std::uint32_t firstSlice = 0;  // its first slice's number, in the order of the Main packet
  Md5Stream whole, first16k;
};

// One slice as it is read: which piece, where.
struct SliceRef {
  std::size_t piece;
  std::uint64_t offset;
  std::size_t length;
  std::uint32_t number;  // in the order of the Main packet
};

struct Output {
  std::wstring name;
  std::optional<piecefile::fs::TempOutput> file;
};

bool writeTo(Output& output, const void* data, std::size_t length, std::wstring& why) {
  // Clears any older error, so that a write that fails without setting one is reported as having
  // no reason, not with a stale one.
  SetLastError(ERROR_SUCCESS);
  if (output.file->write(data, length)) return true;
  why = output.name + L" cannot be written: " + piecefile_tools::lastErrorWords();
  return false;
}

}  // namespace

bool createRecovery(const CreateRequest& request, CreateSummary& summary, std::wstring& why) {
  const std::size_t count = request.pieces.size();
  std::vector<Piece> pieces(count);
  std::vector<std::uint8_t> head(k16k);
  for (std::size_t p = 0; p < count; ++p) {
    Piece& piece = pieces[p];
    std::wstring problem;
    piece.file = InputFile::open(piecefile_tools::pathIn(request.directory, request.pieces[p]), problem);
    if (!piece.file) {
      why = request.pieces[p] + L" cannot be read: " + problem;
      return false;
    }
    piece.entry.length = piece.file->size();
    piece.entry.name = piecefile_tools::toUtf8(request.pieces[p]);
    const std::size_t headLength = piece.file->readAt(0, head.data(), k16k);
    piece.entry.md5Of16k = md5Of(head.data(), headLength);
    piece.entry.id = fileId(piece.entry.md5Of16k, piece.entry.length, piece.entry.name);
  }

  // The first piece's length and the number of pieces decide the slice size, so the request must
  // name at least one piece.
  const std::uint64_t sliceSize = sliceSizeFor(pieces.front().entry.length, static_cast<std::uint32_t>(count));
  // The Main packet's order numbers the slices.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return idBefore(pieces[a].entry.id, pieces[b].entry.id); });
  std::vector<Digest> ids;
  std::uint32_t number = 0;
  // Pieces of 3 and 5 slices, in id order, get firstSlice 0 and 3, and number ends at 8.
  for (std::size_t p : order) {
    pieces[p].firstSlice = number;
    number += static_cast<std::uint32_t>(slicesIn(pieces[p].entry.length, sliceSize));
    ids.push_back(pieces[p].entry.id);
  }
  const std::uint32_t inputSlices = number;
  // The table of input constants ends at the same count, so a higher slice number would have no
  // coefficient.
  if (inputSlices > kMaxInputSlices) {
    why = L"it would take " + std::to_wstring(inputSlices) + L" slices, more than the 32768 PAR 2.0 allows";
    return false;
  }
  // The set id is the MD5 of the Main packet's body and goes into every packet, so slice size and
  // ids must be settled before this point.
  const std::string main = mainBody(sliceSize, ids);
  const Digest setId = md5Of(main.data(), main.size());

  // The list follows the request's order of pieces, not the Main packet's, so that reading runs
  // through the pieces as the source does; number carries the other order. A piece of 10 bytes
  // with slices of 4 gives offsets 0, 4 and 8 and lengths 4, 4 and 2.
  std::vector<SliceRef> slices;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint64_t length = pieces[p].entry.length;
    for (std::uint64_t s = 0, offset = 0; offset < length; ++s, offset += sliceSize)
      slices.push_back({p, offset, static_cast<std::size_t>(std::min(sliceSize, length - offset)),
                        pieces[p].firstSlice + static_cast<std::uint32_t>(s)});
    pieces[p].entry.slices.resize(static_cast<std::size_t>(slicesIn(length, sliceSize)));
  }

  summary.sliceSize = sliceSize;
  summary.inputSlices = inputSlices;
  summary.pieces = static_cast<std::uint32_t>(count);
  summary.slicesPerPiece = static_cast<std::uint32_t>(slicesIn(pieces.front().entry.length, sliceSize));
  summary.recoverySlices = recoverySlicesFor(request.percent, inputSlices, summary.slicesPerPiece);
  const std::uint32_t recovery = summary.recoverySlices;

  // Every file is made before any byte is worked out, so that a directory that takes no
  // new file is said at once.
  const piecefile::fs::Directory where = piecefile_tools::resolvedDirectory(request.directory);
  std::vector<Volume> volumes = volumesFor(request.wholeName, recovery);
  std::vector<Output> outputs;
  outputs.push_back({indexFileName(request.wholeName), std::nullopt});
  for (const Volume& volume : volumes) outputs.push_back({volume.name, std::nullopt});
  for (Output& output : outputs) {
    SetLastError(ERROR_SUCCESS);
    auto made = piecefile::fs::TempOutput::create(where);
    if (!made) {
      if (made.status().is(piecefile::FailureKind::OutOfMemory)) throw std::bad_alloc();
      why = output.name + L" cannot be written: no file can be made in its directory: " + piecefile_tools::lastErrorWords();
      return false;
    }
    output.file.emplace(std::move(*made));
  }

  const Kernel& kernel = bestKernel();
  Workers workers(defaultThreads());
  // A slice in memory takes stride bytes, whole units for the kernels; hashing and writing use
  // sliceSize, so the extra bytes never reach a file.
  const std::size_t stride = roundToUnit(sliceSize);
  // The recovery slices one pass keeps in memory; more take more passes over the pieces.
  const std::uint32_t perPass =
      static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(recovery, outputBudget() / stride)));
  std::atomic<bool> sourceDiffers{false}, changed{false};
  std::vector<Md5Stream> sliceStreams(inputSlices);  // by slice number, for the first pass
  std::string critical;
  std::size_t volume = 0;
  std::uint32_t writtenInVolume = 0;

  // With 100 recovery slices and room for 40, the passes start at exponents 0, 40 and 80 and make
  // 40, 40 and 20 slices.
  for (std::uint32_t firstExponent = 0; firstExponent < recovery; firstExponent += perPass) {
    const std::uint32_t group = std::min(perPass, recovery - firstExponent);
    const bool firstPass = firstExponent == 0;
    Pass pass(kernel, workers, stride, group, batchInputsFor(stride, group));
    // The slices of one piece in a range with one read.
    auto read = [&](Batch& batch, std::size_t begin, std::size_t end) {
      // Only a piece's last slice can be short, so each run needs just the length of its last
      // slice. A range holding two slices of one piece and one of the next takes two reads.
      for (std::size_t i = begin; i < end;) {
        const SliceRef& first = slices[batch.first + i];
        std::size_t n = 1;
        while (i + n < end && slices[batch.first + i + n].piece == first.piece) ++n;
        const SliceRef& last = slices[batch.first + i + n - 1];
        if (!readSlices(*pieces[first.piece].file, first.offset, static_cast<std::size_t>(sliceSize), n, last.length,
                        batch.input(i), stride))
          changed = true;
        if (request.counter != nullptr) request.counter(last.offset + last.length - first.offset);
        i += n;
      }
    };
    auto inspect = [&](Batch& batch, Looks& looks) {
      // Later passes read the same slices only to compute more recovery data; their streams are
      // already finished.
      if (!firstPass) return;
      // Every slice with its padding, for its checksums, and every piece's bytes in the
      // batch, for its own MD5. A piece that goes on from one batch into another is hashed
      // in order on a chain of its own (two chains take turns: a batch may end one such
      // piece and begin the next); pieces within the batch, and slices, in any order.
      std::vector<HashJob> jobs, spanning[2];
      for (std::size_t i = 0; i < batch.count;) {
        const std::size_t p = slices[batch.first + i].piece;
        Piece& piece = pieces[p];
        const bool begunBefore = slices[batch.first + i].offset != 0;
        HashJob whole;
        for (; i < batch.count && slices[batch.first + i].piece == p; ++i) {
          const SliceRef& slice = slices[batch.first + i];
          whole.parts.push_back({&piece.whole, batch.input(i), slice.length});
          // With slices of 12000 bytes, the first adds 12000 and the second 4384, which makes
          // 16384.
          if (slice.offset < k16k)
            piece.first16k.add(batch.input(i), std::min<std::size_t>(slice.length, k16k - slice.offset));
        }
        const bool goesOn = batch.first + i < slices.size() && slices[batch.first + i].piece == p;
        (begunBefore || goesOn ? spanning[p % 2] : jobs).push_back(std::move(whole));
      }
      for (std::size_t i = 0; i < batch.count; ++i) {
        const SliceRef& slice = slices[batch.first + i];
        const std::size_t index = static_cast<std::size_t>(slice.offset / sliceSize);
        SliceChecksum& checksum = pieces[slice.piece].entry.slices[index];
        // The last slice of a piece counts with its zero padding.
        HashJob job;
        job.parts.push_back({&sliceStreams[slice.number], batch.input(i), static_cast<std::size_t>(sliceSize)});
        job.crc = &checksum.crc;
        job.crcData = batch.input(i);
        job.crcLength = static_cast<std::size_t>(sliceSize);
        jobs.push_back(std::move(job));
      }
      addHashTasks(std::move(jobs), workers.size(), looks.tasks);
      // Chains 0 and 1 belong to pieces that span batches, by the parity of their index, and chain
      // 2 to the source; a chain without work stays empty.
      looks.chained.resize(3);
      for (int c = 0; c < 2; ++c)
        if (!spanning[c].empty()) looks.chained[c] = hashTask(std::move(spanning[c]));
      // The source is read in order, beside the pieces, a few slices at a time.
      if (request.source != nullptr)
        looks.chained[2] = [&] {
          // The buffer holds at least one full slice, so n is never 0 after the inner loop and the
          // outer one moves on.
          std::vector<std::uint8_t> bytes(std::max<std::size_t>(kSourceChunk, static_cast<std::size_t>(sliceSize)));
          for (std::size_t i = 0; i < batch.count && !sourceDiffers;) {
            std::size_t n = 0, length = 0;
            while (i + n < batch.count && length + slices[batch.first + i + n].length <= bytes.size())
              length += slices[batch.first + i + n++].length;
            if (!request.source->read(bytes.data(), length)) sourceDiffers = true;
            for (std::size_t at = 0; n > 0 && !sourceDiffers; --n, ++i) {
              const std::size_t part = slices[batch.first + i].length;
              if (std::memcmp(bytes.data() + at, batch.input(i), part) != 0) sourceDiffers = true;
              at += part;
            }
          }
        };
    };
    // An output's exponent counts from the group's start: in a group starting at 40, output 3 has
    // exponent 43. Slice number 2 has constant log 4, since 3 is skipped, so its coefficient is
    // 2^172.
    auto coefficient = [&](std::size_t input, std::size_t output) {
      return recoveryCoefficient(inputConstantLog(slices[input].number), firstExponent + static_cast<std::uint32_t>(output));
    };
    pass.run(slices.size(), read, inspect, coefficient);
    if (changed) {
      why = L"a piece changed while it was read";
      return false;
    }
    if (firstPass) {
      std::uint64_t total = 0;
      for (const SliceRef& slice : slices)
        pieces[slice.piece].entry.slices[static_cast<std::size_t>(slice.offset / sliceSize)].md5 =
            sliceStreams[slice.number].finish();
      for (Piece& piece : pieces) {
        piece.entry.md5 = piece.whole.finish();
        total += piece.entry.length;
        // The opening bytes were read once when the piece was opened and again in this pass; the
        // file id and the slice order rest on the first reading, so both must agree.
        if (piece.first16k.finish() != piece.entry.md5Of16k) {
          why = L"a piece changed while it was read";
          return false;
        }
      }
      // The comparison covers only as many bytes as the pieces hold, so the totals must match too,
      // or a source with bytes left over would pass.
      if (request.source != nullptr && (sourceDiffers || total != request.source->size())) {
        why = L"its pieces do not hold its bytes";
        return false;
      }
      // These packets need the hashes just finished. They make up the whole index file and are
      // kept for the volumes.
      critical = packet(setId, kMainType, main);
      for (std::size_t p : order) {
        critical += packet(setId, kFileDescType, fileDescriptionBody(pieces[p].entry));
        critical += packet(setId, kSliceChecksumType, sliceChecksumBody(pieces[p].entry));
      }
      critical += packet(setId, kCreatorType, creatorBody(request.creator));
      if (!writeTo(outputs[0], critical.data(), critical.size(), why)) return false;
    }
    pass.finish();
    // Every recovery slice's packet MD5 at once, through the lanes on every thread.
    std::vector<std::string> headers(group);
    std::vector<Md5Stream> packetStreams(group);
    std::vector<HashJob> packetJobs(group);
    // Each packet's MD5 runs over its header and then its slice as two parts, without joining them
    // in memory. The header's first 32 bytes stay out, because the MD5 itself is stored there.
    for (std::uint32_t k = 0; k < group; ++k) {
      headers[k] = recoveryHeaderToHash(setId, firstExponent + k, sliceSize);
      packetJobs[k].parts = {{&packetStreams[k], reinterpret_cast<const std::uint8_t*>(headers[k].data()) + 32,
                              headers[k].size() - 32},
                             {&packetStreams[k], pass.output(k), static_cast<std::size_t>(sliceSize)}};
    }
    std::vector<Task> packetTasks;
    addHashTasks(std::move(packetJobs), workers.size(), packetTasks);
    workers.run(packetTasks);
    for (std::uint32_t k = 0; k < group; ++k) setPacketMd5(headers[k], packetStreams[k].finish());
    for (std::uint32_t k = 0; k < group; ++k) {
      const std::uint8_t* data = pass.output(k);
      const std::string& header = headers[k];
      // Index 0 is the index file, so volumes start at 1. volume and writtenInVolume outlive the
      // pass: with volumes of 1, 2 and 4 slices and groups of 5, the third volume gets two slices
      // from the first pass and two from the next.
      Output& output = outputs[1 + volume];
      if (!writeTo(output, header.data(), header.size(), why) ||
          !writeTo(output, data, static_cast<std::size_t>(sliceSize), why))
        return false;
      if (++writtenInVolume == volumes[volume].count) {
        for (unsigned copy = 0; copy < criticalCopies(volumes[volume].count); ++copy)
          if (!writeTo(output, critical.data(), critical.size(), why)) return false;
        ++volume;
        writtenInVolume = 0;
      }
    }
  }

  // Completing all files before the first rename means that a failure here leaves no new file
  // under its final name.
  for (Output& output : outputs) {
    SetLastError(ERROR_SUCCESS);
    if (!output.file->complete(request.durable)) {
      why = output.name + L" cannot be written: " + piecefile_tools::lastErrorWords();
      return false;
    }
  }
  for (Output& output : outputs) {
    SetLastError(ERROR_SUCCESS);
    auto committed = output.file->commit(piecefile_tools::pathIn(request.directory, output.name), true);
    if (!committed || *committed != piecefile::fs::TempOutput::Commit::Done) {
      why = output.name + L" cannot take its name: " + piecefile_tools::lastErrorWords();
      return false;
    }
    summary.files.push_back(output.name);
  }
  return true;
}

}  // namespace par2
