// The per-function triple store: leaf sharing, the work-file record layout, flushing between
// expressions and the TOO COMPLEX limits.
#include <cstring>
#include <unistd.h>

#include "base/record_store.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "symbols/open_function.h"
#include "tests/expr_test_support.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"
#include "triples/triple_store.h"
#include "triples/work_reader.h"
#include "triples/work_records.h"

namespace {

// Works on the store below the expression layer. Leaves go through FindOrAddLeaf, which returns an
// existing equal leaf, so the tests can compare pointers to see whether two leaves are shared.
// Operations come from NewAppendedTriple and are numbered as they are appended.
class TripleStoreTest : public ExprLayerTest {
  protected:
    void SetUp() override {
        ExprLayerTest::SetUp();
        // The base fixture does not open a function here, so the lists that triples and leaves are
        // added to are opened directly.
        OpenTripleLists();
    }
    // Both sym and lref name the symbol. The flags are passed separately so that a test can ask
    // for the same address with different marks.
    Triple *SymLeaf(Symbol *s, uint16_t offset, uint8_t flags = 0) {
        Triple leaf = LeafTemplateOf(LC_SYMADDR);
        leaf.column = TC_INT;
        leaf.space = s->mspace;
        leaf.sym = s;
        leaf.lref = s;
        leaf.value = offset;
        leaf.flags = flags;
        return FindOrAddLeaf(leaf);
    }
    Triple *ConstLeafOf(uint8_t column, uint32_t value, uint8_t space = 0) {
        Triple leaf = LeafTemplateOf(LC_CONST);
        leaf.column = column;
        leaf.SetConstBits(value);
        leaf.space = space;
        return FindOrAddLeaf(leaf);
    }
};

TEST_F(TripleStoreTest, LeavesAreSharedWhenEqual) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_DATA);
    // Both calls must return the same pointer, not merely leaves with equal contents.
    EXPECT_EQ(SymLeaf(x, 0), SymLeaf(x, 0));
    EXPECT_NE(SymLeaf(x, 0), SymLeaf(x, 2));
    EXPECT_NE(ConstLeafOf(TC_UINT, 5), ConstLeafOf(TC_INT, 5));
    EXPECT_EQ(ConstLeafOf(TC_INT, 5), ConstLeafOf(TC_INT, 5));
    // Pointer constants differ by space; other columns ignore it.
    EXPECT_NE(ConstLeafOf(TC_PTR, 5, MS_XDATA), ConstLeafOf(TC_PTR, 5, MS_CODE));
    // Here the space is ignored: both requests give one UCHAR leaf, unlike the pointer constants
    // above.
    EXPECT_EQ(ConstLeafOf(TC_UCHAR, 5, MS_XDATA), ConstLeafOf(TC_UCHAR, 5, MS_CODE));
    // Seven distinct leaves remain: x at offsets 0 and 2, the UINT 5, the INT 5, two PTR 5 in
    // different spaces and one UCHAR 5.
    EXPECT_EQ(LeafCount, 7);
}

TEST_F(TripleStoreTest, RegisterVariableMarkDoesNotSplitLeavesOfOneSymbol) {
    Symbol *x = MakeTestSymbol("x", IntType, SC_AUTO, MS_DATA);
    // The first request carries the mark and the second does not; both must give the same leaf, or
    // one variable would have two.
    Triple *a = SymLeaf(x, 0, 0x04);
    EXPECT_EQ(a, SymLeaf(x, 0));
    // Leaf indices start at 0x8000, so the top bit separates them from operations, which count
    // from 0.
    EXPECT_EQ(a->index, 0x8000);
}

TEST_F(TripleStoreTest, ConstantLeavesOfZeroAndOne) {
    EXPECT_EQ(ConstLeaf(TC_INT)->ConstBits(), 0u);
    // 0x3F800000 is the bit pattern of 1.0 in IEEE single precision; a float one must not be
    // stored as the integer 1.
    EXPECT_EQ(ConstOneLeaf(TC_FLOAT)->ConstBits(), 0x3F800000u);
    EXPECT_EQ(ConstOneLeaf(TC_UCHAR)->ConstBits(), 1u);
    EXPECT_EQ(FrameBaseLeaf(MS_IDATA)->op, LC_FRAME);
}

