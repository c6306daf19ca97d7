#include "objout/code_intake.h"

#include <memory>

#include "optimiser/func_rec.h"

uint32_t CurrentCodeOffset = 0;

namespace {

std::vector<CodeFunction51> Functions;
std::unique_ptr<Omf51Encoder> Encoder;

// What the FuncRec learns from each linked record.
void NoteLinked(AsmRec *linked) {
    if (!linked) return;
    FuncRec &f = CurrentFuncRec;
    if (!f.firstOp) f.firstOp = linked;
    CurrentCodeOffset += linked->size;
    switch (linked->mnemonic) {
    case MN_LAB:
        if (!f.firstLabel) f.firstLabel = linked;
        break;
    case MN_LINE:
        if (!f.firstLine) f.firstLine = linked;
        break;
    case MN_LEAVE:
        f.leaveRec = linked;
        f.codeSize = CurrentCodeOffset;
        break;
    default: break;
    }
}

} // namespace

void ResetModuleCode() {
    Functions.clear();
    Encoder = std::make_unique<Omf51Encoder>(EncodeTargetFromControls());
    CurrentCodeOffset = 0;
}

std::vector<CodeFunction51> &ModuleCode51() { return Functions; }

Omf51Encoder &ModuleEncoder51() {
    if (!Encoder) ResetModuleCode();
    return *Encoder;
}

void BeginFunctionCode(const char *name, uint16_t segment, uint8_t level, uint8_t bank) {
    ModuleEncoder51();
    CodeFunction51 fn;
    fn.name = name;
    fn.segment = segment;
    fn.optimizeLevel = level;
    fn.bank = bank;
    Functions.push_back(fn);
    CurrentCodeOffset = 0;
}

void AppendOp51(const AsmRec &rec) {
    if (Functions.empty()) return;
    const int index = static_cast<int>(Functions.size()) - 1;
    NoteLinked(ModuleEncoder51().Append(rec, Functions.back(), index));
}

// The encoder selects the extended path's forms from the controls, so both paths take a record
// in the same way.
void AppendOp(const AsmRec &rec) { AppendOp51(rec); }
