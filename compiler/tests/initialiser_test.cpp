// Static initialisers: the records written for each kind of object, the ?C_INITSEG accounting
// and the initialiser diagnostics, driven through the routines the grammar calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/record_store.h"
#include "base/records.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "storage/initialiser.h"

// Records compare field by field (found by argument lookup, so outside the unnamed namespace).
bool operator==(const InitRec &a, const InitRec &b) {
    // Lets EXPECT_EQ compare InitRec values and whole vectors of them.
    return a.kind == b.kind && a.column == b.column && a.value == b.value && a.count == b.count;
}

std::ostream &operator<<(std::ostream &os, const InitRec &r) {
    // Kind and column are cast to int so that they print as numbers. Only the value is in hex; the
    // stream is set back to decimal before the count.
    return os << "{kind " << int(r.kind) << ", col " << int(r.column) << ", value 0x" << std::hex << r.value << std::dec
              << ", count " << r.count << "}";
}

namespace {

// ----- types and symbols built by hand ---------------------------------------------------------

TypeRec *Scalar(uint8_t kind, uint16_t size) { return NewType(kind, size, nullptr); }
// These helpers make a new type record on each call, so a test that changes one type cannot affect
// another.
TypeRec *Int() { return Scalar(TK_INT, 2); }
TypeRec *Char() { return Scalar(TK_CHAR, 1); }
TypeRec *Long() { return Scalar(TK_LONG, 4); }

// Size and space are given separately and must match: 3 bytes for MS_GENERIC, 2 for MS_XDATA, 1
// for MS_IDATA. Without a target type it is a pointer to char.
TypeRec *Ptr(uint16_t size, uint8_t space, TypeRec *to = nullptr) {
    TypeRec *t = NewType(TK_PTR, size, to ? to : Char());
    t->space = space;
    return t;
}

// An array is a TK_PTR type with isArray set, and its size field holds the element count, not
// bytes. A count of 0 means an array declared without dimension.
TypeRec *Arr(uint16_t count, TypeRec *element) {
    TypeRec *t = NewType(TK_PTR, count, element);
    t->isArray = 1;
    return t;
}

// Field code: unit size - 1 in bits 12..15, position in 5..11, width in 0..4.
TypeRec *Field(unsigned unit, unsigned position, unsigned width) {
    // Field(2, 4, 10) gives 1 << 12 | 4 << 5 | 10 = 0x108A: a two-byte unit, starting at bit 4, 10
    // bits wide.
    return Scalar(TK_FIELD, static_cast<uint16_t>(((unit - 1) << 12) | (position << 5) | width));
}

// A null name stands for an unnamed filler bit-field. Offsets are bytes from the start of the
// record, and the fields of one unit share an offset.
struct MemberSpec {
    const char *name;
    TypeRec *type;
    uint16_t offset;
};

// Builds a struct or union type. Size and offsets are taken as given and not worked out from the
// members, so the caller must keep them consistent.
TypeRec *Record(uint8_t kind, uint16_t size, std::vector<MemberSpec> members) {
    TypeRec *t = NewType(kind, size, nullptr);
    t->isArray = 1;
    // link points at the place where the next symbol must be hung: first the type's members field,
    // then the next field of the symbol just added. This keeps the members in the order listed,
    // which is the order values are taken in.
    Symbol **link = &t->members;
    for (const MemberSpec &m : members) {
        Symbol *s = NewSymbol();
        s->name = m.name ? InternName(m.name, std::strlen(m.name)) : nullptr;
        s->sclass = SC_MEMBER;
        s->type = m.type;
        s->offset = m.offset;
        *link = s;
        link = &s->next;
    }
    return t;
}

// The symbol enters no scope or symbol list; a test hands it directly to the initialiser routines.
Symbol *Object(const char *name, uint8_t sclass, uint8_t mspace, TypeRec *type) {
    Symbol *s = NewSymbol();
    s->name = InternName(name, std::strlen(name));
    s->sclass = sclass;
    s->mspace = mspace;
    s->type = type;
    return s;
}

// The length leaves out the closing zero, so "abc" has length 3, while an array sized by it takes
// 4.
StringLit *Literal(const char *text) {
    StringLit *s = ArenaNew<StringLit>(POOL_NAMES);
    s->text = InternName(text, std::strlen(text));
    s->length = static_cast<uint16_t>(std::strlen(text));
    return s;
}

// ----- initialiser scripts ---------------------------------------------------------------------

struct Step {
    // An initialiser is played as a sequence of braces and values, the calls the grammar would
    // make. The value field is read for VALUE steps alone.
    enum Op { OPEN, CLOSE, VALUE } op;
    InitValue value;
};
// The two brace steps carry a default value that is not looked at.
const Step O{Step::OPEN, {}};
const Step C{Step::CLOSE, {}};

// isUnsigned changes how the same 32 bits convert: V(-1, true) stored as a float becomes
// 0x4F800000, which is 4294967295 rounded to a single.
Step V(int32_t n, bool isUnsigned = false) {
    InitValue v;
    v.form = IV_CONSTANT;
    v.value = n;
    v.isUnsigned = isUnsigned;
    return {Step::VALUE, v};
}
// An integer constant that also names a memory space, as a generic pointer needs: 0x1234 in
// MS_XDATA is stored as 0x00021234, with the space in the upper half.
Step PtrConst(int32_t address, uint8_t space) {
    Step s = V(address);
    s.value.space = space;
    return s;
}
Step F(double x) {
    InitValue v;
    v.form = IV_FLOAT;
    v.floatValue = x;
    return {Step::VALUE, v};
}
// The addend is already in bytes; nothing here scales it by the size of the symbol's type. A
// negative one is stored in 16 bits, so -2 appears as 0xFFFE.
Step Addr(Symbol *symbol, int32_t addend = 0) {
    InitValue v;
    v.form = IV_ADDRESS;
    v.symbol = symbol;
    v.addend = addend;
    return {Step::VALUE, v};
}
// An addend of 0 is a plain literal, which may fill an array or give a pointer its target. The
// diagnostics table uses a nonzero one to provoke error 248.
Step Str(StringLit *string, int32_t addend = 0) {
    InitValue v;
    v.form = IV_STRING;
    v.string = string;
    v.addend = addend;
    return {Step::VALUE, v};
}
// A default InitValue stands for an expression that is no constant. It is accepted for an
// automatic scalar and gives error 247 for a static object.
Step Other() { return {Step::VALUE, InitValue{}}; }

struct Block {
    Symbol *object;
    std::vector<InitRec> records; // without the end record
};

// Expected records, written from the record layout.
InitRec Val(uint8_t column, uint32_t value) { return {IR_VALUE, column, value, 0}; }
// The count is 16 bits, so one record covers at most 65535 bytes and a longer gap needs several.
InitRec Fill(uint16_t bytes) { return {IR_FILL, 0, 0, bytes}; }
// Work-file handles of one table: the object, var and fn take 1 to 3, the strings follow.
constexpr uint32_t kFirstString = 4;
// Characters that fill an array: column 0 and the number of bytes taken from the string, its zero
// included if there is room.
InitRec Chars(uint32_t stringIndex, uint16_t bytes) { return {IR_STRING, 0, stringIndex, bytes}; }
// A pointer to a string: the column tells the pointer's form and the count stays 0.
InitRec StrPtr(uint8_t column, uint32_t stringIndex) { return {IR_STRING, column, stringIndex, 0}; }
// An address record reuses the count field for the addend.
InitRec AddrOf(uint8_t column, uint32_t symbolIndex, uint16_t addend) {
    return {IR_ADDRESS, column, symbolIndex, addend};
}

// Relies on the stream standing at its end, where the writer leaves it, so that ftell gives the
// file's size. It returns there after reading, so later blocks are appended.
std::vector<uint8_t> FileBytes(FILE *f) {
    std::fflush(f);
    long end = std::ftell(f);
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fseek(f, 0, SEEK_END);
    return bytes;
}

// Decodes the file with the module's own readers, up to the size noted before the rewind. The end
// records are checked here and left out of the result, so the tests list data records alone.
std::vector<Block> Blocks(FILE *f) {
    std::fflush(f);
    long end = std::ftell(f);
    std::rewind(f);
    std::vector<Block> blocks;
    Symbol *object;
    while (std::ftell(f) < end && ReadInitHeader(f, &object)) {
        Block b{object, {}};
        InitRec r;
        while (ReadInitRec(f, &r) && r.kind != IR_END) b.records.push_back(r);
        // If the file ended inside a block, the inner loop would stop on another kind and this
        // check would report it.
        EXPECT_EQ(r.kind, IR_END);
        EXPECT_EQ(r.column, 3);
        blocks.push_back(b);
    }
    // Back to the end for the next writer; C also requires a positioning call when a stream turns
    // from reading to writing.
    std::fseek(f, 0, SEEK_END);
    return blocks;
}

// Gives each test clean global state and two empty temporary files in place of the compiler's work
// files.
class InitialiserTest : public ::testing::Test {
  protected:
    // The initialiser code works on globals, so options, error count, record store and counters
    // are all reset; otherwise the results would depend on the order of the tests.
    void SetUp() override {
        Opt = OptionSettings{};
        ResetDiagnostics();
        ResetListing();
        ResetRecordStore();
        ResetInitialisers();
        InFunctionBody = false;
        CurLine = 7;
        CurFileName = "t.c";
        ConstInitFile = std::tmpfile();
        RamInitFile = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(ConstInitFile);
        std::fclose(RamInitFile);
        // The globals are cleared so that no closed stream stays reachable after the test.
        ConstInitFile = RamInitFile = nullptr;
        InFunctionBody = false;
        ResetListing();
        Opt = OptionSettings{};
    }
    // Runs one initialiser.
    void Apply(Symbol *object, const std::vector<Step> &steps, Symbol **hidden = nullptr,
               std::vector<InitAction> *actions = nullptr) {
        // The order is fixed: start with the object, then the braces and values, then finish.
        // Steps go on being fed after an error, as a parser would do.
        StartInitialiser(object);
        for (const Step &s : steps) {
            if (s.op == Step::OPEN) InitBraceOpen();
            if (s.op == Step::CLOSE) InitBraceClose();
            if (s.op == Step::VALUE) {
                // The returned action tells whether the value was recorded or must be assigned at
                // run time; it is collected only if the caller asks for it.
                InitAction a = InitFromExpression(s.value);
                if (actions) actions->push_back(a);
            }
        }
        // The result is the generated object that holds an automatic aggregate's values, or null
        // when there is none.
        Symbol *h = FinishInitialiser();
        if (hidden) *hidden = h;
    }

