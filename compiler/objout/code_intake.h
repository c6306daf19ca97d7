// The object output's intake of the instruction records the peephole releases: each function's
// records are encoded once (pass 1 of the OMF-51 encoder) and linked into the function's
// instruction list, and the function's FuncRec learns its first instruction, LEAVE record, size
// and first label and line records.
#pragma once
#include <cstdint>
#include <vector>

#include "module/function_records.h"
#include "objout/omf51_encoder.h"
#include "peephole/peephole_release.h"
#include "target/asm_rec.h"
#include "target/registers.h"

// One function's code on its way through the back end, made by CompileFunctions and handed to each
// stage: the working copy of its FuncRec (copied over its entry in the module's FuncRec list when
// the function is done), from BeginFunctionCode on its instruction list for the encoder (the
// last entry of ModuleCode51, valid until the next function begins; without it the intake takes
// nothing), the peephole's hand-over: the records it released and the registers they modify
// since the function's ENTER, and the code offset the intake has reached with them; and whether
// the code generator called a floating-point routine for it.
struct FunctionCode {
    FuncRec *entry = nullptr;
    FuncRec rec{};
    CodeFunction51 *list = nullptr;
    ReleasedCode released;
    bool floatUsed = false;
};

// A new module: forgets the functions' code and makes a new encoder from the controls.
void ResetModuleCode();
// The function whose records follow (its name, code segment reference, level and bank; the
// symbol is its FuncRec's): its list joins the module.
void BeginFunctionCode(FunctionCode &code, const char *name, uint16_t segment, uint8_t level, uint8_t bank);
// The function's code is complete: its register-modification mask goes into its list.
void EndFunctionCode(FunctionCode &code, RegMask mask);
// Takes the records the peephole has released for the function, in their order: each is encoded
// and linked into its list (the encoder selects the extended path's forms from the controls, so
// both paths take a record in the same way), and the list of released records is emptied.
void TakeReleasedCode(FunctionCode &code);

// The module's functions in the order they were compiled, and their encoder.
std::vector<CodeFunction51> &ModuleCode51();
Omf51Encoder &ModuleEncoder51();

// Whether a function's line records give no line numbers (its FuncRec says so).
bool FunctionHasNoLines(const Symbol *function);

// The interrupt number of an interrupt function (its second record is INT), else kNoInterrupt.
constexpr int kNoInterrupt = -1;
int InterruptOf(const CodeFunction51 &fn);
// Address of the jump at an interrupt's vector: INTERVAL times the number, above the vector base
// and the reset jump.
uint16_t VectorAddress(int interrupt);
// The system vectors a function may be declared with (_syscall_ n), each a jump to its function
// at 256 + 8 * n.
constexpr int kSystemVectors = 32;
uint16_t SystemVectorAddress(int vector);

// The PSOC vector table (PSOC control), which takes the place of the vectors' jumps: for every
// interrupt number below 32 that a function of the module serves, a row of two bytes at
// 3 + 2 * number holding the address of the function's code (low byte first).
struct PsocRow {
    int number;
    const CodeFunction51 *function;
};
constexpr uint16_t kPsocRowSize = 2;
// The rows in use in the order of their numbers; none without PSOC.
std::vector<PsocRow> PsocTable();
uint16_t PsocRowAddress(int number);
