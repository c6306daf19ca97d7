/*
 * Keeps the module's functions in one vector beside a single encoder, and passes the records
 * released by the peephole through that encoder into the current function's list.
 * BeginFunctionCode appends the entry, TakeReleasedCode fills it, and EndFunctionCode stores the
 * register mask in it. The remaining functions read the linked lists to find interrupt numbers and
 * work out vector addresses.
 */
#include "objout/code_intake.h"

#include <memory>

namespace {

constexpr uint16_t kFirstVector = 3; // address of interrupt vector 0 above the vector base
constexpr int kPsocRows = 32;
constexpr uint16_t kSystemVectorBase = 256;
constexpr uint16_t kSystemVectorStep = 8;

std::vector<CodeFunction51> Functions;
std::unique_ptr<Omf51Encoder> Encoder;

// What the FuncRec learns from each linked record; the code offset grows by its size.
void NoteLinked(FunctionCode &code, AsmRec *linked) {
    if (!linked) return;
    FuncRec &f = code.rec;
    if (!f.firstOp) f.firstOp = linked;
    // Added before the switch, so the size stored at LEAVE includes the LEAVE record's own size.
    code.released.codeOffset += linked->size;
    switch (linked->mnemonic) {
    case MN_LAB:
        if (!f.firstLabel) f.firstLabel = linked;
        break;
    case MN_LINE:
        if (!f.firstLine) f.firstLine = linked;
        break;
    case MN_LEAVE:
        f.leaveRec = linked;
        f.codeSize = code.released.codeOffset;
        break;
    default: break;
    }
}

} // namespace

void ResetModuleCode() {
    Functions.clear();
    Encoder = std::make_unique<Omf51Encoder>(EncodeTargetFromControls());
}

std::vector<CodeFunction51> &ModuleCode51() { return Functions; }

Omf51Encoder &ModuleEncoder51() {
    if (!Encoder) ResetModuleCode();
    return *Encoder;
}

void BeginFunctionCode(FunctionCode &code, const char *name, uint16_t segment, uint8_t level, uint8_t bank) {
    // Must come before the push: creating the encoder on demand clears Functions, which would
    // leave code.list dangling.
    ModuleEncoder51();
    CodeFunction51 fn;
    fn.symbol = code.rec.function;
    fn.name = name;
    fn.segment = segment;
    fn.optimizeLevel = level;
    fn.bank = bank;
    Functions.push_back(fn);
    code.list = &Functions.back();
}

void EndFunctionCode(FunctionCode &code, RegMask mask) { code.list->regMask = mask; }

void TakeReleasedCode(FunctionCode &code) {
    if (code.list) {
        // The function's index is its position in the vector, the same number that sizing and
        // emission later pass to the encoder.
        const int index = static_cast<int>(code.list - Functions.data());
        for (const AsmRec &rec : code.released.records)
            NoteLinked(code, ModuleEncoder51().Append(rec, *code.list, index));
    }
    code.released.records.clear();
}

bool FunctionHasNoLines(const Symbol *function) {
    for (const FuncRec *f = FuncRecHead; f; f = f->next)
        if (f->function == function) return f->flags & kFuncNoLines;
    return false;
}

int InterruptOf(const CodeFunction51 &fn) {
    // Deleted records between the first record and INT are skipped, so a deletion there does not
    // hide the interrupt.
    const AsmRec *second = fn.first ? fn.first->next : nullptr;
    while (second && IsDeleted(*second)) second = second->next;
    return second && second->mnemonic == MN_INT ? second->op[0].value : kNoInterrupt;
}

std::vector<PsocRow> PsocTable() {
    std::vector<PsocRow> rows;
    if (!Opt.psoc) return rows;
    const CodeFunction51 *byNumber[kPsocRows] = {};
    for (const CodeFunction51 &fn : Functions) {
        const int number = InterruptOf(fn);
        // The range test also drops kNoInterrupt (-1). If two functions serve one number, the one
        // compiled first keeps the row.
        if (number >= 0 && number < kPsocRows && !byNumber[number]) byNumber[number] = &fn;
    }
    for (int number = 0; number < kPsocRows; ++number)
        if (byNumber[number]) rows.push_back(PsocRow{number, byNumber[number]});
    return rows;
}

// Number 5 gives 3 + 2 * 5 = 13.
uint16_t PsocRowAddress(int number) { return static_cast<uint16_t>(kFirstVector + kPsocRowSize * number); }

uint16_t VectorAddress(int interrupt) {
    // With an interval of 8 and a base of 0, interrupt 1 gives 8 * 1 + 0 + 3 = 11.
    return static_cast<uint16_t>(Opt.interval * interrupt + Opt.intVectorBase + kFirstVector);
}

uint16_t SystemVectorAddress(int vector) {
    return static_cast<uint16_t>(kSystemVectorBase + kSystemVectorStep * vector);
}