    // Runs one initialiser; returns the diagnostics printed.
    std::string Run(Symbol *object, const std::vector<Step> &steps, Symbol **hidden = nullptr,
                    std::vector<InitAction> *actions = nullptr) {
        // Diagnostics go to standard output, so they are captured around the whole run. An empty
        // result means that nothing was reported.
        testing::internal::CaptureStdout();
        Apply(object, steps, hidden, actions);
        return testing::internal::GetCapturedStdout();
    }
};

// ----- record encoding -------------------------------------------------------------------------

TEST_F(InitialiserTest, ModuleLevelIntWritesOneRamBlockByteForByte) {
    Symbol *a = Object("a", SC_PUBLIC, MS_DATA, Int());
    EXPECT_EQ(Run(a, {V(5)}), "");
    // Written out in hex to pin the layout without using the encoder under test: a 4-byte header,
    // then records of 13 bytes.
    const std::vector<uint8_t> want = {
        0x01, 0x00, 0x00, 0x00,                                                       // header: symbol 1
        0x00, 0x04, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // INT 5
        0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // end
    };
    EXPECT_EQ(FileBytes(RamInitFile), want);
    EXPECT_TRUE(FileBytes(ConstInitFile).empty());
    EXPECT_EQ(SymbolFromIndex(1), a);
    // The stored position is that of the first record, just past the 4-byte header. The file's
    // total of 30 is 4 + 13 + 13.
    EXPECT_EQ(a->InitFilePosition(), 4u);
    EXPECT_EQ(RamInitBytes, 30u);
    EXPECT_EQ(a->initSize, 2);
    EXPECT_TRUE(a->Has(SF_INITIALISED_RAM));
    EXPECT_EQ(InitRamObjects, 1);
    EXPECT_EQ(InitSegSize, 4u); // 2 bytes of DATA + 2
}

// Each row is checked in both directions, so encoder and decoder cannot drift apart together
// unnoticed. The count 0x0104 must come out as 04 01 in bytes 8 and 9, and the addend 0xFFFE as FE
// FF.
TEST_F(InitialiserTest, RecordFieldsAreWrittenLittleEndian) {
    struct Case {
        InitRec rec;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{IR_VALUE, TC_FLOAT, 0x3FC00000, 0}, {0, 8, 0, 0, 0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0}},
        {{IR_VALUE, TC_LONG, 0x12345678, 0}, {0, 6, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0}},
        // a PTR constant: address 0x1234 in bytes 4-5, space 2 in bytes 6-7
        {{IR_VALUE, TC_PTR, 0x00021234, 0}, {0, 9, 0, 0, 0x34, 0x12, 0x02, 0x00, 0, 0, 0, 0, 0}},
        {{IR_FILL, 0, 0, 0x0104}, {3, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x01, 0, 0, 0}},
        {{IR_ADDRESS, TC_OFFS2, 0x0107, 0xFFFE}, {2, 13, 0, 0, 0x07, 0x01, 0, 0, 0xFE, 0xFF, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        uint8_t out[kInitRecSize];
        EncodeInitRec(c.rec, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + kInitRecSize), c.bytes);
        EXPECT_EQ(DecodeInitRec(out), c.rec);
    }
}

// ----- records by kind of object ---------------------------------------------------------------

TEST_F(InitialiserTest, RecordsForScalarsArraysStringsStructsAndPointers) {
    // var and fn are shared by the cases as address targets; the loop gives them handles 2 and 3
    // before each run.
    Symbol *var = Object("var", SC_PUBLIC, MS_XDATA, Int());
    Symbol *fn = Object("fn", SC_PUBLIC, MS_CODE, NewType(TK_PROC, 0, Int()));
    StringLit *abc = Literal("abc");
    struct Case {
        const char *what;
        Symbol *object;
        std::vector<Step> steps;
        std::vector<InitRec> records;
        uint32_t initSize;
    };
    // Each case's object is made fresh; string and symbol indices count from 1 per case.
    auto code = [](const char *n, TypeRec *t) { return Object(n, SC_STATIC, MS_CODE, t); };
    // a takes bits 0 to 2 and b bits 3 to 7 of one byte. The value 9 is cut to 3 bits, giving 1,
    // and b = 1 adds 8, so the record holds 9.
    TypeRec *bits = Record(TK_STRUCT, 1, {{"a", Field(1, 0, 3), 0}, {"b", Field(1, 3, 5), 0}});
    // A change of unit size or offset closes the byte and starts an int unit at offset 1: c = 3
    // and d = 0x3FF shifted by 4 give 0x3FF3. The long after it follows as a record of its own.
    TypeRec *units = Record(TK_STRUCT, 7,
                            {{"a", Field(1, 0, 3), 0},
                             {"b", Field(1, 3, 5), 0},
                             {"c", Field(2, 0, 4), 1},
                             {"d", Field(2, 4, 10), 1},
                             {"l", Long(), 3}});
    // The 13 unnamed bits use up the first unit without taking a value, so the second value, 2,
    // goes to b in the unit at offset 2.
    TypeRec *filler =
        Record(TK_STRUCT, 4, {{"a", Field(2, 0, 3), 0}, {nullptr, Field(2, 3, 13), 0}, {"b", Field(2, 0, 4), 2}});
    // Used both alone and as an array element. With one value given, the element is padded with 2
    // bytes for c so the next element starts in place, while the single struct ends after its
    // first byte.
    TypeRec *cell = Record(TK_STRUCT, 3, {{"a", Field(1, 0, 3), 0}, {"b", Field(1, 3, 5), 0}, {"c", Int(), 1}});
    TypeRec *onion = Record(TK_UNION, 2, {{"i", Int(), 0}, {"c", Char(), 0}});
    // Records are expected at the width of their target: -1 in a char becomes 0xFF, 0x141 becomes
    // 0x41, 2.9 is cut to 2. Fill counts are bytes: four ints in a 2 by 3 array leave 12 - 8 = 4.
    const Case cases[] = {
        {"char array without dimension takes the string's length",
         code("s", Arr(0, Char())),
         {Str(abc)},
         {Chars(kFirstString, 4)},
         4},
        {"string as long as the array drops its zero",
         code("s", Arr(3, Char())),
         {Str(abc)},
         {Chars(kFirstString, 3)},
         3},
        {"shorter string is followed by zeros",
         code("s", Arr(6, Char())),
         {O, Str(abc), C},
         {Chars(kFirstString, 4), Fill(2)},
         6},
        {"int array tail is filled",
         code("a", Arr(4, Int())),
         {O, V(1), V(2), C},
         {Val(TC_INT, 1), Val(TC_INT, 2), Fill(4)},
         8},
        {"array without dimension counts its elements",
         code("a", Arr(0, Long())),
         {O, V(1), V(-1), C},
         {Val(TC_LONG, 1), Val(TC_LONG, 0xFFFFFFFF)},
         8},
        {"nested array with elided braces",
         code("m", Arr(2, Arr(3, Int()))),
         {O, V(1), V(2), V(3), V(4), C},
         {Val(TC_INT, 1), Val(TC_INT, 2), Val(TC_INT, 3), Val(TC_INT, 4), Fill(4)},
         12},
        {"nested array with inner braces",
         code("m", Arr(2, Arr(3, Int()))),
         {O, O, V(1), C, O, V(4), V(5), C, C},
         {Val(TC_INT, 1), Fill(4), Val(TC_INT, 4), Val(TC_INT, 5), Fill(2)},
         12},
        {"array of strings",
         code("t", Arr(2, Arr(4, Char()))),
         {O, Str(abc), Str(Literal("de")), C},
         {Chars(kFirstString, 4), Chars(kFirstString + 1, 3), Fill(1)},
         8},
        {"char values and conversions",
         code("c", Arr(4, Char())),
         {O, V(-1), V(0x141), F(2.9), F(-1.5), C},
         {Val(TC_CHAR, 0xFF), Val(TC_CHAR, 0x41), Val(TC_CHAR, 2), Val(TC_CHAR, 0xFF)},
         4},
        {"floats as IEEE singles",
         code("f", Arr(3, Scalar(TK_FLOAT, 4))),
         {O, F(1.5), V(3), V(-1, true), C},
         {Val(TC_FLOAT, 0x3FC00000), Val(TC_FLOAT, 0x40400000), Val(TC_FLOAT, 0x4F800000)},
         12},
        {"bit-fields a:3 and b:5 share one byte", code("s", bits), {O, V(9), V(1), C}, {Val(TC_CHAR, 9)}, 1},
        {"bit-fields in char and int units",
         code("s", units),
         {O, V(9), V(1), V(3), V(0x3FF), V(7), C},
         {Val(TC_CHAR, 9), Val(TC_INT, 0x3FF3), Val(TC_LONG, 7)},
         7},
        {"an unnamed filler is skipped", code("s", filler), {O, V(1), V(2), C}, {Val(TC_INT, 1), Val(TC_INT, 2)}, 4},
        {"skipped members of an array element are filled",
         code("a", Arr(2, cell)),
         {O, O, V(1), C, O, V(2), V(3), V(4), C, C},
         {Val(TC_CHAR, 1), Fill(2), Val(TC_CHAR, 2 | (3 << 3)), Val(TC_INT, 4)},
         6},
        {"a struct is not filled beyond its last value", code("s", cell), {O, V(1), C}, {Val(TC_CHAR, 1)}, 1},
        {"a union takes its first member", code("u", onion), {O, V(0x1234), C}, {Val(TC_INT, 0x1234)}, 2},
        {"generic char pointer to a string",
         code("p", Ptr(3, MS_GENERIC)),
         {Str(abc)},
         {StrPtr(TC_PTR, kFirstString)},
         3},
        {"xdata char pointer to a string",
         code("p", Ptr(2, MS_XDATA)),
         {Str(abc)},
         {StrPtr(TC_OFFS2, kFirstString)},
         2},
        {"generic pointer constant keeps its space",
         code("p", Ptr(3, MS_GENERIC)),
         {PtrConst(0x1234, MS_XDATA)},
         {Val(TC_PTR, 0x00021234)},
         3},
        {"address plus element offsets",
         code("p", Ptr(3, MS_GENERIC, Int())),
         {Addr(var, 6)},
         {AddrOf(TC_PTR, 2, 6)},
         3},
        {"function pointer", code("fp", Ptr(2, MS_CODE, fn->type)), {Addr(fn)}, {AddrOf(TC_OFFS2, 3, 0)}, 2},
        {"address into an int", code("n", Int()), {Addr(var, -2)}, {AddrOf(TC_INT, 2, 0xFFFE)}, 2},
        {"pointers into each memory space",
         code("ps", Record(TK_STRUCT, 12,
                           {{"i", Ptr(1, MS_IDATA), 0},
                            {"x", Ptr(2, MS_XDATA), 1},
                            {"p", Ptr(1, MS_PDATA), 3},
                            {"d", Ptr(1, MS_DATA), 4},
                            {"c", Ptr(2, MS_CODE), 5},
                            {"e", Ptr(2, MS_EDATA), 7},
                            {"h", Ptr(3, MS_HDATA), 9}})),
         {O, V(0x81), V(0x1234), V(0x42), V(0x30), V(0x8000), V(0x2345), PtrConst(0x5678, MS_HDATA), C},
         {Val(TC_OFFS1, 0x81), Val(TC_OFFS2, 0x1234), Val(TC_OFFS1, 0x42), Val(TC_OFFS1, 0x30), Val(TC_OFFS2, 0x8000),
          Val(TC_OFFS2, 0x2345), Val(TC_PTR, 0x00075678)},
         12},
        {"extra braces around a scalar", code("x", Int()), {O, O, V(3), C, C}, {Val(TC_INT, 3)}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Handles restart for each case. Asking for the object, var and fn in this order fixes
        // them at 1, 2 and 3, so the first string of the case gets kFirstString.
        ResetRecordStore();
        ASSERT_EQ(SymbolStoreIndex(c.object), 1u);
        ASSERT_EQ(SymbolStoreIndex(var), 2u);
        SymbolStoreIndex(fn);
        EXPECT_EQ(Run(c.object, c.steps), "");
        std::vector<Block> blocks = Blocks(ConstInitFile);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].object, c.object);
        EXPECT_EQ(blocks[0].records, c.records);
        EXPECT_EQ(c.object->initSize, c.initSize);
        // The file is replaced after each case but ConstInitBytes is not reset by the loop, so the
        // position is worked back from the counter: the data records plus the end record, 13 bytes
        // each.
        EXPECT_EQ(c.object->InitFilePosition(), ConstInitBytes - (blocks[0].records.size() + 1) * kInitRecSize);
        EXPECT_TRUE(FileBytes(RamInitFile).empty());
        // A fresh file for the next case, since Blocks reads from the start and exactly one block
        // is expected.
        std::fclose(ConstInitFile);
        ConstInitFile = std::tmpfile();
    }
}

