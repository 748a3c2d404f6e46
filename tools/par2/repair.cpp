#include "par2/repair.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>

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
// Choices of recovery packets rebuilt from, at most: each is a whole rebuild.
constexpr std::size_t kMostAttempts = 16;
// Choices whose inverse is worked out, at most (one that leaves too few independent
// slices is passed over without a rebuild): each costs about the plan's solve.
constexpr std::size_t kMostInversions = 2 * kMostAttempts;
// A candidate a choice leaves out, in place of the packet it uses.
constexpr std::size_t kLeftOut = static_cast<std::size_t>(-1);

// One piece being rewritten: its temporary, how far it is, and the hashes of what went in.
struct Rewrite {
  explicit Rewrite(std::size_t at) : position(at) {}
  std::size_t position;
  std::size_t next = 0;  // the next slice to write
  std::optional<piecefile::fs::TempOutput> output;
  Md5 md5;
  std::unique_ptr<PieceCheck> also;
  const std::vector<SliceChecksum>* checksums = nullptr;  // each slice's, where the set has them
};

enum class Outcome { Done, Mismatch, Failed };

}  // namespace

bool repairSet(const RepairRequest& request, std::vector<std::wstring>& rebuilt, std::wstring& why) {
  const RecoverySet& set = *request.set;
  const SetCheck& check = *request.check;
  const std::uint64_t sliceSize = set.sliceSize;
  const std::size_t stride = roundToUnit(sliceSize);

  // The check's own plan (or the same one, worked out again), and the same refusal.
  const std::shared_ptr<const RepairPlan> planned =
      check.plan ? check.plan : std::make_shared<const RepairPlan>(planRepair(set, check));
  const RepairPlan& plan = *planned;
  if (!plan.refusal.empty()) {
    why = plan.refusal;
    return false;
  }
  const std::vector<SliceAt>& intact = plan.intact;
  const std::size_t m = plan.missing.size();
  const std::uint32_t number = static_cast<std::uint32_t>(intact.size() + m);
  const Kernel& kernel = bestKernel();
  // The choice being rebuilt from: the plan's first, then others (below).
  const Inverse* current = &plan.inverse;
  Inverse retried;
  // What a choice differs in from the plan's: for a candidate, the packet used (the first
  // read where it says nothing), or kLeftOut.
  using Choice = std::map<std::size_t, std::size_t>;
  Choice choice;
  auto versionOf = [&](std::size_t candidate) {
    const auto at = choice.find(candidate);
    return at == choice.end() ? std::size_t{0} : at->second;
  };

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
  // The files holding the packets a choice uses, opened as they are first used.
  std::vector<std::optional<InputFile>> par2(request.files->names.size());
  auto recoveryOf = [&](std::size_t slot) -> const RecoverySlice& {
    const std::size_t candidate = current->chosen[slot];
    return *plan.candidates[candidate].versions[versionOf(candidate)];
  };
  auto openRecovery = [&]() -> bool {
    for (std::size_t slot = 0; slot < current->chosen.size(); ++slot) {
      const std::size_t index = recoveryOf(slot).file;
      if (par2[index]) continue;
      std::wstring problem;
      par2[index] = InputFile::open(piecefile_tools::pathIn(request.directory, request.files->names[index]), problem);
      if (!par2[index]) {
        why = request.files->names[index] + L" cannot be read: " + problem;
        return false;
      }
    }
    return true;
  };
  if (!openRecovery()) return false;

  // D[k][i] = sum over slots j of inverse[k][j] * c_i^(e_j): what intact slice i gives
  // missing slice k, once the recovery slices' sums are undone. The same whichever packet
  // of an exponent is used.
  const std::size_t perPass = static_cast<std::size_t>(std::max<std::uint64_t>(1, kOutputBudget / stride));
  auto sharesOf = [&](std::size_t first, std::size_t group) {
    Rows shares(group, number);
    Rows powers(1, number);
    for (std::size_t slot = 0; slot < m; ++slot) {
      const std::uint32_t exponent = plan.candidates[current->chosen[slot]].exponent;
      for (const SliceAt& at : intact) powers.set(0, at.number, recoveryCoefficient(inputConstantLog(at.number), exponent));
      for (std::size_t k = 0; k < group; ++k) {
        const std::uint16_t factor = current->rows.get(first + k, slot);
        if (factor != 0) kernel.mulAdd(shares.row(k), powers.row(0), powers.stride(), multiplierFor(factor));
      }
    }
    return shares;
  };

  const piecefile::fs::Directory where = piecefile_tools::resolvedDirectory(request.directory);
  std::deque<Rewrite> rewrites;  // a deque: a Rewrite holds hashes that do not move
  SharedWorkers ownWorkers;
  SharedWorkers& workers = request.workers != nullptr ? *request.workers : ownWorkers;
  std::wstring mismatch;  // why the last rebuild did not check

  // One rebuild with the packets version chooses, each piece into a temporary of its own
  // and checked: Mismatch when a rebuilt slice or piece fails its checksums (the
  // temporaries then go), Failed for anything else (with why).
  auto rebuildOnce = [&]() -> Outcome {
    rewrites.clear();
    // The temporaries first: a directory that takes no new file is said before the work.
    for (std::size_t position = 0; position < set.order.size(); ++position)
      if (!check.files[position].whole) rewrites.emplace_back(position);
    for (Rewrite& rewrite : rewrites) {
      SetLastError(ERROR_SUCCESS);
      auto made = piecefile::fs::TempOutput::create(where);
      if (!made) {
        if (made.status().is(piecefile::FailureKind::OutOfMemory)) throw std::bad_alloc();
        why = L"no file can be made beside the pieces: " + piecefile_tools::lastErrorWords();
        return Outcome::Failed;
      }
      rewrite.output.emplace(std::move(*made));
      if (request.alsoCheck) rewrite.also = request.alsoCheck(check.files[rewrite.position].name);
      // A rebuilt slice is held to its own checksum too, where the set gives one (a file
      // given two lists is never rebuilt): a wrong packet shows at its first slice.
      const auto sums = set.checksums.find(set.order[rewrite.position]);
      if (sums != set.checksums.end() && sums->second.size() == check.files[rewrite.position].slices)
        rewrite.checksums = &sums->second;
    }

    Buffer slice(stride);
    std::size_t nextMissing = 0;  // the first missing slice not yet written
    // Writes every piece as far as the rebuilt slices at hand (missing first .. end - 1) go.
    auto writeThrough = [&](std::size_t end, Pass* pass, std::size_t first) -> Outcome {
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
              return Outcome::Failed;
            }
          } else {
            if (nextMissing >= end) return Outcome::Done;  // rebuilt in a later pass
            data = pass->output(nextMissing - first);
            ++nextMissing;
            if (rewrite.checksums != nullptr &&
                md5Of(data, static_cast<std::size_t>(sliceSize)) != (*rewrite.checksums)[rewrite.next].md5) {
              mismatch = file.name + L" rebuilt does not match the recovery data's slice checksums";
              return Outcome::Mismatch;
            }
          }
          rewrite.md5.add(data, length);
          if (rewrite.also) rewrite.also->add(data, length);
          SetLastError(ERROR_SUCCESS);
          if (!rewrite.output->write(data, length)) {
            why = file.name + L" cannot be rewritten: " + piecefile_tools::lastErrorWords();
            return Outcome::Failed;
          }
        }
      }
      return Outcome::Done;
    };

    const std::size_t inputs = intact.size() + m;
    for (std::size_t first = 0; first < m; first += perPass) {
      const std::size_t group = std::min(perPass, m - first);
      const Rows shares = sharesOf(first, group);
      Pass pass(kernel, workers.get(), stride, group, batchInputsFor(stride, group));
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
            const RecoverySlice& recovery = recoveryOf(input - intact.size());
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
                                     : current->rows.get(first + k, input - intact.size());
      };
      pass.run(inputs, read, [](Batch&, Looks&) {}, coefficient);
      pass.finish();
      const Outcome written = writeThrough(first + group, &pass, first);
      if (written != Outcome::Done) return written;
    }
    if (m == 0) {
      const Outcome written = writeThrough(0, nullptr, 0);
      if (written != Outcome::Done) return written;
    }

    for (Rewrite& rewrite : rewrites) {
      const FileEntry& entry = *set.file(rewrite.position);
      const std::wstring& name = check.files[rewrite.position].name;
      if (rewrite.md5.finish() != entry.md5) {
        mismatch = name + L" rebuilt does not match the recovery data's MD5";
        return Outcome::Mismatch;
      }
      const std::wstring refused = rewrite.also ? rewrite.also->refusal() : std::wstring();
      if (!refused.empty()) {
        mismatch = name + L" rebuilt " + refused;
        return Outcome::Mismatch;
      }
    }
    return Outcome::Done;
  };

  // Packets added under the set's id may rebuild a piece as someone else's bytes: nothing
  // takes a name unless its checksums hold. A choice that fails leads to the choices that
  // leave out one of its exponents at a time (a bad packet of an exponent no genuine one
  // shares is passed over where the set holds slices to spare), then to those that use
  // another packet of one of its disputed exponents; they are tried nearest first.
  std::deque<Choice> waiting;
  std::set<Choice> seen{choice};
  auto follow = [&] {
    auto add = [&](Choice next) {
      if (seen.size() < 4 * kMostInversions && seen.insert(next).second) waiting.push_back(std::move(next));
    };
    for (std::size_t slot = 0; slot < current->chosen.size(); ++slot) {
      Choice next = choice;
      next[current->chosen[slot]] = kLeftOut;
      add(std::move(next));
    }
    for (std::size_t slot = 0; slot < current->chosen.size(); ++slot) {
      const std::size_t candidate = current->chosen[slot];
      if (versionOf(candidate) + 1 >= plan.candidates[candidate].versions.size()) continue;
      Choice next = choice;
      next[candidate] = versionOf(candidate) + 1;
      add(std::move(next));
    }
  };
  // The inverse for the next choice waiting that has m independent slices; false when
  // none is left or the work allowed for them is spent.
  std::size_t inversions = 1;
  auto nextChoice = [&] {
    while (!waiting.empty() && inversions < kMostInversions) {
      choice = std::move(waiting.front());
      waiting.pop_front();
      ++inversions;
      std::vector<std::size_t> kept;
      for (std::size_t c = 0; c < plan.candidates.size(); ++c)
        if (versionOf(c) != kLeftOut) kept.push_back(c);
      if (!invertChoosing(
              m, kept.size(),
              [&](std::size_t c, std::size_t k) {
                return recoveryCoefficient(inputConstantLog(plan.missing[k].number), plan.candidates[kept[c]].exponent);
              },
              kernel, retried))
        continue;
      for (std::size_t& chosen : retried.chosen) chosen = kept[chosen];
      current = &retried;
      return true;
    }
    return false;
  };
  std::size_t attempts = 0;
  for (;;) {
    const Outcome outcome = rebuildOnce();
    ++attempts;
    if (outcome == Outcome::Done) break;
    if (outcome == Outcome::Failed) return false;
    follow();
    if (attempts >= kMostAttempts || !nextChoice()) {
      why = mismatch;
      if (attempts > 1)
        why += L" with any of the " + std::to_wstring(attempts) + L" choices tried among its recovery packets";
      rewrites.clear();
      return false;
    }
    if (!openRecovery()) return false;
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
