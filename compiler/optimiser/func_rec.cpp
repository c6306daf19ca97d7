/*
 * Takes a function's automatic variables out of its data frame into registers and refits the
 * frame, walking the member list of the function's type. A local has to be dropped from the frame
 * before it is placed in a register: closing the gap reads its frame offset, which placing
 * overwrites with a register address. The segment size comes last, from the offsets that remain.
 * Locals of reentrant functions get a stack space instead.
 */
#include "optimiser/func_rec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/run_info.h"
#include "module/segments.h"
#include "target/registers.h"
#include "triples/triple_sets.h"

const char *MakeBitByteSegName(const char *name, bool bit) {
    const std::string text = std::string("?") + name + (bit ? "?BIT" : "?BYTE");
    char *copy = static_cast<char *>(ArenaAlloc(text.size() + 1, POOL_MODULE));
    // The extra byte copies the terminator; the arena copy outlives the local string.
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

constexpr uint16_t kDplAddress = 0x82; // DPTR's low byte in the special function registers

// A register pair or group is addressed by its lowest register: R6R7 in bank 1 gives 8 + 6 = 14.
uint16_t RegisterAddress(uint8_t code, uint8_t bank) {
    const uint16_t base = static_cast<uint16_t>(bank * 8);
    switch (code) {
    case REG_DPTR: return kDplAddress; // outside the register banks
    case REG_R1R2R3: return base + 1;
    case REG_R2R3: return base + 2;
    case REG_R4R5:
    case REG_R4TO7: return base + 4;
    case REG_R6R7: return base + 6;
    default: return code >= 1 && code <= 7 ? static_cast<uint16_t>(base + code) : base;
    }
}

void PlaceVarInRegister(const FrameOwner &f, Symbol *s, uint8_t code) {
    if (s->sclass != SC_AUTO && !RemovedFromFrame(s)) return;
    s->offset = RegisterAddress(code, f.bank);
    s->mspace = MS_DATA;
    s->segRef = 0;
    if (s->type && IsPointerKind(s->type->kind)) PointerRegister(s->type) = code;
}

namespace {

// An automatic of the frame: AUTO, still in the frame, not a bit.
bool InFrame(const Symbol *s) {
    return s->sclass == SC_AUTO && !RemovedFromFrame(s) && !(s->type && s->type->kind == TK_BIT);
}

bool IsRegisterParam(const Symbol *s) { return (s->usingOrIndex & kParamNumberBits) != 0; }

// Null without a function or type, so the loops over the list do nothing.
Symbol *FrameList(const FrameOwner &f) { return f.function && f.function->type ? f.function->type->members : nullptr; }

} // namespace

void DropLocalFromFrame(const FrameOwner &f, Symbol *s) {
    const uint32_t size = TypeStorageSize(s->type);
    const uint16_t offset = s->offset;
    const uint8_t level = s->level;
    for (Symbol *p = FrameList(f); p; p = p->next) {
        if (!InFrame(p)) continue;
        if (p == s) {
            // A register parameter that also travels in a parameter block keeps its home.
            if (IsRegisterParam(p) && (f.paramFlags & 1)) return;
            p->Set(SK_REGISTER_VAR);
            continue;
        }
        // Closes the gap: dropping 2 bytes at offset 4 moves a variable from 6 to 4 and leaves one
        // at 2. From level 2 on, only variables of the same level move.
        if (p->offset > offset && (level <= 1 || p->level == level))
            p->offset = static_cast<uint16_t>(p->offset - size);
    }
}

void SetLocalFrameSize(const FrameOwner &f) {
    if (f.reentrant || !f.function || !f.function->dataSeg) return;
    // The highest end, not the sum, since variables may share offsets; an empty frame gives 0.
    uint32_t size = 0;
    for (const Symbol *p = FrameList(f); p; p = p->next)
        if (InFrame(p)) size = std::max(size, p->offset + TypeStorageSize(p->type));
    f.function->dataSeg->size = size;
}

void MarkOverlayDataFlag(FuncRec &rec, const char *functionName) {
    const std::string wanted = std::string("?__?") + functionName + "?" + ModuleName;
    for (int slot = 0; slot < 256; ++slot) {
        const SegRec *seg = SegmentTable[slot];
        if (!seg || !seg->type || !seg->size || !(seg->type & kSegOverlayable) || !seg->name) continue;
        std::string name(seg->name, seg->nameLength);
        if (name.size() < 3) continue;
        // Blanks the two characters after the first, so that any pair there matches; shorter names
        // were skipped above.
        name[1] = name[2] = '_';
        if (name == wanted) {
            rec.flags |= kFuncOverlayData;
            return;
        }
    }
}

void SetReentrantLocalSpaces(const FrameOwner &f) {
    if (!f.reentrant || !f.function || !f.function->type) return;
    // The reentrant stack of the memory model: SMALL, COMPACT, LARGE (and 3 as LARGE).
    static const uint8_t stackSpace[4] = {MS_STACK_SMALL, MS_STACK_COMPACT, MS_STACK_LARGE, MS_STACK_LARGE};
    // The mask keeps the index inside the four entries.
    const uint8_t space = stackSpace[f.function->type->model & 3];
    for (Symbol *p = FrameList(f); p; p = p->next)
        if (p->sclass == SC_AUTO || p->sclass == SC_PARAM) p->mspace = space;
}
