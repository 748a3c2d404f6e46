#include "proofs/recovery/repairs.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "common/error_words.h"
#include "platform/output.h"
#include "platform/progress.h"
#include "par2/repair.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "platform/reclaim.h"
#include "platform/sha256.h"
#include "proofs/checksums/file.h"
#include "proofs/recovery/described.h"
#include "proofs/recovery/found.h"

namespace piecetool {

namespace {

// A rebuilt piece held to its line of the set's checksum file, where it has one.
class ChecksumOfRebuilt : public par2::PieceCheck {
 public:
  ChecksumOfRebuilt(const ChecksumFile& file, std::wstring name) : file_(file), name_(std::move(name)) {}
  void add(const void* data, std::size_t length) override { hash_.add(data, length); }
  std::wstring refusal() override {
    const std::string hash = hash_.finish();
    return !file_.lists(name_) || file_.matches(name_, hash) ? std::wstring() : L"does not match its checksum file";
  }

 private:
  const ChecksumFile& file_;
  std::wstring name_;
  Sha256 hash_;
};

std::wstring rebuiltWords(const SetRecovery& recovery, const std::vector<std::wstring>& rebuilt) {
  const std::vector<int> missing = recovery.missingPieces();
  std::vector<int> indices;
  for (const std::wstring& name : rebuilt) indices.push_back(piecefile::readPieceField(name)->index);
  std::sort(indices.begin(), indices.end());
  std::wstring text;
  for (int index : indices) {
    const bool wasMissing = std::find(missing.begin(), missing.end(), index) != missing.end();
    text += (text.empty() ? L"" : L", ") + threeDigits(index) + (wasMissing ? L" (it was missing)" : L" (it was damaged)");
  }
  return text;
}

void repairOne(const std::wstring& directory, const PieceSet& pieces, const SetRecovery* recovery, par2::SharedWorkers& workers,
               const par2::RecoveryFiles& files, bool forAssemble, ByteCounter counter, Repairs& out) {
  const std::wstring output = pieces.outputName();
  if (recovery == nullptr) {
    if (!forAssemble && !pieces.complete()) {
      std::wstring missing;
      for (int index : pieces.missing()) missing += L" " + threeDigits(index);
      out.problems.push_back(output + L": " + std::to_wstring(pieces.count - static_cast<int>(pieces.missing().size())) +
                             L" of " + std::to_wstring(pieces.count) + L" pieces, missing" + missing +
                             L", and no recovery data to rebuild them");
    }
    return;
  }
  if (!recovery->usable()) {
    out.problems.push_back(output + L": " + recovery->files.front() + L" cannot be used: " + recovery->problem);
    return;
  }
  if (recovery->whole()) return;
  const bool allThere = recovery->missingPieces().empty();
  const std::vector<std::wstring> blocked = blocks(*recovery);
  if (!recovery->repairable() && !blocked.empty()) {
    std::wstring why;
    for (const std::wstring& block : blocked) why += block + L"; ";
    out.problems.push_back(output + L": not repaired: " + why + L"without that, " + badPieces(*recovery) +
                           L"; nothing was changed");
    if (allThere) out.damaged.push_back(output);
    return;
  }
  if (!recovery->repairable()) {
    // What stops it even with enough recovery slices, as check says it.
    const std::wstring why = recovery->check.unrebuildable.empty() ? L"" : recovery->check.unrebuildable + L"; ";
    if (forAssemble && !allThere) {
      out.problems.push_back(output + L": left alone, and not repaired: " + why + badPieces(*recovery));
      return;
    }
    out.problems.push_back(output + L": cannot be repaired: " + why + badPieces(*recovery) + L"; nothing was changed");
    if (allThere) out.damaged.push_back(output);
    return;
  }
  const ChecksumLookup sums = readChecksumFile(directory, checksumFileName(output));
  // The chosen recovery set, then the others that cover these pieces and can repair them:
  // a set whose rebuilt pieces do not check has changed nothing, and the next may serve.
  std::vector<const SetRecovery*> tries{recovery};
  for (const SetRecovery& other : recovery->alternatives)
    if (other.repairable()) tries.push_back(&other);
  std::vector<std::wstring> failed;  // each set that did not serve: "a.par2: why"
  for (const SetRecovery* attempt : tries) {
    par2::RepairRequest request;
    request.directory = directory;
    request.files = &files;
    request.set = attempt->set;
    request.check = &attempt->check;
    request.counter = counter;
    request.workers = &workers;
    request.program = L"piecetool";
    if (sums.file)
      request.alsoCheck = [&](const std::wstring& name) { return std::make_unique<ChecksumOfRebuilt>(*sums.file, name); };
    std::vector<std::wstring> rebuilt;
    std::wstring why;
    if (par2::repairSet(request, rebuilt, why)) {
      std::wstring before;
      for (const std::wstring& text : failed) before += L"; " + text;
      out.notes.push_back(output + L": repaired: " + rebuiltWords(*attempt, rebuilt) +
                          (failed.empty() ? L"" : L", from " + attempt->files.front() + L" (not repaired before that" + before + L")"));
      return;
    }
    if (!rebuilt.empty() || attempt == tries.back()) {
      std::wstring before;
      for (const std::wstring& text : failed) before += text + L"; ";
      out.problems.push_back(output + L": not repaired: " + before + (failed.empty() ? L"" : attempt->files.front() + L": ") +
                             why +
                             (rebuilt.empty() ? L"; nothing was changed"
                                              : L"; rewritten and verified before that: " + rebuiltWords(*attempt, rebuilt)));
      if (allThere) out.damaged.push_back(output);
      return;
    }
    failed.push_back(attempt->files.front() + L": " + why);
  }
}

}  // namespace

Repairs repairDirectory(const std::wstring& directory, bool forAssemble, ByteCounter counter) {
  Repairs out;
  // What a stopped call (a killed repair among them) left here goes first, as a library
  // call into a directory reclaims it.
  reclaimLeftovers(directory);
  const std::vector<FileEntry> entries = listDirectory(directory);
  if (!anyRecoveryFiles(entries) && forAssemble) return out;
  Sets sets = findSets(entries);
  const DirectoryRecovery recovery = findRecovery(directory, entries, sets, counter);
  for (const RecoveryNote& note : recovery.notes)
    if (note.problem) out.problems.push_back(note.name() + L": " + note.text());
  // One pool for every set's repair: a directory of thousands of small sets starts no
  // threads for each.
  par2::SharedWorkers workers;
  for (const PieceSet& pieces : sets.sets) {
    try {
      repairOne(directory, pieces, recovery.of(pieces), workers, recovery.files, forAssemble, counter, out);
    } catch (const std::exception& failure) {
      out.problems.push_back(pieces.outputName() + L": not repaired: " + piecefile_tools::exceptionWords(failure) +
                             L"; what was not finished is left as it was");
    }
  }
  return out;
}

namespace {

// Repairs on the status line's thread, before assemble looks at the sets.
struct RepairWork {
  std::wstring directory;
  bool forAssemble;
  Repairs done;
};

const char* doRepairs(void* context) {
  auto& work = *static_cast<RepairWork*>(context);
  try {
    work.done = repairDirectory(work.directory, work.forAssemble, Progress::count);
  } catch (const std::exception& failure) {
    work.done.problems.push_back(L"stopped: " + piecefile_tools::exceptionWords(failure) + L"; what was not finished is left as it was");
  }
  return nullptr;
}

// The bytes repairs read: every file of the directory, about twice.
std::uint64_t bytesToRepair(const std::vector<FileEntry>& entries) {
  if (!anyRecoveryFiles(entries)) return 0;
  std::uint64_t total = 0;
  for (const FileEntry& entry : entries) total += entry.size;
  return 2 * total;
}

}  // namespace

// piecetool repair DIRECTORY, and the repairs assemble makes first: what was rebuilt is
// said, what was not done is said with why. False when a complete set differs from its
// recovery data and cannot be mended: assemble then joins nothing, unless --force.
bool runRepairs(const std::wstring& directory, bool forAssemble, const Options& options, HMODULE library,
                std::vector<std::wstring>& problems) {
  RepairWork work{directory, forAssemble, {}};
  Progress progress(library, bytesToRepair(listDirectory(directory)), !options.quiet,
                    options.progress ? 0 : Progress::kDefaultDelayMs);
  progress.run(doRepairs, &work);
  for (const std::wstring& note : work.done.notes) say(note);
  for (const std::wstring& problem : work.done.problems) say(problem);
  problems = work.done.problems;
  if (!forAssemble || work.done.damaged.empty() || options.force) return true;
  say(L"nothing was joined: pieces differ from their recovery data, which cannot mend them (--force joins them)");
  return false;
}

}  // namespace piecetool
