// piecetool check DIRECTORY [--json]: what the sets of pieces there are, read with the
// library's own piece-name code, against their proofs; no DLL is needed.
#include "commands/commands.h"
#include "commands/operands.h"

#include "fs/attributes.h"
#include "fs/leftovers.h"
#include "fs/temporary_name.h"
#include "platform/directories.h"
#include "platform/output.h"
#include "proofs/checksums/pieces.h"
#include "proofs/recovery/described.h"
#include "proofs/recovery/found.h"
#include "sets/sets.h"
#include "text/json.h"
#include "text/usage.h"

namespace piecetool {

namespace {

std::wstring indexList(const std::vector<int>& indices) {
  std::vector<std::wstring> parts;
  for (int index : indices) parts.push_back(threeDigits(index));
  return joined(parts, L" ");
}

// Builds one line from notes in a fixed order: first the shape of the set, then its proofs. A set
// can therefore read as complete and damaged at once, when its pieces are there in the right sizes
// but one fails its checksum.
std::wstring describe(const PieceSet& set, const SetChecks& checks, const DirectoryRecovery& recovery) {
  std::vector<std::wstring> notes;
  const std::vector<int> missing = set.missing();
  if (!missing.empty()) {
    std::vector<std::wstring> indices;
    for (int index : missing) {
      // An index can be missing and still have a size entry: the file exists but holds no bytes.
      // The mark tells this apart from a file that is not there.
      const auto piece = set.sizes.find(index);
      indices.push_back(threeDigits(index) + (piece != set.sizes.end() ? L" (empty)" : L""));
    }
    notes.push_back(L"missing " + joined(indices, L" "));
  }
  std::vector<std::wstring> large;
  // at throws for an index without an entry, so tooLarge must name indices that are in sizes.
  for (int index : set.tooLarge())
    large.push_back(threeDigits(index) + L" is " + std::to_wstring(set.sizes.at(index)) + L" bytes");
  if (!large.empty()) notes.push_back(L"too large to be joined (2 GiB or more): " + joined(large, L", "));
  const std::vector<std::wstring> sizes = set.sizeProblems();
  if (!sizes.empty()) notes.push_back(L"sizes differ: " + joined(sizes, L", "));
  // Must stay ahead of the notes on proofs: an empty list here means that nothing is wrong with
  // the shape of the set, and later notes would hide that.
  if (notes.empty()) notes.push_back(set.count == 0 ? L"complete (no pieces: an empty file)" : L"complete");
  if (!checks.damaged.empty()) notes.push_back(indexList(checks.damaged) + L" damaged");
  if (!checks.unlisted.empty())
    notes.push_back(indexList(checks.unlisted) + L" not in " + checksumFileName(set.outputName()));
  if (!checks.checksums.unreadable.empty())
    notes.push_back(checksumFileName(set.outputName()) + L" cannot be read: " + checks.checksums.unreadable);
  // A set without pieces gets no such note, even with a checksum file, because no piece was
  // compared.
  if (checks.file() && checks.ok() && !set.sizes.empty()) notes.push_back(L"checksums match");
  // of gives a null pointer for a set without recovery data, and the note is then left out.
  if (const SetRecovery* found = recovery.of(set)) notes.push_back(describeRecovery(*found, recovery.files));
  if (!set.sameOutputAs.empty())
    notes.push_back(L"same output as " + joined(set.sameOutputAs, L", ") + L": only the first set listed is joined");
  // Empty pieces count as missing. With a count of 5, piece 2 absent and piece 4 empty, the line
  // says 3 of 5.
  const int present = set.count - static_cast<int>(missing.size());
  return set.outputName() + L"  " + std::to_wstring(present) + L" of " + std::to_wstring(set.count) + L"  " +
         joined(notes, L"; ");
}

// What a call left in the directory: its scratch directory or a temporary output, of a
// call that is still running, or of one that was stopped (the next call reclaims those).
struct Leftover {
  std::wstring name;
  bool isDirectory;
  bool inUse;
  // The size of the file, or for a directory its listed size plus the sizes of the entries
  // directly inside it. A directory in use keeps just its listed size.
  std::uint64_t bytes;
  bool kept = false;  // a scratch directory holding more than temporary files, which no call removes
};

// Picks from a listing already made, so that leftovers are judged on the same entries as the sets;
// just the inside of a directory is listed anew.
std::vector<Leftover> leftoversIn(const std::wstring& directory, const std::vector<FileEntry>& entries) {
  std::vector<Leftover> found;
  auto resolved = piecefile::fs::Directory::resolve(directory);
  if (!resolved) throw std::bad_alloc();
  for (const FileEntry& entry : entries) {
    // Named and marked as the library names and marks what it makes; the library reclaims
    // nothing else, so nothing else is said to be removed.
    piecefile::fs::DirectoryEntry listed;
    listed.name = entry.name;
    listed.attributes = entry.attributes;
    listed.times = entry.times;
    if (!piecefile::fs::mayBeLeftover(listed)) continue;
    // The initialisers follow the order of the fields, with kept left at false until the directory
    // has been looked into.
    Leftover leftover{entry.name, entry.isDirectory, piecefile::fs::leftoverInUse(*resolved, entry.name, entry.isDirectory),
                      entry.size};
    // A running call's scratch directory is not looked into: a listing open as it ends
    // would keep it from being removed.
    if (entry.isDirectory && !leftover.inUse) {
      // One level is enough: a directory found inside already sets kept, so its contents need no
      // listing. Their sizes are then not part of bytes.
      for (const FileEntry& inside : listDirectory(directory + entry.name + L"\\")) {
        leftover.bytes += inside.size;
        // One such entry decides for the whole directory. A link counts as foreign even when its
        // name is that of a temporary file, and nothing sets kept back to false.
        if (inside.isDirectory || (inside.attributes & piecefile::fs::kReparsePoint) != 0 ||
            !piecefile::fs::isTemporaryName(inside.name))
          leftover.kept = true;
      }
    }
    found.push_back(leftover);
  }
  return found;
}

std::wstring describe(const Leftover& leftover) {
  const std::wstring name = leftover.name + (leftover.isDirectory ? L"\\" : L"");
  // Tested first, because a directory in use was not looked into: its bytes and kept say nothing
  // about its contents.
  if (leftover.inUse) return name + L"  in use by a running call";
  if (leftover.kept)
    return name + L"  left by a call that was stopped: " + std::to_wstring(leftover.bytes) +
           L" bytes; it holds files that are not a call's, so no call removes it";
  return name + L"  left by a call that was stopped: " + std::to_wstring(leftover.bytes) +
         L" bytes, removed by the next call into this directory";
}

// Missing leaves the switch and takes the last return, which also gives the function a value on
// that path. A new state needs a case here and in jsonState, or it would be reported as missing.
std::wstring describe(const LoneChecksumFile& lone) {
  switch (lone.whole) {
    case LoneChecksumFile::Whole::Matches: return lone.name + L"  " + lone.wholeName + L" matches it";
    case LoneChecksumFile::Whole::Damaged: return lone.name + L"  " + lone.wholeName + L" damaged";
    case LoneChecksumFile::Whole::Unlisted: return lone.name + L"  has no line for " + lone.wholeName;
    case LoneChecksumFile::Whole::Unreadable: return lone.name + L"  cannot be read: " + lone.unreadable;
    case LoneChecksumFile::Whole::Missing: break;
  }
  return lone.name + L"  none of its pieces are here, nor " + lone.wholeName;
}

// These words are part of the JSON output, so changing one changes what its readers have to match.
const wchar_t* jsonState(const LoneChecksumFile& lone) {
  switch (lone.whole) {
    case LoneChecksumFile::Whole::Matches: return L"matches";
    case LoneChecksumFile::Whole::Damaged: return L"damaged";
    case LoneChecksumFile::Whole::Unlisted: return L"unlisted";
    case LoneChecksumFile::Whole::Unreadable: return L"unreadable";
    case LoneChecksumFile::Whole::Missing: break;
  }
  return L"missing";
}

struct Findings {
  Sets sets;
  // asJson and checkSets pair the two lists by position, so a set must not be added, dropped or
  // moved without its checks.
  std::vector<SetChecks> checks;  // one for each set, in the same order
  std::vector<LoneChecksumFile> lone;
  std::vector<Leftover> leftovers;
  DirectoryRecovery recovery;

