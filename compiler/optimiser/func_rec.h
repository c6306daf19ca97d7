// The services around function frames and register variables that the optimiser calls; the
// back end's record of each compiled function (FuncRec) is the module's (module/function_records.h).
#pragma once
#include <cstdint>

#include "base/records.h"
#include "module/function_records.h"
#include "triples/back_end_function.h"

// "?name?BIT" or "?name?BYTE" in arena pool 1.
const char *MakeBitByteSegName(const char *name, bool bit);

// Internal data address of a register code in the register bank: R1..R7, the groups by their
// first register, DPTR at DPL (82H) in every bank, others the bank's R0.
uint16_t RegisterAddress(uint8_t code, uint8_t bank);

// An automatic object kept in a register variable instead of its frame (listed as "* REG *").
inline bool RemovedFromFrame(const Symbol *s) { return s->Has(SK_REGISTER_VAR); }

// The register code a pointer variable lives in, once it has one (the pointer type's
// register byte, which shares the register-mask field of function types).
inline uint16_t &PointerRegister(TypeRec *t) { return t->regMask; }

// The services below change the frame of a FrameOwner (triples/back_end_function.h).
void PlaceVarInRegister(const FrameOwner &f, Symbol *s, uint8_t code);
void DropLocalFromFrame(const FrameOwner &f, Symbol *s);
void SetLocalFrameSize(const FrameOwner &f);
// Sets kFuncOverlayData in `rec` when the function's overlayable local segment is not empty.
void MarkOverlayDataFlag(FuncRec &rec, const char *functionName);
// Debug output of a reentrant function: its parameters and automatics live on the reentrant
// stack of its memory model.
void SetReentrantLocalSpaces(const FrameOwner &f);
