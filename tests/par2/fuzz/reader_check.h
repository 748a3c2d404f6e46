#pragma once
// One fuzz input through the PAR 2.0 reader, and what must hold of the result whatever
// the input: shared by the native libFuzzer target and the mutation fuzzer under Wine.
// The input is split into up to three files (its first byte says where), read as one
// directory's PAR2 files; a broken rule aborts, so that the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "par2/format/reader_seam.h"
#include "par2/format/recovery_set.h"

namespace par2::fuzz {

// Reads data as PAR2 files and checks every rule; returns the sets found (for a caller
// that checks more of them). Aborts, with a line on standard error, on a broken rule.
std::deque<par2::RecoverySet> readAndCheck(const std::uint8_t* data, std::size_t size, par2::Hasher& md5);

}  // namespace par2::fuzz
