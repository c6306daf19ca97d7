// The back end's per-function driver and register assignment on hand-built functions: the
// FuncRec list, relinking of blocks and frames, reentrant frame offsets, register addresses,
// frames losing register variables, the bit/byte segment names, values live across calls, the
// round limit, the optimiser's stages by OPTIMIZE level, and register-variable candidates by
// their uses and loop weight.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <vector>

#include "backend/compile_function.h"
#include "base/work_files.h"
#include "driver/invocation.h"
#include "optimiser/back_end.h"
#include "optimiser/global_opt.h"
#include "optimiser/jump_opt.h"
#include "optimiser/later_stages.h"
#include "optimiser/register_rounds.h"
#include "optimiser/register_vars.h"
#include "tests/expr_test_support.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// Fixture for building one function's triples by hand. Op and Leaf append to two separate arrays,
// and Function wraps both in the BackEndFunction that the back end's passes take. A test that runs
// several cases through one fixture has to clear the arrays itself, and fn_ keeps its header
// values from one case to the next unless they are set again.
class BackEndTest : public ExprLayerTest {
  protected:
    void SetUp() override {
        ExprLayerTest::SetUp();
        // The FuncRec list is global to the module, so it is emptied before each test. Otherwise a
        // test that checks FuncRecHead could see records that an earlier test appended.
        ResetFuncRecs();
    }
    // A triple of the function under construction, appended in index order.
    Triple *Op(uint8_t op, uint8_t column = TC_VOID, Triple *left = nullptr, Triple *right = nullptr) {
        Triple *t = ArenaNew<Triple>(POOL_TRIPLES);
        t->kind = kTripleKindOp;
        t->op = op;
        t->column = column;
        t->left = left;
        t->right = right;
        // The index is the triple's position in ops_, taken before the append, so the first triple
        // gets 0. Block ends and cases refer to their partner by this number, so it has to match
        // the array.
        t->index = static_cast<uint16_t>(ops_.size());
        ops_.push_back(t);
        return t;
    }
    Triple *Leaf(uint8_t cls, uint8_t column, Symbol *sym = nullptr) {
        Triple *t = ArenaNew<Triple>(POOL_TRIPLES);
        t->kind = kTripleKindLeaf;
        t->op = cls;
        t->column = column;
        t->sym = sym;
        // The top bit tells a leaf index from an operation index: the first leaf is 0x8000, the
        // second 0x8001. The low bits are the position in leaves_.
        t->index = static_cast<uint16_t>(0x8000 | leaves_.size());
        leaves_.push_back(t);
        return t;
    }
    BackEndFunction &Function(uint8_t level = 3) {
        // This stores raw pointers into the vectors and their current counts. Call it after the
        // last Op or Leaf, because a later append can reallocate the storage and is not counted.
        // If more triples are added, call it again.
        fn_.triples = {ops_.data(), static_cast<uint16_t>(ops_.size()), leaves_.data(),
                       static_cast<uint16_t>(leaves_.size())};
        // The default of 3 is the highest level at which StagesAtLevel selects no optimiser stage,
        // so tests that don't name a level see relinking and register assignment by themselves.
        fn_.level = level;
        fn_.name = "f";
        return fn_;
    }

    std::vector<Triple *> ops_, leaves_;
    BackEndFunction fn_;
};

TEST_F(BackEndTest, ModuleWithoutFunctionsHasNoFuncRec) {
    std::rewind(IntermediateFile); // the scratch work file is empty
    CompileFunctions();
    EXPECT_EQ(FuncRecHead, nullptr);
}

