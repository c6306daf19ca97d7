// Intel HEX text of a code image: data records of at most 32 bytes, each run of consecutive bytes
// cut from its first address and at every multiple of 700H; an extended linear address record
// (type 04) before the first data record and wherever the upper 16 address bits change (the code
// banks above 64 KB); the end record last. Line ends are LF.
#pragma once
#include <string>
#include <vector>

#include "hexo/absolute_module.h"

namespace hexo {

std::string IntelHexText(const std::vector<ImageRun> &runs);

} // namespace hexo
