#include "par2/repair.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <optional>

#include "common/error_words.h"
#include "common/paths.h"
#include "fs/temp_output.h"
#include "par2/field/gf16.h"
#include "par2/field/matrix.h"
#include "par2/format/slicing.h"
#include "par2/platform/input_file.h"
#include "par2/platform/md5.h"
#include "par2/platform/slice_reads.h"
#include "par2/work/pass.h"

namespace par2 {

namespace {

constexpr std::uint64_t kOutputBudget = std::uint64_t{96} << 20;

struct SliceAt {
  std::size_t position;  // the file, in the Main packet's order
  std::size_t slice;     // within it
  std::uint32_t number;  // within the set
};

// One piece being rewritten: its temporary, how far it is, and the hashes of what went in.
struct Rewrite {
  explicit Rewrite(std::size_t at) : position(at) {}
  std::size_t position;
  std::size_t next = 0;  // the next slice to write
  std::optional<piecefile::fs::TempOutput> output;
  Md5 md5;
  std::unique_ptr<PieceCheck> also;
};

}  // namespace

bool repairSet(const RepairRequest& request, std::vector<std::wstring>& rebuilt, std::wstring& why) {
  const RecoverySet& set = *request.set;
  const SetCheck& check = *request.check;
  const std::uint64_t sliceSize = set.sliceSize;
  const std::size_t stride = roundToUnit(sliceSize);

  std::vector<SliceAt> intact, missing;
  std::uint32_t number = 0;
  for (std::size_t position = 0; position < set.order.size(); ++position) {
    const FileCheck& file = check.files[position];
    for (std::size_t s = 0; s < file.slices; ++s, ++number)
      (file.isGood(s) ? intact : missing).push_back({position, s, number});
  }
  const std::size_t m = missing.size();
  if (m > set.slices.size()) {
    why = std::to_wstring(m) + L" slices are missing or damaged, and the recovery data holds " +
          std::to_wstring(set.slices.size());
    return false;
  }
  if (m > kMaxRebuiltSlices) {
    why = std::to_wstring(m) + L" slices would have to be rebuilt, more than the " +
          std::to_wstring(kMaxRebuiltSlices) + L" " + request.program + L" rebuilds at once";
    return false;
  }

  const Kernel& kernel = bestKernel();
  std::vector<const RecoverySlice*> candidates;
  for (const auto& [exponent, slice] : set.slices) candidates.push_back(&slice);
  Inverse inverse;
  if (m > 0 && !invertChoosing(
                   m, candidates.size(),
                   [&](std::size_t c, std::size_t k) {
                     return recoveryCoefficient(inputConstantLog(missing[k].number), candidates[c]->exponent);
                   },
                   kernel, inverse)) {
    why = L"its recovery slices cannot rebuild these slices (no " + std::to_wstring(m) + L" of them are independent)";
    return false;
  }

  // Every file that is used stays open, with read sharing only, until the end: the one the
  // check read, where it is still held.
  std::vector<std::optional<InputFile>> pieces(set.order.size());
  for (std::size_t position = 0; position < set.order.size(); ++position) {
    if (!check.files[position].present) continue;
    const auto& held = check.files[position].held;
    if (held && *held) {
      pieces[position] = std::move(*held);
      held->reset();
      continue;
    }
    std::wstring problem;
    pieces[position] = InputFile::open(piecefile_tools::pathIn(request.directory, check.files[position].name), problem);
    if (!pieces[position] && check.files[position].bad() < check.files[position].slices) {
      why = check.files[position].name + L" cannot be read: " + problem;
      return false;
    }
  }
  std::vector<std::optional<InputFile>> par2(request.files->names.size());
  for (std::size_t slot = 0; slot < inverse.chosen.size(); ++slot) {
    const std::size_t index = candidates[inverse.chosen[slot]]->file;
    if (par2[index]) continue;
    std::wstring problem;
    par2[index] = InputFile::open(piecefile_tools::pathIn(request.directory, request.files->names[index]), problem);
    if (!par2[index]) {
      why = request.files->names[index] + L" cannot be read: " + problem;
      return false;
    }
  }

  // The temporaries first: a directory that takes no new file is said before the work.
  const piecefile::fs::Directory where = piecefile_tools::resolvedDirectory(request.directory);
  std::deque<Rewrite> rewrites;  // a deque: a Rewrite holds hashes that do not move
  for (std::size_t position = 0; position < set.order.size(); ++position)
    if (!check.files[position].whole) rewrites.emplace_back(position);
  for (Rewrite& rewrite : rewrites) {
    SetLastError(ERROR_SUCCESS);
    auto made = piecefile::fs::TempOutput::create(where);
    if (!made) {
      if (made.status().is(piecefile::FailureKind::OutOfMemory)) throw std::bad_alloc();
      why = L"no file can be made beside the pieces: " + piecefile_tools::lastErrorWords();
      return false;
    }
    rewrite.output.emplace(std::move(*made));
    if (request.alsoCheck) rewrite.also = request.alsoCheck(check.files[rewrite.position].name);
  }

  Buffer slice(stride);
  std::size_t nextMissing = 0;  // the first missing slice not yet written
  // Writes every piece as far as the rebuilt slices at hand (missing first .. end - 1) go.
  auto writeThrough = [&](std::size_t end, Pass* pass, std::size_t first) -> bool {
    for (Rewrite& rewrite : rewrites) {
      const FileCheck& file = check.files[rewrite.position];
      const FileEntry& entry = *set.file(rewrite.position);
      for (; rewrite.next < file.slices; ++rewrite.next) {
        const std::uint64_t offset = rewrite.next * sliceSize;
        const std::size_t length = static_cast<std::size_t>(std::min(sliceSize, entry.length - offset));
        const std::uint8_t* data = slice.data();
        if (file.isGood(rewrite.next)) {
          if (!pieces[rewrite.position]->readExactly(offset, slice.data(), length)) {
            why = file.name + L" changed while it was repaired";
            return false;
          }
        } else {
          if (nextMissing >= end) return true;  // rebuilt in a later pass
          data = pass->output(nextMissing - first);
          ++nextMissing;
        }
        rewrite.md5.add(data, length);
        if (rewrite.also) rewrite.also->add(data, length);
        SetLastError(ERROR_SUCCESS);
        if (!rewrite.output->write(data, length)) {
          why = file.name + L" cannot be rewritten: " + piecefile_tools::lastErrorWords();
          return false;
        }
      }
    }
    return true;
  };

  Workers workers(defaultThreads());
  const std::size_t perPass = static_cast<std::size_t>(std::max<std::uint64_t>(1, kOutputBudget / stride));
  const std::size_t inputs = intact.size() + m;
  for (std::size_t first = 0; first < m; first += perPass) {
    const std::size_t group = std::min(perPass, m - first);
    // D[k][i] = sum over slots j of inverse[k][j] * c_i^(e_j): what intact slice i gives
    // missing slice k, once the recovery slices' sums are undone.
    Rows shares(group, number);
    Rows powers(1, number);
    for (std::size_t slot = 0; slot < m; ++slot) {
      const std::uint32_t exponent = candidates[inverse.chosen[slot]]->exponent;
      for (const SliceAt& at : intact) powers.set(0, at.number, recoveryCoefficient(inputConstantLog(at.number), exponent));
      for (std::size_t k = 0; k < group; ++k) {
        const std::uint16_t factor = inverse.rows.get(first + k, slot);
        if (factor != 0) kernel.mulAdd(shares.row(k), powers.row(0), powers.stride(), multiplierFor(factor));
      }
    }
    Pass pass(kernel, workers, stride, group, batchInputsFor(stride, group));
    // Intact slices that follow each other in a piece with one read.
    auto read = [&](Batch& batch, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end;) {
        const std::size_t input = batch.first + i;
        std::size_t n = 1;
        bool whole = false;
        if (input < intact.size()) {
          const SliceAt& at = intact[input];
          while (i + n < end && input + n < intact.size() && intact[input + n].position == at.position &&
                 intact[input + n].slice == at.slice + n)
            ++n;
          const FileEntry& entry = *set.file(at.position);
          const std::uint64_t offset = at.slice * sliceSize;
          const std::uint64_t lastOffset = (at.slice + n - 1) * sliceSize;
          const std::size_t lastLength = static_cast<std::size_t>(std::min(sliceSize, entry.length - lastOffset));
          whole = readSlices(*pieces[at.position], offset, static_cast<std::size_t>(sliceSize), n, lastLength,
                             batch.input(i), stride);
          if (request.counter != nullptr) request.counter(lastOffset + lastLength - offset);
        } else {
          const RecoverySlice& recovery = *candidates[inverse.chosen[input - intact.size()]];
          whole = readSlices(*par2[recovery.file], recovery.offset, static_cast<std::size_t>(sliceSize), 1,
                             static_cast<std::size_t>(sliceSize), batch.input(i), stride);
          if (request.counter != nullptr) request.counter(sliceSize);
        }
        if (!whole) throw piecefile_tools::Failure("a file ended while it was read for the repair");
        i += n;
      }
    };
    auto coefficient = [&](std::size_t input, std::size_t k) {
      return input < intact.size() ? shares.get(k, intact[input].number)
                                   : inverse.rows.get(first + k, input - intact.size());
    };
    pass.run(inputs, read, [](Batch&, Looks&) {}, coefficient);
    pass.finish();
    if (!writeThrough(first + group, &pass, first)) return false;
  }
  if (m == 0 && !writeThrough(0, nullptr, 0)) return false;

