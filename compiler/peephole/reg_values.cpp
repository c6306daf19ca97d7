#include "peephole/reg_values.h"

#include <array>
#include <initializer_list>

#include "base/records.h"
#include "peephole/common_code.h"
#include "peephole/instruction_masks.h"
#include "peephole/peephole_ring.h"
#include "target/registers.h"

namespace {

// Each use taken over from a load that stayed reads its register again.
void SettleTakenOverUses(PeepholeState &ph) {
    for (int i = 0; i < ph.regs.takenOverCount; ++i) {
        const TakenOverUse &u = ph.regs.takenOver[i];
        if (!InRing(ph.ring, u.pos) || !InRing(ph.ring, u.loader) || IsDeleted(RingAt(ph.ring, u.loader))) continue;
        AsmRec &r = RingAt(ph.ring, u.pos);
        if (IsDeleted(r) || !SameOperand(r.op[u.which], u.now)) continue;
        r.op[u.which] = u.original;
        // The load is read again: it is no dead load any more.
        for (int slot = 0; slot < kRegSlots; ++slot)
            for (ValueDescriptor *v : {&ph.regs.slots[slot].cur, &ph.regs.slots[slot].prev})
                if (v->loader == u.loader) ++v->uses;
    }
    ph.regs.takenOverCount = 0;
}

// Fixed addresses of the special-function registers that have an operand kind of their own.
struct SfrAddress {
    uint8_t kind;
    uint16_t address;
    bool bit;
};
constexpr SfrAddress kSfrAddresses[] = {{OK_PSW, 0xD0, false},     {OK_OV, 0xD2, true},       {OK_B7, 0xF7, true},
                                        {OK_ARCON, 0xEF, false},   {OK_MD0, 0xE9, false},     {OK_MD0 + 1, 0xEA, false},
                                        {OK_MD0 + 2, 0xEB, false}, {OK_MD0 + 3, 0xEC, false}, {OK_MD0 + 4, 0xED, false},
                                        {OK_MD0 + 5, 0xEE, false}, {OK_DPSEL, 0x92, false},   {OK_ACC0 + 7, 0xE7, true},
                                        {OK_DPS, 0x86, false},     {OK_PSW1, 0xD1, false},    {OK_PDN, 0xAF, false},
                                        {OK_AUXR1, 0xA2, false},   {OK_WMCON, 0x96, false},   {OK_DPX, 0x93, false},
                                        {OK_DPCON, 0xA7, false},   {OK_DPX1, 0x95, false},    {OK_DPTC, 0x85, false}};
constexpr uint16_t kBitAddressBias = 0x100;

bool IsConstantState(uint8_t s) { return s == VS_LOW || s == VS_HIGH || s == VS_CONST || s == VS_BYTE2; }
// Direct and pointer accesses of internal data are one memory class.
uint8_t MemoryClass(uint8_t s) { return s == VS_IDATA ? static_cast<uint8_t>(VS_DATA) : s; }

uint16_t NewValueNumber(PeepholeState &ph) { return ++ph.regs.valueNumbers; }

void MakeOpaque(PeepholeState &ph, ValueDescriptor &d) {
    d.known = kValueOpaque;
    d.value = NewValueNumber(ph);
}

// The register slot of a register operand kind, or -1.
int RegisterSlot(uint8_t kind) {
    if (kind >= OK_R0 && kind < OK_R0 + 8) return kSlotR0 + (kind - OK_R0);
    if (kind >= OK_AR0 && kind < OK_AR0 + 8) return kSlotR0 + (kind - OK_AR0);
    switch (kind) {
    case OK_A:
    case OK_ACC:
    case OK_R0 + 11: return kSlotA;
    case OK_C: return kSlotC;
    case OK_B:
    case OK_R0 + 10: return kSlotB;
    case OK_DPH: return kSlotDPH;
    case OK_DPL: return kSlotDPL;
    case OK_F0: return kSlotF0;
    default: return -1;
    }
}

// The value of DPTR: the constant when DPL and DPH hold the halves of one, else opaque.
ValueDescriptor DptrValue(PeepholeState &ph) {
    const ValueDescriptor &lo = ph.regs.slots[kSlotDPL].cur, &hi = ph.regs.slots[kSlotDPH].cur;
    ValueDescriptor d = lo;
    if (lo.known == kValueKnown && hi.known == kValueKnown && lo.state == VS_LOW && hi.state == VS_HIGH &&
        lo.value == hi.value && lo.reference == hi.reference && lo.offset == hi.offset && lo.symbol == hi.symbol) {
        d.state = VS_CONST;
        return d;
    }
    d = ValueDescriptor{};
    d.state = VS_CONST;
    MakeOpaque(ph, d);
    return d;
}

ValueDescriptor PointerTarget(PeepholeState &ph, int regSlot) {
    ValueDescriptor d = ph.regs.slots[regSlot].cur;
    if (d.known == kValueKnown && d.state == VS_CONST) {
        d.state = VS_IDATA;
        return d;
    }
    d = ValueDescriptor{};
    d.state = VS_IDATA;
    MakeOpaque(ph, d);
    return d;
}

template <typename F> void ForEachMemoryHalf(PeepholeState &ph, F f) {
    for (int s = kSlotA; s < kTrackedSlots; ++s) {
        f(ph.regs.slots[s].cur);
        f(ph.regs.slots[s].prev);
    }
    for (int i = 0; i < ph.regs.storedCopyCount; ++i) f(ph.regs.storedCopies[i].location);
}

// The same value from the same load: the current value a stored copy was noted for.
bool SameLoad(const ValueDescriptor &a, const ValueDescriptor &b) {
    return a.state == b.state && a.known == b.known && a.value == b.value && a.offset == b.offset &&
           a.reference == b.reference && a.symbol == b.symbol && a.loader == b.loader;
}

} // namespace