TEST_F(InitialiserTest, ArrayWithoutDimensionGetsItsTypeUpdated) {
    // The type is kept in a variable to show that the object gets a type of its own with the
    // counted size, and the one it was declared with is left alone.
    TypeRec *shared = Arr(0, Int());
    Symbol *a = Object("a", SC_STATIC, MS_CODE, shared);
    Run(a, {O, V(1), V(2), V(3), C});
    EXPECT_EQ(a->type->size, 3);
    EXPECT_EQ(shared->size, 0); // a typedef's array type stays without dimension
    Symbol *s = Object("s", SC_STATIC, MS_CODE, Arr(0, Char()));
    Run(s, {Str(Literal("abc"))});
    // Three characters and the closing zero.
    EXPECT_EQ(s->type->size, 4);
}

TEST_F(InitialiserTest, SrcControlFillsCodeObjectsToTheirFullSize) {
    // With this option the struct is padded to its 3 bytes: a char was written, so 2 remain.
    // Without it, the table above expects no fill after a struct's last value.
    Opt.src = 1;
    Symbol *s = Object("s", SC_STATIC, MS_CODE, Record(TK_STRUCT, 3, {{"a", Char(), 0}, {"b", Int(), 1}}));
    Run(s, {O, V(1), C});
    std::vector<Block> blocks = Blocks(ConstInitFile);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].records, (std::vector<InitRec>{Val(TC_CHAR, 1), Fill(2)}));
}

