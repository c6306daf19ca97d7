// The product variant chosen by the program's own name, and the banner printed at the start.
#pragma once

// A program named "TamskX..." compiles for the extended variant (TAMSKX COMPILER).
void SelectVariant(const char *programPath);
void PrintBanner();