TEST_F(TripleStoreTest, RecordLayoutOfOperationsAndLeaves) {
    // The first leaf, hence index 0x8000; the LOAD becomes operation 0 and the ADD operation 1.
    Triple *five = ConstLeafOf(TC_INT, 0x1234);
    Triple *load = NewAppendedTriple();
    load->op = TO_LOAD;
    load->column = TC_INT;
    load->space = MS_XDATA;
    load->left = five;
    Triple *add = NewAppendedTriple();
    add->op = TO_ADD;
    add->column = TC_INT;
    add->left = load;
    add->right = five;
    uint8_t rec[kTripleRecordSize];
    // In the record, operands are stored as indices instead of pointers. Byte 0 is the kind (1 for
    // an operation, 2 for a leaf), followed by the operator, the column and the space; the
    // triple's own index is at 4, the left operand at 24, the right one at 28 and the number of
    // operand links at 36.
    PackTriple(*add, rec);
    EXPECT_EQ(rec[0], 1);
    EXPECT_EQ(rec[1], TO_ADD);
    EXPECT_EQ(rec[2], TC_INT);
    EXPECT_EQ(Get16(rec + 4), 1);
    EXPECT_EQ(Get16(rec + 24), 0);      // the LOAD's index
    EXPECT_EQ(Get16(rec + 28), 0x8000); // the leaf's index
    EXPECT_EQ(rec[36], 2);
    PackTriple(*load, rec);
    EXPECT_EQ(rec[36], 1);
    EXPECT_EQ(rec[3], MS_XDATA);
    PackTriple(*five, rec);
    EXPECT_EQ(rec[0], 2);
    EXPECT_EQ(rec[1], LC_CONST);
    // A constant leaf has no operands, so its value takes the place at 24 where an operation keeps
    // its left index.
    EXPECT_EQ(Get32(rec + 24), 0x1234u);
    EXPECT_EQ(Get16(rec + 4), 0x8000);
}

TEST_F(TripleStoreTest, OperandCountsFollowTheOperator) {
    struct Case {
        uint8_t op;
        uint8_t space;
        bool left, right;
        uint8_t count;
    };
    // In each of these rows the expected count equals the number of links set. LOAD, VALUE and
    // REGPARM appear with different links, so their count cannot be fixed by the operator alone.
    const Case cases[] = {
        {TO_NOP, 0, false, false, 0},       {TO_LINE, 0, false, false, 0},     {TO_RETV, 0, true, false, 1},
        {TO_STORE, 0, true, true, 2},       {TO_LOAD, 0, true, false, 1},      {TO_LOAD, 0x42, true, true, 2},
        {TO_RDSFR, 0x80, true, true, 2},    {TO_VALUE, 0, true, false, 1},     {TO_VALUE, 0, true, true, 2},
        {TO_INTRINSIC, 0, false, false, 0}, {TO_INTRINSIC, 0, true, false, 1}, {TO_REGPARM, 0, false, false, 0},
        {TO_REGPARM, 0, true, false, 1},    {TO_REGPARM, 0, true, true, 2},    {TO_FRAME, 0, false, false, 0},
        {TO_CONV, 0, true, false, 1},       {TO_ADDTO, 0, true, true, 2}};
    Triple dummy{};
    for (const Case &c : cases) {
        Triple t{};
        t.kind = kTripleKindOp;
        t.op = c.op;
        t.space = c.space;
        // One dummy serves for both sides, since the links only have to be non-null.
        t.left = c.left ? &dummy : nullptr;
        t.right = c.right ? &dummy : nullptr;
        EXPECT_EQ(OperandLinkCount(t), c.count) << TripleOpName[c.op];
    }
}