  // Decides both the exit status and the "ok" of the JSON, so the two agree. One set, checksum
  // file or recovery note with a problem is enough to make it false.
  bool ok() const {
    if (!sets.allGood()) return false;
    for (const SetRecovery& r : recovery.sets)
      if (!r.whole()) return false;
    for (const SetChecks& c : checks)
      if (!c.ok()) return false;
    for (const LoneChecksumFile& l : lone)
      if (!l.ok()) return false;
    return !recovery.anyProblem();
  }
};

// The elements of each array are made as texts first and then joined, so no comma follows the last
// one. Names and messages go through jsonString, which a new text field must do as well.
std::wstring asJson(const std::wstring& directory, const Findings& findings) {
  const Sets& found = findings.sets;
  const std::vector<Leftover>& leftovers = findings.leftovers;
  std::vector<std::wstring> sets;
  for (std::size_t at = 0; at < found.sets.size(); ++at) {
    const PieceSet& set = found.sets[at];
    const SetChecks& checks = findings.checks[at];
    std::vector<int> present;
    std::vector<std::wstring> sizes, problems;
    for (const auto& [index, size] : set.sizes) {
      // An empty piece is listed under sizes but not under present: sizes of 100 for piece 1 and 0
      // for piece 2 give a present list of just 1, while both sizes are shown.
      if (size > 0) present.push_back(index);
      // The key is made of digits, so it can be quoted without escaping.
      sizes.push_back(L"\"" + threeDigits(index) + L"\": " + std::to_wstring(size));
    }
    for (const std::wstring& problem : set.sizeProblems()) problems.push_back(jsonString(problem));
    std::vector<std::wstring> sameOutput;
    for (const std::wstring& other : set.sameOutputAs) sameOutput.push_back(jsonString(other));
    // Damaged and unlisted indices stay separate lists: the first fail their line, the second have
    // none. The pointer from recovery.of may be null and is handed on as it is.
    sets.push_back(L"    {\"name\": " + jsonString(set.outputName()) + L", \"count\": " + std::to_wstring(set.count) +
                   L", \"present\": " + numbers(present) + L", \"missing\": " + numbers(set.missing()) +
                   L", \"sizes\": {" + joined(sizes, L", ") + L"}, \"tooLarge\": " + numbers(set.tooLarge()) +
                   L", \"complete\": " + (set.complete() ? L"true" : L"false") + L", \"sizeProblems\": [" +
                   joined(problems, L", ") + L"], \"sameOutputAs\": [" + joined(sameOutput, L", ") +
                   L"], \"checksums\": " + (checks.file() ? L"true" : L"false") + L", \"checksumProblem\": " +
                   jsonOrNull(checks.checksums.unreadable) + L", \"damaged\": " + numbers(checks.damaged) +
                   L", \"unlisted\": " + numbers(checks.unlisted) + L", \"recovery\": " +
                   recoveryJson(findings.recovery.of(set), findings.recovery.files) + L"}");
  }
  std::vector<std::wstring> strays;
  for (const Stray& stray : found.strays)
    strays.push_back(L"    {\"name\": " + jsonString(stray.name) + L", \"reason\": " + jsonString(stray.reason) + L"}");
  std::vector<std::wstring> left;
  for (const Leftover& leftover : leftovers)
    left.push_back(L"    {\"name\": " + jsonString(leftover.name) + L", \"directory\": " +
                   (leftover.isDirectory ? L"true" : L"false") + L", \"inUse\": " + (leftover.inUse ? L"true" : L"false") +
                   L", \"bytes\": " + std::to_wstring(leftover.bytes) + L", \"kept\": " +
                   (leftover.kept ? L"true" : L"false") + L"}");
  std::vector<std::wstring> lone;
  // The state is quoted by hand because jsonState returns fixed words with nothing to escape.
  for (const LoneChecksumFile& file : findings.lone)
    lone.push_back(L"    {\"name\": " + jsonString(file.name) + L", \"whole\": " + jsonString(file.wholeName) +
                   L", \"state\": \"" + jsonState(file) + L"\", \"problem\": " + jsonOrNull(file.unreadable) + L"}");
  std::vector<std::wstring> notes;
  for (const RecoveryNote& note : findings.recovery.notes) {
    std::vector<std::wstring> files;
    for (const std::wstring& file : note.files) files.push_back(jsonString(file));
    notes.push_back(L"    {\"name\": " + jsonString(note.name()) + L", \"files\": [" + joined(files, L", ") +
                    L"], \"problem\": " + (note.problem ? L"true" : L"false") + L", \"what\": " +
                    jsonString(note.what) + L", \"why\": " + jsonString(note.why) + L"}");
  }
  // An empty array is written as [] on one line; otherwise its elements stand on lines of their
  // own.
  return L"{\n  \"directory\": " + jsonString(directory) + L",\n  \"ok\": " + (findings.ok() ? L"true" : L"false") +
         L",\n  \"sets\": [" + (sets.empty() ? L"" : L"\n" + joined(sets, L",\n") + L"\n  ") + L"],\n  \"strays\": [" +
         (strays.empty() ? L"" : L"\n" + joined(strays, L",\n") + L"\n  ") + L"],\n  \"leftovers\": [" +
         (left.empty() ? L"" : L"\n" + joined(left, L",\n") + L"\n  ") + L"],\n  \"checksumFiles\": [" +
         (lone.empty() ? L"" : L"\n" + joined(lone, L",\n") + L"\n  ") + L"],\n  \"recoveryFiles\": [" +
         (notes.empty() ? L"" : L"\n" + joined(notes, L",\n") + L"\n  ") + L"]\n}\n";
}

// Every set of pieces in the directory, whether it is complete and its sizes are those of
// one cut, the files shaped like pieces of no set, and what calls left there (a running
// call's work, or a stopped call's, with its size). 0 when all sets are complete and
// consistent, 1 otherwise; what calls left plays no part in it.
int checkSets(const std::wstring& directory, bool json) {
  // One listing feeds the sets, the leftovers, the recovery data and the checksum files without
  // pieces, so they are judged on the same view of the directory.
  const std::vector<FileEntry> entries = listDirectory(directory);
  // The empty braces are checks, lone and recovery, filled below because they need the sets found
  // here. A field added to Findings has to be placed in this list too.
  Findings findings{findSets(entries), {}, {}, leftoversIn(directory, entries), {}};
  findings.recovery = findRecovery(directory, entries, findings.sets, nullptr);
  // check rewrites nothing: the pieces are let go of, to be read against their checksums.
  findings.recovery.letGoOfFiles();
  // One result is added for each set in turn, which gives checks the order the output relies on.
  // The null counter means that no progress is reported.
  for (const PieceSet& set : findings.sets.sets) findings.checks.push_back(checkPieces(directory, set, nullptr));
  findings.lone = loneChecksumFiles(directory, entries, findings.sets, nullptr);
  const Sets& found = findings.sets;
  // The JSON is written by itself, with no line of text around it, so that the output can be
  // parsed whole.
  if (json) {
    write(Stream::Out, asJson(directory, findings));
  } else {
    // Leftovers are not asked about, so this line can be followed by lines describing them.
    if (found.sets.empty() && found.strays.empty() && findings.lone.empty() && findings.recovery.notes.empty())
      write(Stream::Out, L"no pieces in " + directory + L"\n");
    for (std::size_t at = 0; at < found.sets.size(); ++at)
      write(Stream::Out, describe(found.sets[at], findings.checks[at], findings.recovery) + L"\n");
    for (const Stray& stray : found.strays) write(Stream::Out, stray.name + L"  " + stray.reason + L"\n");
    for (const LoneChecksumFile& lone : findings.lone) write(Stream::Out, describe(lone) + L"\n");
    for (const RecoveryNote& note : findings.recovery.notes) write(Stream::Out, note.name() + L"  " + note.text() + L"\n");
    for (const Leftover& leftover : findings.leftovers) write(Stream::Out, describe(leftover) + L"\n");
  }
  return findings.ok() ? kOk : kFailed;
}

}  // namespace

int check(const std::vector<std::wstring>& operands, const Options& options) {
  // operands[0] is not the directory but the word before it, so one directory makes two operands.
  if (operands.size() != 2) return usage(L"check takes DIRECTORY");
  std::wstring directory, problem;
  // A directory that cannot be used ends with kUsage, which keeps it apart from the kFailed of
  // sets with problems.
  if (!existingDirectory(operands[1], directory, problem)) {
    say(problem);
    return kUsage;
  }
  return checkSets(directory, options.json);
}

}  // namespace piecetool
