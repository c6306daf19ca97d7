// Span-dependent jumps, branch reach, relocations and the 2 KB blocks of AJMP/ACALL. Expected
// bytes are worked out by hand from the instruction set and the jump forms.
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "module/segments.h"
#include "tests/encoder_test_support.h"

namespace {

using namespace omf51;

AsmOperand Bit(uint16_t address) {
    AsmOperand op{};
    op.kind = OK_ABS_DIRECT;
    op.value = address;
    return op;
}

// An operand built directly from its kind, without parsing. A non-zero reference names the
// external or segment that the fixup will carry, and value is then the offset within it.
AsmOperand Kind(uint8_t kind, uint16_t value = 0, uint16_t reference = 0) {
    AsmOperand op{};
    op.kind = kind;
    op.value = value;
    op.reference = reference;
    return op;
}

// Result of one run: the module as emitted, the linked image and the linker's messages. Link
// leaves the module's code bytes unpatched, so tests can check both states.
struct Encoded {
    MemoryModule51 module;
    std::map<uint32_t, uint8_t> image;
    std::vector<std::string> errors;

    std::string At(uint32_t from, int count) const {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < count; ++i) {
            auto it = image.find(from + i);
            bytes.push_back(it == image.end() ? 0xEE : it->second);
        }
        return Hex(bytes);
    }
};

// Encodes the program with every block placed at its base (the first at base0).
Encoded Encode(AsmProgram &program, uint8_t rom, std::vector<uint32_t> bases = {0}) {
    Encoded out;
    EncodeTarget51 target;
    target.romModel = rom;
    Omf51Encoder encoder(target);
    program.Encode(encoder, out.module);
    std::map<uint16_t, uint32_t> placed;
    // Block i goes to bases[i]. Link looks up each segment that holds code with at(), so a program
    // with two blocks needs two bases.
    for (size_t i = 0; i < bases.size(); ++i) placed[program.SegmentOf(static_cast<int>(i))] = bases[i];
    out.image = out.module.Link(placed, out.errors);
    return out;
}

// One jump macro to label T with the operands it needs.
AsmRec &AddMacro(AsmProgram &p, uint8_t macro, const std::string &label) {
    AsmRec &rec = p.Add(macro);
    const AsmOperand target = p.LabelOperand(label);
    // The target is the last operand of each macro, so its slot depends on what comes before it:
    // slot 1 after a bit or register, slot 2 for xJNE, slot 0 for the rest.
    switch (macro) {
    case MN_XJB:
    case MN_XJNB:
    case MN_XJBC:
        rec.op[0] = Bit(0x20);
        rec.op[1] = target;
        break;
    case MN_XJNE:
        rec.op[0] = Kind(OK_A);
        rec.op[1] = Kind(OK_IMMEDIATE, 5);
        rec.op[2] = target;
        break;
    case MN_XDJNZ:
        rec.op[0] = Kind(OK_R0 + 2);
        rec.op[1] = target;
        break;
    default: rec.op[0] = target;
    }
    return rec;
}

// Tests here count errors on the global ErrorCount, so it starts at zero for each test and is left
// at zero for whatever runs next.
class EncoderTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }
};

struct ReachCase {
    const char *text;
    bool forward;
    int filler;
    uint8_t rom;
    const char *bytes;
};

