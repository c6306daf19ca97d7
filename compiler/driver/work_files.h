// Work files of the parse pass and the preprocessor listing (.I).
#pragma once
#include <cstdio>

extern FILE *IntermediateFile;
extern FILE *ConstInitFile;
extern FILE *RamInitFile;
extern FILE *PreprintFile;
// The parse pass's input: the expanded text (work file 1), or the source under NOPREPROCESS.
extern FILE *ExpandedSourceFile;

// Opens a file "w+b"; on failure fatal type 3 (listing) or type 8 (work file).
FILE *OpenWorkFile(const char *name, bool isListing);
// Opens the preprocessor listing (PREPRINT) and work files 2 to 4.
void OpenWorkFiles();
// Closes every open work stream.
void CloseWorkStreams();
