#include "hexo/absolute_module.h"

#include <algorithm>
#include <cstdio>

#include "omf_layout.h"

namespace hexo {
namespace {

// The translator id of a linked (absolute) module header.
constexpr uint8_t kAbsoluteTranslator = 0xFF;
// Content records: segment byte and u16 address before the data.
constexpr size_t kContentHead = 3;
// The segment byte of content in code bank k is 10H + k (k = 0..31); 0 is the common area.
constexpr uint8_t kFirstBankSegment = 0x10;
constexpr uint8_t kLastBankSegment = 0x2F;
constexpr uint32_t kSpaceSize = 0x10000;

// Records an absolute module holds besides the header and its content, which jvHexo reads and
// passes over: what the linker writes before the header, and what it copies or rewrites from the
// linked modules.
bool IsPassedOver(uint8_t type) {
    switch (type) {
    case omf::kMakeInfo:
    case omf::kScope:
    case omf::kDebugItems:
    case omf::kTypeDefs:
    case omf::kExtDebugItems:
    case omf::kSourceName: return true;
    default: return type >= omf::kBrowseHeader && type <= omf::kBrowseRefs;
    }
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*XH", digits, value);
    return text;
}

struct Piece {
    uint32_t address;
    std::span<const uint8_t> bytes;
    uint64_t offset; // of its record in the file
};

class Reader {
  public:
    explicit Reader(std::span<const uint8_t> file) : file_(file) {}
    ModuleImage Read();

  private:
    // Frames the record at `at_`: false (with a fatal finding) when it is cut or its checksum is
    // wrong.
    bool NextRecord();
    void Fatal(MessageId id, uint64_t offset, std::string detail = {}) {
        image_.findings.push_back({id, offset, std::move(detail)});
        failed_ = true;
    }
    bool ReadHeader();
    void ReadContent();
    void BuildRuns();

    std::span<const uint8_t> file_;
    size_t at_ = 0;                    // offset of the current record
    uint8_t type_ = 0;                 // its type
    std::span<const uint8_t> content_; // its content, without the checksum
    std::vector<Piece> pieces_;
    ModuleImage image_;
    bool failed_ = false;
};

bool Reader::NextRecord() {
    if (file_.size() - at_ < omf::kFrameHeaderSize) {
        Fatal(MSG_RECORD_CUT, at_);
        return false;
    }
    const size_t length = file_[at_ + 1] | size_t(file_[at_ + 2]) << 8;
    if (length < omf::kChecksumSize || file_.size() - at_ - omf::kFrameHeaderSize < length) {
        Fatal(MSG_RECORD_CUT, at_);
        return false;
    }
    uint8_t sum = 0;
    for (size_t i = 0; i < omf::kFrameHeaderSize + length; ++i) sum = static_cast<uint8_t>(sum + file_[at_ + i]);
    if (sum != 0) {
        Fatal(MSG_BAD_CHECKSUM, at_);
        return false;
    }
    type_ = file_[at_];
    content_ = file_.subspan(at_ + omf::kFrameHeaderSize, length - omf::kChecksumSize);
    return true;
}

// The make information and the bank configuration come before the header; the header must be a
// linked module's.
bool Reader::ReadHeader() {
    while (true) {
        if (at_ == file_.size()) {
            Fatal(MSG_NOT_ABSOLUTE, at_, "NO MODULE HEADER");
            return false;
        }
        if (!NextRecord()) return false;
        if (type_ == omf::kModuleHeader) break;
        if (type_ != omf::kMakeInfo && type_ != omf::kBankConfig) {
            Fatal(MSG_NOT_ABSOLUTE, at_, "RECORD TYPE " + Hex(type_, 2) + " BEFORE THE MODULE HEADER");
            return false;
        }
        at_ += omf::kFrameHeaderSize + content_.size() + omf::kChecksumSize;
    }
    // Module header: name (length byte and characters), translator id, one more byte.
    const size_t nameLength = content_.empty() ? 0 : content_[0];
    if (content_.size() < 1 + nameLength + 1 || content_[1 + nameLength] != kAbsoluteTranslator) {
        Fatal(MSG_NOT_ABSOLUTE, at_, "NOT A LINKED MODULE'S HEADER");
        return false;
    }
    return true;
}

void Reader::ReadContent() {
    if (content_.size() < kContentHead) {
        Fatal(MSG_BAD_CONTENT, at_, "RECORD TOO SHORT");
        return;
    }
    const uint8_t segment = content_[0];
    const uint32_t offset = content_[1] | uint32_t(content_[2]) << 8;
    const auto data = content_.subspan(kContentHead);
    if (segment != 0 && (segment < kFirstBankSegment || segment > kLastBankSegment)) {
        Fatal(MSG_BAD_CONTENT, at_, "SEGMENT BYTE " + Hex(segment, 2) + " NAMES NO CODE BANK");
        return;
    }
    if (offset + data.size() > kSpaceSize) {
        Fatal(MSG_BAD_CONTENT, at_, "BYTES PAST " + Hex(kSpaceSize - 1, 4));
        return;
    }
    if (!data.empty()) pieces_.push_back({uint32_t(segment) << 16 | offset, data, at_});
}

// Sorts the pieces by address and joins them into runs; a byte placed twice must have one value.
void Reader::BuildRuns() {
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const Piece &a, const Piece &b) { return a.address < b.address; });
    std::vector<ImageRun> &runs = image_.runs;
    for (const Piece &p : pieces_) {
        if (runs.empty() || p.address > runs.back().End()) {
            runs.push_back({p.address, {p.bytes.begin(), p.bytes.end()}});
            continue;
        }
        ImageRun &run = runs.back();
        const uint32_t shared = std::min<uint32_t>(run.End() - p.address, uint32_t(p.bytes.size()));
        for (uint32_t i = 0; i < shared; ++i) {
            const uint8_t before = run.bytes[p.address - run.address + i];
            if (before != p.bytes[i]) {
                image_.findings.push_back(
                    {MSG_CONTRADICTS, p.offset,
                     "ADDRESS " + Hex(p.address + i, 6) + ": " + Hex(before, 2) + " AND " + Hex(p.bytes[i], 2)});
                break;
            }
        }
        run.bytes.insert(run.bytes.end(), p.bytes.begin() + shared, p.bytes.end());
    }
}

ModuleImage Reader::Read() {
    if (!ReadHeader()) return std::move(image_);
    while (!failed_) {
        at_ += omf::kFrameHeaderSize + content_.size() + omf::kChecksumSize;
        if (at_ == file_.size()) {
            Fatal(MSG_NO_MODULE_END, at_);
            break;
        }
        if (!NextRecord()) break;
        if (type_ == omf::kModuleEnd) {
            const size_t end = at_ + omf::kFrameHeaderSize + content_.size() + omf::kChecksumSize;
            if (end != file_.size()) Fatal(MSG_AFTER_MODULE_END, end);
            break;
        }
        if (type_ == omf::kContent)
            ReadContent();
        else if (!IsPassedOver(type_))
            Fatal(MSG_FOREIGN_RECORD, at_, "TYPE " + Hex(type_, 2));
    }
    if (failed_) return std::move(image_);
    BuildRuns();
    if (image_.runs.empty()) image_.findings.push_back({MSG_NO_CONTENT, kNoOffset, {}});
    return std::move(image_);
}

} // namespace

ModuleImage ReadAbsoluteModule(std::span<const uint8_t> file) { return Reader(file).Read(); }

} // namespace hexo
