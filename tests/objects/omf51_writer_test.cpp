// The OMF-51 writer's operations for code emission, driven directly: content records with
// fixups, line-number records, kernel task records and interrupt vector definitions, each
// compared with the records written by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/diagnostics.h"
#include "base/run_info.h"
#include "module/segments.h"
#include "objout/object_output.h"
#include "objout/omf51_writer.h"
#include "omf_records.h"
#include "parser/function_decl.h"
#include "symbols/symbol_table.h"
#include "tool_runner.h"

namespace {

using namespace omf51;

// Each test writes through place_ into a module that SetUp has opened, then compares what Finish
// reads back from the object file. Finish closes the module, so it has to come after the last
// write.
class Omf51Writer : public testing::Test {
  protected:
    void SetUp() override {
        // The writer works on globals that outlive a test, so they are put back before each one.
        // The task test, for example, leaves TaskList pointing at one of its own locals.
        Opt = OptionSettings{};
        Opt.amake = 0;
        ResetDiagnostics();
        ResetSegments();
        GlobalSymbols = nullptr;
        TaskList = nullptr;
        ModuleCodeSize = 0;
        // Appears in the header and end records as a length byte and the letter, 01 55, which
        // Finish compares.
        ModuleName = "U";
        ObjectName = dir_.File("u.OBJ");
        OpenObject51(module_);
    }

    // Completes the module and answers its records between the header and the end.
    std::vector<std::string> Finish() {
        // Content still held comes out here too: the first test never flushes its last four bytes,
        // yet expects their record.
        EndObject51(module_);
        std::ifstream in(ObjectName, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::vector<testsupport::OmfRecord> records;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
        // returns one.
        EXPECT_TRUE(testsupport::ReadOmfRecords(bytes.str(), &records));
        std::vector<std::string> lines = testsupport::OmfRecordLines(records);
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), "02 | 01 55 FE 01");
        EXPECT_EQ(lines.back(), "04 | 01 55 00 00 00 00");
        return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
    }

    // The text gives a record's type, then its contents, with 16-bit fields low byte first:
    // segment 3 reads 0300. Both sides pass through OmfRecordLines, so the spacing of the text
    // does not matter.
    static std::vector<std::string> Expected(const char *text) {
        return testsupport::OmfRecordLines(testsupport::ParseExpectedRecords(text));
    }

    // The closing true asks for a fixup entry; with false only the data bytes are written.
    static FieldFixup51 Fixup(uint8_t type, uint8_t kind, uint16_t id, uint16_t offset) {
        return FieldFixup51{type, kind, id, offset, true};
    }

    testsupport::TempDir dir_;
    ObjectModule51 module_;
    // An alias into module_, so that EndObject51 completes the same content the tests emit.
    ContentPlace51 &place_ = module_.content;
};