void ResetTracking(PeepholeState &ph) {
    ph.regs.valueNumbers = 0;
    ph.regs.takenOverCount = 0;
    ph.regs.pushDepth = 0;
    ph.regs.pendingJump = false;
    ResetRegValues(ph);
}

int DescribeOperand(PeepholeState &ph, const AsmOperand &op, ValueDescriptor &d) {
    d = ValueDescriptor{};
    const int reg = RegisterSlot(op.kind);
    if (reg >= 0) {
        d = ph.regs.slots[reg].cur;
        return reg;
    }
    switch (op.kind) {
    case OK_DPTR: d = DptrValue(ph); return kSlotDPTR;
    case OK_AT_DPTR:
    case OK_AT_DPTR_X: d = DptrValue(ph); return kSlotAtDPTR;
    case OK_AT_A_DPTR: {
        d = DptrValue(ph);
        const ValueDescriptor &a = ph.regs.slots[kSlotA].cur;
        if (d.known == kValueKnown && a.known == kValueKnown && a.state == VS_CONST && a.reference == 0)
            d.offset = static_cast<int16_t>(d.offset + a.value + a.offset);
        return kSlotAtADPTR;
    }
    case OK_AT_A_PC:
        d.state = VS_CODE;
        MakeOpaque(ph, d);
        return kSlotAtAPC;
    case OK_AT_R0: d = PointerTarget(ph, kSlotR0); return kSlotAtR0;
    case OK_AT_R1: d = PointerTarget(ph, kSlotR0 + 1); return kSlotAtR1;
    default: break;
    }
    for (const SfrAddress &s : kSfrAddresses) {
        if (s.kind != op.kind) continue;
        d.state = s.bit ? VS_SFR_BIT : VS_SFR;
        d.known = kValueKnown;
        d.value = static_cast<uint16_t>(s.address + (s.bit ? kBitAddressBias : 0));
        return kSlotOther;
    }
    d.flags = op.flags;
    d.value = op.value;
    d.reference = op.reference;
    d.offset = op.offset;
    d.symbol = op.name;
    d.known = kValueKnown;
    switch (op.kind) {
    case OK_SYM_IMMEDIATE:
    case OK_IMMEDIATE: d.state = VS_CONST; break;
    case OK_LOW: d.state = VS_LOW; break;
    case OK_HIGH: d.state = VS_HIGH; break;
    case OK_BYTE2:
    case OK_MBYTE: d.state = VS_BYTE2; break;
    case OK_SYM_DIRECT:
    case OK_ABS_DIRECT: {
        const bool absolute = op.kind == OK_ABS_DIRECT || op.reference == 0;
        d.state = absolute && static_cast<uint16_t>(op.value + op.offset) >= kFirstSfr ? VS_SFR : VS_DATA;
        if (op.flags != 0) {
            d = ValueDescriptor{};
            MakeOpaque(ph, d);
        }
        break;
    }
    default:
        d = ValueDescriptor{};
        MakeOpaque(ph, d);
        break;
    }
    return kSlotOther;
}

