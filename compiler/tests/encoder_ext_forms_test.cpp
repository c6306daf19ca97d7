// The larger cores' instruction forms on the extended object path: every row's bytes written by
// hand from the instruction encodings of the 80C251, the 80C51MX (the extended variant and
// MOD_MX51P) and the MODE2 core, the forms each target refuses, the extended format's fixup
// types, and the span-dependent jumps whose long forms depend on the target.
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "module/segments.h"
#include "objout/operand_text.h"
#include "objout/src_writer.h"
#include "tests/encoder_test_support.h"

namespace {

// Mode2Omf51: the MODE2 core with OMF-51 output (its forms, the OMF-51 fixup types).
enum class Core {
    Source251,
    Binary251,
    Mx,
    MxHuge,
    Mx51p,
    Mode2,
    Mode2Omf51,
    Mode2pp,
    Contiguous,
    Advanced,
    AdvancedContiguous
};

EncodeTarget51 TargetOf(Core core) {
    EncodeTarget51 t;
    t.extended = true;
    switch (core) {
    case Core::Source251: t.core.mode251 = Mode251::Source; break;
    case Core::Binary251: t.core.mode251 = Mode251::Binary; break;
    case Core::Mx: t.core.mx = MxVariant::Mx51; break;
    case Core::MxHuge:
        t.core.mx = MxVariant::Mx51;
        t.romModel = ROM_HUGE;
        break;
    case Core::Mx51p: t.core.mx = MxVariant::Mx51p; break;
    case Core::Mode2: t.core.mode2 = Mode2Variant::Mode2; break;
    case Core::Mode2Omf51:
        t.extended = false;
        t.core.mode2 = Mode2Variant::Mode2;
        break;
    case Core::Mode2pp:
        t.extended = false;
        t.core.mode2 = Mode2Variant::Mode2pp;
        break;
    case Core::Contiguous: t.contiguous = 1; break;
    case Core::Advanced: t.advanced = true; break;
    case Core::AdvancedContiguous:
        t.advanced = true;
        t.contiguous = 1;
        break;
    }
    return t;
}

struct CoreEncoded {
    std::string bytes;
    uint32_t size = 0;
    MemoryModule51 module;
};

// One block of assembler lines encoded for the core.
CoreEncoded EncodeOn(Core core, const std::vector<std::string> &lines) {
    Omf51Encoder encoder(TargetOf(core));
    AsmProgram program;
    program.names251 = core == Core::Source251 || core == Core::Binary251;
    program.Block();
    for (const std::string &line : lines) program.Line(line);
    CoreEncoded e;
    std::vector<CodeFunction51> &functions = program.Encode(encoder, e.module);
    e.bytes = Hex(e.module.code[program.SegmentOf(0)]);
    e.size = functions[0].size;
    return e;
}

class ExtendedForms : public ::testing::Test {
  protected:
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }
};

struct FormCase {
    Core core;
    const char *line;
    const char *bytes;
};

