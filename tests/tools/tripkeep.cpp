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
// ("HANDLER251 n", "CAST251 n"), and "PLAIN251 n", "PLAINCAST251 n" for each of them whose
// handler ran the plain table's handler of its cell at least once (its 80C251 form not applying). The compiler's console output goes to stdout as usual; the work files are removed
// afterwards. It runs the same start and front-end passes as tamsk.
#include <cstdio>
#include <cstring>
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
std::set<std::pair<bool, uint16_t>> ReachedCells;    // (conversion cell, index) of table 3
std::set<std::pair<bool, uint16_t>> Reached251Cells; // the same of table 1
std::set<std::pair<bool, uint16_t>> PlainIn251Cells; // table-1 cells whose handler fell back

// In an 80C251 compilation a plain-table cell is called by an 80C251 handler whose form does not
// apply, or for a cell the 80C251 table leaves to the plain one.
void NoteCell(const CodegenTable &table, bool cast, uint16_t index) {
    if (&table == &CodegenTable251())
        Reached251Cells.insert({cast, index});
    else if (&table == &CodegenTable51() && TargetCore().Port() == CorePort::Mcs251)
        PlainIn251Cells.insert({cast, index});
    else if (&table == &CodegenTable51())
        ReachedCells.insert({cast, index});
}

std::string FormatReachedCells() {
    std::string s;
    auto lines = [&s](const std::set<std::pair<bool, uint16_t>> &cells, const char *cast, const char *handler) {
        for (const auto &[isCast, index] : cells)
            s += std::string(isCast ? cast : handler) + " " + std::to_string(index) + "\n";
    };
    lines(ReachedCells, "CAST", "HANDLER");
    lines(Reached251Cells, "CAST251", "HANDLER251");
    for (const auto &[cast, index] : PlainIn251Cells) {
        const CodegenTable &t1 = CodegenTable251();
        if ((cast ? t1.casts : t1.handlers)[index] != DefaultCodegenHandler)
            s += std::string(cast ? "PLAINCAST251 " : "PLAIN251 ") + std::to_string(index) + "\n";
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