void MarkRegUse(PeepholeState &ph, int slot) {
    switch (slot) {
    case kSlotAtR0: ++ph.regs.slots[kSlotR0].cur.uses; return;
    case kSlotAtR1: ++ph.regs.slots[kSlotR0 + 1].cur.uses; return;
    case kSlotAtADPTR: ++ph.regs.slots[kSlotA].cur.uses; [[fallthrough]];
    case kSlotDPTR:
    case kSlotAtDPTR:
        ++ph.regs.slots[kSlotDPL].cur.uses;
        ++ph.regs.slots[kSlotDPH].cur.uses;
        return;
    case kSlotAtAPC: ++ph.regs.slots[kSlotA].cur.uses; return;
    default:
        if (slot >= 0 && slot < kRegSlots) ++ph.regs.slots[slot].cur.uses;
        return;
    }
}

void TakeBackRegUse(PeepholeState &ph, int slot) {
    auto back = [&ph](int s) {
        if (ph.regs.slots[s].cur.uses) --ph.regs.slots[s].cur.uses;
    };
    switch (slot) {
    case kSlotAtR0: back(kSlotR0); return;
    case kSlotAtR1: back(kSlotR0 + 1); return;
    case kSlotAtADPTR: back(kSlotA); [[fallthrough]];
    case kSlotDPTR:
    case kSlotAtDPTR:
        back(kSlotDPL);
        back(kSlotDPH);
        return;
    case kSlotAtAPC: back(kSlotA); return;
    default:
        if (slot >= 0 && slot < kRegSlots) back(slot);
        return;
    }
}

void RecordRegValue(PeepholeState &ph, int slot, const ValueDescriptor &d) {
    RegSlot &s = ph.regs.slots[slot];
    s.prev = s.cur;
    s.cur = d;
    s.cur.live = kValueLive;
    s.cur.loader = ph.ring.writePos;
    s.cur.uses = 0;
}

void ForgetRegValue(PeepholeState &ph, int slot) {
    if (slot < 0 || slot >= kRegSlots) return;
    RecordRegValue(ph, slot, OpaqueValue(ph, VS_CONST));
}

ValueDescriptor OpaqueValue(PeepholeState &ph, uint8_t state) {
    ValueDescriptor d{};
    d.state = state;
    MakeOpaque(ph, d);
    return d;
}

ValueDescriptor SpentValue(PeepholeState &ph, uint8_t live) {
    ValueDescriptor d = OpaqueValue(ph, VS_CONST);
    d.uses = 1;
    d.live = live;
    return d;
}

void ResetRegValues(PeepholeState &ph) {
    for (RegSlot &s : ph.regs.slots) {
        s.cur = OpaqueValue(ph, VS_NONE);
        s.cur.loader = ph.ring.writePos;
        s.cur.uses = 1;
        s.prev = ValueDescriptor{};
        s.prev.uses = 1;
    }
    ph.regs.storedCopyCount = ph.regs.nextStoredCopy = 0;
    ph.regs.lastMemoryWrite = ph.ring.writePos;
}

void FreezeRegValues(PeepholeState &ph, const AsmRec &rec) {
    for (const AsmOperand &op : rec.op)
        if (op.kind == OK_LABEL_TRANSPARENT) return;
    for (RegSlot &s : ph.regs.slots) s.cur.live = s.prev.live = kValueFrozen;
}

bool SameValue(const ValueDescriptor &a, const ValueDescriptor &b) {
    // A special-function register may change by itself (a port, a timer): two reads are never
    // taken for the same value.
    if (a.state == VS_SFR || a.state == VS_SFR_BIT) return false;
    if (a.state != b.state || a.known != b.known || a.reference != b.reference) return false;
    if (a.known == kValueOpaque) return a.value == b.value && a.offset == b.offset;
    if (a.state == VS_BYTE2 && a.reference == 0 && a.symbol != b.symbol) return false;
    return static_cast<uint16_t>(a.value + a.offset) == static_cast<uint16_t>(b.value + b.offset);
}

bool RegHolds(const PeepholeState &ph, int slot, const ValueDescriptor &v) {
    const ValueDescriptor &cur = ph.regs.slots[slot].cur;
    if (SameValue(cur, v)) return true;
    for (int i = 0; i < ph.regs.storedCopyCount; ++i) {
        const StoredCopy &c = ph.regs.storedCopies[i];
        if (c.slot == slot && SameLoad(c.of, cur) && c.location.known == kValueKnown && SameValue(c.location, v))
            return true;
    }
    return false;
}

