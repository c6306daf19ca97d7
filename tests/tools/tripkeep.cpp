// tripkeep [--after=jumps|--after=locations|--after=code|--after=sizing|--after=coverage] DUMP SOURCE [CONTROLS...]: compiles
// SOURCE in-process up to the end of the parse pass, then writes the intermediate work file, as
// tripdump prints it, to DUMP (a test tool). With --after, the back end runs too and DUMP gets
// each function's triples as it holds them after the first jump optimisation, or after the
// optimiser has given the location codes, or (code) every instruction record handed to the
// object output followed by the register mask stored in each function's type and the module's
// externals; or (sizing) every function's instruction list as the object output's sizing leaves
// it, after the module-wide common-code factoring (the common-code function first); or (coverage) the cells of the plain-8051 dispatch table that code generation
// called, one "HANDLER n" or "CAST n" line per cell (n its index in the table), in index order,
// which codegen_coverage reads; in the 80C251 modes the cells of the 80C251 table instead
// ("HANDLER251 n", "CAST251 n"), "PLAIN251 n", "PLAINCAST251 n" for each of them whose
// handler ran the plain table's handler of its cell at least once (its 80C251 form not applying),
// and "OWN251 n", "OWNCAST251 n" for each whose handler was called more often than it fell back
// to the plain table's (so ran its own 80C251 form at least once). The compiler's console output
// goes to stdout as usual; the work files are removed afterwards. It runs the same start and front-end passes as tamsk.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "asmdump_format.h"
#include "backend/compile_function.h"
#include "base/diagnostics.h"
#include "base/work_files.h"
#include "codegen/asm_builder.h"
#include "codegen/codegen_dispatch.h"
#include "driver/passes.h"
#include "module/segments.h"
#include "objout/code_intake.h"
#include "objout/object_output.h"
#include "optimiser/back_end.h"
#include "optimiser/func_rec.h"
#include "peephole/peephole_release.h"
#include "target/core.h"
#include "tripdump_format.h"

