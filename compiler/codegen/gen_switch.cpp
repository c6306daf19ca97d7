// Switch statements, in the form the register rounds chose (ChooseSwitchForm): a compare chain
// that tests ranges of cases at once, a jump table with the cases outside it tested before it, an
// int whose cases share a byte tested on that byte once and dispatched on the other; else the
// case-table lookups of the run-time routines (?C?CCASE, ?C?ICASE, ?C?LCASE with the table after
// the call).
#include <algorithm>
#include <vector>

#include "codegen/codegen_dispatch.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/switch_dispatch.h"
#include "codegen/wide_values.h"
#include "module/segments.h"
#include "target/core.h"
#include "triples/triple_sets.h"

namespace {

constexpr int kByteValues = 256;
// Table lengths from which the entry offset is multiplied rather than added up.
constexpr int kMulFromThreeByteEntries = 85, kMulFromFourByteEntries = 64, kCarryFromTwoByteEntries = 128;

// The instructions of a jump table's dispatch, in bytes and cycles, for JumpTableCost.
constexpr SwitchCost kAddImmCost{2, 1};            // ADD A,#k
constexpr SwitchCost kRangeCheckCost{5, 4};        // CJNE A,#n,L; L: JNC default
constexpr SwitchCost kTableAddressCost{3, 2};      // MOV DPTR,#table
constexpr SwitchCost kTableJumpCost{1, 4};         // JMP @A+DPTR, then the entry's AJMP or LJMP
constexpr SwitchCost kDoubleCost{2, 1};            // ADD A,ACC
constexpr SwitchCost kPageCarryCost{4, 3};         // JNC M; INC DPH; M:
constexpr SwitchCost kTripleCost{3, 3};            // MOV R0,A; ADD A,R0; ADD A,R0
constexpr SwitchCost kMultiplyIntoDptrCost{10, 9}; // MOV B,#size; MUL AB; XCH A,DPH; ADD A,B; XCH A,DPH

struct SwitchCase {
    uint32_t value;
    uint16_t label;
    uint8_t byte;      // the byte the dispatch compares
    uint8_t flags;     // kCaseInRange, kCaseTestedBefore
    uint8_t rangeLast; // the last byte of the range the case lies in
};

// The label a CASE jumps to: its bound label triple's, else its own number.
uint16_t CaseLabel(const Triple &c) { return c.left ? c.left->value : c.value; }

// The cases, in the order of their dispatch bytes for a chosen form (the case routines read
// their table in value order), and the default label (the last CASE).
std::vector<SwitchCase> Cases(uint8_t form, uint16_t &defaultLabel) {
    std::vector<SwitchCase> cases;
    const Triple *c = Gen().current.right;
    for (; c && c->right; c = c->right)
        cases.push_back({c->CaseValue(), JumpLabel(CaseLabel(*c)), DispatchByte(c->CaseValue(), form), c->flags2,
                         static_cast<uint8_t>(c->RangeLast())});
    defaultLabel = c ? JumpLabel(CaseLabel(*c)) : 0;
    if (form)
        std::stable_sort(cases.begin(), cases.end(),
                         [](const SwitchCase &a, const SwitchCase &b) { return a.byte < b.byte; });
    return cases;
}

void Dispatch(uint8_t mnemonic, uint16_t label) {
    JumpTo(mnemonic, label);
    BuiltRec().flags |= kAsmSwitchDispatch;
}

void TableWord(uint8_t kind, uint16_t value) {
    StartOp(MN_DW);
    BuiltRec().op[0].value = value;
    SetOperand(kind);
    BuiltRec().flags |= kAsmSwitchDispatch;
}

void TableByte(uint8_t value) {
    StartOp(MN_DB);
    BuiltRec().op[0].value = value;
    SetOperand(OK_ABS_DIRECT);
}

enum class CaseKind { Byte, Int, Long };

// The table that the case routines read after their call: label and value per case, then DW 0
// and the default label.
void EmitCaseTable(const std::vector<SwitchCase> &cases, uint16_t defaultLabel, CaseKind kind) {
    for (const SwitchCase &c : cases) {
        TableWord(OK_LABEL, c.label);
        switch (kind) {
        case CaseKind::Byte: TableByte(static_cast<uint8_t>(c.value)); break;
        case CaseKind::Int: TableWord(OK_ABS_DIRECT, static_cast<uint16_t>(c.value)); break;
        case CaseKind::Long:
            TableWord(OK_ABS_DIRECT, static_cast<uint16_t>(c.value >> 16));
            TableWord(OK_ABS_DIRECT, static_cast<uint16_t>(c.value));
            break;
        }
    }
    TableWord(OK_ABS_DIRECT, 0);
    TableWord(OK_LABEL, defaultLabel);
}

// The case routine of the ROM model: plain, ROM(HUGE) ("X"), extended variant with ROM(HUGE) ("S").
void CallCaseRoutine(uint16_t plain, uint16_t huge, uint16_t extendedHuge) {
    uint16_t routine = plain;
    if (Opt.romModel == ROM_HUGE) routine = TargetCore().HasMxInstructions() ? extendedHuge : huge;
    CallRuntimeRoutine(routine);
}

// ADD8 A,#(what brings A from `adjust` to 0 at `value`); A counted from `adjust` so far.
void SubtractFrom(uint8_t &adjust, uint8_t value) {
    const uint8_t step = static_cast<uint8_t>(adjust - value);
    adjust = value;
    if (step) EmitImm(MN_ADD8, OK_A, step);
}

// One test of a compare chain: a case, or a range of cases of one label with the cases of other
// labels that lie inside it.
struct ChainTest {
    uint8_t first, last;
    uint16_t label;
    std::vector<SwitchCase> inside;
};

std::vector<ChainTest> ChainTests(const std::vector<SwitchCase> &cases) {
    std::vector<ChainTest> tests;
    for (size_t i = 0; i < cases.size();) {
        const SwitchCase &c = cases[i++];
        ChainTest test{c.byte, c.byte, c.label, {}};
        if (c.flags & kCaseInRange) {
            test.last = c.rangeLast;
            for (; i < cases.size() && cases[i].byte <= c.rangeLast; ++i)
                if (!(cases[i].flags & kCaseInRange)) test.inside.push_back(cases[i]);
        }
        tests.push_back(test);
    }
    return tests;
}

// One test: A brought to 0 at the case, then `jump` (xJZ to the case, xJNZ to the default for the
// test that falls into its case). A range first tests the cases inside it, then takes A to count
// from its first value: ADD A,#~(last - first) carries exactly when the value lies above the range
// (`jump` xJNC to the range, xJC to the default).
void EmitCompareRun(const ChainTest &t, uint8_t &adjust, uint8_t jump, uint16_t label) {
    for (const SwitchCase &c : t.inside) {
        SubtractFrom(adjust, c.byte);
        Dispatch(MN_XJZ, c.label);
    }
    SubtractFrom(adjust, t.first);
    if (t.last != t.first) {
        EmitImm(MN_ADD, OK_A, static_cast<uint8_t>(~(t.last - t.first)));
        adjust = static_cast<uint8_t>(t.last + 1);
    }
    Dispatch(jump, label);
}

// The cases one by one (a range at once); the test of the case whose code follows the dispatch
// (`fallLabel`) comes last and falls into it, else the chain ends in a jump to the default.
void EmitCompareChain(const std::vector<SwitchCase> &cases, uint16_t defaultLabel, uint16_t fallLabel) {
    std::vector<ChainTest> tests = ChainTests(cases);
    const auto falls =
        std::find_if(tests.rbegin(), tests.rend(), [&](const ChainTest &t) { return t.label == fallLabel; });
    const bool fallsThrough = fallLabel && falls != tests.rend();
    if (fallsThrough) std::rotate(std::prev(falls.base()), falls.base(), tests.end());
    uint8_t adjust = 0;
    for (size_t i = 0; i < tests.size(); ++i) {
        const ChainTest &t = tests[i];
        const bool ranged = t.last != t.first;
        if (fallsThrough && i + 1 == tests.size())
            EmitCompareRun(t, adjust, ranged ? MN_XJC : MN_XJNZ, defaultLabel);
        else
            EmitCompareRun(t, adjust, ranged ? MN_XJNC : MN_XJZ, t.label);
    }
    if (!fallsThrough) Dispatch(MN_XJMP, defaultLabel);
}

// Bytes per table entry and the jump of an entry, by ROM model.
int EntrySize(uint8_t &jump) {
    if (Opt.contiguousRom == ROM_D512K) {
        jump = MN_AJMP;
        return 3;
    }
    if (Opt.contiguousRom == ROM_D16M) {
        jump = MN_LJMP;
        return 4;
    }
    if (Opt.romModel == ROM_SMALL || Opt.romModel == ROM_COMPACT) {
        jump = MN_AJMP;
        return 2;
    }
    jump = MN_LJMP;
    return 3;
}

// How the entry offset from A (0 .. n-1) is added to DPTR, by entry size and table length.
enum class EntryOffset { Double, DoubleWithCarry, Triple, Quadruple, Multiply };

EntryOffset EntryOffsetOf(int size, int n) {
    switch (size) {
    case 2: return n >= kCarryFromTwoByteEntries ? EntryOffset::DoubleWithCarry : EntryOffset::Double;
    case 3: return n >= kMulFromThreeByteEntries ? EntryOffset::Multiply : EntryOffset::Triple;
    default: return n >= kMulFromFourByteEntries ? EntryOffset::Multiply : EntryOffset::Quadruple;
    }
}

// A * size added to DPTR through MUL AB.
void MultiplyIntoDptr(int size) {
    EmitImm(MN_MOV, OK_B, static_cast<uint16_t>(size));
    EmitOp(MN_MUL, OK_AB);
    EmitOp(MN_XCH, OK_A, OK_DPH);
    EmitOp(MN_ADD, OK_A, OK_B);
    EmitOp(MN_XCH, OK_A, OK_DPH);
}

// The cases flagged tested-before one by one, then the table over the others.
void EmitJumpTable(const std::vector<SwitchCase> &cases, uint16_t defaultLabel) {
    uint8_t adjust = 0;
    std::vector<SwitchCase> entries;
    for (const SwitchCase &c : cases) {
        if (!(c.flags & kCaseTestedBefore)) {
            entries.push_back(c);
            continue;
        }
        SubtractFrom(adjust, c.byte);
        Dispatch(MN_XJZ, c.label);
    }
    const uint8_t first = entries.front().byte;
    const int n = static_cast<int>(entries.back().byte) - first + 1;
    SubtractFrom(adjust, first);
    if (n != kByteValues) {
        const uint16_t next = NewCodeLabel();
        StartOp(MN_CJNE);
        SetOperandA();
        SetImmOperand(static_cast<uint16_t>(n));
        SetLabelOperand(next);
        BuiltRec().flags |= kAsmSwitchDispatch;
        DefineLabel(next);
        Dispatch(MN_XJNC, defaultLabel);
    }
    const uint16_t table = NewCodeLabel();
    StartMov();
    SetOperand(OK_DPTR);
    BuiltRec().op[1].value = table;
    SetOperand(OK_LABEL_IMMEDIATE);
    uint8_t jump = MN_LJMP;
    const int size = EntrySize(jump);
    switch (EntryOffsetOf(size, n)) {
    case EntryOffset::Double: EmitOp(MN_ADD, OK_A, OK_ACC); break;
    case EntryOffset::DoubleWithCarry: {
        EmitOp(MN_ADD, OK_A, OK_ACC);
        const uint16_t over = NewCodeLabel();
        JumpTo(MN_JNC, over);
        EmitOp(MN_INC, OK_DPH);
        DefineLabel(over);
        break;
    }
    case EntryOffset::Triple:
        EmitOp(MN_MOV, OK_R0, OK_A);
        EmitOp(MN_ADD, OK_A, OK_R0);
        EmitOp(MN_ADD, OK_A, OK_R0);
        break;
    case EntryOffset::Quadruple:
        EmitOp(MN_ADD, OK_A, OK_ACC);
        EmitOp(MN_ADD, OK_A, OK_ACC);
        break;
    case EntryOffset::Multiply: MultiplyIntoDptr(size); break;
    }
    EmitOp(MN_JMP, OK_AT_A_DPTR);
    BuiltRec().flags |= kAsmSwitchDispatch;
    DefineLabel(table);
    size_t k = 0;
    for (int v = first; v < first + n; ++v) {
        const bool hit = k < entries.size() && entries[k].byte == v;
        Dispatch(jump, hit ? entries[k].label : defaultLabel);
        if (hit) ++k;
    }
}

// The byte in A: the form the register rounds chose, else the case routine. The label of the code
// right after the dispatch, which a compare chain may fall into (none while stubs that drop
// pushed values are to follow the dispatch).
void SelectSwitchDispatch(const std::vector<SwitchCase> &cases, uint16_t defaultLabel) {
    const uint8_t form = Gen().current.space;
    const Triple &next = Gen().next;
    const bool labelFollows = IsLabel(next.op) && !DropStubsPending() && JumpLabel(next.value) == next.value;
    if (form & kSwitchCompareChain) return EmitCompareChain(cases, defaultLabel, labelFollows ? next.value : 0);
    if (form & kSwitchJumpTable) return EmitJumpTable(cases, defaultLabel);
    CallCaseRoutine(RT_CCASE, RT_CCASEX, RT_CCASES);
    EmitCaseTable(cases, defaultLabel, CaseKind::Byte);
}

// An int whose cases share one byte: that byte compared once (a high byte 0 of an unsigned char
// widened needs no test), then the other byte dispatched.
void DispatchOnOtherByte(const std::vector<SwitchCase> &cases, uint16_t defaultLabel) {
    const Triple *value = Gen().current.left;
    const bool sharedHigh = (Gen().current.space & kSwitchSharedHigh) != 0;
    constexpr int kHighByteShift = 8;
    const uint8_t shared =
        static_cast<uint8_t>(sharedHigh ? cases.front().value >> kHighByteShift : cases.front().value);
    if (!(sharedHigh && shared == 0 && IsByteSizedOperand(value))) {
        LoadAccPart(value, sharedHigh ? Part::High : Part::Low);
        uint8_t adjust = 0;
        SubtractFrom(adjust, shared);
        Dispatch(MN_XJNZ, defaultLabel);
    }
    LoadAccPart(value, sharedHigh ? Part::Low : Part::High);
    SelectSwitchDispatch(cases, defaultLabel);
}

} // namespace