void NoteStoredCopies(PeepholeState &ph, const ValueDescriptor &held, const ValueDescriptor &location) {
    if (location.known != kValueKnown || location.flags != 0 ||
        (location.state != VS_DATA && location.state != VS_IDATA && location.state != VS_XDATA_READ))
        return;
    for (int slot = kSlotA; slot < kRegSlots; ++slot) {
        const ValueDescriptor &cur = ph.regs.slots[slot].cur;
        if (!SameValue(cur, held)) continue;
        ph.regs.storedCopies[ph.regs.nextStoredCopy] = StoredCopy{slot, cur, location};
        ph.regs.nextStoredCopy = (ph.regs.nextStoredCopy + 1) % kMaxStoredCopies;
        if (ph.regs.storedCopyCount < kMaxStoredCopies) ++ph.regs.storedCopyCount;
    }
}

int ValueStep(const ValueDescriptor &a, const ValueDescriptor &b, bool highAllowed) {
    if (a.known != kValueKnown || b.known != kValueKnown || a.state != b.state || a.reference != b.reference) return 0;
    if (a.state != VS_LOW && a.state != VS_CONST && !(a.state == VS_HIGH && highAllowed)) return 0;
    if (a.reference != 0 && a.symbol != b.symbol) return 0;
    const uint16_t va = static_cast<uint16_t>(a.value + a.offset), vb = static_cast<uint16_t>(b.value + b.offset);
    // The registers hold bytes: the step is taken on the byte value.
    if (static_cast<uint8_t>(va + 1) == static_cast<uint8_t>(vb)) return 1;
    if (static_cast<uint8_t>(va - 1) == static_cast<uint8_t>(vb)) return -1;
    return 0;
}

void InvalidateAliases(PeepholeState &ph, const ValueDescriptor &w) {
    if (w.known == kValueOpaque) {
        const uint8_t cls = MemoryClass(w.state);
        ForEachMemoryHalf(ph, [&ph, cls](ValueDescriptor &d) {
            if (IsConstantState(d.state)) return;
            if (d.known == kValueKnown || MemoryClass(d.state) == cls) MakeOpaque(ph, d);
        });
    } else {
        ForEachMemoryHalf(ph, [&ph, &w](ValueDescriptor &d) {
            if (d.known == kValueKnown && !IsConstantState(d.state) && MemoryClass(d.state) == MemoryClass(w.state) &&
                d.reference == w.reference &&
                static_cast<uint16_t>(d.value + d.offset) == static_cast<uint16_t>(w.value + w.offset))
                MakeOpaque(ph, d);
        });
    }
    ph.regs.lastMemoryWrite = ph.ring.writePos;
}

void InvalidateMemoryValues(PeepholeState &ph) {
    ForEachMemoryHalf(ph, [&ph](ValueDescriptor &d) {
        if (!IsConstantState(d.state) && d.known == kValueKnown) MakeOpaque(ph, d);
    });
    ph.regs.lastMemoryWrite = ph.ring.writePos;
}

void InvalidateExternalValues(PeepholeState &ph) {
    ForEachMemoryHalf(ph, [&ph](ValueDescriptor &d) {
        if (d.state == VS_XDATA_READ) MakeOpaque(ph, d);
    });
    ph.regs.lastMemoryWrite = ph.ring.writePos;
}

bool RegUsedBetween(PeepholeState &ph, uint8_t kind, uint16_t start, bool countCalls) {
    const RegMask mask = OperandRegMask(kind);
    for (uint16_t pos = start; pos != ph.ring.writePos; ++pos) {
        const AsmRec &r = RingAt(ph.ring, pos);
        if (IsDeleted(r)) continue;
        // Counting calls, what an instruction reads or changes without naming it counts too (a
        // call's masks, A tested by JZ).
        if (countCalls && ((InstrReadMask(r) | InstrModifyMask(r)) & mask)) return true;
        for (const AsmOperand &op : r.op) {
            const RegMask named = countCalls ? OperandRegs(op) : OperandRegMask(op.kind);
            if (named & mask) return true;
        }
    }
    return false;
}

uint16_t AccLoaderPos(const PeepholeState &ph) { return ph.regs.slots[kSlotA].cur.loader; }

bool LoadedBefore(const PeepholeState &ph, uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(ph.ring.writePos - a) > static_cast<uint16_t>(ph.ring.writePos - b);
}

