/*
 * Turns short assembler text into linked instruction records and collects what the encoder emits
 * for them. AsmProgram splits lines into records, one function and segment per block; its Encode
 * sizes and emits them through an Omf51Encoder into a MemoryModule51. The module stores bytes and
 * fixups at a cursor that StartContent sets, and Link later places the segments at given bases and
 * patches the fixups into a separate image. Label numbers are shared by the whole program, so one
 * block can refer to another's label.
 */
#include "tests/encoder_test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module/segments.h"

void MemoryModule51::StartContent(uint16_t segment, uint16_t location) {
    segment_ = segment;
    position_ = location;
}

void MemoryModule51::Put(uint8_t byte) {
    std::vector<uint8_t> &bytes = code[segment_];
    // A gap in front of the cursor is filled with zeros, so content may start past the end of what
    // the segment holds.
    if (bytes.size() <= position_) bytes.resize(position_ + 1);
    bytes[position_++] = byte;
}

void MemoryModule51::EmitByte(uint8_t byte) { Put(byte); }

void MemoryModule51::EmitFixed(uint16_t value, const CodeFixup51 &fixup) {
    // The position is noted before anything is written, so it names the first byte that Link
    // patches; wide fixups then take two bytes, high byte first.
    fixups.push_back(Placed{segment_, position_, fixup});
    if (FixupIsWide(fixup.type)) Put(static_cast<uint8_t>(value >> 8));
    Put(static_cast<uint8_t>(value));
}

void MemoryModule51::ListInstruction(const AsmRec &rec, const uint8_t *bytes, int count, char mark) {
    listing.push_back(Listed{rec, std::vector<uint8_t>(bytes, bytes + count), mark});
}

std::map<uint32_t, uint8_t> MemoryModule51::Link(const std::map<uint16_t, uint32_t> &bases,
                                                 std::vector<std::string> &errors) const {
    std::map<uint32_t, uint8_t> image;
    // The emitted bytes go in first because the fixups below overwrite them or, for in-block
    // targets, OR into them.
    for (const auto &[segment, bytes] : code)
        for (size_t i = 0; i < bytes.size(); ++i) image[bases.at(segment) + i] = bytes[i];
    for (const Placed &p : fixups) {
        const uint32_t at = bases.at(p.segment) + p.position;
        const uint16_t ref = p.fixup.reference;
        const auto base = bases.find(ref); // references placed nowhere (externals) count as 0
        const uint32_t value = (base == bases.end() ? 0 : base->second) + p.fixup.offset;
        char text[96];
        switch (p.fixup.type) {
        case omf51::kFixupLow: image[at] = value & 0xFF; break;
        case omf51::kFixupHigh: image[at] = (value >> 8) & 0xFF; break;
        case omf51::kFixupByte:
        case omf51::kFixupBit:
            // The low byte is written even when this check fails; the error list is the only sign.
            if (value > 0xFF) errors.push_back("byte out of range");
            image[at] = value & 0xFF;
            break;
        case omf51::kFixupWord:
            image[at] = (value >> 8) & 0xFF;
            image[at + 1] = value & 0xFF;
            break;
        case omf51::kFixupInBlock:
            // at is the opcode's address, so at + 2 is the next instruction, whose 2 KB block the
            // target must share. For a call at 7FEH that is the block from 800H.
            if (((at + 2) & ~0x7FFu) != (value & ~0x7FFu)) {
                std::snprintf(text, sizeof text, "in-block target %04X from %04X", value, at);
                errors.push_back(text);
            }
            // Moves address bits 10 to 8 into opcode bits 7 to 5: 22EH shifted right by 3 is 45H,
            // masked it is 40H, and opcode 01 becomes 41.
            image[at] |= (value >> 3) & 0xE0;
            image[at + 1] = value & 0xFF;
            break;
        default: errors.push_back("unexpected fixup type " + std::to_string(p.fixup.type));
        }
    }
    return image;
}

// Ends the current block with LEAVE once; without an open block it does nothing, so Block and
// Encode can both call it.
void AsmProgram::Close() {
    if (!open_) return;
    Add(MN_LEAVE);
    open_ = false;
}