// ----- modes -----------------------------------------------------------------------------------

TEST_F(InitialiserTest, AutomaticAggregateGoesThroughAHiddenCodeObject) {
    // An automatic array is no static data, so its values go to a generated static object in code
    // space and the array itself gets no definition. FinishInitialiser hands that object back to
    // the caller.
    InFunctionBody = true;
    Symbol *a = Object("a", SC_AUTO, MS_DATA, Arr(2, Int()));
    Symbol *hidden = nullptr;
    EXPECT_EQ(Run(a, {O, V(1), V(2), C}, &hidden), "");
    ASSERT_NE(hidden, nullptr);
    EXPECT_STREQ(hidden->name, "_?ix1000");
    EXPECT_EQ(hidden->sclass, SC_STATIC);
    EXPECT_EQ(hidden->mspace, MS_CODE);
    EXPECT_EQ(hidden->initSize, 4);
    std::vector<Block> blocks = Blocks(ConstInitFile);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].object, hidden);
    EXPECT_EQ(blocks[0].records, (std::vector<InitRec>{Val(TC_INT, 1), Val(TC_INT, 2)}));
    EXPECT_TRUE(FileBytes(RamInitFile).empty());
    EXPECT_FALSE(a->HasDefinition());

    // A second aggregate raises the number in the generated name, so two of them in a module
    // cannot collide.
    Symbol *b = Object("b", SC_AUTO, MS_DATA, Record(TK_STRUCT, 2, {{"x", Int(), 0}}));
    Run(b, {O, V(3), C}, &hidden);
    EXPECT_STREQ(hidden->name, "_?ix1001");

    // Resetting starts the numbering at 1000 again.
    ResetInitialisers();
    Run(Object("c", SC_AUTO, MS_DATA, Arr(1, Int())), {O, V(3), C}, &hidden);
    EXPECT_STREQ(hidden->name, "_?ix1000"); // counted per module
}

