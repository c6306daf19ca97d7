// The second pass and the object module: every operand is resolved and range-checked, then the
// encoder emits each code piece through the module writer's content stream, between the
// definitions this module makes (segments, externals, publics) and its end record.
#include <string>
#include <unordered_map>

#include "asm/assembler.h"
#include "base/diagnostics.h"
#include "module/segments.h"
#include "objout/object_file.h"
#include "objout/object_output.h"
#include "objout/omf51_records.h"
#include "objout/omf51_writer.h"

namespace asm51 {

namespace {

constexpr uint16_t kInBlockMask = 0xF800; // AJMP/ACALL reach: one 2 KB block
constexpr int32_t kByteMax = 0xFF, kWordMax = 0xFFFF;
// Numbers are 16-bit words: a byte of data may be written as a negative number or as the word
// that number is (-4 or 0FFFCH), so a word whose high byte is all ones fits a byte too.
constexpr int32_t kNegativeByteWord = 0xFF00;
constexpr int64_t kRelativeMin = -128, kRelativeMax = 127; // a relative jump's reach

// The content stream of the module writer, fed by the encoder: each piece's code goes to its
// segment from the piece's start on; references name this module's segment ids.
class ModuleSink : public ObjectSink51 {
  public:
    ModuleSink(const std::vector<uint16_t> &ids, const std::unordered_map<const AsmRec *, int> &lineOf,
               std::vector<std::string> &bytesByLine)
        : ids_(ids), lineOf_(lineOf), bytesByLine_(bytesByLine) {}
    void SetPiece(uint16_t segmentId, uint32_t start) {
        id_ = segmentId;
        start_ = start;
    }
    void StartContent(uint16_t, uint16_t location) override {
        content_.segment = id_;
        content_.address = start_ + location;
        StartContent51(content_);
    }
    void EmitByte(uint8_t byte) override { EmitByte51(content_, byte); }
    void EmitFixed(uint16_t value, const CodeFixup51 &fixup) override {
        EmitCodeField51(content_, value, fixup,
                        (fixup.reference & kSegRefBit) ? ids_[fixup.reference & omf51::kIdMask] : 0);
    }
    void FlushContent() override { FlushContent51(content_); }
    void ListInstruction(const AsmRec &rec, const uint8_t *bytes, int count, char) override {
        auto it = lineOf_.find(&rec);
        if (it == lineOf_.end()) return; // ENTER and LEAVE, which the assembler adds
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string &text = bytesByLine_[it->second];
        for (int i = 0; i < count; ++i) {
            text += kHex[bytes[i] >> 4];
            text += kHex[bytes[i] & 0xF];
        }
    }