TEST_F(BackEndTest, NewFuncRecsFormTheModuleListInOrder) {
    Symbol *f = MakeTestSymbol("f", IntType, SC_PUBLIC, MS_CODE);
    Symbol *g = MakeTestSymbol("g", IntType, SC_PUBLIC, MS_CODE);
    FuncRec *a = NewFuncRec(f);
    FuncRec *b = NewFuncRec(g);
    // The head stays on the first record while the tail moves to the newest one, so walking next
    // from the head gives the functions in the order in which they were created.
    EXPECT_EQ(FuncRecHead, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(FuncRecTail, b);
    EXPECT_EQ(a->function, f);
    EXPECT_EQ(b->function, g);
}

TEST_F(BackEndTest, BlocksAndFramesAreRelinked) {
    Symbol *list = MakeTestSymbol("x", IntType, SC_AUTO, MS_DATA);
    struct Case {
        const char *what;
        bool declarations;
        uint16_t params, locals; // header: type size and local data size
        bool reentrantFrame;
    };
    const Case cases[] = {
        {"block without declarations is dropped", false, 0, 0, false},
        {"block with declarations keeps its list on its begin", true, 0, 0, false},
        {"entry frame of a reentrant function without locals is removed", false, 2, 2, true},
        {"entry frame of a reentrant function with locals stays", false, 2, 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing ops_ restarts the indices at 0, so in each case the block's begin is triple 1.
        // No leaves are made here, so leaves_ needs no clearing.
        ops_.clear();
        Op(TO_FENTRY);
        Triple *begin = Op(TO_BLOCK);
        Triple *end = Op(TO_BLOCK);
        // Only the end of a block knows its partner, by index, and the generator leaves the
        // declaration list on the end. Relinking uses the index to find the begin, moves the list
        // there and then clears both fields of the end.
        end->SetBlockBeginIndex(begin->index);
        end->lref = c.declarations ? list : nullptr;
        Triple *entry = Op(TO_FRAME);
        // The value of a FRAME triple tells the two kinds apart: 1 for the frame made at entry, 2
        // for the one released at exit.
        entry->value = 1;
        Triple *exit = Op(TO_FRAME);
        exit->value = 2;
        BackEndFunction &fn = Function();
        fn.header.typeSize = c.params;
        fn.header.localSize = c.locals;
        ASSERT_TRUE(RelinkTriples(fn));
        // A removed triple stays in its array with kind set to 0, so the other triples keep their
        // indices. Tests in this file check for removal through kind.
        EXPECT_EQ(begin->kind, c.declarations ? kTripleKindOp : 0);
        EXPECT_EQ(end->kind, c.declarations ? kTripleKindOp : 0);
        if (c.declarations) {
            EXPECT_EQ(begin->lref, list);
            EXPECT_EQ(end->lref, nullptr);
            EXPECT_EQ(end->BlockBeginIndex(), 0);
        }
        if (c.reentrantFrame) {
            // The entry frame has to make room only for what exceeds the parameters. With 2 bytes
            // of parameters and a size of 6 the amount is 2 - 6 = -4; with sizes 2 and 2 nothing
            // is left and the triple goes. The exit frame covers the whole size, 6 or 2, and so is
            // kept in both cases.
            const bool entryStays = c.locals != c.params;
            EXPECT_EQ(entry->kind, entryStays ? kTripleKindOp : 0);
            if (entryStays) {
                EXPECT_EQ(entry->FrameAmount(), c.params - c.locals);
            }
            EXPECT_EQ(exit->kind, kTripleKindOp);
            EXPECT_EQ(exit->FrameAmount(), c.locals);
        }
    }
}

TEST_F(BackEndTest, SwitchHeadsTheChainOfItsCases) {
    Op(TO_FENTRY);
    Triple *sw = Op(TO_SWITCH, TC_INT);
    Triple *cases[3];
    for (int i = 0; i < 3; ++i) {
        cases[i] = Op(TO_CASE, TC_INT);
        cases[i]->SetCaseSwitchIndex(sw->index);
        // The three cases carry 2, 1 and 0, which is the number of cases that follow each one. The
        // switch takes over the number of its first case, hence the value of 2 expected below for
        // three cases.
        cases[i]->rdata = static_cast<uint32_t>(2 - i); // cases from this one to the last
    }
    ASSERT_TRUE(RelinkTriples(Function()));
    // After relinking, the cases hang from the switch through right, in source order, and the last
    // one ends the chain with null. Code that walks the chain needs no case indices.
    EXPECT_EQ(sw->right, cases[0]);
    EXPECT_EQ(sw->value, 2);
    EXPECT_EQ(cases[0]->right, cases[1]);
    EXPECT_EQ(cases[1]->right, cases[2]);
    EXPECT_EQ(cases[2]->right, nullptr);
}

TEST_F(BackEndTest, ReentrantFrameOffsetsPutLocalsBeforeParameters) {
    // P = 2 bytes of parameters, L = 6 bytes of frame: locals first, then the parameters.
    Symbol *param = MakeTestSymbol("p", IntType, SC_AUTO, MS_DATA);
    Symbol *local = MakeTestSymbol("l", IntType, SC_AUTO, MS_XDATA);
    param->offset = 0;
    local->offset = 2;
    Triple *p = Leaf(LC_FRAME, TC_INT, param);
    Triple *l = Leaf(LC_FRAME, TC_INT, local);
    p->rdata = 0;
    l->rdata = 2;
    BackEndFunction &fn = Function();
    fn.header.typeSize = 2;
    fn.header.localSize = 6;
    ResolveLeaves(fn);
    // The parameter moves up by L - P, so 0 + (6 - 2) = 4, and the local moves down by P, so 2 - 2
    // = 0. Only the low half of rdata is the offset, hence the cast. The symbols have to shift by
    // the same amounts as the leaves, or the two would describe different places.
    EXPECT_EQ(static_cast<uint16_t>(p->rdata), 4);
    EXPECT_EQ(static_cast<uint16_t>(l->rdata), 0);
    EXPECT_EQ(param->offset, 4);
    EXPECT_EQ(local->offset, 0);
    // The stack space follows from the space the symbol had before: DATA becomes the small stack
    // and XDATA the large one.
    EXPECT_EQ(param->mspace, MS_STACK_SMALL);
    EXPECT_EQ(local->mspace, MS_STACK_LARGE);
    EXPECT_STREQ(OperandName(*p), "p");
}

TEST_F(BackEndTest, ValueNumbersOfOperations) {
    Symbol *a = MakeTestSymbol("a", IntType, SC_STATIC, MS_DATA);
    Symbol *b = MakeTestSymbol("b", IntType, SC_STATIC, MS_DATA);
    Symbol *sfr = MakeTestSymbol("P1", UCharType, SC_SFR, MS_DATA);
    Triple *la = Leaf(LC_SYMADDR, TC_INT, a);
    Triple *lb = Leaf(LC_SYMADDR, TC_INT, b);
    Triple *high = Leaf(LC_SYMADDR, TC_INT, b);
    high->rdata = 0x80; // DATA address 80H: the SFR area
    Triple *port = Leaf(LC_SFR, TC_UCHAR, sfr);
    Op(TO_FENTRY);
    Triple *ab = Op(TO_ADD, TC_INT, la, lb);
    Triple *ba = Op(TO_ADD, TC_INT, lb, la);
    Triple *amb = Op(TO_SUB, TC_INT, la, lb);
    Triple *bma = Op(TO_SUB, TC_INT, lb, la);
    Triple *readPort = Op(TO_RDSFR, TC_UCHAR, port);
    Triple *readHigh = Op(TO_LOAD, TC_INT, high);
    // The space is set by hand because a load's value number depends on where it reads. In DATA,
    // an address from 80H on means a special function register, whose content can change between
    // two reads.
    readHigh->space = MS_DATA;
    Triple *readX = Op(TO_LOAD, TC_LONG, la);
    readX->space = MS_DATA;
    Op(TO_FEXIT);
    BackEndFunction &fn = Function(4);
    OptArena arena;
    ASSERT_TRUE(NumberValues(fn, arena, 0, fn.OpCount()));
    // Value number 0 means that the operation has none. This check has to come before the
    // comparison of ab with ba, which would also hold if neither had been numbered.
    EXPECT_NE(ab->valueNo, 0);
    EXPECT_EQ(ab->valueNo, ba->valueNo) << "+ commutes";
    EXPECT_NE(amb->valueNo, bma->valueNo) << "- does not";
    EXPECT_NE(amb->valueNo, ab->valueNo);
    EXPECT_EQ(readPort->valueNo, 0) << "an SFR is read every time";
    EXPECT_EQ(readHigh->valueNo, 0) << "DATA from 80H on is the SFR area";
    EXPECT_NE(readX->valueNo, 0) << "a long read from DATA";
}

TEST_F(BackEndTest, FlowGraphOfALoop) {
    // 0 FENTRY, 1 LABEL L1, 2 STORE, 3 CMP, 4 JNE L1, 5 STORE, 6 FEXIT: the loop's block jumps
    // back to itself.
    Symbol *a = MakeTestSymbol("a", IntType, SC_STATIC, MS_DATA);
    Triple *la = Leaf(LC_SYMADDR, TC_INT, a);
    Op(TO_FENTRY);
    Triple *label = Op(TO_LABEL);
    label->value = 1;
    Op(TO_STORE, TC_INT, la, la);
    Op(TO_CMP, TC_INT, la, la);
    Triple *jump = Op(TO_JNE);
    jump->value = 1;
    // The jump is tied to its label by pointer here, because this test goes straight to the flow
    // graph. OptimizeJumps, which finds the label from its number, is not run.
    jump->left = label;
    Op(TO_STORE, TC_INT, la, la);
    Op(TO_FEXIT);
    BackEndFunction &fn = Function(3);
    FlowGraph g;
    // BuildBlocks cuts the triples into three blocks: FENTRY alone, LABEL to JNE, and STORE with
    // FEXIT. LinkBlocks then needs these blocks to add the edges, so the order of the two calls is
    // fixed.
    ASSERT_TRUE(BuildBlocks(fn, g));
    ASSERT_TRUE(LinkBlocks(fn, g));
    ASSERT_EQ(g.blockCount, 3);
    BlockRec *loop = FindBlock(g, 1);
    EXPECT_EQ(label->blockNo, 1);
    EXPECT_EQ(loop->first, label);
    EXPECT_EQ(loop->endJump, jump);
    EXPECT_EQ(loop->endsWith, TO_JNE);
    EXPECT_TRUE(loop->hasBackEdge);
    EXPECT_TRUE(loop->isLoopHead);
    EXPECT_EQ(loop->loopHead, loop);
    EXPECT_EQ(loop->successorCount, 2) << "itself and the fall-through";
    // The loop block is entered from block 0 and from its own jump, but only the entry from block
    // 0 is counted. The back edge shows up in hasBackEdge and among the successors instead.
    EXPECT_EQ(loop->predecessorCount, 1) << "the back edge is no predecessor";
    EXPECT_EQ(FindBlock(g, 2)->endsWith, TO_FEXIT);
}

TEST_F(BackEndTest, LevelThreeNumbersNoValues) {
    Symbol *a = MakeTestSymbol("a", IntType, SC_STATIC, MS_DATA);
    Triple *la = Leaf(LC_SYMADDR, TC_INT, a);
    Op(TO_FENTRY);
    Triple *sum = Op(TO_ADD, TC_INT, la, la);
    Op(TO_RETV, TC_INT, sum);
    Op(TO_FEXIT);
    BackEndFunction &fn = Function(3);
    fn.function = MakeTestSymbol("f", NewType(TK_PROC, 0, IntType), SC_PUBLIC, MS_CODE);
    OptimizeFunction(fn);
    // At level 3 the value numbering stage is left out, so the number stays 0, yet registers are
    // still assigned. The sum ends up in location 22, the pair R6R7 in which an int is returned.
    EXPECT_EQ(sum->valueNo, 0);
    EXPECT_EQ(sum->loc, 22);
}

TEST_F(BackEndTest, SymbolLeavesTakeTheirStorage) {
    TypeRec *ft = NewType(TK_PROC, 0, IntType);
    // The bit 0x8000 says that the registers a function uses are known. The whole mask, 0x80C0,
    // has to arrive unchanged in calleeMask of the leaf that names the function.
    ft->regMask = 0x8000 | 0x00C0;
    Symbol *callee = MakeTestSymbol("g", ft, SC_PUBLIC, MS_CODE);
    // For a function symbol, offset and bitOffset hold segment references and not addresses. A
    // leaf for the function itself must therefore ignore offset: its rdata is 0x4004 in the high
    // half and 0 in the low half, not 0x4005.
    callee->offset = 0x4005; // its local data segment
    callee->bitOffset = 0x4006;
    callee->segRef = 0x4004;
    Symbol *param = MakeTestSymbol("p", IntType, SC_AUTO, MS_DATA);
    param->usingOrIndex = 1; // arrives in a register
    param->offset = 3;
    param->segRef = 0x4007;
    Triple *fnLeaf = Leaf(LC_SYMADDR, TC_VOID, callee);
    Triple *byteSlot = Leaf(LC_PARAMSLOT, TC_UCHAR, callee);
    byteSlot->rdata = 2; // the triple generator gives the slot's offset in both fields
    byteSlot->value = 2;
    Triple *bitSlot = Leaf(LC_PARAMSLOT, TC_BIT, callee);
    Triple *local = Leaf(LC_SYMADDR, TC_INT, param);
    local->flags = 0x04;
    BackEndFunction &fn = Function();
    fn.header.settings.regparms = 0;
    ResolveLeaves(fn);
    EXPECT_EQ(fnLeaf->rdata, 0x40040000u) << "a function has offset 0";
    EXPECT_EQ(fnLeaf->calleeMask, 0x80C0);
    EXPECT_EQ(byteSlot->op, LC_SYMADDR);
    EXPECT_STREQ(OperandName(*byteSlot), "?g?BYTE");
    EXPECT_EQ(byteSlot->rdata, 0x40050000u) << "the block's name stands for its first byte";
    EXPECT_EQ(byteSlot->value, 2) << "the slot's offset is added to the name once";
    EXPECT_STREQ(OperandName(*bitSlot), "?g?BIT");
    EXPECT_EQ(bitSlot->rdata >> 16, 0x4006u);
    // For an ordinary local, the high half of rdata is the segment reference and the low half the
    // offset: 0x4007 and 3 give 0x40070003.
    EXPECT_EQ(local->rdata, 0x40070003u);
    EXPECT_TRUE(local->localLeaf);
    EXPECT_EQ(local->flags & 0x04, 0) << "without REGPARMS a register parameter is no register variable";
    EXPECT_EQ(local->mark, 1);

    // RefreshLeaves has to read the symbol again, so that 0x4007 and the new offset 9 give
    // 0x40070009. Without it the leaf would go on addressing the place the variable had before the
    // frame was packed. It also clears the mark that ResolveLeaves set.
    param->offset = 9; // a frame that changed after the optimiser
    RefreshLeaves(fn);
    EXPECT_EQ(local->rdata, 0x40070009u);
    EXPECT_EQ(local->mark, 0);
    EXPECT_STREQ(OperandName(*local), "p");
}

TEST_F(BackEndTest, SimplifiedOperationsBeforeTheRounds) {
    Symbol *a = MakeTestSymbol("a", IntType, SC_STATIC, MS_DATA);
    Triple *la = Leaf(LC_SYMADDR, TC_INT, a);
    Triple *zero = Leaf(LC_CONST, TC_INT);
    Op(TO_FENTRY);
    Triple *load = Op(TO_LOAD, TC_INT, la);
    load->space = MS_DATA;
    Triple *same = Op(TO_CONV, TC_INT, load);
    // A conversion packs its source column into the high byte of rdata and its target column into
    // the low byte. Here both are int, so the conversion changes nothing and its users can take
    // the load directly.
    same->rdata = TC_INT << 8 | TC_INT;
    Triple *shift = Op(TO_SHL, TC_INT, same, zero);
    Triple *byte = Op(TO_LOAD, TC_UCHAR, la);
    byte->space = MS_DATA;
    Triple *widen = Op(TO_CONV, TC_INT, byte);
    widen->rdata = TC_UCHAR << 8 | TC_INT;
    Triple *toLong = Op(TO_CONV, TC_LONG, widen);
    toLong->rdata = TC_INT << 8 | TC_LONG;
    Triple *addZero = Op(TO_ADDTO, TC_INT, la, zero);
    // The sum reaches the load through two operations that both disappear, first the shift by 0
    // and then the conversion to int. The operand has to be followed through the whole chain, or
    // sum would point to a removed triple.
    Triple *sum = Op(TO_ADD, TC_INT, shift, la);
    Op(TO_STORE, TC_LONG, la, toLong);
    Op(TO_RETV, TC_INT, sum);
    Op(TO_FEXIT);
    RegisterRounds(Function(), RoundsMode::BeforeStages);
    EXPECT_EQ(same->kind, 0) << "a conversion to its own column";
    EXPECT_EQ(shift->kind, 0) << "a shift by 0";
    EXPECT_EQ(sum->left, load) << "the users take the operand";
    EXPECT_EQ(widen->kind, 0) << "a byte widened to int and then to long";
    EXPECT_EQ(toLong->left, byte);
    // Unsigned char to int to long becomes one conversion from unsigned char to long. The source
    // column has to be rewritten together with the operand, since toLong now reads a byte and not
    // an int.
    EXPECT_EQ(toLong->rdata, static_cast<uint32_t>(TC_UCHAR << 8 | TC_LONG));
    EXPECT_EQ(addZero->kind, 0) << "adding 0 in place";
}

TEST_F(BackEndTest, SegmentSizesAndOverlayableLocals) {
    char dataName[] = "?DT?f?T";
    char otherName[] = "?DT?g?T";
    SegRec data{};
    data.number = 5;
    data.type = 0x20 | 2; // overlayable DATA
    data.size = 3;
    data.name = dataName;
    data.nameLength = sizeof dataName - 1;
    // The copy keeps the overlayable type and the size of 3, and only the name differs. When data
    // is emptied below, this segment still has bytes, so a search that matched the wrong
    // function's name would set the flag.
    SegRec other = data;
    other.name = otherName;
    SegRec code{};
    SegmentTable[5] = &data;
    SegmentTable[6] = &other;
    SegmentTable[7] = &code;
    ModuleName = "T";

    FuncRec rec{};
    MarkOverlayDataFlag(rec, "f");
    EXPECT_EQ(rec.flags, kFuncOverlayData);
    // The record is replaced by a fresh one because the flag from the first call would otherwise
    // still be set and hide the result of the second.
    rec = FuncRec{};
    data.size = 0;
    MarkOverlayDataFlag(rec, "f");
    EXPECT_EQ(rec.flags, 0u) << "an empty segment";
    MarkOverlayDataFlag(rec, "h");
    EXPECT_EQ(rec.flags, 0u);

    ModuleCodeSize = 0;
    SetSegmentSize(0x4007, 0x123);
    // A second call for the same segment replaces its size but adds to the module's total: 0x123 +
    // 0x200 = 0x323, while the segment itself ends at 0x200. The low part of 0x4007 selects entry
    // 7 of the table.
    SetSegmentSize(0x4007, 0x200);
    EXPECT_EQ(code.size, 0x200u);
    EXPECT_EQ(ModuleCodeSize, 0x323u) << "the module's code total";
    // The table is global and these entries point to local variables of this test, so they have to
    // be cleared before the test returns.
    for (int i = 5; i <= 7; ++i) SegmentTable[i] = nullptr;
}

TEST_F(BackEndTest, ReentrantLocalsAreDescribedOnTheirStack) {
    struct Case {
        uint8_t model, space;
    };
    const Case cases[] = {{0, MS_STACK_SMALL}, {1, MS_STACK_COMPACT}, {2, MS_STACK_LARGE}};
    for (const Case &c : cases) {
        Symbol *p = MakeTestSymbol("p", IntType, SC_PARAM, MS_DATA);
        Symbol *l = MakeTestSymbol("l", IntType, SC_AUTO, MS_DATA);
        Symbol *s = MakeTestSymbol("s", IntType, SC_STATIC, MS_DATA);
        p->next = l;
        l->next = s;
        Symbol *function = MakeTestSymbol("f", NewType(TK_PROC, 0, VoidType), SC_PUBLIC, MS_CODE);
        function->type->members = p;
        // The low bits of model select the memory model, 0 to 2, and with it the stack. The bit
        // 0x80 is set on all three, as the function is reentrant.
        function->type->model = static_cast<uint8_t>(0x80 | c.model);
        SetReentrantLocalSpaces({function, 0, 0, true});
        EXPECT_EQ(p->mspace, c.space);
        EXPECT_EQ(l->mspace, c.space);
        // A static does not live in the frame, so it keeps its own space although it is in the
        // same member list as the parameter and the local.
        EXPECT_EQ(s->mspace, MS_DATA);
    }
}

TEST_F(BackEndTest, XdataAccessesOfOneSegmentStepFromABase) {
    // MODE2, level 4 and above: x+10, x+12 and x+70 of one segment, then y of another.
    Symbol *x = MakeTestSymbol("x", IntType, SC_STATIC, MS_XDATA);
    Symbol *y = MakeTestSymbol("y", IntType, SC_STATIC, MS_XDATA);
    // Each access gets a leaf of its own, with the segment in the high half of rdata and the
    // offset in the low half. Accesses can share a base only if their high halves agree.
    auto at = [&](Symbol *s, uint16_t segment, uint16_t offset) {
        Triple *l = Leaf(LC_SYMADDR, TC_INT, s);
        l->rdata = static_cast<uint32_t>(segment) << 16 | offset;
        return l;
    };
    Triple *value = Leaf(LC_CONST, TC_INT);
    Op(TO_FENTRY);
    Triple *first = Op(TO_STORE, TC_INT, at(x, 0x4003, 10), value);
    Triple *second = Op(TO_STORE, TC_INT, at(x, 0x4003, 12), value);
    Triple *far = Op(TO_STORE, TC_INT, at(x, 0x4003, 80), value);
    Triple *other = Op(TO_STORE, TC_INT, at(y, 0x4004, 0), value);
    for (Triple *t : {first, second, far, other}) t->space = MS_XDATA;
    Op(TO_FEXIT);
    // Opt is shared by the whole program, so mode2 is set just for this run and put back right
    // after it. Left on, it would change the code chosen in later tests.
    Opt.mode2 = 1;
    RegisterRounds(Function(8), RoundsMode::AfterStages);
    Opt.mode2 = 0;
    EXPECT_TRUE(first->flags2 & kFlags2Coalesced);
    EXPECT_TRUE(second->flags2 & kFlags2Coalesced);
    // The first access of the run sets the base at offset 10, so its step is 0, and the second is
    // reached by adding 12 - 10 = 2. The access at 80 is too far from 10 to be stepped to and has
    // no neighbour of its own.
    EXPECT_EQ(first->xdataStep, 0);
    EXPECT_EQ(second->xdataStep, 2);
    EXPECT_FALSE(far->flags2 & kFlags2Coalesced) << "70 bytes beyond the base start a run of its own";
    EXPECT_FALSE(other->flags2 & kFlags2Coalesced) << "another segment";
}

TEST_F(BackEndTest, ACompareWithoutItsJumpIsSwept) {
    Symbol *a = MakeTestSymbol("a", IntType, SC_STATIC, MS_DATA);
    Triple *la = Leaf(LC_SYMADDR, TC_INT, a);
    Op(TO_FENTRY);
    Triple *load = Op(TO_LOAD, TC_INT, la);
    load->space = MS_DATA;
    Triple *lone = Op(TO_CMP, TC_INT, load, la); // followed by another CMP
    Triple *kept = Op(TO_CMP, TC_INT, la, la);   // followed by its conditional jump
    Triple *jump = Op(TO_JEQ);
    jump->value = 1;
    Op(TO_STORE, TC_INT, la, la);
    Triple *label = Op(TO_LABEL);
    label->value = 1;
    Op(TO_FEXIT);
    // The sweep works backwards through operands: with the lone compare gone, the load has no user
    // and goes as well. The same pass resolves label number 1, so the jump points to its label
    // afterwards.
    OptimizeJumps(Function(0));
    EXPECT_EQ(lone->kind, 0);
    EXPECT_EQ(load->kind, 0) << "its operand has no use left";
    EXPECT_EQ(kept->kind, kTripleKindOp);
    EXPECT_EQ(jump->left, label);
}

TEST(RegisterAddressTest, ByCodeAndBank) {
    struct Case {
        uint8_t code, bank;
        uint16_t address;
    };
    // A general register lies at 8 * bank + its number, and a group is addressed by its lowest
    // register: code 22 is R6R7, so bank 2 gives 16 + 6 = 0x16. Code 16 is DPTR, whose low byte is
    // at 82H in every bank.
    const Case cases[] = {{16, 2, 0x82}, {16, 0, 0x82}, {22, 2, 0x16}, {7, 1, 0x0F},  {1, 0, 0x01},
                          {9, 3, 0x19},  {18, 0, 0x02}, {20, 1, 0x0C}, {36, 2, 0x14}, {40, 1, 0x08}};
    for (const Case &c : cases)
        EXPECT_EQ(RegisterAddress(c.code, c.bank), c.address) << int(c.code) << " in bank " << int(c.bank);
}

TEST_F(BackEndTest, DroppingALocalFromTheFrameLowersTheLaterOnes) {
    // Locals of the function (its type's member list): a at 0 (level 1), v at 3 (2 bytes),
    // b at 5 (level 1), c at 7 (level 2), d at 9 (level 2), bit e at 9, f at 2 (below v).
    struct Local {
        const char *name;
        uint16_t offset;
        uint8_t level;
        TypeRec *type;
    };
    const Local locals[] = {{"a", 0, 1, CharType}, {"v", 3, 0, IntType}, {"b", 5, 1, IntType}, {"c", 7, 2, IntType},
                            {"d", 9, 2, CharType}, {"e", 9, 1, BitType}, {"f", 2, 1, CharType}};
    struct Case {
        const char *what;
        uint8_t level; // of v
        uint16_t expected[7];
    };
    const Case cases[] = {
        {"a variable of level 1 moves every later local of any level", 1, {0, 3, 3, 5, 7, 9, 2}},
        {"a variable of level 2 moves only the locals of its level", 2, {0, 3, 5, 5, 7, 9, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Symbol *> symbols;
        Symbol *first = nullptr, **tail = &first;
        for (const Local &l : locals) {
            Symbol *s = MakeTestSymbol(l.name, l.type, SC_AUTO, MS_DATA);
            s->offset = l.offset;
            s->level = std::strcmp(l.name, "v") == 0 ? c.level : l.level;
            *tail = s;
            // The list is built in table order, which is not the order of the offsets: f stands
            // last but lies at 2. Finding the later locals therefore has to go by offset and not
            // by position in the list.
            tail = &s->next;
            symbols.push_back(s);
        }
        Symbol *function = MakeTestSymbol("f", NewType(TK_PROC, 0, VoidType), SC_PUBLIC, MS_CODE);
        function->type->members = first;
        // The 2 bytes of v are closed up: c goes from 7 to 5 and d from 9 to 7. The local b, of
        // level 1, moves from 5 to 3 only when v is of level 1 too. The char f below v stays, and
        // so does the bit e, although its offset of 9 is above that of v.
        DropLocalFromFrame({function, 0, 0, false}, symbols[1]);
        for (size_t i = 0; i < symbols.size(); ++i) EXPECT_EQ(symbols[i]->offset, c.expected[i]) << symbols[i]->name;
        EXPECT_TRUE(RemovedFromFrame(symbols[1]));

        SegRec data{};
        // The size starts at a value that no local could give, which shows that SetLocalFrameSize
        // computes it anew from the remaining locals and does not just subtract from the old one.
        data.size = 99;
        function->dataSeg = &data;
        SetLocalFrameSize({function, 0, 0, false});
        EXPECT_EQ(data.size, 8u) << "d (one byte at 7) ends the frame; v and the bit do not count";
    }
}

TEST_F(BackEndTest, RegisterParameterInAParameterBlockKeepsItsHome) {
    Symbol *p = MakeTestSymbol("p", IntType, SC_AUTO, MS_DATA);
    p->usingOrIndex = 1; // parameter 1, arriving in a register
    Symbol *q = MakeTestSymbol("q", IntType, SC_AUTO, MS_DATA);
    q->offset = 2;
    p->next = q;
    Symbol *function = MakeTestSymbol("f", NewType(TK_PROC, 0, VoidType), SC_PUBLIC, MS_CODE);
    function->type->members = p;
    // The third field, 1 here, says that the function has a parameter block. Its layout has to
    // stay as it is, so p keeps its bytes even though it arrives in a register, and q keeps offset
    // 2.
    DropLocalFromFrame({function, 0, 1, false}, p);
    EXPECT_FALSE(RemovedFromFrame(p));
    EXPECT_EQ(q->offset, 2);
}

TEST_F(BackEndTest, RegisterVariablesLiveAtTheirRegisterAddress) {
    Symbol *v = MakeTestSymbol("v", IntType, SC_AUTO, MS_XDATA);
    v->segRef = 0x4003;
    // Location 22 in bank 2 is R6 at 2 * 8 + 6 = 0x16. The variable then has an absolute DATA
    // address, so its segment reference has to be cleared too, or the address would still be taken
    // relative to the old XDATA segment.
    PlaceVarInRegister({nullptr, 2, 0, false}, v, 22);
    EXPECT_EQ(v->offset, 0x16);
    EXPECT_EQ(v->mspace, MS_DATA);
    EXPECT_EQ(v->segRef, 0);
    Symbol *s = MakeTestSymbol("s", IntType, SC_STATIC, MS_XDATA);
    PlaceVarInRegister({nullptr, 2, 0, false}, s, 22);
    EXPECT_EQ(s->mspace, MS_XDATA) << "only automatics are placed";
}

TEST(BitByteSegNameTest, NamesBothForms) {
    EXPECT_STREQ(MakeBitByteSegName("_fn", true), "?_fn?BIT");
    EXPECT_STREQ(MakeBitByteSegName("fn", false), "?fn?BYTE");
}

// A value of `column` loaded before a call and used after it.
TEST_F(BackEndTest, UnsignedLongProductOfWordsIsNarrowed) {
    struct Case {
        const char *what;
        uint8_t leftFrom;  // column the left operand is widened from
        uint32_t constant; // the right operand, a ULONG constant
        bool marked;
    };
    // Two unsigned 16-bit operands give a product that fits 32 bits: 0xFFFF * 0xFFFF = 0xFFFE0001.
    // A signed int does not qualify, since -1 widened to unsigned long is 0xFFFFFFFF and not
    // 0xFFFF.
    const Case cases[] = {
        {"an unsigned int by a constant below 10000H", TC_UINT, 0xFFFF, true},
        {"an unsigned char by a constant below 10000H", TC_UCHAR, 3, true},
        {"a constant of 10000H is wider than 16 bits", TC_UINT, 0x10000, false},
        {"a signed int widened to long is not an unsigned word", TC_INT, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ops_.clear();
        leaves_.clear();
        Symbol *u = MakeTestSymbol("u", IntType, SC_STATIC, MS_DATA);
        Triple *k = Leaf(LC_CONST, TC_ULONG);
        k->SetConstBits(c.constant);
        Op(TO_FENTRY);
        Triple *load = Op(TO_LOAD, c.leftFrom, Leaf(LC_SYMADDR, c.leftFrom, u));
        load->space = MS_DATA;
        Triple *widen = Op(TO_CONV, TC_ULONG, load);
        widen->rdata = static_cast<uint32_t>(c.leftFrom << 8 | TC_ULONG);
        Triple *product = Op(TO_MUL, TC_ULONG, widen, k);
        Op(TO_RETV, TC_ULONG, product);
        Op(TO_FEXIT);
        RegisterRounds(Function(), RoundsMode::BeforeStages);
        // The mark and the removal of the conversion belong together. A marked product that still
        // had the widened operand, or an unmarked one that had lost it, would read its left
        // operand in the wrong width.
        EXPECT_EQ((product->flags2 & kFlags2Multiply16) != 0, c.marked);
        EXPECT_EQ(product->left == load, c.marked) << "the widening conversion is dropped";
        EXPECT_EQ(widen->kind == 0, c.marked);
        EXPECT_EQ(product->right, k) << "the constant is used as it stands";
    }
}

TEST_F(BackEndTest, ReentrantCallArgumentIsComputedIntoItsRegister) {
    struct Case {
        const char *what;
        uint8_t level;
        uint8_t protoFlags;
        uint8_t valueLocation;
    };
    const Case cases[] = {
        {"level 5, a reentrant callee: straight into R5", 5, kProtoReentrant, REG_R5},
        {"level 4 keeps the default register", 4, kProtoReentrant, LOC_R7},
        {"an ordinary callee keeps the default register", 5, 0, LOC_R7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ops_.clear();
        leaves_.clear();
        TypeRec *ft = ArenaNew<TypeRec>(POOL_FUNCTION);
        ft->kind = TK_PROC;
        ft->protoFlags = c.protoFlags;
        Symbol *g = MakeTestSymbol("g", ft, SC_STATIC, MS_CODE);
        Symbol *a = MakeTestSymbol("a", CharType, SC_STATIC, MS_DATA);
        Triple *callee = Leaf(LC_SYMADDR, TC_VOID, g);
        callee->calleeMask = kRegKnown | kRegA;
        Op(TO_FENTRY);
        Triple *load = Op(TO_LOAD, TC_CHAR, Leaf(LC_SYMADDR, TC_CHAR, a));
        load->space = MS_DATA;
        Triple *sum = Op(TO_ADD, TC_CHAR, load, Leaf(LC_CONST, TC_CHAR));
        Triple *param = Op(TO_REGPARM, TC_CHAR, sum);
        param->flags = kRegParmTransfer;
        param->reg = REG_R5;
        Op(TO_CALL, TC_VOID, callee, param);
        Op(TO_FEXIT);
        RegisterRounds(Function(c.level), RoundsMode::BeforeStages);
        // The second run has to find the locations that the first one assigned. The stages that
        // normally lie between the two are left out here.
        RegisterRounds(Function(c.level), RoundsMode::AfterStages);
        EXPECT_EQ(param->loc, REG_R5);
        // A nonzero loc2 takes precedence over loc. The parameter is in R5 in all three cases;
        // what differs is whether the sum is computed there at once or in R7 and then moved.
        EXPECT_EQ(sum->loc2 ? sum->loc2 : sum->loc, c.valueLocation);
    }
}

TEST_F(BackEndTest, ValuesLiveAcrossACall) {
    struct Case {
        const char *what;
        uint8_t callColumn;
        uint16_t calleeMask; // 0: unknown
        bool spilled;
        uint8_t loadLocation;
    };
    const Case cases[] = {
        {"a callee whose registers are unknown destroys every register", TC_VOID, 0, true, 22},
        {"a callee known to use only A leaves the value in R6R7", TC_VOID, 0x8000 | 0x2000, false, 22},
        {"a callee returning int writes R6R7: the value goes to memory", TC_INT, 0x8000 | 0x2000, true, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ops_.clear();
        leaves_.clear();
        Symbol *n = MakeTestSymbol("n", IntType, SC_STATIC, MS_DATA);
        Triple *addr = Leaf(LC_SYMADDR, TC_INT, n);
        Triple *callee = Leaf(LC_SYMADDR, TC_VOID);
        // In the mask, 0x8000 means known and 0x2000 stands for A. A mask of 0 lacks the known
        // bit, so it has to be read as every register destroyed, not as none.
        callee->calleeMask = c.calleeMask;
        Op(TO_FENTRY);
        Triple *load = Op(TO_LOAD, TC_INT, addr);
        load->space = MS_IDATA;
        Op(TO_CALL, c.callColumn, callee);
        // This use after the call is what keeps the loaded value live across it. Without it,
        // nothing would have to be saved.
        Triple *use = Op(TO_ADD, TC_INT, load, Leaf(LC_CONST, TC_INT));
        Op(TO_RETV, TC_INT, use);
        Op(TO_FEXIT);
        RegisterRounds(Function(), RoundsMode::BeforeStages);
        // A mark of 1 on the load stands for a value spilled to memory. Its loc is still 22 in
        // that case, because the value is first loaded into R6R7 and stored from there.
        EXPECT_EQ(load->mark == 1, c.spilled);
        EXPECT_EQ(load->loc, c.loadLocation);
        EXPECT_EQ(use->loc, 22) << "the return value's pair";
    }
}

TEST_F(BackEndTest, ThirtyFailedRoundsEndWithTheWorkAround) {
    // Two pointers live across a call are both spilled, and their ADD fails every round.
    Symbol *p = MakeTestSymbol("p", GenericPtrType, SC_STATIC, MS_DATA);
    Triple *addr = Leaf(LC_SYMADDR, TC_PTR, p);
    Op(TO_FENTRY);
    Triple *a = Op(TO_LOAD, TC_PTR, addr);
    Triple *b = Op(TO_LOAD, TC_PTR, addr);
    a->space = b->space = MS_IDATA;
    Op(TO_CALL, TC_VOID, Leaf(LC_SYMADDR, TC_VOID));
    Triple *sum = Op(TO_ADD, TC_PTR, a, b);
    Op(TO_RETV, TC_PTR, sum);
    Op(TO_FEXIT);
    BackEndFunction &fn = Function(8);
    // The report takes the function's name from this symbol, not from fn.name, which Function sets
    // to "f".
    fn.function = MakeTestSymbol("fails", NewType(TK_PROC, 0, GenericPtrType), SC_PUBLIC, MS_CODE);
    EXPECT_EXIT(
        {
            dup2(2, 1); // the report goes to the console
            RegisterRounds(fn, RoundsMode::BeforeStages);
        },
        ::testing::ExitedWithCode(3),
        "\nTAMSK FATAL-ERROR -\n  ACTION:     GOBAL OPTIMIZATION\n  FUNCTION:   fails\n  ERROR:      CANNOT "
        "OPTIMIZE FUNCTION\nCOMPILATION TERMINATED.\n\nuse the following work-around:\n\n  #pragma OPTIMIZE "
        "\\(7\\)\n           /\\* your original function        \\*/\n    fails \\(\\)  \\{\n       "
        "\\.\\.\\.\\.\n    \\}\n           /\\* end of your original function \\*/\n  #pragma OPTIMIZE "
        "\\(8\\)\n");
}

TEST(OptimiserLevels, StagesRunAtTheirLevels) {
    // The sets are cumulative: each one contains the stages of the level below it. Changing one
    // constant therefore changes the expectation for all higher levels as well.
    constexpr uint16_t kFour = STAGE_VALUE_NUMBERS | STAGE_REGISTER_VARIABLES | STAGE_COUNTING_LOOPS;
    constexpr uint16_t kFive = kFour | STAGE_COMMON_SUBEXPR;
    constexpr uint16_t kSix = kFive | STAGE_LOOP_TEST_INVERSION;
    // Level 7 also adds DPTR as a 16-bit location, which the register rounds choose themselves.
    constexpr uint16_t kSeven = kSix | STAGE_SECOND_REGISTER_PASS;
    // The position in the table is the level, from 0 to 11. Levels 0 to 3 run no stage, and from 7
    // on the set no longer grows.
    const uint16_t expected[] = {0, 0, 0, 0, kFour, kFive, kSix, kSeven, kSeven, kSeven, kSeven, kSeven};
    for (uint8_t level = 0; level < std::size(expected); ++level)
        EXPECT_EQ(StagesAtLevel(level), expected[level]) << "OPTIMIZE(" << int{level} << ")";
}

TEST_F(BackEndTest, AVariableReadOnceNeedsFewerThanTenLeaves) {
    struct Case {
        const char *what;
        int leaves; // in all
        bool inRegister;
    };
    const Case cases[] = {
        {"nine leaves: one read is enough", 9, true},
        {"ten leaves: one read is not enough", 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ops_.clear();
        leaves_.clear();
        Symbol *v = MakeTestSymbol("v", CharType, SC_AUTO, MS_DATA);
        v->level = 1;
        Symbol *g = MakeTestSymbol("g", CharType, SC_STATIC, MS_DATA);
        Triple *lv = Leaf(LC_SYMADDR, TC_CHAR, v);
        lv->flags |= kLeafRegisterCandidate;
        Triple *lg = Leaf(LC_SYMADDR, TC_CHAR, g);
        Triple *one = Leaf(LC_CONST, TC_CHAR);
        one->SetConstBits(1);
        // The padding constants are used by no operation. They only bring the number of leaves
        // from 3 to 9 or 10, so the two cases differ in nothing but that number.
        while (static_cast<int>(leaves_.size()) < c.leaves)
            Leaf(LC_CONST, TC_CHAR)->SetConstBits(static_cast<uint32_t>(leaves_.size()));
        Op(TO_FENTRY);
        Triple *first = Op(TO_STORE, TC_CHAR, lv, one);
        Op(TO_STORE, TC_CHAR, lg, lv);
        Op(TO_FEXIT);
        BackEndFunction &fn = Function(4);
        fn.function = MakeTestSymbol("f", NewType(TK_PROC, 0, VoidType), SC_PUBLIC, MS_CODE);
        // The variable has to be in the member list and the function needs a data segment, because
        // a variable moved to a register is taken out of the frame and the frame's size is written
        // again.
        fn.function->type->members = v;
        SegRec data{};
        fn.function->dataSeg = &data;
        OptimizeFunction(fn);
        // A store to a variable that got a register turns into a REGPARM triple. The variable must
        // leave the frame in exactly the same case, or it would have two homes or none.
        EXPECT_EQ(first->op == TO_REGPARM, c.inRegister);
        EXPECT_EQ(RemovedFromFrame(v), c.inRegister);
    }
}

TEST_F(BackEndTest, AVariableSteppedBeforeTheLoopTestGainsWeight) {
    struct Case {
        const char *what;
        uint8_t stepOp;
        uint16_t weight;
    };
    const Case cases[] = {
        {"i += 1 right before the closing test controls the loop", TO_ADDTO, 10},
        {"a plain store before the test gives no weight", TO_STORE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ops_.clear();
        leaves_.clear();
        // 0 FENTRY, 1 LABEL L1, 2 step of i, 3 CMP i with 10, 4 JLT L1, 5 FEXIT.
        Triple *li = Leaf(LC_SYMADDR, TC_CHAR, MakeTestSymbol("i", CharType, SC_AUTO, MS_DATA));
        li->flags |= kLeafRegisterCandidate;
        Triple *ten = Leaf(LC_CONST, TC_CHAR);
        Op(TO_FENTRY);
        Triple *label = Op(TO_LABEL);
        Op(c.stepOp, TC_CHAR, li, Leaf(LC_CONST, TC_CHAR));
        Op(TO_CMP, TC_CHAR, li, ten);
        Triple *jump = Op(TO_JLT);
        jump->left = label;
        Op(TO_FEXIT);
        BackEndFunction &fn = Function(4);
        FlowGraph g;
        ASSERT_TRUE(BuildBlocks(fn, g) && LinkBlocks(fn, g));
        // BuildLoops needs the edges from LinkBlocks, as loops are found through back edges. It
        // adds the loop weight to uses.
        BuildLoops(fn, g);
        ASSERT_NE(g.loops, nullptr);
        EXPECT_EQ(g.loops->head, g.loops->latch) << "the loop is one block";
        // The result is exactly 10 or 0 even though the leaf is used by two triples, so at this
        // point uses holds only the loop weight and no count of the plain uses.
        EXPECT_EQ(li->uses, c.weight);
        EXPECT_EQ(g.loops->control, c.weight ? li : nullptr);
    }
}
// The registers the code generator's register release names when a value dies, by location code.
TEST(RegisterRelease, NamesTheRegistersOfWholeGroups) {
    struct Case {
        uint8_t code, space;
        RegMask registers;
    };
    // The code LOC_R0_DPTR names a register only together with the memory space: IDATA and PDATA
    // are addressed through R0, XDATA and CODE through DPTR. The other codes give their registers
    // without it. An empty set means that nothing is released for that code, which here includes
    // R2 alone and A with carry.
    const Case cases[] = {
        {LOC_R7, 0, RegR(7)},
        {LOC_R6R7, 0, RegR(6) | RegR(7)},
        {LOC_R4TO7, 0, RegR(4) | RegR(5) | RegR(6) | RegR(7)},
        {LOC_R1R2R3, 0, RegR(1) | RegR(2) | RegR(3)},
        {LOC_CARRY, 0, kRegCY},
        {LOC_R0_DPTR, MS_IDATA, RegR(0)},
        {LOC_R0_DPTR, MS_PDATA, RegR(0)},
        {LOC_R0_DPTR, MS_XDATA, kRegDPTR},
        {LOC_R0_DPTR, MS_CODE, kRegDPTR},
        {LOC_DPTR_CODE, 0, kRegDPTR},
        {LOC_POINTER_PAIR, 0, RegR(2) | RegR(1)},
        {LOC_R1_PDATA, 0, RegR(1)},
        {LOC_R0_DATA_LOADED, 0, RegR(0)},
        {LOC_R2, 0, 0},
        {LOC_A_CARRY, 0, 0},
        {LOC_MEMORY, 0, 0},
        {LOC_UNUSED, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReleasedRegisters(c.code, c.space), c.registers) << static_cast<int>(c.code) << "/" << int{c.space};
}

} // namespace