TEST_F(ExtendedForms, EachFormEncodesAsTheCoreDefinesIt) {
    static const FormCase kCases[] = {
        // 80C251, source mode: register forms as opcode, register byte and operand.
        {Core::Binary251, "mov a,r3", "EB"},
        {Core::Source251, "mov a,r3", "A5EB"},     // 8051 forms of the columns 6..F are escaped
        {Core::Source251, "add a,#1", "2401"},     // the others are not
        {Core::Binary251, "mov r1,r10", "A57C1A"}, // 80C251 forms are escaped in binary mode
        {Core::Binary251, "mov wr4,wr6", "A57D23"},
        {Core::Source251, "mov r2,#5", "7E2005"},
        {Core::Binary251, "mov r2,#5", "7A05"},
        {Core::Binary251, "mov r9,#5", "A57E9005"},
        {Core::Source251, "mov r1,r10", "7C1A"},
        {Core::Source251, "mov wr4,wr6", "7D23"},
        {Core::Source251, "mov wr2,#0x1234", "7E141234"},
        {Core::Source251, "mov wr6,0x30", "7E3530"},
        {Core::Source251, "mov wr6,0x130", "7E370130"},
        {Core::Source251, "mov 0x30,wr6", "7A3530"},
        {Core::Binary251, "mov r3,0x30", "AB30"},
        {Core::Source251, "mov r3,0x30", "7E3130"},
        {Core::Binary251, "mov r3,0x130", "A57E330130"},
        {Core::Binary251, "mov 0x30,r3", "8B30"},
        {Core::Source251, "mov 0x30,r3", "7A3130"},
        {Core::Binary251, "mov 0x130,r3", "A57A330130"},
        {Core::Source251, "mov dr4,#0x10", "7E180010"},
        {Core::Source251, "mov dr0,dr4", "7F01"},
        {Core::Source251, "mov dr4,0x40", "7E1D40"},
        {Core::Source251, "mov 0x40,dr4", "7A1D40"},
        {Core::Source251, "mov r3,@wr4", "7E2930"},
        {Core::Source251, "mov wr6,@wr2", "0B1830"},
        {Core::Source251, "mov @wr2,r3", "7A1930"},
        {Core::Source251, "mov @wr2,wr6", "1B1830"},
        {Core::Source251, "mov r3,@dr0", "7E0B30"},
        {Core::Source251, "mov wr6,@dr56", "0BEA30"},
        {Core::Source251, "mov r3,@wr4+0x10", "09320010"},
        {Core::Source251, "mov wr6,@dr0+2", "69300002"},
        {Core::Source251, "mov @dr56+2,wr6", "793E0002"},
        {Core::Source251, "mov @wr4+1,r3", "19320001"},
        {Core::Source251, "add wr6,wr4", "2D32"},
        {Core::Source251, "add r3,#7", "2E3007"},
        {Core::Source251, "add wr6,#0x100", "2E340100"},
        {Core::Source251, "add dr4,dr0", "2F10"},
        {Core::Source251, "sub wr6,wr4", "9D32"},
        {Core::Source251, "sub dr4,#1", "9E180001"},
        {Core::Source251, "add dr4,#0x10", "2E180010"},
        {Core::Binary251, "add dr0,#0x10", "A52E080010"},
        {Core::Source251, "cmp dr0,#0", "BE080000"},
        {Core::Source251, "cmp wr6,#5", "BE340005"},
        {Core::Source251, "cmp r3,r4", "BC34"},
        {Core::Source251, "anl r3,r11", "5C3B"},
        {Core::Source251, "orl wr6,#0x0F0F", "4E340F0F"},
        {Core::Source251, "xrl r11,r7", "6CB7"},
        {Core::Binary251, "anl a,r3", "5B"},
        {Core::Binary251, "orl 0x30,#1", "433001"},
        {Core::Source251, "mul wr4,wr6", "AD23"},
        {Core::Source251, "div r3,r4", "8C34"},
        {Core::Source251, "mul ab", "A4"},
        {Core::Source251, "sll wr6", "3E34"},
        {Core::Source251, "sra r3", "0E30"},
        {Core::Source251, "srl wr6", "1E34"},
        {Core::Source251, "movs wr6,r7", "1A37"},
        {Core::Source251, "movz wr4,r3", "0A23"},
        {Core::Source251, "movh dr4,#0x12", "7A1C0012"},
        {Core::Source251, "push r9", "CA98"},
        {Core::Source251, "pop wr6", "DA39"},
        {Core::Binary251, "push dr4", "A5CA1B"},
        {Core::Binary251, "pop r0", "A5DA08"},
        {Core::Source251, "eret", "AA"},
        {Core::Source251, "trap", "B9"},
        {Core::Source251, "ejmp @dr0", "8908"},
        {Core::Source251, "ecall @dr4", "9918"},
        {Core::Source251, "lcall @wr6", "9934"},
        {Core::Source251, "ejmp 0x12345", "8A012345"},
        // 80C51MX: the 0xA5 forms.
        {Core::Mx, "ret", "22"},
        {Core::MxHuge, "ret", "A522"},
        {Core::Mx, "emov a,@pr0+2", "A54A"},
        {Core::Mx, "emov @pr1+3,a", "A55F"},
        {Core::Mx, "emov a,@pr1", "A54C"},
        {Core::Mx, "add pr0,#2", "A56A"},
        {Core::Mx, "add pr1,#4", "A56C"},
        {Core::Mx, "mov pr0,@pr0", "A596"},
        {Core::Mx, "mov dr4,@pr0", "A597"},
        {Core::Mx, "mov r21,0x40", "A5B840"},
        {Core::Mx, "mov 0x40,r21", "A5BC40"},
        {Core::Mx, "sync", "A5"},
        {Core::Mx, "ecall 0x012345", "A512012345"},
        {Core::Mx51p, "mov wr4,0x30", "A5BA30"},
        {Core::Mx51p, "mov 0x30,wr6", "A5BF30"},
        {Core::Mx51p, "mov dr0,0x30", "A5FE30"},
        {Core::Mx51p, "mov 0x30,dr4", "A5F730"},
        {Core::Mx51p, "mov pr0,0x30", "A50330"},
        {Core::Mx51p, "mov dr4,dr0", "A5F604"},
        {Core::Mx51p, "movx dr0,@dptr", "A5EE"},
        {Core::Mx51p, "movx @dptr,dr4", "A5E7"},
        {Core::Mx51p, "movx @r0,pr0", "A514"},
        {Core::Mx51p, "movx dptr,@dptr", "A59F"},
        {Core::Mx51p, "movx dptr,0x1234", "A59D1234"},
        {Core::Mx51p, "movx a,@dptr+7", "A59807"},
        {Core::Mx51p, "movx @dptr+7,a", "A59907"},
        {Core::Mx51p, "add dptr,#200", "A566C8"},
        {Core::Mx51p, "add dptr,#300", "A576012C"},
        {Core::Mx51p, "add dptr,ab", "A556"},
        {Core::Mx51p, "cmpw @dptr,#0", "A57F"},
        {Core::Mx51p, "cmpw @dptr,#5", "A5790005"},
        {Core::Mx51p, "cmpw wr4,#0", "A57E04"},
        {Core::Mx51p, "cmpw 0x30,#0x1234", "A578301234"},
        {Core::Mx51p, "cmpw wr2,wr6", "A57A0206"},
        {Core::Mx51p, "cmpw @dptr,wr6", "A57B06"},
        {Core::Mx51p, "cmpw 0x30,wr2", "A57A3002"},
        {Core::Mx51p, "cmpwx @dptr,0x30", "A57D0030"},
        {Core::Mx51p, "cmpwx 0x30,0x40", "A57C300040"},
        {Core::Mx51p, "cmpwx wr2,wr4", "A57A0204"},
        {Core::Mx51p, "addw @dptr,#2", "A5F2"},
        {Core::Mx51p, "subw @dptr,#3", "A5FB"},
        {Core::Mx51p, "addw 0x30,#1", "A5E130"},
        {Core::Mx51p, "subw 0x30,#4", "A5EC30"},
        {Core::Mx51p, "movx* @dptr,r3,a", "A50B"},
        {Core::Mx51p, "movx* r5,a,@dptr", "A51D"},
        {Core::Mx51p, "emov a,@pr0+5", "A5C805"},
        {Core::Mx51p, "emov @pr1+6,a", "A5DA06"},
        // MODE2: the escape-byte forms on DPTR with an offset, the F1 register stack.
        {Core::Mode2, "mov a,@dptr+5", "F185"},
        {Core::Mode2, "mov @dptr+3,a", "F1C3"},
        {Core::Mode2, "mov @dptr+3,#9", "D1C309"},
        {Core::Mode2, "mov @dptr+1,0x30", "E18130"},
        {Core::Mode2, "mov 0x30,@dptr+2", "E10230"},
        {Core::Mode2, "mov 0x30,@dptr", "E10030"},
        {Core::Mode2, "add a,@dptr+4", "C184"},
        {Core::Mode2, "addc a,@dptr+4", "C1C4"},
        {Core::Mode2, "subb a,@dptr+1", "E141"},
        {Core::Mode2, "orl a,@dptr+1", "D101"},
        {Core::Mode2, "anl a,@dptr+1", "D141"},
        {Core::Mode2, "xrl a,@dptr+1", "D181"},
        {Core::Mode2, "inc @dptr+2", "C102"},
        {Core::Mode2, "dec @dptr+2", "C142"},
        {Core::Mode2, "dec dptr", "F156"},
        {Core::Mode2, "inc dptr", "A3"},
        {Core::Mode2, "mov dptr,@dptr16", "F167"},
        {Core::Mode2, "mov dptr,ab", "F154"},
        {Core::Mode2, "mov dptr,0x30", "A59C30"},
        {Core::Mode2, "push r9", "F151"},
        {Core::Mode2, "pop wr4", "F17E"},
        {Core::Mode2, "push pr1", "F16A"},
        {Core::Mode2, "pop dr4", "F17F"},
        {Core::Mode2Omf51, "push r3", "F14B"},
        {Core::Mode2Omf51, "mov a,@dptr+5", "F185"},
        {Core::Mode2, "push 0xE0", "C0E0"},
        {Core::Mode2, "pusha", "F16B"},
        {Core::Mode2, "popa", "F17B"},
        {Core::Mode2, "jmpi @a+pc", "F151"},
        {Core::Mode2, "movb @r1,0x30,a", "F15330"},
        {Core::Mode2, "movb 0x30,@dptr,a", "F14030"},
        {Core::Mode2, "movb 0x30,@a+pc,#7", "F1413007"},
        {Core::Mode2, "add dptr,@dptr8", "F160"},
        {Core::Mode2, "add dptr,a", "F164"},
        {Core::Mode2, "add dptr,#0x1234", "F1681234"},
        // MODE2PP: the pointer moves through @PR0+d (0..63), 21H and the form with the offset.
        {Core::Mode2pp, "emov a,@pr0", "2100"},
        {Core::Mode2pp, "emov a,@pr0+5", "2105"},
        {Core::Mode2pp, "emov ab,@pr0", "2140"},
        {Core::Mode2pp, "emov ab,@pr0+2", "2142"},
        {Core::Mode2pp, "emov @pr0,a", "2180"},
        {Core::Mode2pp, "emov @pr0+63,a", "21BF"},
        {Core::Mode2pp, "mov a,@dptr+5", "F185"}, // the MODE2 forms stay
        // The contiguous ROM modes: a 24-bit DPTR.
        {Core::Contiguous, "mov dptr,#0x12345", "90012345"},
        {Core::Mx, "mov dptr,#0x1234", "901234"},
    };
    for (const FormCase &c : kCases) {
        ResetDiagnostics();
        const CoreEncoded e = EncodeOn(c.core, {c.line});
        EXPECT_EQ(e.bytes, c.bytes) << c.line;
        EXPECT_EQ(e.size * 2, e.bytes.size()) << c.line;
        EXPECT_EQ(ErrorCount, 0) << c.line;
    }
}

