// Test support for the OMF-51 encoder: instruction records from assembler lines, and an
// in-memory module that keeps what the emitter hands the module writer and links it at chosen
// addresses as OMF-51 fixups say (value = address of the reference + offset).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "objout/omf51_encoder.h"

class MemoryModule51 : public ObjectSink51 {
  public:
    struct Placed {
        uint16_t segment;
        uint32_t position;
        CodeFixup51 fixup;
    };
    struct Listed {
        AsmRec rec;
        std::vector<uint8_t> bytes;
        char mark;
    };

    std::map<uint16_t, std::vector<uint8_t>> code; // by segment reference
    std::vector<Placed> fixups;
    std::vector<Listed> listing;

    void StartContent(uint16_t segment, uint16_t location) override;
    void EmitByte(uint8_t byte) override;
    void EmitFixed(uint16_t value, const CodeFixup51 &fixup) override;
    void FlushContent() override {}
    void ListInstruction(const AsmRec &rec, const uint8_t *bytes, int count, char mark) override;

    // The code image with every segment at its base and every fixup applied (a reference without
    // a base, such as an external, counts as 0); a fixup whose value
    // does not fit its field (or an in-block target outside the 2 KB block of the address after
    // the instruction) is described in errors.
    std::map<uint32_t, uint8_t> Link(const std::map<uint16_t, uint32_t> &bases, std::vector<std::string> &errors) const;

  private:
    uint16_t segment_ = 0;
    uint32_t position_ = 0;
    void Put(uint8_t byte);
};

// Instruction records written as assembler lines ("mov a,#0x12", "sjmp top", "top:"), one
// function per block. Operands: a c ab dptr r0..r15 @r0 @r1 @dptr @a+dptr @a+pc, #n (immediate),
// #label (a label's address),
// /n (complemented bit), n (direct or bit address), anything else a label. The larger cores'
// registers: wr0..wr30, @wrN, @wrN+d, pr0 pr1 dr0 dr4 r21, @pr0 @pr1, @pr0+d, @pr1+d, @dptr+d (the
// second @DPTR kind with offset d), @dptr8 @dptr16; with names251 the 80C251 names drN, @drN and
// @drN+d (DR0 .. DR60). A mnemonic with a trailing '*' is the second row of that name.
class AsmProgram {
  public:
    bool names251 = false;

    // Starts a new function whose code segment is kSegRefBit + its number (from 1).
    void Block();
    void Line(const std::string &text);
    // A record added directly (jump macros, symbolic operands).
    AsmRec &Add(uint8_t mnemonic);
    AsmOperand LabelOperand(const std::string &name);
    void Fill(int nops);

    // Sizes every block with the encoder, emits them into module and returns the functions.
    std::vector<CodeFunction51> &Encode(Omf51Encoder &encoder, MemoryModule51 &module);
    uint16_t SegmentOf(int block) const;
    CodeFunction51 &Function(int block) { return functions_.at(block); }

    static AsmOperand Operand(const std::string &text, AsmProgram *labels);

  private:
    void Close();
    uint16_t LabelNumber(const std::string &name);
    std::deque<AsmRec> records_;
    std::vector<CodeFunction51> functions_;
    std::map<std::string, uint16_t> labels_;
    AsmRec *last_ = nullptr;
    bool open_ = false;
};

std::string Hex(const std::vector<uint8_t> &bytes);
