// The compiler's vocabulary of controls (CompilerControlTable) and ApplyControl.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ControlRow {
    uint16_t id;
    uint16_t partner;   // 0 none; an opposite control or the control itself; 1128..1137 a conflict group
    uint8_t primary;
    const char *name;
};

constexpr int kControlRows = 219;
extern const ControlRow CompilerControlTable[kControlRows];

// First row whose name equals the word; null when none does.
const ControlRow *LookupControl(const char *word);
// Ids of the controls that a conflict group forbids (empty for other partners).
const std::vector<int> &ConflictGroup(int group);

// Checks placement and conflicts, marks the control as given and applies it. Returns non-zero
// when the rest of the line is to be ignored.
int ApplyControl(int id);

// DEFINE area: name NUL [0x80 value NUL] ... (1024 bytes).
constexpr size_t kDefineAreaSize = 1024;
extern char DefineArea[kDefineAreaSize];
extern size_t DefineAreaUsed;

// Include folders given by INCDIR (pool 1 copies).
constexpr size_t kMaxIncludeDirs = 512;
extern std::vector<const char *> IncludeDirs;

// User class names by memory class (XDATA, XCONST, CODE, CONST, HDATA, HCONST, ECODE).
constexpr int kUserClassCount = 7;
extern const char *const UserClassKeys[kUserClassCount];
extern const char *UserClassNames[kUserClassCount];

// Register-usage file name (REGFILE).
extern std::string RegFileName;

// SAVE/RESTORE stack depth.
constexpr int kSaveStackDepth = 8;

// Control state back to its defaults (for tests).
void ResetControls();
