// The code generator's state of the function being generated: what its entry triple says and the
// prologue's steps that the epilogue undoes. It lives in the function's work (CodegenWork).
#pragma once
#include <cstdint>

// One step that the epilogue takes to undo a step of the prologue.
struct UndoStep {
    uint8_t mnemonic;
    uint8_t kind;     // operand kind, or 0 for a runtime symbol
    uint16_t routine; // runtime symbol when kind is 0
    uint16_t mask;    // register mask of a POP
    int16_t imm;      // immediate second operand, -1 for none
};

constexpr int kMaxUndo = 40; // every saving step of the prologue at once needs 36

// Per-function state, reset at the entry.
struct EntryState {
    bool isMain;
    bool returnsBit;
    uint8_t dptrSaveMode;
    uint8_t bank;
    uint8_t interrupt;
    uint8_t flags;
    uint8_t returnStack; // the entry's ReturnStackKind: CALL ?C?CALL_XBP or _PBP, LJMP ?C?RET_XBP or _PBP
    bool exitTaken;      // the FRAME before the exit has returned (LJMP ?C?RET_XBPV or _PBPV)
    bool debugHook;
    bool hooks;       // entry and exit hook calls (STUBS)
    bool gdJumpGiven; // GD_JUMP given for this function
    uint16_t gdJump;  // its value
    const char *name;
    UndoStep undo[kMaxUndo];
    int undoCount;
};