bool IsBranchMnemonic(uint8_t m) { return HasInstructionFlag(m, kInsLabelJump | kInsOtherBranch); }

bool BranchBetween(PeepholeState &ph, uint16_t start) {
    for (uint16_t pos = start; pos != ph.ring.writePos; ++pos)
        if (!IsDeleted(RingAt(ph.ring, pos)) && IsBranchMnemonic(RingAt(ph.ring, pos).mnemonic)) return true;
    return false;
}

namespace {

// Slot of each register-mask bit 14..0 (bit 15 - slot).
RegMask SlotBit(int slot) { return static_cast<RegMask>(1u << (15 - slot)); }

// True when no descriptor of slots 0..15 but `self` names the instruction at this position.
bool OnlyLoaderOf(PeepholeState &ph, uint16_t pos, const ValueDescriptor *self) {
    for (int slot = 0; slot < kRegSlots; ++slot) {
        const RegSlot &v = ph.regs.slots[slot];
        if ((&v.cur != self && v.cur.loader == pos) || (&v.prev != self && v.prev.loader == pos)) return false;
    }
    return true;
}

// A load whose value nobody needs may go unless it does more than load: a move of a marked
// operand, an exchange, a call, a pop.
bool IsDeletableLoad(const AsmRec &r) {
    switch (r.mnemonic) {
    case MN_MOV: return r.op[1].flags == 0;
    case MN_XCH:
    case MN_POP: return false;
    default: return !IsCallMnemonic(r.mnemonic);
    }
}

// A jump after the load may lead where the value is still read: such a load stays.
bool DeadLoad(PeepholeState &ph, const ValueDescriptor &d) {
    return d.live == kValueDead && d.uses == 0 && InRing(ph.ring, d.loader) && !IsDeleted(RingAt(ph.ring, d.loader)) &&
           OnlyLoaderOf(ph, d.loader, &d) && IsDeletableLoad(RingAt(ph.ring, d.loader)) &&
           !BranchBetween(ph, static_cast<uint16_t>(d.loader + 1));
}

// The register (1 .. 7) that a register variable's note (RASN) may name, for an operand R1 .. R7
// or AR1 .. AR7; 0 for any other operand.
uint8_t NoteRegister(uint8_t kind) {
    if (kind > OK_R0 && kind <= OK_R0 + 7) return static_cast<uint8_t>(kind - OK_R0);
    if (kind > OK_AR0 && kind <= OK_AR0 + 7) return static_cast<uint8_t>(kind - OK_AR0);
    return 0;
}

// A note's dropped first moves are marked on its other operands, one per register of its group
// (op[1] for the first register, op[2] for the second): groups of one and of two registers.
constexpr int kMarkedRegisters = 2;
using NoteRegisters = std::array<uint8_t, kMarkedRegisters>;

// The registers (1 .. 7) of a register code's group in order, the first (the value's high byte)
// first; the group's width, 0 for a group that the marks cannot follow (R0, wider groups, DPTR).
int NoteGroup(uint8_t code, NoteRegisters &regs) {
    const RegMask mask = RegisterCodeMask(code);
    if (mask & RegR(0)) return 0;
    int width = 0;
    for (uint8_t reg = 1; reg <= 7; ++reg) {
        if (!(mask & RegR(reg))) continue;
        if (width == kMarkedRegisters) return 0;
        regs[width++] = reg;
    }
    return width;
}

// The register code of the group of `code`'s width made of `sources` in order (R6/R7 for R6 and
// R7); 0 when they make no such group.
uint8_t SourceGroup(uint8_t code, const NoteRegisters &sources, int width) {
    if (width == 1) return sources[0];
    for (const uint8_t group : ReloadGroups(code)) {
        NoteRegisters regs{};
        if (NoteGroup(group, regs) == width && regs == sources) return group;
    }
    return 0;
}

// A register variable's note names the registers its first value was moved into. When such a
// move goes because every use read its source register instead, the note marks the source on the
// operand of that register; SettleRegisterNotes decides at the function's end. The first moves
// of a group follow its note, so the others (up to the group's width) may lie between.
void NoteDroppedMove(PeepholeState &ph, uint16_t loader) {
    const AsmRec &move = RingAt(ph.ring, loader);
    const uint8_t bound = NoteRegister(move.op[0].kind), source = NoteRegister(move.op[1].kind);
    if (move.mnemonic != MN_MOV || bound == 0 || source == 0) return;
    int moves = 0;
    for (uint16_t pos = static_cast<uint16_t>(loader - 1); InRing(ph.ring, pos); --pos) {
        AsmRec &r = RingAt(ph.ring, pos);
        if (IsDeleted(r) || r.mnemonic == MN_LINE) continue;
        if (r.mnemonic == MN_MOV && NoteRegister(r.op[0].kind) != 0 && ++moves < kMarkedRegisters) continue;
        if (r.mnemonic != MN_RASN) return;
        NoteRegisters regs{};
        const int width = NoteGroup(r.op[0].kind, regs);
        for (int k = 0; k < width; ++k)
            if (regs[k] == bound) r.op[1 + k].kind = static_cast<uint8_t>(OK_R0 + source);
        return;
    }
}

// Whether an instruction after `note` writes the register (a call's registers excepted: a
// variable still needed after a call is not held where the callee writes).
bool WrittenAfter(const AsmRec *note, RegMask reg) {
    for (const AsmRec *r = note->next; r; r = r->next)
        if (!IsDeleted(*r) && !IsBookkeepingMnemonic(r->mnemonic) && !IsCallMnemonic(r->mnemonic) &&
            (InstrModifyMask(*r) & reg))
            return true;
    return false;
}

void DropLoad(PeepholeState &ph, uint16_t loader) {
    MarkDeleted(RingAt(ph.ring, loader));
    NoteDroppedMove(ph, loader);
}

} // namespace