  private:
    const std::vector<uint16_t> &ids_;
    const std::unordered_map<const AsmRec *, int> &lineOf_;
    std::vector<std::string> &bytesByLine_;
    uint16_t id_ = 0;
    uint32_t start_ = 0;
    ContentPlace51 content_;
};

void Name(omf51::RecordBuffer &r, const std::string &name) { r.Name(name.data(), name.size(), true); }

} // namespace

void Assembler::Resolve(PendingOperand &p) {
    dollar_ = p.address;
    dollarSegment_ = p.segment;
    size_t pos = 0;
    Value v = Expression(p.expr, pos, p.line);
    if (!v.known) return;
    if (p.expr[pos].kind != Tok::End) {
        diags_.Report(D_SYNTAX, p.line);
        return;
    }
    AsmOperand &op = p.rec->op[p.slot];
    const SegmentInfo &seg = segments_[p.segment];
    const int64_t next = static_cast<int64_t>(p.address) + p.rec->size; // in the segment
    if (p.field == FW_REL) {
        // A relative jump reaches a place of its own segment only.
        int64_t target = 0;
        if (seg.absolute && v.base == Value::Absolute && v.select == Value::Whole)
            target = v.num - static_cast<int64_t>(seg.base);
        else if (!seg.absolute && v.base == Value::Segment && v.index == p.segment && v.select == Value::Whole)
            target = v.num;
        else {
            diags_.Report(D_OUT_OF_REACH, p.line);
            return;
        }
        const int64_t distance = target - next;
        if (distance < kRelativeMin || distance > kRelativeMax) {
            diags_.Report(D_OUT_OF_REACH, p.line);
            return;
        }
        op.kind = OK_RELATIVE;
        op.value = static_cast<uint8_t>(distance);
        return;
    }
    if (v.select != Value::Whole) {
        if (op.kind != OK_IMMEDIATE || p.field != FW_IMM8) {
            diags_.Report(D_BAD_RELOCATION, p.line);
            return;
        }
        op.kind = v.select == Value::High ? OK_HIGH : OK_LOW;
    }
    if (v.base == Value::Absolute) {
        bool fits = true;
        switch (p.field) {
        case FW_BYTE: fits = v.num >= 0 && v.num <= kByteMax; break;
        case FW_IMM8:
            fits = (v.num >= -(kByteMax + 1) && v.num <= kByteMax) || (v.num >= kNegativeByteWord && v.num <= kWordMax);
            break;
        case FW_IMM16: fits = v.num >= -(kWordMax + 1) && v.num <= kWordMax; break;
        default: fits = v.num >= 0 && v.num <= kWordMax; break;
        }
        if (!fits) {
            diags_.Report(D_OUT_OF_RANGE, p.line);
            return;
        }
        const uint8_t m = p.rec->mnemonic;
        if ((m == MN_AJMP || m == MN_ACALL) && seg.absolute &&
            ((seg.base + next) & kInBlockMask) != (static_cast<uint32_t>(v.num) & kInBlockMask)) {
            diags_.Report(D_OUT_OF_REACH, p.line);
            return;
        }
    }
    op.value = static_cast<uint16_t>(v.num);
    op.offset = 0;
    op.reference = v.base == Value::Segment    ? static_cast<uint16_t>(kSegRefBit | v.index)
                   : v.base == Value::External ? static_cast<uint16_t>(kExtRefBit | v.index)
                                               : 0;
}

bool Assembler::WriteObject() {
    CreateObjectFile(ObjectName());
    omf51::RecordBuffer r;
    r.Begin(omf51::kModuleHeader);
    Name(r, moduleName_);
    r.Byte(compilerModel_ ? omf51::kTranslatorCompiler : omf51::kTranslatorAssembler);
    r.Byte(compilerModel_);
    FlushRecord51(r);

    // Relocatable segments get ids from 1 in declaration order; absolute ones are id 0.
    std::vector<uint16_t> ids(segments_.size(), 0);
    uint16_t nextId = 1;
    r.Begin(omf51::kSegmentDefsWide);
    for (size_t i = 0; i < segments_.size(); ++i) {
        const SegmentInfo &seg = segments_[i];
        if (seg.absolute && seg.size == 0) continue;
        if (!seg.absolute) ids[i] = nextId++;
        r.Word(ids[i]);
        // A relocatable segment that reserves nothing (DS 0) is still defined, for its labels.
        r.Byte(static_cast<uint8_t>(seg.memClass | (seg.overlayable ? omf51::kSegTypeOverlayable : 0) |
                                    (seg.size == 0 ? omf51::kSegTypeEmpty : 0)));
        r.Byte(seg.reloc);
        r.Byte(0);
        r.Word(static_cast<uint16_t>(seg.base));
        r.Word(static_cast<uint16_t>(seg.size));
        Name(r, seg.name);
        if (r.PastLimit()) FlushRecord51(r);
    }
    if (r.ContentLength() > 0) FlushRecord51(r);

    r.Begin(omf51::kExternalDefsWide);
    for (size_t i = 0; i < externals_.size(); ++i) {
        r.Byte(omf51::kExternalBlockId);
        r.Word(static_cast<uint16_t>(i));
        r.Byte(externals_[i].memClass);
        r.Byte(0);
        Name(r, externals_[i].name);
        if (r.PastLimit()) FlushRecord51(r);
    }
    if (r.ContentLength() > 0) FlushRecord51(r);

    r.Begin(omf51::kPublicDefsWide);
    for (const std::string &name : publicOrder_) {
        const SymbolInfo &sym = symbols_.at(name);
        const bool inSegment = sym.value.base == Value::Segment;
        r.Word(inSegment ? ids[sym.value.index] : 0);
        r.Byte(sym.memClass);
        r.Word(static_cast<uint16_t>(sym.value.num));
        r.Byte(0);
        Name(r, name);
        if (r.PastLimit()) FlushRecord51(r);
    }
    if (r.ContentLength() > 0) FlushRecord51(r);

    std::vector<std::string> bytesByLine(listing_.size());
    ModuleSink sink(ids, lineOf_, bytesByLine);
    ReportingOn = false; // every operand was checked above; the encoder has nothing to add
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece &piece = *pieces_[i];
        const SegmentInfo &seg = segments_[piece.segment];
        sink.SetPiece(ids[piece.segment], seg.absolute ? seg.base + piece.start : piece.start);
        encoder_.EmitFunction(piece.fn, static_cast<int>(i), sink);
    }
    ReportingOn = true;
    for (size_t line = 0; line < listing_.size(); ++line) listing_[line].bytes = std::move(bytesByLine[line]);

    r.Begin(omf51::kModuleEnd);
    Name(r, moduleName_);
    r.Word(0);
    r.Byte(usedBanks_);
    r.Byte(0);
    FlushRecord51(r);
    CommitObjectFile();
    return true;
}

} // namespace asm51