TEST_F(InitialiserTest, AutomaticScalarIsAssignedAtRunTime) {
    InFunctionBody = true;
    std::vector<InitAction> actions;
    Symbol *hidden = nullptr;
    // An expression that is no constant raises no error here, because the value is not stored in a
    // file but answered with IA_ASSIGN.
    EXPECT_EQ(Run(Object("x", SC_AUTO, MS_DATA, Int()), {Other()}, &hidden, &actions), "");
    EXPECT_EQ(actions, std::vector<InitAction>{IA_ASSIGN});
    EXPECT_EQ(hidden, nullptr);
    // A static made so by its memory space is assigned like an automatic one.
    Symbol *madeStatic = Object("y", SC_STATIC, MS_XDATA, Int());
    // The flag outweighs the storage class: even the constant 4 in braces is to be assigned and
    // not recorded.
    madeStatic->Set(SK_MADE_STATIC);
    // The vector is appended to by each run, so it is emptied before the second check.
    actions.clear();
    Run(madeStatic, {O, V(4), C}, &hidden, &actions);
    EXPECT_EQ(actions, std::vector<InitAction>{IA_ASSIGN});
    EXPECT_TRUE(FileBytes(ConstInitFile).empty());
    EXPECT_TRUE(FileBytes(RamInitFile).empty());
}

