#pragma once
// Recovery data for the pieces of one file, in PAR 2.0: NAME.par2 and its volumes beside
// the pieces, each written as a temporary and renamed into place once every one of them is
// complete.
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_counter.h"
#include "fs/held_input.h"

namespace par2 {

struct CreateRequest {
  std::wstring directory;            // the pieces', as the library reads it
  std::wstring wholeName;            // NAME: the file the pieces make
  std::vector<std::wstring> pieces;  // in index order
  std::uint32_t percent = 0;
  bool durable = false;              // the files reach the disk before they take their names
  // When given, the source the pieces were cut from: its bytes are compared with the
  // pieces' as they are read, and nothing is written unless they are the same.
  piecefile::fs::HeldInput* source = nullptr;
  // The Creator packet's text, which PAR2 clients show: "Created by piecetool version 1.0.0."
  std::string creator = "Created by the PAR 2.0 library of piecefile.";
  piecefile_tools::ByteCounter counter = nullptr;
};

struct CreateSummary {
  std::uint64_t sliceSize = 0, inputSlices = 0;
  std::uint32_t recoverySlices = 0, slicesPerPiece = 0, pieces = 0;
  std::vector<std::wstring> files;  // NAME.par2 first, then the volumes
};

// True once every file is in place; otherwise false with why in words (nothing then
// takes a name). Throws when the memory runs out or a read fails midway.
bool createRecovery(const CreateRequest& request, CreateSummary& summary, std::wstring& why);

}  // namespace par2
