/*
 * Opens a call's inputs by scan position, in a mode fixed once in of(): open_ is set only when the
 * inputs are to be deleted, and open() chooses by it.
 */
#include "pieces/inputs.h"

#include <utility>

#include "fs/compare.h"

namespace piecefile {

Result<Inputs> Inputs::of(const fs::Directory& source, const NameList& names, bool deleting) noexcept {
  Inputs inputs(source, names);
  if (!deleting) return inputs;
  auto open = fs::OpenDirectory::open(source);
  if (!open) return open.status().failure();
  inputs.open_.emplace(std::move(*open));
  // twinned_ stays empty here, which open() reads as no name having a twin.
  if (!fs::namesLoseTrailingDotsAndBlanks()) return inputs;
  auto twinned = twinnedNames(names);
  if (!twinned) return twinned.status().failure();
  inputs.twinned_ = std::move(*twinned);
  return inputs;
}

Result<fs::HeldInput> Inputs::open(std::size_t position) noexcept {
  const TextView name = (*names_)[position];
  auto path = fs::Path::of(*source_, name);
  if (!path) return path.status().failure();
  if (!open_) return fs::HeldInput::open(*path);
  // The empty check comes first because twinned_ may hold no entry to index.
  const bool twin = !twinned_.empty() && twinned_[position];
  return fs::HeldInput::openToDelete(*path, *open_, name, twin ? fs::HeldInput::Twin::Yes : fs::HeldInput::Twin::No);
}

}  // namespace piecefile