// A displacement counts from the end of the jump and spans -128 to 127. Ahead, JC ends at 2 and
// 127 NOPs put t at 129, giving 7F. Behind, 126 NOPs and the 2-byte JC make 128, giving 80. One
// NOP more in either direction forces an inverted JNC over a long jump; for 128 ahead the LJMP
// form is 5 bytes, so t lands at 133, or 85H.
TEST_F(EncoderTest, ConditionalJumpIsShortExactlyWhileItsTargetIsInReach) {
    const ReachCase cases[] = {
        {"127 ahead", true, 127, ROM_LARGE, "407F"},
        {"128 ahead, LJMP form", true, 128, ROM_LARGE, "5003020085"},
        {"128 ahead, AJMP form", true, 128, ROM_SMALL, "50020184"},
        {"128 behind", false, 126, ROM_LARGE, "4080"},
        {"129 behind", false, 127, ROM_LARGE, "5003020000"},
    };
    for (const ReachCase &c : cases) {
        AsmProgram p;
        p.Block();
        if (!c.forward) p.Line("t:");
        if (c.forward) AddMacro(p, MN_XJC, "t");
        p.Fill(c.filler);
        if (!c.forward) AddMacro(p, MN_XJC, "t");
        if (c.forward) p.Line("t:");
        const Encoded e = Encode(p, c.rom);
        const std::string expected = c.bytes;
        EXPECT_EQ(e.At(c.forward ? 0 : c.filler, static_cast<int>(expected.size() / 2)), expected) << c.text;
        EXPECT_TRUE(e.errors.empty()) << c.text;
        EXPECT_EQ(ErrorCount, 0) << c.text;
    }
}

struct MacroCase {
    uint8_t macro;
    uint8_t rom;
    int filler;
    const char *bytes;
};