// The operands read as values are the links but where a link only chains, where the value is
// already in place, and for the block fill.
TEST_F(TripleStoreTest, OperandsReadDifferFromTheLinks) {
    struct Case {
        uint8_t op;
        uint8_t flags;
        uint16_t value;
        bool left, right;
        uint8_t rightLoc;
        uint8_t links, reads;
    };
    // Two rows show the gap best. VALUE with both links has 2 links but reads 1, because the right
    // one only chains. The block fill reads 2 operands but counts 1 link, although both pointers
    // are set.
    const Case cases[] = {{TO_VALUE, 0, 0, true, true, 0, 2, 1},
                          {TO_PARM2, 0, 0, true, true, 0, 2, 1},
                          {TO_OP47, 0, 0, true, true, 0, 2, 1},
                          {TO_CALL, 0, 0, true, true, 0, 2, 2},
                          {TO_ICALL, 0, 0, true, false, 0, 1, 1},
                          {TO_INTRINSIC, 0, 0, true, false, 0, 1, 0},
                          {TO_INTRINSIC, 0, kIntrinsicBlockFill, true, true, 0, 1, 2},
                          {TO_REGPARM, kRegParmOnStack, 0, true, true, 0, 2, 0},
                          {TO_REGPARM, kRegParmOnStack | kRegParmRegisterVariable, 0, true, true, 0, 2, 2},
                          {TO_REGPARM, kRegParmTransfer, 0, true, false, 0, 1, 1},
                          {TO_STORE, 0, 0, true, true, LOC_INTO_STORE, 2, 0},
                          {TO_STORE, 0, 0, true, true, LOC_INTO_STORE_SWAPPED, 2, 0},
                          {TO_STORE, 0, 0, true, true, 0, 2, 2}};
    for (const Case &c : cases) {
        Triple left{}, right{};
        // Whether a store has anything left to read depends on the location of its right operand,
        // not on the store itself: with LOC_INTO_STORE the value is already in place and the reads
        // drop from 2 to 0.
        right.loc = c.rightLoc;
        Triple t{};
        t.kind = kTripleKindOp;
        t.op = c.op;
        t.flags = c.flags;
        t.value = c.value;
        t.left = c.left ? &left : nullptr;
        t.right = c.right ? &right : nullptr;
        EXPECT_EQ(OperandLinkCount(t), c.links) << TripleOpName[c.op];
        EXPECT_EQ(OperandCount(t), c.reads) << TripleOpName[c.op];
    }
}

TEST_F(TripleStoreTest, FuncHeaderRoundTripsThroughItsImage) {
    Symbol *f = MakeTestSymbol("f", IntType, SC_PUBLIC, MS_CODE);
    FuncHeader h{};
    h.function = f;
    // The two bytes differ so that the byte order shows: low byte 0x02 at 4, high byte 0x01 at 5.
    h.tripleCount = 0x0102;
    h.leafCount = 3;
    h.bank = 0x11;
    h.interrupt = 0xFF;
    h.settings.optimizeLevel = 8;
    h.gdJump = 0xABCD;
    h.flagWord = 0x204;
    h.symbolWord = 0xDEADBEEF;
    uint8_t img[kFuncHeaderSize];
    PackFuncHeader(h, img);
    EXPECT_EQ(img[4], 0x02);
    EXPECT_EQ(img[5], 0x01);
    EXPECT_EQ(img[8], 0x11);
    // Offset 19 holds the optimisation level from the settings, which are packed into the header
    // along with the counts.
    EXPECT_EQ(img[19], 8);
    EXPECT_EQ(img[31], 0);
    EXPECT_EQ(Get16(img + 32), 0xABCD);
    EXPECT_EQ(Get32(img + 40), 0xDEADBEEFu);
    FuncHeader back{};
    UnpackFuncHeader(img, back);
    // Unpacking has to give back the very same symbol pointer, not a copy of the symbol.
    EXPECT_EQ(back.function, f);
    EXPECT_EQ(back.tripleCount, 0x0102);
    EXPECT_EQ(back.flagWord, 0x204u);
}

