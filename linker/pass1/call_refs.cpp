/*
 * Stores call references as fixed-size records that pass through a memory buffer into the work
 * file. Pointers are replaced by handles, so a record can be decoded only while the tables that
 * issued them are intact. WriteCallRef fills the buffer, ReadCallRefs flushes it and replays the
 * file from its start, and ResetCallRefs must wait until the records are no longer needed.
 */
#include "pass1/call_refs.h"

#include <unordered_map>

#include "base/messages.h"
#include "base/work_file.h"
#include "omf51_format.h"

namespace {

constexpr uint8_t kOpcodeLcall = 0x12;
constexpr uint8_t kOpcodeLjmp = 0x02;

// A reference in the work file: the kind byte (with kCallRefAddressOnly), the handles of the
// referrer and of the target.
constexpr uint8_t kCallRefKindMask = 0x0F;
constexpr uint8_t kCallRefAddressOnly = 0x80;
// One kind byte and two 4-byte handles. The 1024-byte buffer takes 113 records (1017 bytes); the
// 114th flushes it first.
constexpr size_t kRefRecordSize = 9;
constexpr size_t kRefBufferSize = 1024;

// Handles of the work file: index + 1 into the table of records referred to (0: none).
std::vector<const void *> HandleRecords;
std::unordered_map<const void *, uint32_t> HandleOf;
uint8_t RefBuffer[kRefBufferSize];
size_t RefBuffered = 0;
uint32_t RefCount = 0;

uint32_t Handle(const void *record) {
    if (!record) return 0;
    // The size is read before push_back, so the first record gets 1; a record seen before keeps
    // its handle.
    auto [it, added] = HandleOf.try_emplace(record, static_cast<uint32_t>(HandleRecords.size() + 1));
    if (added) HandleRecords.push_back(record);
    return it->second;
}

void PutLittle32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLittle32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

void FlushRefs() {
    WriteWorkFile(RefBuffer, RefBuffered);
    RefBuffered = 0;
}

} // namespace

bool TakesAddressOnly(uint8_t fixupType, const std::vector<uint8_t> &content, uint16_t location) {
    if (fixupType == omf51::kFixupLow || fixupType == omf51::kFixupByte || fixupType == omf51::kFixupHigh) return true;
    if (fixupType != omf51::kFixupWord) return false;
    // Without a byte before the location no opcode can be checked, so the reference counts as an
    // address. With content 12 00 00 and location 1 the byte is LCALL and the result is false.
    if (location == 0 || location > content.size()) return true;
    uint8_t opcode = content[location - 1u];
    return opcode != kOpcodeLcall && opcode != kOpcodeLjmp;
}

void WriteCallRef(SegmentRec *referrer, uint8_t kind, const void *target, bool addressOnly) {
    if (RefBuffered + kRefRecordSize > kRefBufferSize) FlushRefs();
    uint8_t *p = RefBuffer + RefBuffered;
    p[0] = static_cast<uint8_t>(kind | (addressOnly ? kCallRefAddressOnly : 0));
    PutLittle32(p + 1, Handle(referrer));
    PutLittle32(p + 5, Handle(target));
    RefBuffered += kRefRecordSize;
    ++RefCount;
}

void ReadCallRefs(const std::function<void(const CallRef &)> &take) {
    // The last, partly filled buffer is still in memory.
    FlushRefs();
    RewindWorkFile();
    uint8_t record[kRefRecordSize];
    for (uint32_t i = 0; i < RefCount; ++i) {
        if (ReadWorkFile(record, kRefRecordSize) != kRefRecordSize) {
            MsgContext.ioError = kIoWriteFailed;
            FatalError(kFatalWorkFileIo);
        }
        uint32_t from = GetLittle32(record + 1), to = GetLittle32(record + 5);
        // A zero referrer is valid and means absolute content; a zero target is not.
        if (from > HandleRecords.size() || to == 0 || to > HandleRecords.size()) FatalError(kFatalInternal);
        auto *referrer = static_cast<SegmentRec *>(const_cast<void *>(from ? HandleRecords[from - 1] : nullptr));
        take(CallRef{referrer, static_cast<uint8_t>(record[0] & kCallRefKindMask), HandleRecords[to - 1],
                     (record[0] & kCallRefAddressOnly) != 0});
    }
}

void ResetCallRefs() {
    HandleRecords.clear();
    HandleOf.clear();
    RefBuffered = 0;
    RefCount = 0;
}