  for (Rewrite& rewrite : rewrites) {
    const FileEntry& entry = *set.file(rewrite.position);
    const std::wstring& name = check.files[rewrite.position].name;
    if (rewrite.md5.finish() != entry.md5) {
      why = name + L" rebuilt does not match the recovery data's MD5";
      return false;
    }
    const std::wstring refused = rewrite.also ? rewrite.also->refusal() : std::wstring();
    if (!refused.empty()) {
      why = name + L" rebuilt " + refused;
      return false;
    }
  }
  // The originals are let go of, so that their replacements can take their names. Every
  // piece is completed (the flush can take seconds) before the first takes its name, so
  // that nothing slow comes between a temporary's last look and its rename, and each
  // keeps its mark until that rename.
  pieces.clear();
  std::vector<piecefile::fs::Path> targets;
  for (Rewrite& rewrite : rewrites) targets.push_back(piecefile_tools::pathIn(request.directory, check.files[rewrite.position].name));
  for (Rewrite& rewrite : rewrites) {
    SetLastError(ERROR_SUCCESS);
    if (!rewrite.output->complete(request.durable)) {
      why = check.files[rewrite.position].name + L" cannot be rewritten: " + piecefile_tools::lastErrorWords();
      return false;
    }
  }
  for (std::size_t at = 0; at < rewrites.size(); ++at) {
    const FileCheck& file = check.files[rewrites[at].position];
    // A missing piece takes a name nothing holds: whatever took it meanwhile stays.
    SetLastError(ERROR_SUCCESS);
    auto committed = rewrites[at].output->commit(targets[at], file.present);
    if (!committed || *committed != piecefile::fs::TempOutput::Commit::Done) {
      why = file.name + (committed ? L" cannot take its name: a file took it meanwhile"
                                   : L" cannot be replaced: " + piecefile_tools::lastErrorWords());
      return false;
    }
    rebuilt.push_back(file.name);
  }
  return true;
}

}  // namespace par2