// Appends one "expression" of n operations at depth 0, each pointing at the one before.
void AppendChain(int n) {
    // Each chain starts afresh with a VALUE on the shared constant 0, and the operations after it
    // negate their predecessor. No chain refers to an earlier one, so earlier chains may leave
    // memory once their expression is done.
    Triple *prev = nullptr;
    for (int i = 0; i < n; ++i) {
        Triple *t = NewAppendedTriple();
        t->op = prev ? TO_NEG : TO_VALUE;
        t->column = TC_INT;
        t->left = prev ? prev : ConstLeaf(TC_INT);
        prev = t;
    }
}

TEST_F(TripleStoreTest, FlushingBetweenExpressionsKeepsTheContent) {
    // The same 450 operations, appended in statements of 3 at depth 0 (flushed on the way) and
    // inside one raised depth (held to the end), give the same bytes.
    std::vector<uint8_t> flushed, held;
    for (int pass = 0; pass < 2; ++pass) {
        // Restarts the numbering and the leaves; otherwise the indices in the second pass would
        // differ and the bytes could not match.
        ResetFunctionTriples();
        std::rewind(IntermediateFile);
        for (int s = 0; s < 150; ++s) {
            // Pass 0 runs at depth 0, where the store may flush between statements; pass 1 appends
            // at depth 1, where it has to hold on to the triples.
            ExprDepth = pass;
            AppendChain(3);
            ExprDepth = 0;
            // Pass 1 is flushed by hand after 100 statements, which is 300 operations; the other
            // 150 go out after the loop.
            if (pass == 1 && s % 100 == 99) FlushHeldTriples(); // below 400 held at a time
        }
        FlushHeldTriples();
        WriteLeaves();
        std::vector<uint8_t> bytes = WorkFileBytes();
        // Rewinding does not shorten a file, so bytes from earlier writing may lie behind the
        // current position; they are cut off before comparing.
        bytes.resize(static_cast<size_t>(std::ftell(IntermediateFile)));
        (pass == 0 ? flushed : held) = bytes;
    }
    // 150 statements of 3 operations make 450 records, and the one leaf they all share makes 451.
    ASSERT_EQ(flushed.size(), 451 * kTripleRecordSize);
    EXPECT_EQ(flushed, held);
}

using TripleStoreDeathTest = TripleStoreTest;

TEST_F(TripleStoreDeathTest, The32001stOperationIsTooComplex) {
    Symbol *f = MakeTestSymbol("big", IntType, SC_PUBLIC, MS_CODE);
    // The report names the current function, so one has to be set before the limit is reached.
    Func.function = f;
    // The marker on stderr shows that the first 32000 appends went through, so exit code 3 can
    // only come from the last one. At depth 0 the store can flush, so the lower limit on held
    // triples does not interfere.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 32000; ++i) NewAppendedTriple();
            std::fputs("32000 ok\n", stderr);
            NewAppendedTriple();
        },
        ::testing::ExitedWithCode(3), "32000 ok");
}

TEST_F(TripleStoreDeathTest, TooComplexReportText) {
    Func.function = MakeTestSymbol("big", IntType, SC_PUBLIC, MS_CODE);
    CurLine = 7;
    // The counters are assigned directly, so the limit is reached with one append. The parentheses
    // are escaped because the expected text is a regular expression.
    EXPECT_EXIT(
        {
            // Redirect the report to stderr so that the death test can see it.
            std::fflush(stdout);
            dup2(2, 1);
            TripleCount = 32000;
            LeafCount = 12;
            ExprDepth = 1;
            NewAppendedTriple();
        },
        ::testing::ExitedWithCode(3),
        "GENERATING INTERMEDIATE CODE\n  ERROR:   FUNCTION 'big' \\(LINE 7, T=32000,L=12,l=1\\): TOO "
        "COMPLEX");
}

