#include "outcome/report.h"

#include "outcome/verdicts.h"
#include "platform/output.h"
#include "sets/sets.h"

namespace piecetool {

namespace {

// The changes between two snapshots of the same directories, as "created N file(s)" (a
// file written again over one of the same name says so) and "removed N file(s)", each
// path on a line of its own.
void reportChanges(const Snapshot& before, const Snapshot& after) {
  std::vector<std::wstring> created, removed;
  for (std::size_t d = 0; d < before.places.size(); ++d) {
    const std::wstring shown = fromAnsi(before.places[d].shown);
    const Files was = filesOf(before.places[d].entries), is = filesOf(after.places[d].entries);
    for (const auto& [name, entry] : is)
      if (madeByCall(was, is, name)) created.push_back(shown + name + (was.count(name) ? L" (replaced)" : L""));
    for (const auto& [name, entry] : was)
      if (!is.count(name)) removed.push_back(shown + name);
  }
  write(Stream::Out, L"created " + std::to_wstring(created.size()) + L" file(s)\n");
  for (const auto& path : created) write(Stream::Out, L"  + " + path + L"\n");
  write(Stream::Out, L"removed " + std::to_wstring(removed.size()) + L" file(s)\n");
  for (const auto& path : removed) write(Stream::Out, L"  - " + path + L"\n");
}

std::wstring bytes(std::uint64_t size) { return std::to_wstring(size) + L" bytes"; }

std::wstring describeSet(const PieceSet& set) {
  return set.outputName() + L" (" + std::to_wstring(set.count) + L" piece(s))";
}

}  // namespace

void reportDivide(const Snapshot& before, const Snapshot& after, const std::vector<CutVerdict>& verdicts) {
  reportChanges(before, after);
  int cut = 0;
  std::uint64_t pieces = 0;
  std::vector<std::wstring> whole;  // each as "why: name (detail)"
  for (const CutVerdict& verdict : verdicts) {
    switch (verdict.kind) {
      case CutVerdict::Kind::Cut:
        ++cut;
        pieces += verdict.count;
        break;
      case CutVerdict::Kind::TwoGiBOrMore:
        whole.push_back(L"2 GiB or more: " + verdict.name + L" (" + bytes(verdict.size) + L")");
        break;
      case CutVerdict::Kind::FitsInOnePiece:
        whole.push_back(L"fits in one piece: " + verdict.name + L" (" + bytes(verdict.size) + L")");
        break;
      case CutVerdict::Kind::MoreThan999Pieces:
        whole.push_back(L"more than 999 pieces: " + verdict.name + L" (" + std::to_wstring(verdict.count) + L" pieces)");
        break;
      case CutVerdict::Kind::NotCut:
        whole.push_back(L"not cut by this call: " + verdict.name + L" (" + bytes(verdict.size) + L")");
        break;
    }
  }
  write(Stream::Out, L"cut " + std::to_wstring(cut) + L" file(s) into " + std::to_wstring(pieces) + L" piece(s)\n");
  for (const auto& line : whole) write(Stream::Out, L"  left whole, " + line + L"\n");
}

void reportAssemble(const Snapshot& before, const Snapshot& after, const std::vector<JoinVerdict>& verdicts) {
  reportChanges(before, after);
  int joined = 0;
  std::vector<std::wstring> alone;  // each as "why: set"
  for (const JoinVerdict& verdict : verdicts) {
    const PieceSet& set = verdict.set;
    switch (verdict.kind) {
      case JoinVerdict::Kind::Joined:
        ++joined;
        break;
      case JoinVerdict::Kind::Incomplete: {
        std::wstring indices;
        for (int index : set.missing()) indices += L" " + threeDigits(index);
        alone.push_back(L"incomplete: " + describeSet(set) + L", missing" + indices);
        break;
      }
      case JoinVerdict::Kind::PieceOf2GiBOrMore:
        alone.push_back(L"a piece of 2 GiB or more: " + describeSet(set) + L", piece " + threeDigits(set.tooLarge().front()));
        break;
      case JoinVerdict::Kind::SameOutput:
        alone.push_back(L"same output as " + describeSet(*verdict.joinedFirst) + L", joined first: " + describeSet(set));
        break;
      case JoinVerdict::Kind::NotJoined:
        alone.push_back(L"not joined by this call: " + describeSet(set));
        break;
    }
  }
  write(Stream::Out, L"joined " + std::to_wstring(joined) + L" set(s)");
  if (!alone.empty()) write(Stream::Out, L"; " + std::to_wstring(alone.size()) + L" set(s) left alone");
  write(Stream::Out, L"\n");
  for (const auto& line : alone) write(Stream::Out, L"  left alone, " + line + L"\n");
}

}  // namespace piecetool