void SettleRegisterNotes(AsmRec *first) {
    for (AsmRec *r = first; r; r = r->next) {
        if (IsDeleted(*r) || r->mnemonic != MN_RASN) continue;
        NoteRegisters bound{}, sources{};
        const int width = NoteGroup(r->op[0].kind, bound);
        bool marked = width > 0;
        for (int k = 0; k < width; ++k) {
            sources[k] = NoteRegister(r->op[1 + k].kind);
            marked = marked && sources[k] != 0;
            ClearOperand(r->op[1 + k]);
        }
        // Every first move gone, into registers that make a group of the variable's width.
        const uint8_t moved = marked ? SourceGroup(r->op[0].kind, sources, width) : 0;
        // Written again later, the variable lives in its own registers from then on: the note stays.
        if (moved == 0 || WrittenAfter(r, RegisterCodeMask(r->op[0].kind))) continue;
        r->op[0].kind = moved;
        // Its debug item's address: its first register's in the same bank.
        if (Symbol *variable = r->op[0].symbol)
            variable->offset = static_cast<uint16_t>(variable->offset - bound[0] + sources[0]);
    }
}

void MarkRegsLive(PeepholeState &ph, RegMask group, bool live) {
    for (int slot = 0; slot < kRegSlots; ++slot) {
        if (!(group & SlotBit(slot))) continue;
        ValueDescriptor &v = ph.regs.slots[slot].cur;
        if (live && v.live == kValueDead)
            v.live = kValueLive;
        else if (!live && v.live == kValueLive && v.uses == 0)
            v.live = kValueDead;
    }
}

bool NoteTakenOverUse(PeepholeState &ph, uint16_t pos, int which, uint16_t loader, const AsmOperand &original,
                      const AsmOperand &now) {
    if (ph.regs.takenOverCount == kMaxTakenOverUses) return false;
    ph.regs.takenOver[ph.regs.takenOverCount++] = TakenOverUse{pos, loader, which, original, now};
    return true;
}

void DropDeadLoads(PeepholeState &ph, bool drop) {
    for (int slot = 0; drop && slot < kRegSlots; ++slot) {
        RegSlot &s = ph.regs.slots[slot];
        if (DeadLoad(ph, s.cur)) {
            DropLoad(ph, s.cur.loader);
            s.cur = s.prev;
            s.prev = SpentValue(ph, kValueDead);
        } else if (DeadLoad(ph, s.prev)) {
            DropLoad(ph, s.prev.loader);
            s.prev = SpentValue(ph, kValueDead);
        }
    }
    SettleTakenOverUses(ph);
    for (int slot = 0; slot < kRegSlots; ++slot)
        for (ValueDescriptor *v : {&ph.regs.slots[slot].cur, &ph.regs.slots[slot].prev})
            if (v->live == kValueDead) v->live = kValueLive;
    if (ph.regs.pendingJump) {
        ph.regs.pendingJump = false;
        FreezeRegValues(ph, AsmRec{});
    }
}
