/*
 * Lists the directories of a call, with take before it and again after it, so that both snapshots
 * hold the same places in the same order and can be compared index by index.
 */
#include "sets/snapshot.h"

namespace piecetool {

Snapshot Snapshot::take(const std::vector<std::pair<std::string, std::wstring>>& directories) {
  Snapshot snapshot;
  for (const auto& [shown, directory] : directories) {
    std::string spelt = shown;
    if (!spelt.empty() && spelt.back() != '\\' && spelt.back() != '/') spelt += '\\';
    snapshot.places.push_back({spelt, directory, listDirectory(directory)});
  }
  return snapshot;
}

Snapshot Snapshot::again() const {
  Snapshot now;
  for (const Place& place : places) now.places.push_back({place.shown, place.directory, listDirectory(place.directory)});
  return now;
}

}  // namespace piecetool
