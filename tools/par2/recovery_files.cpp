/*
 * Feeds the named files one by one to a single reader and hasher, so that packets spread over
 * several files can gather into the same sets, which are taken out after the last file. Results
 * lie in vectors parallel to the names, and a file that fails leaves its reason there without
 * stopping the rest.
 */
#include "par2/recovery_files.h"

#include <stdexcept>

#include "common/paths.h"
#include "par2/platform/input_file.h"
#include "par2/platform/md5.h"

namespace par2 {

bool isPar2Name(const std::wstring& name) {
  // A bare ".par2", five units long, does not count.
  if (name.size() <= 5) return false;
  std::wstring tail = name.substr(name.size() - 5);
  for (wchar_t& unit : tail) unit = static_cast<wchar_t>(unit >= L'A' && unit <= L'Z' ? unit - L'A' + L'a' : unit);
  return tail == L".par2";
}

RecoveryFiles readRecoveryFiles(const std::wstring& directory, const std::vector<std::wstring>& names,
                                void (*counter)(std::uint64_t)) {
  RecoveryFiles out;
  out.names = names;
  out.unreadable.assign(names.size(), std::wstring());
  out.sizes.assign(names.size(), 0);
  out.readings.assign(names.size(), FileReading());
  out.damagedIn.assign(names.size(), 0);
  RecoveryReader reader;
  Md5 hasher;
  for (std::size_t index = 0; index < names.size(); ++index) {
    std::wstring why;
    auto file = InputFile::open(piecefile_tools::pathIn(directory, names[index]), why);
    if (!file) {
      out.unreadable[index] = why;
      continue;
    }
    out.sizes[index] = file->size();
    try {
      out.readings[index] = reader.read(index, *file, hasher, counter);
    } catch (const std::runtime_error&) {
      // The hasher is shared and may hold half a packet; finishing it drops those bytes, which
      // would otherwise spoil the next file's first digest. Running out of memory is no
      // runtime_error and passes through to the caller.
      hasher.finish();
      out.unreadable[index] = L"reading it failed midway";
      continue;
    }
    out.damagedIn[index] = out.readings[index].count.damaged;
    out.damagedPackets += out.damagedIn[index];
  }
  out.dropped = reader.dropped();
  out.sets = reader.finish();
  return out;
}

}  // namespace par2