TEST_F(InitialiserTest, StaticsChooseTheirFile) {
    struct Case {
        const char *what;
        uint8_t sclass;
        uint8_t mspace;
        SymFlag flags;
        bool inFunction;
        bool ram;
    };
    // Memory space decides in the plain cases, for static locals as well as module-level objects.
    // The last two rows show a flag sending an object in xdata or hdata to the constant file.
    const Case cases[] = {
        {"module-level public in DATA", SC_PUBLIC, MS_DATA, SymFlag{}, false, true},
        {"module-level extern definition", SC_EXTERN, MS_IDATA, SymFlag{}, false, true},
        {"static in CODE", SC_STATIC, MS_CODE, SymFlag{}, false, false},
        {"static local in CODE", SC_STATIC, MS_CODE, SymFlag{}, true, false},
        {"static local in XDATA", SC_STATIC, MS_XDATA, SymFlag{}, true, true},
        {"constant placed in xdata", SC_PUBLIC, MS_XDATA, SF_XCROM_CONST, false, false},
        {"far constant", SC_PUBLIC, MS_HDATA, SF_FAR_CONST, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetInitialisers();
        InFunctionBody = c.inFunction;
        Symbol *s = Object("v", c.sclass, c.mspace, Int());
        if (c.flags) s->Set(c.flags);
        // Both files are kept across the cases, so growth is measured from the positions before
        // the run. One file must grow and the other stay as it was.
        long constBefore = std::ftell(ConstInitFile), ramBefore = std::ftell(RamInitFile);
        EXPECT_EQ(Run(s, {V(1)}), "");
        EXPECT_EQ(std::ftell(RamInitFile) > ramBefore, c.ram);
        EXPECT_EQ(std::ftell(ConstInitFile) > constBefore, !c.ram);
        // The object counter and the symbol's flag have to agree with the file chosen.
        EXPECT_EQ(InitRamObjects, c.ram ? 1 : 0);
        EXPECT_EQ(s->Has(SF_INITIALISED_RAM), c.ram);
    }
}

TEST_F(InitialiserTest, InitSegEntriesCountTheirOverhead) {
    struct Case {
        uint8_t mspace;
        TypeRec *type;
        uint32_t total;
    };
    // The overhead depends on space and size. In data it is 2 bytes up to a size of 31 and 3 from
    // 32 on (31 gives 33, 32 gives 35); in xdata it is 3 and 4 over the same border. The edata and
    // hdata rows add 5.
    const Case cases[] = {
        {MS_DATA, Scalar(TK_BIT, 1), 2}, {MS_DATA, Arr(31, Char()), 33},
        {MS_DATA, Arr(32, Char()), 35},  {MS_IDATA, Int(), 4},
        {MS_PDATA, Arr(40, Char()), 43}, {MS_XDATA, Arr(31, Char()), 34},
        {MS_XDATA, Arr(32, Char()), 36}, {MS_EDATA, Int(), 7},
        {MS_HDATA, Long(), 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << int(c.mspace) << " size " << TypeStorageSize(c.type));
        ResetInitialisers();
        // One value is enough for an array, because the rest is filled and the whole size is
        // counted. A scalar needs no braces.
        Run(Object("v", SC_PUBLIC, c.mspace, c.type),
            IsArrayType(c.type) ? std::vector<Step>{O, V(1), C} : std::vector<Step>{V(1)});
        EXPECT_EQ(InitSegSize, c.total);
    }
}

TEST_F(InitialiserTest, ZeroInitialiseWritesOneFillBlockOnce) {
    Symbol *z = Object("z", SC_STATIC, MS_CODE, Arr(3, Int()));
    // The second call must find the object already defined and write nothing; a repeated block
    // would define it twice. The one record fills 3 * 2 = 6 bytes.
    ZeroInitialise(z);
    ZeroInitialise(z);
    std::vector<Block> blocks = Blocks(ConstInitFile);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].object, z);
    EXPECT_EQ(blocks[0].records, std::vector<InitRec>{Fill(6)});
    EXPECT_EQ(z->initSize, 6);
    EXPECT_EQ(InitRamObjects, 0);
}