void AsmProgram::Block() {
    Close();
    CodeFunction51 fn;
    fn.name = "BLOCK";
    fn.segment = static_cast<uint16_t>(kSegRefBit + functions_.size() + 1);
    functions_.push_back(fn);
    // With no last record, Add makes the ENTER below the head of the new function instead of
    // chaining it to the previous block.
    last_ = nullptr;
    open_ = true;
    Add(MN_ENTER);
}

AsmRec &AsmProgram::Add(uint8_t mnemonic) {
    // Records link to each other by address, so records_ must not move its elements when it grows.
    AsmRec &rec = records_.emplace_back();
    rec.mnemonic = mnemonic;
    if (last_) {
        last_->next = &rec;
        rec.prev = last_;
    } else {
        functions_.back().first = &rec;
    }
    last_ = &rec;
    return rec;
}

uint16_t AsmProgram::LabelNumber(const std::string &name) {
    auto it = labels_.find(name);
    if (it != labels_.end()) return it->second;
    // Taken before the insertion below, so numbers start at 1. A label used ahead of its
    // definition keeps the number it gets here.
    const uint16_t number = static_cast<uint16_t>(labels_.size() + 1);
    labels_[name] = number;
    return number;
}

AsmOperand AsmProgram::LabelOperand(const std::string &name) {
    AsmOperand op{};
    op.kind = OK_LABEL;
    op.value = LabelNumber(name);
    return op;
}

void AsmProgram::Fill(int nops) {
    for (int i = 0; i < nops; ++i) Add(MN_NOP);
}

// Tries the fixed names first, then numbered registers, then the prefixes and digits, and takes
// what is left as a label. labels may be null as long as the text names no label.
AsmOperand AsmProgram::Operand(const std::string &text, AsmProgram *labels) {
    static const std::map<std::string, uint8_t> kRegisters = {
        {"a", OK_A},          {"c", OK_C},       {"ab", OK_AB},         {"dptr", OK_DPTR},
        {"@r0", OK_AT_R0},    {"@r1", OK_AT_R1}, {"@dptr", OK_AT_DPTR}, {"@a+dptr", OK_AT_A_DPTR},
        {"@a+pc", OK_AT_A_PC}};
    static const std::map<std::string, uint8_t> kExtended = {
        {"@dptr8", OK_AT_DPTR8}, {"@dptr16", OK_AT_DPTR16}, {"pr0", OK_PR0},
        {"pr1", OK_PR1},         {"dr0", OK_DR0},           {"dr4", OK_DR4},
        {"r21", OK_R21},         {"@pr0", OK_AT_PR0},       {"@pr1", OK_AT_PR0 + 1}};
    AsmOperand op{};
    // A register name with a number: prefix, number and an optional "+displacement".
    auto numbered = [&](const char *prefix, unsigned &number, unsigned &disp, bool &hasDisp) {
        const size_t n = std::strlen(prefix);
        if (text.compare(0, n, prefix) != 0 || text.size() == n || !std::isdigit(static_cast<unsigned char>(text[n])))
            return false;
        char *end = nullptr;
        number = static_cast<unsigned>(std::strtoul(text.c_str() + n, &end, 10));
        // @wr4+0x10 gives number 4 and displacement 16. Other trailing text makes the match fail,
        // so a label such as r1x is not taken for a register.
        hasDisp = *end == '+';
        disp = hasDisp ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 0)) : 0;
        return hasDisp || *end == 0;
    };
    unsigned number = 0, disp = 0;
    bool hasDisp = false;
    // With names251 set, only r21 is still taken from kExtended; dr4 then goes through the
    // numbered branch and becomes OK_PR0 + 1, not OK_DR4.
    const bool names251 = labels && labels->names251;
    if (auto it = kRegisters.find(text); it != kRegisters.end()) {
        op.kind = it->second;
    } else if (auto ext = kExtended.find(text); ext != kExtended.end() && !(names251 && text[0] != 'r')) {
        op.kind = ext->second;
    } else if (numbered("r", number, disp, hasDisp) && !hasDisp && number <= 15) {
        op.kind = static_cast<uint8_t>(OK_R0 + number);
    } else if (numbered("wr", number, disp, hasDisp) && !hasDisp) {
        // Word registers are numbered in twos: wr4 is OK_WR0 + 2.
        op.kind = static_cast<uint8_t>(OK_WR0 + number / 2);
    } else if (numbered("@wr", number, disp, hasDisp)) {
        op.kind = static_cast<uint8_t>((hasDisp ? OK_AT_WR0_DISP : OK_AT_WR0) + number / 2);
        op.value = static_cast<uint16_t>(disp);
    } else if (names251 && numbered("dr", number, disp, hasDisp) && !hasDisp) {
        op.kind = static_cast<uint8_t>(OK_PR0 + number / 4);
    } else if (names251 && numbered("@dr", number, disp, hasDisp)) {
        op.kind = static_cast<uint8_t>((hasDisp ? OK_AT_PR0_DISP : OK_AT_PR0) + number / 4);
        op.value = static_cast<uint16_t>(disp);
    } else if (numbered("@pr", number, disp, hasDisp) && hasDisp) {
        op.kind = static_cast<uint8_t>(OK_AT_PR0_DISP + number);
        op.value = static_cast<uint16_t>(disp);
    } else if (text.rfind("@dptr+", 0) == 0) {
        op.kind = OK_AT_DPTR_X;
        op.value = static_cast<uint16_t>(std::strtoul(text.c_str() + 6, nullptr, 0));
    } else if (text[0] == '#' && text.size() > 1 && std::isalpha(static_cast<unsigned char>(text[1]))) {
        op = labels->LabelOperand(text.substr(1)); // the address of a label
        op.kind = OK_LABEL_IMMEDIATE;
    } else if (text[0] == '#') {
        const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 0);
        op.kind = OK_IMMEDIATE;
        op.value = static_cast<uint16_t>(value);
        // 0x12345 is split into value 2345H and highWord 1.
        op.highWord = static_cast<uint16_t>(value >> 16);
    } else if (text[0] == '/') {
        op.kind = OK_NOT_BIT;
        op.value = static_cast<uint16_t>(std::strtoul(text.c_str() + 1, nullptr, 0));
    } else if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        const unsigned long address = std::strtoul(text.c_str(), nullptr, 0);
        op.kind = OK_ABS_DIRECT;
        op.value = static_cast<uint16_t>(address);
        op.highWord = static_cast<uint16_t>(address >> 16);
    } else {
        op = labels->LabelOperand(text);
    }
    return op;
}