struct RefusedCase {
    Core core;
    const char *line;
};

// The CMPW and CMPWX forms that write a word register as its byte address in the register bank
// mark that operand, and the SRC line shows the address in its place; the forms that encode the
// register otherwise (CMPW @DPTR,WRj and dir,WRj; CMPWX WRj,dir) keep the register's name.
TEST_F(ExtendedForms, WordRegistersEncodedByAddressShowTheirAddressInTheSrcLine) {
    struct Case {
        const char *line;
        const char *bytes; // in register bank 1 (WR0 at 08H)
        const char *shown;
    };
    static const Case kCases[] = {
        // Marked: the register is written as its byte address.
        {"cmpw wr4,#0", "A57E0C", "0CH,#00H"},
        {"cmpw wr6,#0x1234", "A5780E1234", "0EH,#01234H"},
        {"cmpw wr2,0x30", "A57A0A30", "0AH,030H"},
        {"cmpw wr2,wr6", "A57A0A0E", "0AH,0EH"},
        {"cmpw wr0,wr4", "A57A080C", "08H,0CH"},
        {"cmpwx @dptr,wr4", "A57B0C", "@DPTR,0CH"},
        {"cmpwx wr2,wr4", "A57A0A0C", "0AH,0CH"},
        // Not marked.
        {"cmpw @dptr,wr6", "A57B0E", "@DPTR,WR6"},
        {"cmpw 0x30,wr2", "A57A300A", "030H,WR2"},
        {"cmpwx wr2,0x30", "A57C0A0030", "WR2,030H"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.line);
        Omf51Encoder encoder(TargetOf(Core::Mx51p));
        AsmProgram program;
        program.Block();
        program.Function(0).bank = 1;
        program.Line(c.line);
        MemoryModule51 module;
        const std::vector<CodeFunction51> &functions = program.Encode(encoder, module);
        EXPECT_EQ(Hex(module.code[program.SegmentOf(0)]), c.bytes);
        const AsmRec *compare = functions[0].first->next; // behind the ENTER record
        ASSERT_TRUE(compare->mnemonic == MN_CMPW || compare->mnemonic == MN_CMPWX);
        std::string shown;
        AppendOperandList(shown, SrcFormOfRecord(*compare, 1), OperandStyle::Src, "BLOCK");
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ExtendedForms, FormsTheCoreLacksAreRefused) {
    static const RefusedCase kCases[] = {
        {Core::Source251, "mov a,r9"},     // the 8051 forms take R0..R7 only
        {Core::Source251, "inc r12"},      //
        {Core::Mx, "mov r1,r2"},           // the 80C251 register forms
        {Core::Mx, "sub wr6,wr4"},         //
        {Core::Mx51p, "movx pr1,@dptr"},   // only PR0, DR0 and DR4
        {Core::Mx51p, "mov 0x30,wr0"},     // no opcode for WR0
        {Core::Source251, "sub a,#1"},     // SUB has no accumulator form
        {Core::Mode2pp, "emov a,@pr0+64"}, // the displacement has six bits
        {Core::Mode2pp, "emov a,@pr1"},    // PR0 only
        {Core::Mx, "emov ab,@pr0"},        // the AB form is MODE2PP's
    };
    for (const RefusedCase &c : kCases) {
        ResetDiagnostics();
        const CoreEncoded e = EncodeOn(c.core, {c.line});
        EXPECT_EQ(e.bytes, "") << c.line;
        EXPECT_GE(ErrorCount, 1) << c.line;
    }
}

struct ExtendedFixupCase {
    Core core;
    std::vector<std::string> lines;
    const char *bytes;
    uint8_t type;      // fixup type of the extended format
    uint32_t position; // of the fixed byte in the segment
};

TEST_F(ExtendedForms, RelocatableFieldsCarryTheExtendedFixupTypes) {
    const ExtendedFixupCase kCases[] = {
        {Core::Mx, {"top:", "ljmp top"}, "020000", 19, 1},
        {Core::MxHuge, {"top:", "lcall top"}, "A512000000", 25, 2},
        {Core::Contiguous, {"top:", "ajmp top"}, "010000", 24, 0},
        {Core::Contiguous, {"top:", "call top"}, "110000", 24, 0},
        {Core::Mx, {"top:", "acall top"}, "1100", 5, 0},
        {Core::Contiguous, {"top:", "mov dptr,#top"}, "90000000", 26, 1},
    };
    for (const ExtendedFixupCase &c : kCases) {
        ResetDiagnostics();
        const CoreEncoded e = EncodeOn(c.core, c.lines);
        EXPECT_EQ(e.bytes, c.bytes) << c.lines.back();
        ASSERT_EQ(e.module.fixups.size(), 1u) << c.lines.back();
        EXPECT_EQ(e.module.fixups[0].fixup.type, c.type) << c.lines.back();
        EXPECT_EQ(e.module.fixups[0].position, c.position) << c.lines.back();
        EXPECT_EQ(ErrorCount, 0) << c.lines.back();
    }
}

struct JumpCase {
    Core core;
    const char *jump; // to the label "far" after 200 NOPs, or to "near" right after it
    bool far;
    const char *bytes; // the jump's bytes
};

TEST_F(ExtendedForms, LongJumpsFollowTheTargetCore) {
    static const JumpCase kCases[] = {
        {Core::Mode2, "xjc far", true, "4100C8"},                // RJC with a 16-bit displacement
        {Core::Mode2, "xjc near", false, "4000"},                //
        {Core::Source251, "bsle far", true, "1803020000"},       // JSG over LJMP (a code fixup)
        {Core::Source251, "bsle near", false, "0800"},           //
        {Core::Binary251, "bsle near", false, "A50800"},         // escaped in binary mode
        {Core::Source251, "xjne r3,#5,near", false, "A5BB0500"}, // CJNE R3 escaped in source mode
        {Core::Source251, "bne* near", false, "A56000"},         // the prefixed BNE
        {Core::Source251, "bne* far", true, "A58003020000"},     // JE over LJMP
        {Core::MxHuge, "xjc far", true, "5003020000"},           // the LJMP keeps its 16-bit form
        {Core::MxHuge, "xjmp far", true, "020000"},              //
        {Core::Contiguous, "xjmp far", true, "010000"},          // AJMP with a 19-bit address
        {Core::Contiguous, "xjnz far", true, "6003010000"},      //
    };
    for (const JumpCase &c : kCases) {
        ResetDiagnostics();
        std::vector<std::string> lines{c.jump};
        if (c.far) lines.insert(lines.end(), 200, "nop");
        lines.push_back(c.far ? "far:" : "near:");
        if (!c.far) lines.insert(lines.end(), 200, "nop");
        const CoreEncoded e = EncodeOn(c.core, lines);
        const std::string jump = e.bytes.substr(0, std::string(c.bytes).size());
        EXPECT_EQ(jump, c.bytes) << c.jump;
        EXPECT_EQ(e.size, 200 + jump.size() / 2) << c.jump;
        EXPECT_EQ(ErrorCount, 0) << c.jump;
    }
}

// In object-advanced mode a jump macro takes its largest size whatever the distance: near jumps
// are sized as far ones (the sizes of the object-advanced column).
TEST_F(ExtendedForms, ObjectAdvancedJumpsTakeTheirLargestSize) {
    struct Case {
        Core core;
        const char *jump;
        uint32_t size;
    };
    const Case cases[] = {
        {Core::Advanced, "xjmp near", 3},
        {Core::AdvancedContiguous, "xjmp near", 4},
        {Core::Advanced, "xjc near", 5},
        {Core::Advanced, "xjb 20h.0,near", 6},
        {Core::AdvancedContiguous, "xjb 20h.0,near", 7},
        {Core::Advanced, "xjmp far", 3},
    };
    for (const Case &c : cases) {
        ResetDiagnostics();
        std::vector<std::string> lines{c.jump};
        const bool far = std::string(c.jump).find("far") != std::string::npos;
        if (far) lines.insert(lines.end(), 200, "nop");
        lines.push_back(far ? "far:" : "near:");
        const CoreEncoded e = EncodeOn(c.core, lines);
        EXPECT_EQ(e.size, c.size + (far ? 200 : 0)) << c.jump;
    }
}

// The byte selects of an address (MBYTE, BYTE2 as 8-bit, WORD0, WORD2 as 16-bit immediates) are
// fixups of their own types; an absolute address gives its bytes 2 and its words at once.
TEST_F(ExtendedForms, ByteSelectsOfAnAddressAreFixupsOfTheirOwnTypes) {
    struct Case {
        uint8_t kind;
        bool word;
        uint16_t reference;
        const char *bytes;
        int type; // -1: no fixup
    };
    const Case cases[] = {
        {OK_MBYTE, false, kSegRefBit + 5, "7B00", 12},
        {OK_BYTE2, false, kSegRefBit + 5, "7B00", 17},
        {OK_WORD0, true, kSegRefBit + 5, "A57E140000", 13},
        {OK_WORD2, true, kExtRefBit + 2, "A57E140000", 14},
        {OK_MBYTE, false, 0, "7B12", -1},
        {OK_WORD0, true, 0, "A57E143456", -1},
    };
    for (const Case &c : cases) {
        ResetDiagnostics();
        Omf51Encoder encoder(TargetOf(Core::Binary251));
        AsmProgram program;
        program.Block();
        AsmRec &rec = program.Add(MN_MOV);
        rec.op[0].kind = c.word ? static_cast<uint8_t>(OK_WR0 + 1) : static_cast<uint8_t>(OK_R0 + 3);
        rec.op[1].kind = c.kind;
        rec.op[1].reference = c.reference;
        rec.op[1].value = 0x3456;
        rec.op[1].highWord = 0x12;
        MemoryModule51 module;
        program.Encode(encoder, module);
        EXPECT_EQ(Hex(module.code[program.SegmentOf(0)]), c.bytes) << int(c.kind);
        ASSERT_EQ(module.fixups.size(), c.type < 0 ? 0u : 1u) << int(c.kind);
        if (c.type >= 0) {
            EXPECT_EQ(module.fixups[0].fixup.type, c.type) << int(c.kind);
        }
        EXPECT_EQ(ErrorCount, 0);
    }
}

// The 80C51MX's SFRs from 180H on are reached through the prefix byte 0xA5 before the 8051 form;
// MOV between two of them takes one prefix, and between one of them and another SFR none exists.
TEST_F(ExtendedForms, ExtendedSfrsOfThe80C51MXTakeThePrefix) {
    auto sfr = [](uint16_t address) {
        AsmOperand op{};
        op.kind = OK_ABS_DIRECT;
        op.flags = kOpndSfrByAddress;
        op.value = address;
        return op;
    };
    AsmOperand five{};
    five.kind = OK_IMMEDIATE;
    five.value = 5;
    AsmOperand acc{};
    acc.kind = OK_A;
    struct Case {
        Core core;
        AsmOperand to, from;
        const char *bytes;
        int errors;
    };
    const Case cases[] = {
        {Core::Mx, sfr(0x1A0), five, "A575A005", 0},       {Core::Mx, acc, sfr(0x1A0), "A5E5A0", 0},
        {Core::Mx, sfr(0x1A0), sfr(0x1A1), "A585A1A0", 0}, {Core::Mx, sfr(0x1A0), sfr(0x90), "A58590A0", 1},
        {Core::Mx, sfr(0x90), five, "759005", 0},          {Core::Mode2, sfr(0x1A0), five, "75A005", 0},
    };
    for (const Case &c : cases) {
        ResetDiagnostics();
        Omf51Encoder encoder(TargetOf(c.core));
        AsmProgram program;
        program.Block();
        AsmRec &rec = program.Add(MN_MOV);
        rec.op[0] = c.to;
        rec.op[1] = c.from;
        MemoryModule51 module;
        program.Encode(encoder, module);
        EXPECT_EQ(Hex(module.code[program.SegmentOf(0)]), c.bytes);
        EXPECT_EQ(ErrorCount, c.errors) << c.bytes;
    }
}

// An inline assembler block is given 3 bytes, 4 in the 80C251 source mode and 5 in binary mode.
TEST_F(ExtendedForms, InlineAssemblerTakesTheRoomOfItsCore) {
    AsmRec tasm{};
    tasm.mnemonic = MN_TASM;
    for (const auto &[core, size] : {std::pair{Core::Mx, 3}, {Core::Source251, 4}, {Core::Binary251, 5}}) {
        Omf51Encoder encoder(TargetOf(core));
        EXPECT_EQ(encoder.SizeOp(tasm), size);
    }
}

// A short jump whose target is out of its reach (a plain SJMP is not sized) is an error, and its
// displacement is 0 rather than a wrapped offset.
TEST_F(ExtendedForms, AShortJumpOutOfReachIsAnErrorNotAWrappedOffset) {
    std::vector<std::string> lines{"sjmp far"};
    lines.insert(lines.end(), 200, "nop");
    lines.push_back("far:");
    const CoreEncoded e = EncodeOn(Core::Mx, lines);
    EXPECT_EQ(e.bytes.substr(0, 4), "8000");
    EXPECT_EQ(ErrorCount, 1);
}

} // namespace
