// Work files of the parse pass and the preprocessor listing (.I).
#pragma once
#include <cstdio>

// Work files, in creation order.
enum WorkFileIndex { WF_EXPANDED = 0, WF_INTERMEDIATE = 1, WF_CONSTINIT = 2, WF_RAMINIT = 3, WF_COUNT = 4 };
extern char WorkFileNames[WF_COUNT][4096];
extern char WorkDir[262]; // work folder, ending in '/'

extern FILE *IntermediateFile;
extern FILE *ConstInitFile;
extern FILE *RamInitFile;
extern FILE *PreprintFile;
// The parse pass's input: the expanded text (work file 1), or the source under NOPREPROCESS.
extern FILE *ExpandedSourceFile;

// The temporary file of the output module while it is written (empty when none): removed with the
// work files on every end of the run unless it was renamed into place.
extern char OutputTempName[4096];

// Opens a file "w+b"; on failure fatal type 3 (listing) or type 8 (work file).
FILE *OpenWorkFile(const char *name, bool isListing);
// Closes every open work stream.
void CloseWorkStreams();

// The work folder: TMP (up to its first ';') or the current folder.
void SetWorkDir();
// Creates a new unique work file in the work folder and stores its name in `buffer`.
void CreateWorkFile(char *buffer);
// Closes the work streams and removes every work file created so far.
void RemoveWorkFiles();
