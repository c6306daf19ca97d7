// The absolute object module that fennic writes, read whole as a code image: every record's
// framing and checksum checked, every record an absolute module holds accepted (make
// information, bank configuration, header, content, scope, debug items, types, source name,
// browse data, module end), and the bytes of the content records placed at their addresses. Code
// of bank k (segment byte 10H + k) lies at (10H + k) shl 16, common code and data at their own
// 16-bit address.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hexo/hexo_messages.h"

namespace hexo {

// A run of consecutive bytes of the image.
struct ImageRun {
    uint32_t address;
    std::vector<uint8_t> bytes;
    uint32_t End() const { return address + static_cast<uint32_t>(bytes.size()); }
};

// A finding about the input, at a file offset (kNoOffset when it concerns the whole module).
struct Finding {
    MessageId id;
    uint64_t offset;
    std::string detail;
};

struct ModuleImage {
    std::vector<ImageRun> runs;    // in ascending address order, none touching the next
    std::vector<Finding> findings; // in file order; reading stops at the first fatal one
};

// Reads an absolute module from its file's bytes.
ModuleImage ReadAbsoluteModule(std::span<const uint8_t> file);

} // namespace hexo
