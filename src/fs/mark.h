#pragma once
// What the library sets on what it makes among other people's files (its scratch
// directory, and a temporary made in the destination itself), so that what a stopped call
// left can be told from a file of the same name that somebody else made: the attributes
// hidden and system together, and a creation and last-access time of one moment in 2098,
// which no clock has given a file yet. Attributes alone say nothing of who set them: a
// user's file restored from a backup, or copied with its attributes, carries them too.
//
// Where each file system keeps the times: NTFS keeps both, and may renew the access time
// when somebody reads the file, but never the creation time; Wine on Linux keeps only the
// access time, which Linux never renews while it lies ahead of the file's other times; FAT
// keeps the access time's day. Either time, within a day of that moment, marks the entry.
// A file system that keeps neither leaves what the library makes unmarked: then nothing is
// ever reclaimed there, which costs room, never a file.
#include <cstdint>

#include "base/failure.h"
#include "fs/handle.h"

namespace piecefile::fs {

struct EntryTimes {
  std::uint64_t creation = 0;    // FILETIME ticks
  std::uint64_t lastAccess = 0;  // FILETIME ticks
};

bool carriesOurMark(std::uint32_t attributes, EntryTimes times) noexcept;

// The attributes a temporary is made with, so that it carries them from its first moment;
// markTimes() gives it the rest of the mark.
std::uint32_t markAttributes() noexcept;

// Gives what handle holds (opened with FILE_WRITE_ATTRIBUTES) the mark: keeps its other
// attributes (attributesNow, as read through the handle) and sets the mark's attributes and
// times. False when Windows refuses.
bool markAsOurs(RawHandle handle, std::uint32_t attributesNow) noexcept;

// Takes the mark off a file that is about to take its name: attributes as a new file has
// them, and the time now as its creation and last-access time.
bool dropOurMark(RawHandle handle) noexcept;

// Whether what handle holds carries the mark now, as read through that handle.
bool carriesOurMarkNow(RawHandle handle) noexcept;

}  // namespace piecefile::fs
