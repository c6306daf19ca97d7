#include "backend/compile_function.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/work_files.h"
#include "codegen/asm_builder.h"
#include "codegen/asm_gen.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "module/segments.h"
#include "peephole/block_opt.h"
#include "peephole/common_code.h"
#include "peephole/dead_instructions.h"
#include "peephole/peephole_release.h"
#include "peephole/push_pop.h"
#include "symbols/types.h"
#include "target/codegen_props.h"

namespace {

// The registers the caller reads after the function returns; `interrupt` is the function's
// interrupt number from its code generation (kNoInterruptNumber for a plain one). A returned type
// without a column of its own counts as every register.
RegMask ExitLive(const Symbol *f, uint8_t interrupt) {
    const TypeRec *returned = f && f->type ? f->type->base : nullptr;
    const uint8_t column = ColumnOfType(returned);
    if (column == TC_VOID && returned && returned->kind != TK_VOID) return kRegAll;
    return ExitLiveMask(column, f && f->sclass == SC_ALIEN, interrupt != kNoInterruptNumber);
}

// Code generation of the function and the peephole passes over its finished list; its
// register-modification mask goes into its type and its list.
void GenerateFunctionCode(BackEndFunction &fn, FunctionCode &code) {
    BeginFunctionCode(code, fn.name, fn.codeSegment, fn.level, static_cast<uint8_t>(fn.header.bank & 3));
    CodegenWork work{&code};
    AsmGenFunction(fn, work);
    AsmRec *list = code.list->first;
    if (Opt.optimizeLevel >= kFirstPushPopLevel) CombinePushPop(list, code.released.modifyMask);
    if (Opt.optimizeLevel >= kFirstBlockLevel) OptimizeBlocks(list, ExitLive(fn.function, work.function.interrupt));
    if (Opt.optimizeLevel >= kFirstLocalFactoringLevel) FactorLocalCode(list);
    const RegMask mask = static_cast<RegMask>(code.released.modifyMask | kRegKnown);
    if (fn.function && fn.function->type) fn.function->type->regMask = mask;
    EndFunctionCode(code, mask);
}

} // namespace

bool CompileFunction(BackEndFunction &fn, FunctionCode &code) {
    RestoreFunctionSettings(fn, code.rec);
    SetLongProps();
    if (!ReadFunctionTriples(fn)) {
        ReleaseFunctionTriples(fn);
        return false;
    }
    if (OptimiseFunction(fn) && CodegenEnabled) GenerateFunctionCode(fn, code);
    MarkOverlayDataFlag(code.rec, fn.name);
    *code.entry = code.rec;
    ReleaseFunctionTriples(fn);
    if (Opt.debug && !Opt.plainObject) SetReentrantLocalSpaces(fn.Frame());
    return true;
}

CompiledModule CompileFunctions() {
    CompiledModule module;
    if (!IntermediateFile) return module;
    std::fflush(IntermediateFile);
    std::fseek(IntermediateFile, 0, SEEK_SET);
    BackEndFunction fn;
    ResetModuleCode();
    ResetRuntimeHelpers();
    // The buffer of released records passes from function to function (the intake empties it
    // after every instruction): grown once, it spares each function its allocations.
    std::vector<AsmRec> releaseBuffer;
    while (ReadFuncHeader(IntermediateFile, fn.header)) {
        FunctionCode code;
        code.entry = NewFuncRec(fn.header.function);
        code.rec = *code.entry;
        code.released.records = std::move(releaseBuffer);
        const bool compiled = CompileFunction(fn, code);
        releaseBuffer = std::move(code.released.records);
        releaseBuffer.clear();
        module.floatUsed = module.floatUsed || code.floatUsed;
        if (!compiled) break;
        fn = BackEndFunction{};
    }
    // Later passes append to the work file no more; leave it at its end as the writer did.
    std::fseek(IntermediateFile, 0, SEEK_END);
    return module;
}

void FactorModuleCode() {
    std::vector<CodeFunction51> &functions = ModuleCode51();
    uint8_t highest = 0;
    for (const CodeFunction51 &fn : functions) highest = std::max(highest, fn.optimizeLevel);
    if (highest < kFirstModuleFactoringLevel || !CanAddSegment()) return;
    std::vector<FactoredFunction> factored;
    for (size_t i = 0; i < functions.size(); ++i) {
        ModuleEncoder51().SizeFunction(functions[i], static_cast<int>(i), true);
        factored.push_back(FactoredFunction{functions[i].first, functions[i].optimizeLevel, functions[i].bank});
    }
    CommonCodeFunction made;
    if (!FactorCommonCode(factored, made)) return;
    CodeFunction51 common;
    common.first = made.first;
    common.last = made.last;
    common.name = made.name;
    common.segment = static_cast<uint16_t>(NewCodeSegment() | kSegRefBit);
    common.optimizeLevel = highest;
    common.bank = made.bank;
    common.sharedCode = true;
    functions.insert(functions.begin(), common);
}