// ----- diagnostics -----------------------------------------------------------------------------

TEST_F(InitialiserTest, DiagnosticsStopTheInitialiserAndKeepTheBlockClosed) {
    // Each case expects one message and the records written before the error. The values after it
    // are still fed in, but must leave neither records nor further messages.
    struct Case {
        const char *what;
        Symbol *object;
        bool inFunction;
        std::vector<Step> steps;
        std::string message;
        std::vector<InitRec> records; // in ConstInitFile
    };
    auto code = [](const char *n, TypeRec *t) { return Object(n, SC_STATIC, MS_CODE, t); };
    TypeRec *pair = Record(TK_STRUCT, 4, {{"a", Int(), 0}, {"b", Int(), 2}});
    TypeRec *onion = Record(TK_UNION, 2, {{"i", Int(), 0}, {"c", Char(), 0}});
    // Builds the full printed line, so number, position and text are all compared.
    auto err = [&](int n, const std::string &text) {
        return "*** ERROR C" + std::to_string(n) + " IN LINE 7 OF t.c: " + text + "\n";
    };
    // The last row declares 300 * 300 = 90000 bytes. After the first char, 299 bytes finish the
    // inner row; the other 299 rows take 89700, split into 65535 and 24165 because of the 16-bit
    // count.
    const Case cases[] = {
        {"too many for an array",
         code("a", Arr(2, Int())),
         false,
         {O, V(1), V(2), V(3), C},
         err(242, "'array[]': too many initializers"),
         {Val(TC_INT, 1), Val(TC_INT, 2)}},
        {"too many for nested arrays",
         code("m", Arr(2, Arr(2, Int()))),
         false,
         {O, V(1), V(2), V(3), V(4), V(5), C},
         err(242, "'array[]': too many initializers"),
         {Val(TC_INT, 1), Val(TC_INT, 2), Val(TC_INT, 3), Val(TC_INT, 4)}},
        {"too many for a scalar",
         code("x", Int()),
         false,
         {O, V(1), V(2), C},
         err(242, "'scalar': too many initializers"),
         {Val(TC_INT, 1)}},
        {"too many for a struct",
         code("s", pair),
         false,
         {O, V(1), V(2), V(3), C},
         err(242, "'struct': too many initializers"),
         {Val(TC_INT, 1), Val(TC_INT, 2)}},
        {"too many for a union",
         code("u", onion),
         false,
         {O, V(1), V(2), C},
         err(242, "'union': too many initializers"),
         {Val(TC_INT, 1)}},
        {"string for a char",
         code("c", Char()),
         false,
         {Str(Literal("x"))},
         err(242, "'c': too many initializers"),
         {}},
        {"string too long",
         code("s", Arr(2, Char())),
         false,
         {Str(Literal("abc"))},
         err(243, "'array[]': string out of bounds"),
         {}},
        {"typedef",
         Object("T", SC_TYPEDEF, 0, Int()),
         false,
         {V(1)},
         err(244, "'T': can't initialize, bad type or class"),
         {}},
        {"extern inside a function",
         Object("e", SC_EXTERN, MS_DATA, Int()),
         true,
         {V(1)},
         err(244, "'e': can't initialize, bad type or class"),
         {}},
        {"not a constant",
         code("a", Arr(2, Int())),
         false,
         {O, V(1), Other(), V(3), C},
         err(247, "non-address/-constant initializer"),
         {Val(TC_INT, 1)}},
        {"address into a bit-field",
         code("s", Record(TK_STRUCT, 1, {{"f", Field(1, 0, 3), 0}})),
         false,
         {O, Addr(Object("v", SC_STATIC, MS_DATA, Int())), C},
         err(247, "non-address/-constant initializer"),
         {}},
        {"struct without braces",
         code("s", pair),
         false,
         {V(1)},
         err(248, "aggregate initialization needs curly braces"),
         {}},
        {"string added to something",
         code("p", Ptr(3, MS_GENERIC)),
         false,
         {Str(Literal("ab"), 1)},
         err(248, "aggregate initialization needs curly braces"),
         {}},
        {"allocation beyond 64K",
         code("big", Arr(300, Arr(300, Char()))),
         false,
         {O, V(1), C},
         err(249, "'big': ALLOCATION EXCEEDS 64K"),
         {Val(TC_CHAR, 1), Fill(299), Fill(65535), Fill(24165)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for every case: with an error still counted, the next initialiser would write no
        // data records.
        ResetDiagnostics();
        InFunctionBody = c.inFunction;
        std::fclose(ConstInitFile);
        ConstInitFile = std::tmpfile();
        EXPECT_EQ(Run(c.object, c.steps), c.message);
        EXPECT_EQ(ErrorCount, 1);
        std::vector<Block> blocks = Blocks(ConstInitFile);
        // Error 244 refuses the object itself, before a header is written, so there is no block to
        // compare. The other errors come later and leave a block that is properly ended, which
        // Blocks checks.
        if (c.message.find("C244") != std::string::npos) {
            EXPECT_TRUE(blocks.empty());
            continue;
        }
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].records, c.records);
    }
}

