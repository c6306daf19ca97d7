// Switch statements: the case-table lookups of the run-time routines (?C?CCASE, ?C?ICASE,
// ?C?LCASE with the table after the call), and, for char values, the jump table and the
// compare chain that the register rounds chose.
#include <algorithm>
#include <vector>

#include "codegen/codegen_dispatch.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "module/segments.h"
#include "target/core.h"
#include "triples/triple_sets.h"

namespace {

constexpr int kByteValues = 256;
// Table lengths from which the entry offset is multiplied rather than added up.
constexpr int kMulFromThreeByteEntries = 85, kMulFromFourByteEntries = 64, kCarryFromTwoByteEntries = 128;

struct Case {
    uint32_t value;
    uint16_t label;
};

// The label a CASE jumps to: its bound label triple's, else its own number.
uint16_t CaseLabel(const Triple &c) { return c.left ? c.left->value : c.value; }

// The cases in value order and the default label (the last CASE).
std::vector<Case> Cases(uint16_t &defaultLabel) {
    std::vector<Case> cases;
    const Triple *c = Gen().current.right;
    for (; c && c->right; c = c->right) cases.push_back({c->CaseValue(), JumpLabel(CaseLabel(*c))});
    defaultLabel = c ? JumpLabel(CaseLabel(*c)) : 0;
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
void EmitCaseTable(const std::vector<Case> &cases, uint16_t defaultLabel, CaseKind kind) {
    for (const Case &c : cases) {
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

void EmitCompareChain(const std::vector<Case> &cases, uint16_t defaultLabel) {
    uint8_t adjust = 0;
    for (const Case &c : cases) {
        SubtractFrom(adjust, static_cast<uint8_t>(c.value));
        Dispatch(MN_XJZ, c.label);
    }
    Dispatch(MN_XJMP, defaultLabel);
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

// A * size added to DPTR through MUL AB.
void MultiplyIntoDptr(int size) {
    EmitImm(MN_MOV, OK_B, static_cast<uint16_t>(size));
    EmitOp(MN_MUL, OK_AB);
    EmitOp(MN_XCH, OK_A, OK_DPH);
    EmitOp(MN_ADD, OK_A, OK_B);
    EmitOp(MN_XCH, OK_A, OK_DPH);
}

void EmitJumpTable(const std::vector<Case> &cases, uint16_t defaultLabel) {
    std::vector<Case> sorted = cases;
    for (Case &c : sorted) c.value &= 0xFF;
    std::sort(sorted.begin(), sorted.end(), [](const Case &a, const Case &b) { return a.value < b.value; });
    const uint8_t first = static_cast<uint8_t>(sorted.front().value);
    const int n = static_cast<int>(sorted.back().value) - first + 1;
    uint8_t adjust = 0;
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
    if (size == 2) {
        EmitOp(MN_ADD, OK_A, OK_ACC);
        if (n >= kCarryFromTwoByteEntries) {
            const uint16_t over = NewCodeLabel();
            JumpTo(MN_JNC, over);
            EmitOp(MN_INC, OK_DPH);
            DefineLabel(over);
        }
    } else if (size == 3) {
        if (n >= kMulFromThreeByteEntries) {
            MultiplyIntoDptr(3);
        } else {
            EmitOp(MN_MOV, OK_R0, OK_A);
            EmitOp(MN_ADD, OK_A, OK_R0);
            EmitOp(MN_ADD, OK_A, OK_R0);
        }
    } else if (n >= kMulFromFourByteEntries) {
        MultiplyIntoDptr(4);
    } else {
        EmitOp(MN_ADD, OK_A, OK_ACC);
        EmitOp(MN_ADD, OK_A, OK_ACC);
    }
    EmitOp(MN_JMP, OK_AT_A_DPTR);
    BuiltRec().flags |= kAsmSwitchDispatch;
    DefineLabel(table);
    size_t k = 0;
    for (int v = first; v < first + n; ++v) {
        const bool hit = k < sorted.size() && static_cast<int>(sorted[k].value) == v;
        Dispatch(jump, hit ? sorted[k].label : defaultLabel);
        if (hit) ++k;
    }
}

// Chars: the value in A, then the form the register rounds chose, else the case routine.
void SelectSwitchDispatch(const std::vector<Case> &cases, uint16_t defaultLabel) {
    const uint8_t flags = Gen().current.flags;
    if (flags & kSwitchCompareChain) return EmitCompareChain(cases, defaultLabel);
    if (flags & kSwitchJumpTable) return EmitJumpTable(cases, defaultLabel);
    CallCaseRoutine(RT_CCASE, RT_CCASEX, RT_CCASES);
    EmitCaseTable(cases, defaultLabel, CaseKind::Byte);
}

} // namespace

void GenSwitch() {
    const Triple &t = Gen().current;
    uint16_t defaultLabel = 0;
    const std::vector<Case> cases = Cases(defaultLabel);
    if (cases.empty()) return Dispatch(MN_XJMP, defaultLabel);
    switch (t.column) {
    case TC_LONG:
    case TC_ULONG:
        PlaceLongArg();
        CallCaseRoutine(RT_LCASE, RT_LCASEX, RT_LCASES);
        return EmitCaseTable(cases, defaultLabel, CaseKind::Long);
    case TC_INT:
    case TC_UINT:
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