TEST_F(Omf51Writer, ContentCarriesItsFixupsCountedFromItsFirstDataByte) {
    place_.segment = 3;
    place_.address = 0x10;
    StartContent51(place_);
    EmitByte51(place_, 0x12); // LCALL external 5
    // A word field takes two data bytes despite the call's name. They start at index 1, after the
    // opcode, hence location 0100.
    EmitFixedByte51(place_, 0, Fixup(kFixupWord, kRefExternal, 5, 0));
    EmitByte51(place_, 0x74); // MOV A,#low byte of segment 2 + 0x1234
    // The offset 0x1234 goes into the fixup entry, and the data byte stays 0.
    EmitFixedByte51(place_, 0, Fixup(kFixupLow, kRefSegmentPart, 2, 0x1234));
    FlushContent51(place_);
    EmitByte51(place_, 0x00); // two NOPs: content without fixups
    EmitByte51(place_, 0x00);
    FlushContent51(place_);
    FlushContent51(place_);                                                            // nothing held: no record
    // Locations count afresh in each content record: this one is 0000 although the address is
    // 0x17. The data word is written high byte first, the entry's offset low byte first.
    EmitFixedByte51(place_, 0x0100, Fixup(kFixupInBlock, kRefSegmentPart, 3, 0x0123)); // AJMP at the first data byte
    EmitFixedByte51(place_, 0xABCD, FieldFixup51{kFixupWord, 0, 0, 0, false}); // an absolute word: no fixup entry
    // 0x10 + 5 + 2 + 4 bytes; flushing does not move the address.
    EXPECT_EQ(place_.address, 0x1Bu);
    EXPECT_EQ(Finish(), Expected(R"(
07  0300 1000  12 00 00 74 00
09  0100 04 02 0500 0000
 +  0400 00 01 0200 3412
07  0300 1500  00 00
07  0300 1700  01 00 AB CD
09  0000 05 01 0300 2301
)"));
}

TEST_F(Omf51Writer, ReferencesBecomeFixupsAgainstObjectNumbersOrExternalsOrStayAbsolute) {
    NewSegment(SLOT_DATA, false, "?DT?EMPTY"); // no content: no object number
    const uint16_t xdata = NewSegment(SLOT_XDATA, false, "?XD?U");
    SegmentTable[xdata]->size = 4;
    // Numbering follows the setting of sizes: the empty segment is passed over, so ?XD?U gets
    // object number 1 though it was created second.
    NumberSegments();
    place_.segment = 1;
    StartContent51(place_);
    EmitReference51(place_, kFixupWord, xdata | kSegRefBit, 2); // object number 1
    // An external keeps its own number, 9, and is told from a segment by kind 02 instead of 01.
    EmitReference51(place_, kFixupLow, kExtRefBit | 9, 3);
    // The value itself goes into the data as 12 34. Its two bytes still count, so the next fixup
    // is at location 5.
    EmitReference51(place_, kFixupWord, 0, 0x1234); // absolute
    EmitReference51(place_, kFixupHigh, xdata | kSegRefBit, 0x10);
    FlushContent51(place_);
    EXPECT_EQ(Finish(), Expected(R"(
07  0100 0000  00 00  00  12 34  00
09  0000 04 01 0100 0200
 +  0200 00 02 0900 0300
 +  0500 03 01 0100 1000
)"));
}

TEST_F(Omf51Writer, LineNumbersNameTheSegmentAndTheAddressWithinIt) {
    place_.segment = 2;
    place_.address = 0x40;
    StartContent51(place_);
    EmitByte51(place_, 0x22);
    // The byte 22 is still held here; its content record must come out ahead of the line record.
    StartLineItems51(place_);
    // The arguments are line, then address, but an entry holds segment, address, line: 0200 4000
    // 0A00.
    AddLineItem51(place_, 10, 0x0040);
    AddLineItem51(place_, 12, 0x0041);
    FlushLineItems51(place_);
    FlushContent51(place_);
    StartLineItems51(place_); // a function without lines: no record
    FlushLineItems51(place_);
    FlushContent51(place_);
    EXPECT_EQ(Finish(), Expected(R"(
07  0200 4000  22
23  03  0200 4000 0A00  0200 4100 0C00
)"));
}

TEST_F(Omf51Writer, TaskRecordOnlyForATaskFunction) {
    Symbol task{}, plain{};
    // The record shows 7, 2 and 1 as 07 02 01 after the segment number passed in the call. No
    // entry names plain, so its call writes nothing.
    TaskRec entry{nullptr, &task, 7, 2, 1};
    TaskList = &entry;
    WriteTaskRecord51(place_, &plain, 3);
    WriteTaskRecord51(place_, &task, 4);
    EXPECT_EQ(Finish(), Expected("33  0400 0000 07 02 01 00000000"));
}

TEST_F(Omf51Writer, InterruptVectorIsAnAbsoluteCodeSegmentOfTheJumpsSize) {
    WriteVectorSegDef51(place_, 0x000B);
    // The size drops from 3 to 2, the lengths of LJMP and AJMP; both vectors count in
    // ModuleCodeSize, 3 + 2 = 5.
    Opt.romModel = ROM_SMALL;
    WriteVectorSegDef51(place_, 0x0013);
    EXPECT_EQ(ModuleCodeSize, 5u);
    EXPECT_EQ(Finish(), Expected(R"(
0F  0000 40 00 00 0B00 0300 00
0F  0000 40 00 00 1300 0200 00
)"));
}

// A symbol of a scope chain, in this module's data segment `segment`.
Symbol ScopeSymbol(const char *name, uint8_t sclass, uint8_t level, TypeRec *type, uint16_t segment, uint16_t offset) {
    Symbol s{};
    s.name = name;
    s.sclass = sclass;
    s.level = level;
    s.type = type;
    // Segment 0 means no data segment: the symbol is in code space with an absolute reference, as
    // the label needs.
    s.mspace = segment ? MS_DATA : MS_CODE;
    s.segRef = segment ? static_cast<uint16_t>(segment | kSegRefBit) : 0;
    s.offset = offset;
    return s;
}

TEST_F(Omf51Writer, ScopeItemsAreLocalsUpToTheNextScopeLevel) {
    Opt.debug = 1;
    Opt.plainObject = 0; // OBJECTEXTEND: type indexes, names as declared
    const uint16_t data = NewSegment(SLOT_DATA, false, "?DT?F?U");
    SegmentTable[data]->size = 4;
    NumberSegments();
    TypeRec charType{}, intType{};
    charType.kind = TK_CHAR;
    charType.size = 1;
    intType.kind = TK_INT;
    intType.size = 2;
    Symbol a = ScopeSymbol("a", SC_PARAM, 1, &charType, data, 0);
    Symbol x = ScopeSymbol("x", SC_AUTO, 1, &intType, data, 1);
    Symbol label = ScopeSymbol("done", SC_LABEL, 1, nullptr, 0, 0x20);
    // The chain runs on to this symbol, but the change from level 1 to 2 ends the items.
    Symbol inner = ScopeSymbol("y", SC_AUTO, 2, &intType, data, 3);
    a.next = &x;
    x.next = &label;
    label.next = &inner;
    // An entry holds segment, space, offset, type index and counted name; for x that is 0100, 02,
    // 0100, 04, 01 "x".
    WriteDebugSymbols51(place_, &a);
    EXPECT_EQ(Finish(), Expected(R"(
# Parameter, automatic and label: kind 0; a label has no type (10); the inner block's y is not
# of this scope.
23  00  0100 02 0000 02 01 "a"  0100 02 0100 04 01 "x"  0000 00 2000 0A 04 "done"
10  03 01 "U"
)"));
}

TEST_F(Omf51Writer, EachItemsRecordFollowsTheTypeDefinitionsItsIndexesNumber) {
    Opt.debug = 1;
    Opt.plainObject = 0;
    const uint16_t data = NewSegment(SLOT_DATA, false, "?DT?U");
    SegmentTable[data]->size = 9;
    NumberSegments();
    TypeRec charType{}, pointer{};
    charType.kind = TK_CHAR;
    charType.size = 1;
    pointer.kind = TK_PTR;
    pointer.size = 3;
    // The char base gets no descriptor of its own; it is the closing index 02 in the pointer's.
    pointer.base = &charType;
    Symbol p1 = ScopeSymbol("p1", SC_STATIC, 0, &pointer, data, 0);
    Symbol p2 = ScopeSymbol("p2", SC_STATIC, 0, &pointer, data, 3);
    // The change from SC_STATIC to SC_PUBLIC is what closes the record shared by p1 and p2.
    Symbol p3 = ScopeSymbol("p3", SC_PUBLIC, 0, &pointer, data, 6);
    p1.next = &p2;
    p2.next = &p3;
    WriteDebugSymbols51(place_, &p1);
    EXPECT_EQ(Finish(), Expected(R"(
# One pointer descriptor (0x20) for p1 and p2; p3 opens a public record, and its descriptor,
# written again, takes 0x20 of the next type definitions record.
20  28 01 03 00 01 00 00 00 02
23  00  0100 02 0000 20 02 "p1"  0100 02 0300 20 02 "p2"
20  28 01 03 00 01 00 00 00 02
23  01  0100 02 0600 20 02 "p3"
10  03 01 "U"
)"));
}

} // namespace
