// The compiler's main program: run set-up, work files, the passes in order, completion and exit.
#pragma once
#include <cstdint>

int TamskMain(int argc, char **argv);

// The start of a run: work folder, variant and banner, invocation and its controls, work files
// and the time of the run.
void StartRun(int argc, char **argv);
// The preprocessor pass and the parse pass.
void FrontEndPasses();

// Creates the work files and the label tables.
void CreateWorkFiles();
// Opens the preprocessor listing (PREPRINT) and work files 2 to 4.
void OpenWorkFiles();
void ParsePass();
// Answers the flags of the module header's model byte (floating point used).
uint8_t BackEndPass();
// The completion line on the console and at the end of the listing; closes the listing.
void ReportCompletion();