void AsmProgram::Line(const std::string &text) {
    if (text.back() == ':') {
        Add(MN_LAB).op[0] = LabelOperand(text.substr(0, text.size() - 1));
        return;
    }
    const size_t space = text.find(' ');
    std::string name = text.substr(0, space);
    const bool second = name.back() == '*';
    if (second) name.pop_back();
    for (char &ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    name.resize(kMnemonicWidth - 1, ' ');
    int mnemonic = 0;
    auto named = [&](int m) { // the jump macros' names begin with a lower-case x
        std::string entry = MnemonicName(m);
        for (char &ch : entry) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return entry == name;
    };
    // skip counts the matches to pass over: a trailing * starts it at 1, which selects the second
    // entry of that name.
    for (int skip = second ? 1 : 0; mnemonic < kMnemonicCount; ++mnemonic)
        if (named(mnemonic) && skip-- == 0) break;
    AsmRec &rec = Add(static_cast<uint8_t>(mnemonic));
    if (space == std::string::npos) return;
    const std::string operands = text.substr(space + 1);
    size_t start = 0;
    for (int slot = 0; slot < 3 && start <= operands.size(); ++slot) {
        const size_t comma = operands.find(',', start);
        // Without a comma the length is huge and substr takes the rest. Blanks are not trimmed, so
        // operands are written as a,#5.
        rec.op[slot] = Operand(operands.substr(start, comma - start), this);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

std::vector<CodeFunction51> &AsmProgram::Encode(Omf51Encoder &encoder, MemoryModule51 &module) {
    Close();
    // All functions are sized before one is emitted, so a jump or call can refer to a label in a
    // later block.
    for (size_t i = 0; i < functions_.size(); ++i) encoder.SizeFunction(functions_[i], static_cast<int>(i));
    for (size_t i = 0; i < functions_.size(); ++i) encoder.EmitFunction(functions_[i], static_cast<int>(i), module);
    return functions_;
}

uint16_t AsmProgram::SegmentOf(int block) const { return functions_.at(block).segment; }

std::string Hex(const std::vector<uint8_t> &bytes) {
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        text += pair;
    }
    return text;
}