TEST_F(InitialiserTest, RamInitialisationBeyond8KIsAnErrorOnlyForRamObjects) {
    // The limit is pinned from both sides: 8192 bytes in xdata are refused and 8191 accepted. The
    // same 8192 in code space pass, since they need no start-up initialisation.
    EXPECT_EQ(Run(Object("buf", SC_PUBLIC, MS_XDATA, Arr(8192, Char())), {O, V(1), C}),
              "*** ERROR C249 IN LINE 7 OF t.c: 'buf': SPECIAL INITIALIZATION EXCEEDS 8K\n");
    // A refused object must not be counted in the segment's size.
    EXPECT_EQ(InitSegSize, 0u);
    // Clears the error counted above, so that the next two runs work normally.
    ResetDiagnostics();
    EXPECT_EQ(Run(Object("buf", SC_PUBLIC, MS_CODE, Arr(8192, Char())), {O, V(1), C}), "");
    EXPECT_EQ(Run(Object("small", SC_PUBLIC, MS_XDATA, Arr(8191, Char())), {O, V(1), C}), "");
}

TEST_F(InitialiserTest, AfterAnErrorOnlyHeaderAndEndRecordAreWritten) {
    // Set by hand to imitate an error from earlier in the module. The block is still opened and
    // closed, so the file stays readable, but the values are dropped without a message.
    ErrorCount = 1;
    Symbol *a = Object("a", SC_STATIC, MS_CODE, Arr(4, Int()));
    EXPECT_EQ(Run(a, {O, V(1), V(2), C}), "");
    std::vector<Block> blocks = Blocks(ConstInitFile);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].object, a);
    EXPECT_TRUE(blocks[0].records.empty());
}

// Wraps a char in the given number of one-element arrays, so the type is deep while its storage
// stays a single byte.
TypeRec *NestedCharArray(int depth) {
    TypeRec *t = Char();
    for (int i = 0; i < depth; ++i) t = Arr(1, t);
    return t;
}

TEST_F(InitialiserTest, ThirtyThreeLevelsAreTheLimit) {
    // A single pair of braces is given, so one value has to descend through all the levels.
    // kInitLevels levels still yield a plain char record; one more ends the process with exit code
    // 3.
    Symbol *ok = Object("ok", SC_STATIC, MS_CODE, NestedCharArray(kInitLevels));
    EXPECT_EQ(Run(ok, {O, V(1), C}), "");
    EXPECT_EQ(Blocks(ConstInitFile).back().records, std::vector<InitRec>{Val(TC_CHAR, 1)});
    Symbol *deep = Object("deep", SC_STATIC, MS_CODE, NestedCharArray(kInitLevels + 1));
    // Not captured: the fatal error ends the child process before a capture's file could go.
    EXPECT_EXIT(Apply(deep, {O, V(1), C}), testing::ExitedWithCode(3), "");
}

} // namespace