// [macro to t] [filler NOPs] t:
TEST_F(EncoderTest, JumpMacrosExpandToTheirShortAndFarForms) {
    // The far target is the expansion's size plus the filler. xJC takes 5 bytes with LJMP, so t is
    // 205, or CDH; with AJMP it takes 4, so t is CCH. In the far xJLE, 60 02 lets JZ hop over JNC
    // onto the LJMP at 4, while JNC skips that LJMP. In the short xJGT, 60 02 skips the JNC, since
    // a zero accumulator must not jump.
    const MacroCase cases[] = {
        {MN_XJC, ROM_LARGE, 200, "50030200CD"},
        {MN_XJLT, ROM_LARGE, 200, "50030200CD"},
        {MN_XJNC, ROM_LARGE, 200, "40030200CD"},
        {MN_XJGE, ROM_LARGE, 200, "40030200CD"},
        {MN_XJZ, ROM_LARGE, 200, "70030200CD"},
        {MN_XJNZ, ROM_LARGE, 200, "60030200CD"},
        {MN_XJB, ROM_LARGE, 200, "3020030200CE"},
        {MN_XJNB, ROM_LARGE, 200, "2020030200CE"},
        // The first jump of xJBC and xJNE skips only the SJMP, whatever the long jump's size.
        {MN_XJBC, ROM_LARGE, 200, "10200280030200D0"},
        {MN_XJNE, ROM_LARGE, 200, "B4050280030200D0"},
        {MN_XJLE, ROM_LARGE, 200, "600250030200CF"},
        {MN_XJGT, ROM_LARGE, 200, "600540030200CF"},
        {MN_XJMP, ROM_LARGE, 200, "0200CB"},
        {MN_XDJNZ, ROM_LARGE, 200, "DA0280030200CF"},
        {MN_XJC, ROM_SMALL, 200, "500201CC"},
        {MN_XJB, ROM_SMALL, 200, "30200201CD"},
        {MN_XJBC, ROM_SMALL, 200, "102002800201CF"},
        {MN_XJNE, ROM_SMALL, 200, "B40502800201CF"},
        {MN_XJLE, ROM_SMALL, 200, "6002500201CE"},
        {MN_XJGT, ROM_SMALL, 200, "6004400201CE"},
        {MN_XJMP, ROM_SMALL, 200, "01CA"},
        {MN_XJMP, ROM_COMPACT, 200, "01CA"},
        {MN_XDJNZ, ROM_SMALL, 200, "DA02800201CE"},
        {MN_XJLE, ROM_LARGE, 1, "60034001"},
        {MN_XJGT, ROM_LARGE, 1, "60025001"},
        {MN_XJBC, ROM_LARGE, 1, "102001"},
        {MN_XJNE, ROM_LARGE, 1, "B40501"},
        {MN_XDJNZ, ROM_LARGE, 1, "DA01"},
        {MN_XJMP, ROM_SMALL, 1, "8001"},
        // Both jumps of a short xJLE must reach: the first is 2 bytes further from t.
        {MN_XJLE, ROM_LARGE, 125, "607F407D"},
        {MN_XJLE, ROM_LARGE, 126, "60025003020085"},
    };
    for (const MacroCase &c : cases) {
        std::string expected;
        for (const char *ch = c.bytes; *ch; ++ch)
            if (*ch != ' ') expected += *ch;
        AsmProgram p;
        p.Block();
        AddMacro(p, c.macro, "t");
        p.Fill(c.filler);
        p.Line("t:");
        const Encoded e = Encode(p, c.rom);
        EXPECT_EQ(e.At(0, static_cast<int>(expected.size() / 2)), expected)
            << MnemonicName(c.macro) << " rom " << int(c.rom) << " filler " << c.filler;
        EXPECT_TRUE(e.errors.empty());
    }
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(EncoderTest, JumpsThatDependOnEachOtherSettleOnTheShortestForms) {
    // Each of the two jumps is in reach only while the other is short.
    AsmProgram pair;
    // With both short, the first ends at 2 and t1 is 129, a displacement of 127; the second ends
    // at 128 and t0 is 0, a displacement of -128. Either far form adds 3 bytes and pushes the
    // other out of reach, so two far jumps would also be consistent, and the test insists on the
    // short ones.
    pair.Block();
    pair.Line("t0:");
    AddMacro(pair, MN_XJC, "t1");
    pair.Fill(124);
    AddMacro(pair, MN_XJC, "t0");
    pair.Fill(1);
    pair.Line("t1:");
    Encoded e = Encode(pair, ROM_LARGE);
    EXPECT_EQ(e.At(0, 2), "407F");
    EXPECT_EQ(e.At(126, 2), "4080");

    // The third jump must be far; that pushes the first out of reach, not the second.
    AsmProgram chain;
    // All short, t would be at 127. The far third jump adds 3 bytes and moves it to 130, which is
    // 128 past the end of the first jump but 126 past the second. Growing the first shifts the
    // second and t alike, so the second keeps 7E, and t ends at 133 (85H), far at 333 (14DH).
    chain.Block();
    AddMacro(chain, MN_XJC, "t");
    AddMacro(chain, MN_XJC, "t");
    AddMacro(chain, MN_XJC, "far");
    chain.Fill(121);
    chain.Line("t:");
    chain.Fill(200);
    chain.Line("far:");
    e = Encode(chain, ROM_LARGE);
    EXPECT_EQ(e.At(0, 5), "5003020085");
    EXPECT_EQ(e.At(5, 2), "407E");
    EXPECT_EQ(e.At(7, 5), "500302014D");
    EXPECT_EQ(ErrorCount, 0);
}

// At level 8 a plain conditional jump whose target is far takes the far form; below, it stays
// and its span is out of range.
TEST_F(EncoderTest, PlainConditionalJumpGrowsOnlyFromLevelEight) {
    for (uint8_t level : {8, 7}) {
        // Level 7 is expected to count an error, so each level starts from zero.
        ResetDiagnostics();
        AsmProgram p;
        p.Block();
        p.Function(0).optimizeLevel = level;
        p.Line("jc t");
        p.Fill(200);
        p.Line("t:");
        const Encoded e = Encode(p, ROM_LARGE);
        EXPECT_EQ(e.At(0, level == 8 ? 5 : 2), level == 8 ? "50030200CD" : "4000") << int(level);
        EXPECT_EQ(ErrorCount, level == 8 ? 0 : 1) << int(level);
    }
}

TEST_F(EncoderTest, RelativeJumpOutOfReachIsAnInternalError) {
    AsmProgram p;
    p.Block();
    p.Line("t:");
    p.Fill(127);
    p.Line("sjmp t"); // 129 bytes back from its end
    const Encoded e = Encode(p, ROM_LARGE);
    EXPECT_EQ(e.At(127, 2), "8000");
    EXPECT_EQ(ErrorCount, 1);

    ResetDiagnostics();
    AsmProgram q;
    q.Block();
    // A label that is never defined ends the same way as one out of reach: displacement 00 and one
    // error.
    q.Line("sjmp nowhere");
    const Encoded u = Encode(q, ROM_LARGE);
    EXPECT_EQ(u.At(0, 2), "8000");
    EXPECT_EQ(ErrorCount, 1);
}

struct BlockCase {
    const char *text;
    uint32_t from, to; // base of the calling and of the called block
    const char *bytes;
    bool inBlock;
};

// "acall t" in one block, "t: nop" in another: the target must lie in the 2 KB block of the
// address after the instruction.
TEST_F(EncoderTest, AbsoluteCallReachesOnlyItsTwoKilobyteBlock) {
    // ACALL holds only the low 11 bits of the target, with bits 10 to 8 in the top of the opcode.
    // 810H has 000 there and gives 11 10; 7F0H has 111 and gives F1 F0. The upper bits come from
    // the address after the 2-byte call, so a call at 7FEH already belongs to the block at 800H.
    const BlockCase cases[] = {
        {"ends at 800H, target 810H", 0x7FE, 0x810, "1110", true},
        {"ends at 800H, target 7F0H", 0x7FE, 0x7F0, "F1F0", false},
        {"ends at 7FEH, target 7F0H", 0x7FC, 0x7F0, "F1F0", true},
        {"ends at 7FEH, target 800H", 0x7FC, 0x800, "1100", false},
        {"ends at 1000H, target 17FFH", 0xFFE, 0x17FF, "F1FF", true},
        {"ends at 1000H, target 1800H", 0xFFE, 0x1800, "1100", false},
    };
    for (const BlockCase &c : cases) {
        AsmProgram p;
        p.Block();
        p.Line("acall t");
        p.Block();
        p.Line("t:");
        p.Line("nop");
        const Encoded e = Encode(p, ROM_SMALL, {c.from, c.to});
        // The low address bits are patched in even when the target is outside the block, so only
        // the error list shows that it cannot be reached.
        EXPECT_EQ(e.At(c.from, 2), c.bytes) << c.text;
        EXPECT_EQ(e.errors.empty(), c.inBlock) << c.text;
    }
}

TEST_F(EncoderTest, FarJumpUnderSmallRomIsAnInBlockAjmpToItsOwnSegment) {
    AsmProgram p;
    p.Block();
    AddMacro(p, MN_XJMP, "t");
    // 300 NOPs put t out of reach of an SJMP, so the macro takes its 2-byte far form and t is at
    // 302.
    p.Fill(300);
    p.Line("t:");
    const Encoded e = Encode(p, ROM_SMALL, {0x100});
    ASSERT_EQ(e.module.fixups.size(), 1u);
    EXPECT_EQ(e.module.fixups[0].fixup.type, kFixupInBlock);
    EXPECT_EQ(e.module.fixups[0].fixup.reference, p.SegmentOf(0));
    EXPECT_EQ(e.module.fixups[0].fixup.offset, 302);
    EXPECT_EQ(e.At(0x100, 2), "412E"); // 0x100 + 302 = 0x22E
    EXPECT_TRUE(e.errors.empty());
}

// One instruction with its emitted bytes and the fixup, if one is expected. The last field is the
// listing mark: E for an external reference, R for a relocatable one, blank for none.
struct FixupCase {
    const char *text;
    uint8_t mnemonic;
    AsmOperand a, b;
    const char *bytes; // before linking
    int fixups;
    uint8_t type;
    uint16_t reference;
    uint16_t offset;
    char mark;
};

TEST_F(EncoderTest, RelocatableOperandsCarryTheirFixups) {
    constexpr uint16_t kExt3 = kExtRefBit + 3, kSeg2 = kSegRefBit + 2, kSegBits = kSegRefBit + 5;
    SegRec bitSeg{};
    bitSeg.reloc = REL_BITADDRESSABLE;
    // Segment 5 is entered as bit-addressable, which makes a bit in it use the converted-bit
    // fixup; segment 2, which this test does not enter, gets the plain one.
    SegmentTable[5] = &bitSeg;
    AsmOperand ext = Kind(OK_NAMED_LABEL, 0, kExt3);
    AsmOperand symDirect = Kind(OK_SYM_DIRECT, 0, kExtRefBit + 1);
    symDirect.offset = 2;
    // A constant operand is resolved at once: HIGH of 1234H is emitted as 12 with no fixup. With a
    // reference the byte stays 00 and the constant travels in the fixup, such as 10H for LOW sym
    // or the 2 of external+2. MOV direct,direct is encoded source first, so 85 is followed by 07
    // for AR7 and 82 for DPL.
    const FixupCase cases[] = {
        {"LCALL external", MN_LCALL, ext, {}, "120000", 1, kFixupWord, kExt3, 0, 'E'},
        {"MOV A,external+2", MN_MOV, Kind(OK_A), symDirect, "E500", 1, kFixupByte, kExtRefBit + 1, 2, 'E'},
        {"MOV A,#HIGH sym", MN_MOV, Kind(OK_A), Kind(OK_HIGH, 0x10, kSeg2), "7400", 1, kFixupHigh, kSeg2, 0x10, 'R'},
        {"MOV R7,#LOW sym", MN_MOV, Kind(OK_R0 + 7), Kind(OK_LOW, 0x10, kSeg2), "7F00", 1, kFixupLow, kSeg2, 0x10, 'R'},
        {"MOV A,#HIGH 1234H", MN_MOV, Kind(OK_A), Kind(OK_HIGH, 0x1234), "7412", 0, 0, 0, 0, ' '},
        {"SETB bit of a bit-addressable segment",
         MN_SETB,
         Kind(OK_SYM_DIRECT, 3, kSegBits),
         {},
         "D200",
         1,
         kFixupConvertedBit,
         kSegBits,
         3,
         'R'},
        {"SETB bit of a bit segment", MN_SETB, Kind(OK_SYM_DIRECT, 3, kSeg2), {}, "D200", 1, kFixupBit, kSeg2, 3, 'R'},
        {"SETB F0", MN_SETB, Kind(OK_F0), {}, "D2D5", 0, 0, 0, 0, ' '},
        {"MOV direct,direct", MN_MOV, Kind(OK_DPL), Kind(OK_AR0 + 7), "850782", 0, 0, 0, 0, ' '},
    };
    for (const FixupCase &c : cases) {
        AsmProgram p;
        p.Block();
        AsmRec &rec = p.Add(c.mnemonic);
        rec.op[0] = c.a;
        rec.op[1] = c.b;
        Encoded e = Encode(p, ROM_LARGE);
        const std::vector<uint8_t> &code = e.module.code[p.SegmentOf(0)];
        EXPECT_EQ(Hex(code), c.bytes) << c.text;
        ASSERT_EQ(e.module.fixups.size(), static_cast<size_t>(c.fixups)) << c.text;
        if (c.fixups) {
            const CodeFixup51 &f = e.module.fixups[0].fixup;
            EXPECT_EQ(e.module.fixups[0].position, 1u) << c.text;
            EXPECT_EQ(f.type, c.type) << c.text;
            EXPECT_EQ(f.reference, c.reference) << c.text;
            EXPECT_EQ(f.offset, c.offset) << c.text;
        }
        // The listing also holds the block's ENTER, so the instruction is picked out by mnemonic,
        // and the flag fails the test if it is absent.
        bool listed = false;
        for (const MemoryModule51::Listed &l : e.module.listing)
            if (l.rec.mnemonic == c.mnemonic) {
                EXPECT_EQ(l.mark, c.mark) << c.text;
                listed = true;
            }
        EXPECT_TRUE(listed) << c.text;
    }
    // The entry points at a local record, so it is cleared once the cases have run.
    SegmentTable[5] = nullptr;
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(EncoderTest, CodeAddressesMoveWithTheirSegment) {
    AsmProgram p;
    p.Block();
    p.Line("nop");
    p.Line("t:");
    p.Line("ljmp t");
    AsmRec &mov = p.Add(MN_MOV);
    mov.op[0] = Kind(OK_DPTR);
    mov.op[1] = p.LabelOperand("t");
    mov.op[1].kind = OK_LABEL_IMMEDIATE;
    const Encoded e = Encode(p, ROM_LARGE, {0x1000});
    // t is at offset 1, so with base 1000H both the LJMP and the MOV DPTR get 1001H, high byte
    // first.
    EXPECT_EQ(e.At(0x1000, 7), "00021001901001");
    ASSERT_EQ(e.module.fixups.size(), 2u);
    for (const MemoryModule51::Placed &f : e.module.fixups) {
        EXPECT_EQ(f.fixup.type, kFixupWord);
        EXPECT_EQ(f.fixup.reference, p.SegmentOf(0));
        EXPECT_EQ(f.fixup.offset, 1);
    }
}

TEST_F(EncoderTest, CallFollowsTheRomModel) {
    struct CallCase {
        uint8_t rom;
        AsmOperand target;
        const char *bytes;
    };
    // Under ROM_SMALL an external label takes the 2-byte ACALL, but an absolute address takes
    // LCALL, whose 16-bit operand can hold 1234H. The other two models use LCALL for the external.
    const CallCase cases[] = {
        {ROM_SMALL, Kind(OK_NAMED_LABEL, 0, kExtRefBit), "1100"},
        {ROM_SMALL, Kind(OK_ABS_DIRECT, 0x1234), "121234"},
        {ROM_COMPACT, Kind(OK_NAMED_LABEL, 0, kExtRefBit), "120000"},
        {ROM_LARGE, Kind(OK_NAMED_LABEL, 0, kExtRefBit), "120000"},
    };
    for (const CallCase &c : cases) {
        AsmProgram p;
        p.Block();
        p.Add(MN_CALL).op[0] = c.target;
        Encoded e = Encode(p, c.rom);
        EXPECT_EQ(Hex(e.module.code[p.SegmentOf(0)]), c.bytes) << int(c.rom);
    }
}

} // namespace

namespace {

std::string ListedText(const MemoryModule51::Listed &l) {
    std::string name = MnemonicName(l.rec.mnemonic);
    name.erase(name.find_last_not_of(' ') + 1);
    return name + " " + Hex(l.bytes);
}

TEST_F(EncoderTest, EachPartOfAFarJumpIsListedAsItsOwnInstruction) {
    AsmProgram p;
    p.Block();
    AddMacro(p, MN_XJBC, "t");
    p.Fill(200);
    p.Line("t:");
    const Encoded e = Encode(p, ROM_LARGE);
    std::vector<std::string> parts;
    uint32_t address = 0;
    for (const MemoryModule51::Listed &l : e.module.listing) {
        if (l.rec.mnemonic == MN_NOP) break;
        if (l.bytes.empty()) continue; // ENTER
        parts.push_back(ListedText(l));
        // Each part must carry its own address: 0 for JBC, 3 for SJMP and 5 for LJMP.
        EXPECT_EQ(l.rec.address, address);
        address += static_cast<uint32_t>(l.bytes.size());
    }
    // The LJMP's address is left to its fixup, relative to the function's segment.
    EXPECT_EQ(parts, (std::vector<std::string>{"JBC 102002", "SJMP 8003", "LJMP 020000"}));
    // Entry 0 is ENTER, so entry 3 is the LJMP, the part whose address is relocated.
    EXPECT_EQ(e.module.listing[3].mark, 'R');
    EXPECT_EQ(e.At(5, 3), "0200D0");
}

TEST_F(EncoderTest, NamedLabelsPlaceTheirSymbol) {
    Symbol label{};
    AsmProgram p;
    p.Block();
    AsmRec &jump = p.Add(MN_XJMP);
    jump.op[0].kind = OK_NAMED_LABEL;
    jump.op[0].symbol = &label;
    p.Fill(3);
    AsmRec &lab = p.Add(MN_LAB);
    lab.op[0].kind = OK_NAMED_LABEL;
    lab.op[0].symbol = &label;
    const Encoded e = Encode(p, ROM_LARGE);
    // The short jump takes 2 bytes and the filler 3, so the encoder stores 5 in the symbol and the
    // displacement is 3.
    EXPECT_EQ(label.offset, 5);
    EXPECT_EQ(e.At(0, 2), "8003");
}

// USING 1 with a register-use mask: kept when the function uses those registers.
TEST_F(EncoderTest, UsingWhoseRegistersTheFunctionNeverTouchesIsDeleted) {
    // 8003H shares no bit with C0H, so the USING goes and AR0 stays at address 0 (C0 00). 80C0H
    // overlaps, so bank 1 holds: AR0 is address 8 (C0 08) and bit 1 is set in the bank mask.
    for (uint16_t fnMask : {0x8003, 0x80C0, 0x0000}) {
        AsmProgram p;
        p.Block();
        p.Function(0).regMask = fnMask;
        AsmRec &using1 = p.Add(MN_USING);
        using1.op[0].kind = OK_IMMEDIATE;
        using1.op[0].value = 1;
        using1.op[2].kind = OK_REG_MASK;
        using1.op[2].value = 0x00C0; // R0, R1
        p.Add(MN_PUSH).op[0] = Kind(OK_AR0);
        Encoded e;
        Omf51Encoder encoder(EncodeTarget51{});
        p.Encode(encoder, e.module);
        const bool kept = fnMask != 0x8003; // 0x0000: the mask is unknown, every register counts
        EXPECT_EQ(IsDeleted(using1), !kept) << fnMask;
        EXPECT_EQ(encoder.BankMask(), kept ? 0x02 : 0x00) << fnMask;
        EXPECT_EQ(Hex(e.module.code[p.SegmentOf(0)]), kept ? "C008" : "C000") << fnMask;
    }
}

TEST_F(EncoderTest, FunctionOverSixtyFourKilobytesIsAnInternalError) {
    AsmProgram p;
    p.Block();
    // One-byte NOPs, so the function is one byte over 65536. The size is still reported in full
    // next to the error.
    p.Fill(65537);
    Omf51Encoder encoder(EncodeTarget51{});
    MemoryModule51 module;
    EXPECT_EQ(p.Encode(encoder, module)[0].size, 65537u);
    EXPECT_EQ(ErrorCount, 1);
}

TEST_F(EncoderTest, AnInstructionMovedAfterSizingIsAnAddressSyncError) {
    AsmProgram p;
    p.Block();
    p.Line("nop");
    AsmRec &mov = p.Add(MN_MOV);
    mov.op[0] = Kind(OK_A);
    mov.op[1] = Kind(OK_IMMEDIATE, 1);
    Omf51Encoder encoder(EncodeTarget51{});
    MemoryModule51 module;
    std::vector<CodeFunction51> &fns = p.Encode(encoder, module);
    EXPECT_EQ(ErrorCount, 0);
    // Sizing put MOV at 1, behind the NOP. Changing the address makes it disagree with the
    // position that emission reaches, which a second EmitFunction on the same records reports.
    mov.address = 7;
    encoder.EmitFunction(fns[0], 0, module);
    EXPECT_EQ(ErrorCount, 1);
}

} // namespace
