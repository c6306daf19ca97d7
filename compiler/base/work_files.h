// Work files of the parse pass and the preprocessor listing (.I).
#pragma once
#include <cstdint>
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

// Little-endian field access in a work-file record image, whatever the host's byte order.
inline uint16_t Get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
