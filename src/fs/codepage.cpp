/*
 * Asks Windows about CP_ACP; single-byte code pages have no lead bytes.
 */
#include "fs/codepage.h"

#include <windows.h>

namespace piecefile::fs {

bool isLeadByte(char byte) { return IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(byte)) != 0; }

}  // namespace piecefile::fs