namespace {

std::string BackEndDump;
BackEndStage DumpStage = BackEndStage::Jumps;
bool DumpCode = false;
bool DumpSized = false;
bool DumpCoverage = false;
using Cell = std::pair<bool, uint16_t>; // (conversion cell, index)
std::set<Cell> ReachedCells;            // of table 3
std::map<Cell, int> Calls251;           // table-1 cells: how often each was called
std::map<Cell, int> PlainIn251;         // and how often the plain table's handler of it ran

// In an 80C251 compilation a plain-table cell is called by an 80C251 handler whose form does not
// apply, or for a cell the 80C251 table leaves to the plain one.
void NoteCell(const CodegenTable &table, bool cast, uint16_t index) {
    if (&table == &CodegenTable251())
        ++Calls251[{cast, index}];
    else if (&table == &CodegenTable51() && TargetCore().Port() == CorePort::Mcs251)
        ++PlainIn251[{cast, index}];
    else if (&table == &CodegenTable51())
        ReachedCells.insert({cast, index});
}

// A table-1 cell ran its own 80C251 form when it was called more often than it fell back.
std::string FormatReachedCells() {
    std::string s;
    auto line = [&s](bool cast, const char *castWord, const char *handlerWord, uint16_t index) {
        s += std::string(cast ? castWord : handlerWord) + " " + std::to_string(index) + "\n";
    };
    for (const auto &[cast, index] : ReachedCells) line(cast, "CAST", "HANDLER", index);
    for (const auto &[cell, calls] : Calls251) line(cell.first, "CAST251", "HANDLER251", cell.second);
    const CodegenTable &t1 = CodegenTable251();
    for (const auto &[cell, plain] : PlainIn251)
        if ((cell.first ? t1.casts : t1.handlers)[cell.second] != DefaultCodegenHandler)
            line(cell.first, "PLAINCAST251", "PLAIN251", cell.second);
    for (const auto &[cell, calls] : Calls251) {
        const auto fallbacks = PlainIn251.find(cell);
        if (fallbacks == PlainIn251.end() || fallbacks->second < calls)
            line(cell.first, "OWNCAST251", "OWN251", cell.second);
    }
    return s;
}

void DumpRecord(const AsmRec &rec) { BackEndDump += FormatAsmRec(rec); }

// The module's externals, in the order they were declared.
void DumpExternals() {
    for (int i = 0; i < ExternalCount; ++i) BackEndDump += std::string("EXTERN ") + Externals[i]->name + "\n";
}

void DumpRegisterMasks() {
    for (FuncRec *f = FuncRecHead; f; f = f->next) {
        if (!f->function || !f->function->type) continue;
        char line[96];
        std::snprintf(line, sizeof line, "REGMASK %s %04X\n", WrittenName(f->function), f->function->type->regMask);
        BackEndDump += line;
    }
}

void DumpFunction(const BackEndFunction &fn, BackEndStage stage) {
    if (DumpCode || DumpSized || DumpCoverage || stage != DumpStage) return;
    BackEndDump += std::string("FUNCTION ") + (fn.function ? WrittenName(fn.function) : "?") + "\n";
    BackEndDump += FormatFunctionTriples(fn.triples);
}

void DumpSizedCode() {
    FactorModuleCode();
    ObjectModule51 module;
    SizeCode51(module);
    for (const CodeFunction51 &fn : ModuleCode51())
        for (const AsmRec *rec = fn.first; rec; rec = rec->next)
            if (!IsDeleted(*rec)) BackEndDump += FormatAsmRec(*rec);
}

std::vector<uint8_t> ReadWhole(const char *name) {
    std::vector<uint8_t> bytes;
    FILE *f = std::fopen(name, "rb");
    if (!f) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

} // namespace

int main(int argc, char **argv) {
    bool backEnd = false;
    if (argc > 1 && std::strncmp(argv[1], "--after=", 8) == 0) {
        backEnd = true;
        DumpStage = std::strcmp(argv[1] + 8, "locations") == 0 ? BackEndStage::Locations : BackEndStage::Jumps;
        DumpCode = std::strcmp(argv[1] + 8, "code") == 0;
        DumpSized = std::strcmp(argv[1] + 8, "sizing") == 0;
        DumpCoverage = std::strcmp(argv[1] + 8, "coverage") == 0;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 3) {
        std::fputs("usage: tripkeep [--after=jumps|--after=locations|--after=code|--after=sizing|--after=coverage] "
                   "DUMP SOURCE "
                   "[CONTROLS...]\n",
                   stderr);
        return 2;
    }
    const char *dumpName = argv[1];
    argv[1] = argv[0]; // the compiler sees "tripkeep SOURCE CONTROLS..."
    ++argv;
    --argc;
    StartRun(argc, argv);
    FrontEndPasses();
    if (IntermediateFile) std::fflush(IntermediateFile);
    std::string dump;
    if (backEnd) {
        ObserveBackEnd = DumpFunction;
        if (DumpCode) ObserveRelease = DumpRecord;
        CodegenEnabled = DumpCode || DumpSized || DumpCoverage;
        if (DumpCoverage) ObserveDispatch = NoteCell;
        if (ErrorCount == 0) CompileFunctions();
        if (DumpCode) {
            DumpRegisterMasks();
            DumpExternals();
        }
        if (DumpSized && ErrorCount == 0) DumpSizedCode();
        dump = DumpCoverage ? FormatReachedCells() : BackEndDump;
    } else {
        dump = FormatIntermediate(ReadWhole(WorkFileNames[WF_INTERMEDIATE]));
    }
    RemoveWorkFiles();
    FILE *out = std::fopen(dumpName, "w");
    if (!out) {
        std::perror(dumpName);
        return 1;
    }
    std::fputs(dump.c_str(), out);
    std::fclose(out);
    std::fflush(stdout);
    return ErrorCount ? 2 : (WarningCount ? 1 : 0);
}
