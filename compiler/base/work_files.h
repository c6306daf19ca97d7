// Work files of the parse pass, the preprocessor listing (.I) and the outputs' temporary files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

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

// The run's outputs are written under a temporary name beside their target and renamed into place
// when complete, so that a run that fails never leaves half a file nor destroys the file an earlier
// run made. The temporary names (empty when none) are removed with the work files on every end of
// the run unless renamed into place.
enum OutputIndex { OUT_OBJECT = 0, OUT_LISTING = 1, OUT_PREPRINT = 2, OUT_COUNT = 3 };
extern char OutputTempNames[OUT_COUNT][4096];

// Creates the temporary file of output `index` beside `target` and opens it with `mode` (a target
// that is a device or a pipe is opened itself). Returns nullptr when it cannot, or when `target`
// exists without any write permission (protected on purpose: replacing it by rename would ignore
// that).
FILE *OpenOutputBeside(OutputIndex index, const std::string &target, const char *mode);
enum class OutputCommit { Done, WriteFailed, RenameFailed };
// Flushes and closes `stream` (set to nullptr), gives the file the mode a new file gets and renames
// it to `target`. On failure the temporary file is removed and the target left as it was.
OutputCommit CommitOutput(OutputIndex index, FILE *&stream, const std::string &target);
// Closes `stream` (set to nullptr) and removes the temporary file of output `index`, if any.
void DiscardOutput(OutputIndex index, FILE *&stream);

// Opens a work file "w+b"; on failure fatal type 8.
FILE *OpenWorkFile(const char *name);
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