TEST_F(TripleStoreDeathTest, The32000thLeafIsTooComplex) {
    // Each value of i is different, so no leaf is shared and the loop makes exactly 31999. The
    // last request differs in column and value, so it needs a new leaf as well.
    EXPECT_EXIT(
        {
            for (uint32_t i = 0; i < 31999; ++i) ConstLeafOf(TC_LONG, i);
            std::fputs("31999 ok\n", stderr);
            ConstLeafOf(TC_VOID, 99999);
        },
        ::testing::ExitedWithCode(3), "31999 ok");
}

TEST_F(TripleStoreDeathTest, FourHundredHeldInsideOneExpressionIsTooComplex) {
    // The raised depth marks an expression still in progress, so nothing can be flushed and the
    // 401st operation finds no room, far below the limit of 32000 for a function.
    EXPECT_EXIT(
        {
            ExprDepth = 1;
            for (int i = 0; i < 400; ++i) NewAppendedTriple();
            std::fputs("400 held\n", stderr);
            NewAppendedTriple();
        },
        ::testing::ExitedWithCode(3), "400 held");
}

// What the writer packs, the reader gives back: the fields of every record kind, records named
// by handle, and operand indices turned into references to the function's own triples.
TEST(WorkReaderTest, RecordsComeBackAsWritten) {
    // This is a plain TEST without the fixture, so it clears the record store itself; the handles
    // in the packed records are resolved through that store.
    ResetRecordStore();
    Symbol *x = MakeTestSymbol("x", IntType, SC_AUTO, MS_DATA);
    StringLit text{nullptr, "ab", 2, 0, 0};
    Symbol *blockList = MakeTestSymbol("y", CharType, SC_AUTO, MS_DATA);
    static const char asmLine[] = " NOP";
    // Indices are given by hand and must equal the position in the arrays below, from 0 for
    // operations and from 0x8000 for leaves, because packed operands are named by index.
    auto make = [](uint8_t kind, uint8_t op, uint8_t column, uint16_t index) {
        Triple t{};
        t.kind = kind;
        t.op = op;
        t.column = column;
        t.index = index;
        return t;
    };
    Triple sym = make(kTripleKindLeaf, LC_SYMADDR, TC_INT, 0x8000);
    sym.space = MS_DATA;
    sym.sym = x;
    sym.lref = x;
    sym.rdata = 0x00020003;
    sym.value = 1;
    sym.flags = 0x05;
    Triple lit = make(kTripleKindLeaf, LC_STRING, TC_PTR, 0x8001);
    lit.space = MS_CODE;
    lit.lref = &text;
    Triple con = make(kTripleKindLeaf, LC_CONST, TC_LONG, 0x8002);
    con.ldata = 0x12345678;
    Triple load = make(kTripleKindOp, TO_LOAD, TC_INT, 0);
    // The bit 0x40 goes with a second operand on a LOAD, as in the two-link row of the operand
    // count table.
    load.space = MS_DATA | 0x40;
    load.left = &sym;
    load.right = &con;
    Triple add = make(kTripleKindOp, TO_ADD, TC_INT, 1);
    add.left = &load;
    add.right = &con;
    add.flags = 0x02;
    add.flags4 = 0x04;
    Triple ulabel = make(kTripleKindOp, TO_ULABEL, TC_VOID, 2);
    ulabel.lref = x;
    ulabel.value = 7;
    Triple block = make(kTripleKindOp, TO_BLOCK, TC_VOID, 3);
    block.aux2 = 1;
    block.lref = blockList;
    // lref points to a different kind of record depending on the operator: a symbol for the label
    // and the block, plain text here, a string literal for the leaf above. Each has to come back
    // as the same pointer.
    Triple asmt = make(kTripleKindOp, TO_ASM, TC_VOID, 4);
    asmt.aux = 1;
    asmt.lref = asmLine;
    asmt.value = 12;
    Triple kase = make(kTripleKindOp, TO_CASE, TC_INT, 5);
    kase.aux2 = kase.aux3 = 9;
    // These are plain numbers, not links. The 2 in rdata is also the index of the label triple, so
    // the null operands expected below show that it is not taken for one.
    kase.ldata = 0x00030000;
    kase.rdata = 2;
    kase.value = 8;
    Triple *ops[] = {&load, &add, &ulabel, &block, &asmt, &kase};
    Triple *leaves[] = {&sym, &lit, &con};

    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    uint8_t image[kTripleRecordSize];
    for (Triple *t : ops) {
        PackTriple(*t, image);
        std::fwrite(image, 1, sizeof image, file);
    }
    for (Triple *t : leaves) {
        PackTriple(*t, image);
        std::fwrite(image, 1, sizeof image, file);
    }
    // C requires repositioning between writing and reading the same stream.
    std::rewind(file);
    Triple *readOps[6], *readLeaves[3];
    // The counts are asserted because the arrays are uninitialised; after a short read the checks
    // below would follow stray pointers.
    ASSERT_EQ(ReadTripleArray(file, readOps, 6, POOL_TRIPLES), 6);
    ASSERT_EQ(ReadTripleArray(file, readLeaves, 3, POOL_TRIPLES), 3);
    // At the end of the file nothing is stored: readLeaves[0] is still used below and must keep
    // its first record.
    EXPECT_EQ(ReadTripleArray(file, readLeaves, 1, POOL_TRIPLES), 0); // the file ends
    std::fclose(file);
    const FunctionTriples f{readOps, 6, readLeaves, 3};
    // Linking waits until both arrays are read, since operations come first in the file but refer
    // to leaves behind them.
    for (Triple *t : readOps) ASSERT_TRUE(LinkOperands(f, *t));

    // The operands are passed separately because a linked triple must point at the triples read
    // back, not at the originals on the stack.
    auto same = [](const Triple &got, const Triple &want, const Triple *left, const Triple *right) {
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.op, want.op);
        EXPECT_EQ(got.column, want.column);
        EXPECT_EQ(got.space, want.space);
        EXPECT_EQ(got.index, want.index);
        EXPECT_EQ(got.aux, want.aux);
        EXPECT_EQ(got.aux2, want.aux2);
        EXPECT_EQ(got.aux3, want.aux3);
        EXPECT_EQ(got.sym, want.sym);
        EXPECT_EQ(got.lref, want.lref);
        EXPECT_EQ(got.value, want.value);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.flags4, want.flags4);
        EXPECT_EQ(got.left, left);
        EXPECT_EQ(got.right, right);
        // Linking sets the pointers only; it does not count uses.
        EXPECT_EQ(got.count, 0);
    };
    same(*readLeaves[0], sym, nullptr, nullptr);
    EXPECT_EQ(readLeaves[0]->rdata, 0x00020003u);
    same(*readLeaves[1], lit, nullptr, nullptr);
    same(*readLeaves[2], con, nullptr, nullptr);
    EXPECT_EQ(readLeaves[2]->ldata, 0x12345678u);
    // Index 0x8000 has become the first leaf read and 0x8002 the third.
    same(*readOps[0], load, readLeaves[0], readLeaves[2]);
    same(*readOps[1], add, readOps[0], readLeaves[2]);
    same(*readOps[2], ulabel, nullptr, nullptr);
    same(*readOps[3], block, nullptr, nullptr);
    same(*readOps[4], asmt, nullptr, nullptr);
    same(*readOps[5], kase, nullptr, nullptr);
    EXPECT_EQ(readOps[5]->ldata, 0x00030000u);
    EXPECT_EQ(readOps[5]->rdata, 2u);

    // An index outside the function names nothing.
    EXPECT_EQ(TripleOfIndex(f, 6), nullptr);
    // Three leaves take 0x8000 to 0x8002, so this is the first index past them, just as 6 is for
    // the operations.
    EXPECT_EQ(TripleOfIndex(f, 0x8003), nullptr);
    EXPECT_EQ(TripleOfIndex(f, 0x8002), readLeaves[2]);
}

} // namespace
