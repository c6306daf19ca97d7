// The compiler's main program: run set-up, work files, the passes in order, completion and exit.
#pragma once
#include <cstdint>
#include <cstdio>

#include "tamsk.h"

extern char ProductLine[16];        // "TAMSK COMPILER" or "TAMSKX COMPILER"
extern const char *FileVersion;
extern const char *LegalCopyright;
extern char RunDate[13];            // %m/%d/%Y
extern char RunTime[9];             // hh:mm:ss
extern char WorkDir[262];           // work folder, ending in '/'

// Work files, in creation order.
enum WorkFileIndex { WF_EXPANDED = 0, WF_INTERMEDIATE = 1, WF_CONSTINIT = 2, WF_RAMINIT = 3, WF_COUNT = 4 };
extern char WorkFileNames[WF_COUNT][4096];

// Label tables: the code segment of each label number, and its address (preset to 0xFF bytes).
constexpr size_t kLabelTableBytes = 32 * 1024;
extern uint16_t *LabelSegments;
extern uint16_t *LabelAddresses;

// The module's global symbol list, built at the end of the parse pass.
extern Symbol *GlobalSymbols;

int TamskMain(int argc, char **argv);

void SetWorkDir();
void CreateWorkFile(char *buffer);
void CreateWorkFiles();
void RemoveWorkFiles();
void ReportCompletion();
void SelectVariant(const char *programPath);
void PrintBanner();
void ParsePass();
void BackEndPass();

// Floating-point conditions: sub-codes and their texts; error 246 "floating point error (%s)".
enum FloatCondition {
    FPE_INVALID_OP, FPE_DENORMAL, FPE_DIV_ZERO, FPE_OVERFLOW_, FPE_UNDERFLOW_, FPE_INEXACT,
    FPE_UNEMULATED, FPE_SQRT_NEG, FPE_STACK_OVERFLOW, FPE_STACK_UNDERFLOW, FPE_EXPLICIT
};
const char *FloatConditionText(int subCode);
void FloatErrorHandler(int signal, int subCode);
// Reports the floating-point conditions raised since the last call (after constant folding).
void CheckFloatStatus();

// Register-usage file.
void ReadRegFile(FILE *file);
void ReadRegFileFor(Symbol *function, FILE *file);
uint16_t ConvertRegMask(uint32_t value);