SwitchCost JumpTableCost(int entries, bool subtracts) {
    uint8_t jump = MN_LJMP;
    const int size = EntrySize(jump);
    SwitchCost cost{size * entries, 0};
    auto add = [&cost](SwitchCost c) {
        cost.bytes += c.bytes;
        cost.cycles += c.cycles;
    };
    add(kTableAddressCost);
    add(kTableJumpCost);
    if (subtracts) add(kAddImmCost);
    if (entries != kByteValues) add(kRangeCheckCost);
    switch (EntryOffsetOf(size, entries)) {
    case EntryOffset::Double: add(kDoubleCost); break;
    case EntryOffset::DoubleWithCarry:
        add(kDoubleCost);
        add(kPageCarryCost);
        break;
    case EntryOffset::Triple: add(kTripleCost); break;
    case EntryOffset::Quadruple:
        add(kDoubleCost);
        add(kDoubleCost);
        break;
    case EntryOffset::Multiply: add(kMultiplyIntoDptrCost); break;
    }
    return cost;
}

void GenSwitch() {
    const Triple &t = Gen().current;
    const uint8_t form = t.space & kSwitchFormBits;
    uint16_t defaultLabel = 0;
    const std::vector<SwitchCase> cases = Cases(form, defaultLabel);
    if (cases.empty()) return Dispatch(MN_XJMP, defaultLabel);
    switch (t.column) {
    case TC_LONG:
    case TC_ULONG:
        PlaceLongArg();
        CallCaseRoutine(RT_LCASE, RT_LCASEX, RT_LCASES);
        return EmitCaseTable(cases, defaultLabel, CaseKind::Long);
    case TC_INT:
    case TC_UINT:
        if (form & (kSwitchSharedLow | kSwitchSharedHigh)) return DispatchOnOtherByte(cases, defaultLabel);
        if (IsThroughPointer(t.left)) {
            // Read through its pointer register: the high byte first, on to B.
            LoadAccPart(t.left, Part::High);
            EmitOp(MN_MOV, OK_B, OK_A);
            LoadAccPart(t.left, Part::Low);
        } else {
            StartMov();
            SetOperandA();
            LoadLowByte(t.left);
            StartMov();
            SetOperand(OK_B);
            LoadHighByte(t.left);
        }
        CallCaseRoutine(RT_ICASE, RT_ICASEX, RT_ICASES);
        return EmitCaseTable(cases, defaultLabel, CaseKind::Int);
    case TC_CHAR:
    case TC_UCHAR: LoadAccPart(t.left, Part::Only); return SelectSwitchDispatch(cases, defaultLabel);
    default: return ReportAsmGenError();
    }
}
