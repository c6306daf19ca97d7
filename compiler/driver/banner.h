// The product variant chosen by the program's own name, and the banner printed at the start.
#pragma once
#include <string>

// A program named "TamskX..." compiles for the extended variant (TAMSKX COMPILER).
void SelectVariant(const char *programPath);
void PrintBanner();

// The answer to a usage request (platform::InfoRequestOf): the invocation forms, the default include folder (derived from `compilerPath`) and where the
// controls and messages are described.
void PrintUsage(const char *programPath, const std::string &compilerPath);
