// Module-wide tables built at the end of parsing: segments, externals and publics, string
// literals, and the debug type table of the extended object format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "driver/invocation.h"
#include "module/segments.h"
#include "parser/debug_types.h"
#include "parser/statement_actions.h"
#include "storage/allocation.h"
#include "storage/initialiser.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "tests/parser_test_support.h"

namespace {

// Searches from index 1 and skips null entries before reading a name. The first match wins, and
// null means that no segment has the name.
SegRec *SegmentNamed(const char *name) {
    for (int i = 1; i <= SegmentCount; ++i)
        if (SegmentTable[i] && std::strcmp(SegmentTable[i]->name, name) == 0) return SegmentTable[i];
    return nullptr;
}

// Parses the text and allocates the module's segments (as the parse pass does without errors).
ParseResult ParseAndAllocate(const std::string &text, void (*setup)() = nullptr) {
    // The module name becomes the tail of the segment names, as in ?DT?TEST, which the tests look
    // up literally.
    ModuleName = "TEST";
    ParseResult r = ParseText(text, setup);
    // Allocation can report errors of its own on stdout, after ParseText has already returned its
    // result, so this output is captured separately and merged into r below.
    testing::internal::CaptureStdout();
    GlobalSymbols = GlobalSymbolList();
    // After a parse error nothing is allocated, which is why the tests check r.errors() before
    // they look at segments.
    if (ErrorCount == 0) AllocateSegments();
    std::string out = testing::internal::GetCapturedStdout();
    r.output += out;
    // Just the newly captured text is parsed, so messages already in r are not added a second
    // time.
    for (const Diagnostic &d : ParseDiagnostics(out)) r.diagnostics.push_back(d);
    return r;
}

// Where an object is expected. The offset counts bytes, but bits in a bit segment: f2 follows f1
// at offset 1.
struct PlacementCase {
    const char *name;
    const char *segment;
    uint16_t offset;
};

// Objects of one space are packed in declaration order without alignment: a takes 2 bytes at 0, b
// 1 byte at 2, and c 4 bytes at 3, which makes the DATA segment 7 bytes long.
TEST(Segments, ObjectsGoToTheSegmentOfTheirSpace) {
    ParseResult r = ParseAndAllocate("int a;\nchar b;\nlong c;\nchar xdata x[10];\nchar idata i;\nbit f1, f2;\n"
                                     "char bdata flags;\nchar pdata p;\nchar code k = 1;\nextern int e;\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    const PlacementCase cases[] = {{"a", "?DT?TEST", 0},  {"b", "?DT?TEST", 2},     {"c", "?DT?TEST", 3},
                                   {"x", "?XD?TEST", 0},  {"i", "?ID?TEST", 0},     {"f1", "?BI?TEST", 0},
                                   {"f2", "?BI?TEST", 1}, {"flags", "?BA?TEST", 0}, {"p", "?PD?TEST", 0},
                                   {"k", "?CO?TEST", 0}};
    for (const PlacementCase &c : cases) {
        Symbol *s = Global(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        SegRec *seg = SegmentNamed(c.segment);
        ASSERT_NE(seg, nullptr) << c.segment;
        // A segment reference is the segment's number with kSegRefBit set, so a plain 0 can stand
        // for no segment, as for e below.
        EXPECT_EQ(s->segRef, seg->number | kSegRefBit) << c.name;
        EXPECT_EQ(s->offset, c.offset) << c.name;
    }
    EXPECT_EQ(SegmentNamed("?DT?TEST")->size, 7u);
    EXPECT_EQ(SegmentNamed("?BA?TEST")->reloc, REL_BITADDRESSABLE);
    EXPECT_EQ(SegmentNamed("?PD?TEST")->reloc, REL_INPAGE);
    // PDATA has no segment type of its own: it is XDATA, told apart by its in-page relocation.
    EXPECT_EQ(SegmentNamed("?PD?TEST")->type, ST_XDATA);
    // An unreferenced extern gets no external record.
    EXPECT_EQ(ExternalCount, 0);
    EXPECT_EQ(Global("e")->segRef, 0);
}

// The value 5 for a RAM object has to be kept in CODE, hence the extra segment, whose size must
// agree with the running total InitSegSize.
TEST(Segments, InitialisedRamGetsTheInitialisationSegment) {
    ParseResult r = ParseAndAllocate("int a = 5;\nchar code table[4];\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    SegRec *init = SegmentNamed("?C_INITSEG");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->type, ST_CODE);
    EXPECT_EQ(init->size, InitSegSize);
    // Without this check the comparison above would also hold if both sizes were zero.
    EXPECT_GT(InitSegSize, 0u);
    // The CODE table without initialiser was written as zeros and so is defined.
    EXPECT_TRUE(Global("table")->HasDefinition());
}

// Finds a symbol declared inside a function, such as a static local, which is not looked up
// through Global. Entries without a name are skipped; null means not found.
Symbol *BlockLocal(const char *name) {
    for (Symbol *s = LastClosedBlock; s; s = s->next)
        if (s->name && std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

// Although late is declared first, it has no initialiser and its zeros are written last. So t
// takes 4 bytes at 0, s 3 bytes at 4 and late 2 bytes at 7, 9 in all.
TEST(Segments, ConstantsArePlacedInTheOrderTheirValuesWereWritten) {
    ParseResult r = ParseAndAllocate("char code late[2];\n"
                                     "int code t[2] = {1, 2};\n"
                                     "void f(void) { static char code s[3] = {1, 2, 3}; static int d;\n"
                                     "  d = s[0] + t[0] + late[0]; }\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *s = BlockLocal("s");
    Symbol *d = BlockLocal("d");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(d, nullptr);
    const PlacementCase cases[] = {
        {"t", "?CO?TEST", 0}, {"s", "?CO?TEST", 4}, {"late", "?CO?TEST", 7}, {"d", "?DT?TEST", 0}};
    for (const PlacementCase &c : cases) {
        // Tries the globals first and then the function's block, since s and d are static locals.
        Symbol *sym = Global(c.name) ? Global(c.name) : BlockLocal(c.name);
        ASSERT_NE(sym, nullptr) << c.name;
        ASSERT_TRUE(sym->seg) << c.name;
        EXPECT_STREQ(sym->seg->name, c.segment) << c.name;
        EXPECT_EQ(sym->offset, c.offset) << c.name;
    }
    EXPECT_EQ(SegmentNamed("?CO?TEST")->size, 9u);
}

// 100 + 28 = 128 bytes just fit into DATA; one byte more gives a single diagnostic.
TEST(Segments, DataLimitIsChecked) {
    ParseResult r = ParseAndAllocate("char a[100];\nchar b[28];\n");
    EXPECT_EQ(r.errors(), 0) << r.output;
    r = ParseAndAllocate("char a[100];\nchar b[29];\n");
    ASSERT_EQ(r.diagnostics.size(), 1u) << r.output;
    EXPECT_EQ(r.diagnostics[0].number, 249);
    EXPECT_EQ(r.diagnostics[0].text, "'DATA': SEGMENT TOO LARGE");
}

TEST(Segments, FunctionSegmentsAndOverlay) {
    for (bool optimised : {true, false}) {
        // The plus turns the lambda into a function pointer, without which the two arms of the
        // conditional would have no common type.
        void (*setup)() = optimised ? nullptr : +[] { Opt.optimizeLevel = 1; };
        ParseResult r = ParseAndAllocate("void main(void) {\n  char a;\n  int b;\n  a = 1;\n  b = a;\n}\n", setup);
        ASSERT_EQ(r.errors(), 0) << r.output;
        SegRec *code = SegmentNamed("?PR?main?TEST");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->type, ST_CODE);
        SegRec *data = SegmentNamed("?DT?main?TEST");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->size, 3u);
        // The locals take 1 + 2 = 3 bytes either way, but at optimise level 1 the segment must
        // lose its overlayable flag.
        EXPECT_EQ(data->type, optimised ? (ST_DATA | kSegOverlayable) : ST_DATA) << optimised;
        EXPECT_EQ(Global("main")->dataSeg, data);
        EXPECT_NE(PublicList, nullptr);
    }
}

TEST(Segments, InterruptCodeAndParameterBlocks) {
    ParseResult r =
        ParseAndAllocate("void isr(void) interrupt 2 { }\nvoid big(char a, int b, long c) { a = b + c; }\n"
                         "void ext(char a, char b, char c, char d);\nvoid user(void) { ext(1, 2, 3, 4); }\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_EQ(SegmentNamed("?PR?isr?TEST")->type, ST_CODE | kSegInterrupt);
    // The position in the list is not part of the test, so the whole list is searched and the
    // matches are gathered with |=.
    bool blockPublic = false;
    for (PubNode *n = PublicList; n; n = n->next) blockPublic |= std::strcmp(n->rec->name, "?_big?BYTE") == 0;
    EXPECT_TRUE(blockPublic);
    // The called external with four parameters gets its code and parameter-block externals.
    bool code = false, block = false;
    for (int i = 0; i < ExternalCount; ++i) {
        code |= std::strcmp(Externals[i]->name, "_ext") == 0;
        block |= std::strcmp(Externals[i]->name, "?_ext?BYTE") == 0;
    }
    EXPECT_TRUE(code);
    EXPECT_TRUE(block);
}

// The function user touches each object because an extern that is never referenced gets no
// external record. PDATA and XDATA objects both end up as ST_XDATA.
TEST(Segments, ExternalsCarryTheSegmentTypeOfTheirSpace) {
    ParseResult r = ParseAndAllocate("extern far int h; extern idata int i; extern xdata char x; extern pdata char p;\n"
                                     "extern data char d; extern bit b; extern code char k;\n"
                                     "void user(void) { h = 1; i = 1; x = 1; p = 1; d = 1; b = 1; i = k; }\n",
                                     [] { Opt.extObject = 1; }); // far objects need the extended object format
    ASSERT_EQ(r.errors(), 0) << r.output;
    const struct {
        const char *name;
        uint8_t memType;
    } cases[] = {{"h", ST_HDATA}, {"i", ST_IDATA}, {"x", ST_XDATA}, {"p", ST_XDATA},
                 {"d", ST_DATA},  {"b", ST_BIT},   {"k", ST_CODE}};
    for (const auto &c : cases) {
        const ExtRec *found = nullptr;
        for (int i = 0; i < ExternalCount; ++i)
            if (std::strcmp(Externals[i]->name, c.name) == 0) found = Externals[i];
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->memType, c.memType) << c.name;
    }
}

// Drives the string placement by hand, without AllocateSegments. Each string takes its length plus
// a terminating zero: "abc" occupies 0 to 3, "xy" starts at 4, and the total is 4 + 3 = 7. The
// second "abc" adds nothing, as it is the same record.
TEST(Segments, EqualStringsShareOneCopyPlacedFirst) {
    ModuleName = "TEST";
    ParseText("char code k = 1;\n");
    ResetSegments();
    StringLit *a = InternString(3, "abc");
    StringLit *b = InternString(3, "abc");
    StringLit *c = InternString(2, "xy");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    PlaceStrings();
    EXPECT_EQ(a->offset, 0);
    EXPECT_EQ(c->offset, 4);
    EXPECT_EQ(SegmentNamed("?CO?TEST")->number, Slots[SLOT_CONST].segment);
    EXPECT_EQ(Slots[SLOT_CONST].size, 7u);
}

TEST(Segments, EmptySegmentsGetNoNumber) {
    ModuleName = "TEST";
    ParseText("");
    // NewSegment returns a provisional index. NumberSegments then gives final numbers to segments
    // with a size, so the second one created becomes number 1 and references to the empty one map
    // to 0.
    uint16_t empty = NewSegment(SLOT_DATA, false, "?DT?EMPTY");
    uint16_t full = NewSegment(SLOT_XDATA, false, "?XD?FULL");
    SegmentTable[full]->size = 4;
    NumberSegments();
    EXPECT_EQ(MapSegmentRef(static_cast<uint16_t>(empty | kSegRefBit)), 0);
    EXPECT_EQ(MapSegmentRef(static_cast<uint16_t>(full | kSegRefBit)), 1 | kSegRefBit);
    EXPECT_EQ(MapSegmentRef(0x8005), 0x8005);
    EXPECT_EQ(MapSegmentRef(0), 0);
}

TEST(Segments, PointerTagsBySpaceAndMode) {
    struct Row {
        uint8_t space, plain, contiguous, extended;
    } rows[] = {{MS_IDATA, 0x00, 0x00, 0x7F}, {MS_DATA, 0x00, 0x00, 0x7F},  {MS_EDATA, 0x00, 0x00, 0x7F},
                {MS_XDATA, 0x01, 0x01, 0x00}, {MS_PDATA, 0xFE, 0x01, 0x00}, {MS_CODE, 0xFF, 0x81, 0x80},
                {MS_HDATA, 7, 7, 7}};
    for (const Row &row : rows) {
        // Opt is global, so it is reset before each mode; otherwise contiguousRom would still be
        // set when the extended tags are checked. The reset after the loop protects later tests.
        Opt = OptionSettings{};
        EXPECT_EQ(MspacePtrTag(row.space), row.plain) << int(row.space);
        Opt.contiguousRom = 1;
        EXPECT_EQ(MspacePtrTag(row.space), row.contiguous) << int(row.space);
        Opt = OptionSettings{};
        Opt.tamskX = 1;
        EXPECT_EQ(MspacePtrTag(row.space), row.extended) << int(row.space);
    }
    Opt = OptionSettings{};
}

// Slots 11 to 255 are 245, less the reserved 246 leaves 244. The loop uses them all up, the far
// constant slot must still be unused, and one more function has to end the program.
TEST(Segments, ClassSegmentSlotsDoNotTakeTheFarConstantSlot) {
    ModuleName = "TEST";
    ParseText("int x;\n");
    Symbol *local = Global("x");
    local->mspace = MS_IDATA;
    // 244 functions fill slots 11..255 except 246.
    for (int i = 0; i < 244; ++i) PlaceInClassSegment(local, ("f" + std::to_string(i)).c_str());
    EXPECT_EQ(Slots[SLOT_FAR_CONST].prefix, std::string("?FC?"));
    EXPECT_EQ(Slots[SLOT_FAR_CONST].first, nullptr);
    // The exit happens in a child process, so the test run itself goes on; exit code 3 is
    // expected.
    EXPECT_EXIT(PlaceInClassSegment(local, "one_too_many"), testing::ExitedWithCode(3), "");
}

// Debug type table.

void Extended() { Opt.extObject = 1; }

int CountNodes(uint8_t kind) {
    int n = 0;
    for (TypeNode *t = TypeNodes; t; t = t->next) n += t->kind == kind;
    return n;
}

// Parses with the extended object format and builds the table, leaving the result in the globals
// TypeNodes and TypeNodeCount. A failed ASSERT returns from this helper alone, and the calling
// test carries on.
void BuildTypes(const char *source) {
    ParseResult r = ParseText(source, Extended);
    ASSERT_EQ(r.errors(), 0) << r.output;
    GlobalSymbols = GlobalSymbolList();
    BuildDebugTypeTable();
}

// Three pointers give two nodes, because pi and pi2 share one type record. The scalars add none:
// int is index 4 and char index 2, which the pointer nodes carry in ref1.
TEST(DebugTypes, ScalarsHaveFixedIndexesAndNoNodes) {
    BuildTypes("int i;\nint *pi;\nchar *pc;\nint *pi2;\n");
    EXPECT_EQ(Global("i")->type->typeIndex, 4);
    EXPECT_EQ(CountNodes(TN_POINTER), 2);
    EXPECT_EQ(TypeNodeCount, 2);
    EXPECT_EQ(Global("pi")->type, Global("pi2")->type);
    EXPECT_NE(Global("pi")->type->typeIndex, Global("pc")->type->typeIndex);
    for (TypeNode *n = TypeNodes; n; n = n->next) {
        const TypeRec *t = static_cast<TypeRec *>(n->pointer);
        EXPECT_EQ(n->ref1, t->base->kind == TK_INT ? 4 : 2);
    }
}

TEST(DebugTypes, UnreferencedExternContributesNoType) {
    BuildTypes("extern long *e;\n");
    EXPECT_EQ(TypeNodeCount, 0);
}

// The members are identical, yet without a tag the two types must not be merged.
TEST(DebugTypes, AnonymousStructsStaySeparate) {
    BuildTypes("struct { int a; } x;\nstruct { int a; } y;\n");
    EXPECT_EQ(CountNodes(TN_STRUCT), 2);
}

TEST(DebugTypes, EqualTaggedStructsShareOneIndex) {
    ParseText("", Extended);
    const char *tag = InternName("s", 1);
    // Builds a fresh record with its own member list on each call, so a match must come from
    // comparing the contents and not from equal addresses.
    auto make = [&] {
        TypeRec *t = NewType(TK_STRUCT, 2, nullptr);
        t->isArray = 1;
        t->tagName = tag;
        t->members = MakeSymbol(SC_MEMBER, InternName("a", 1), IntType);
        return t;
    };
    TypeRec *a = make(), *b = make();
    EXPECT_TRUE(StructurallyEqual(a, b));
    EXPECT_EQ(RegisterTypeTree(a), RegisterTypeTree(b));
    TypeRec *c = make();
    // The same tag with a member of another name must not count as equal.
    c->members = MakeSymbol(SC_MEMBER, InternName("b", 1), IntType);
    EXPECT_FALSE(StructurallyEqual(a, c));
}

TEST(DebugTypes, FunctionsArraysAndFields) {
    BuildTypes("struct f { int a : 3; } v;\nchar buf[4];\nint fn(int a, char b) { return a + b; }\n");
    EXPECT_EQ(CountNodes(TN_FIELD), 1);
    EXPECT_EQ(CountNodes(TN_STRUCT), 1);
    EXPECT_EQ(CountNodes(TN_ARRAY), 1);
    EXPECT_EQ(CountNodes(TN_FUNCTION), 1);
    for (TypeNode *n = TypeNodes; n; n = n->next) {
        if (n->kind != TN_FUNCTION) continue;
        EXPECT_EQ(n->ref1, 4); // returns int
        // ref2 would be the void index if the parameters a and b had left no trace.
        EXPECT_NE(n->ref2, kVoidTypeIndex);
    }
}

TEST(Browse, DeclarationsAreRecordedWithBrowse) {
    // The browse data outlives a single parse, so it is cleared first, lest older nodes satisfy
    // the lookups, and again at the end for the tests that follow.
    ResetBrowse();
    ParseResult r =
        ParseText("typedef int T;\nT x;\nstruct s { int m; } v;\nint f(int a) { return a; }\n", [] { Opt.browse = 1; });
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_NE(FindBrowseNode("x", 4, MS_DATA), nullptr);
    EXPECT_NE(FindBrowseNode("T", 64, 0), nullptr);
    EXPECT_NE(FindBrowseNode("s", 32, 0), nullptr);
    EXPECT_NE(FindBrowseNode("m", 16, 0), nullptr);
    ResetBrowse();
}

} // namespace
