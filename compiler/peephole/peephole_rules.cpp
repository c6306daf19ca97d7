#include "peephole/peephole_rules.h"

#include <bit>
#include <initializer_list>

#include "base/records.h"
#include "peephole/instruction_masks.h"
#include "peephole/peephole_release.h"
#include "peephole/peephole_ring.h"
#include "peephole/reg_values.h"
#include "target/core.h"

namespace {

constexpr uint16_t kBitCY = 0xD7 + 0x100; // the carry by its bit address, as a bit descriptor
constexpr uint16_t kAccBits = 0xE0, kBBits = 0xF0;
constexpr uint8_t kByteMask = 0xFF;
constexpr uint8_t kAccTransferLevel = 4; // the accumulator-transfer rule runs from this level

void Delete(AsmRec &r) { MarkDeleted(r); }

bool IsKnownConstant(const ValueDescriptor &d) {
    return d.known == kValueKnown && d.state == VS_CONST && d.reference == 0;
}
uint8_t ConstantByte(const ValueDescriptor &d) { return static_cast<uint8_t>(d.value + d.offset); }

// The register a bit operand belongs to (A for ACC.n and E0H..E7H, B for B.7 and F0H..F7H), or -1.
int BitOwner(const AsmOperand &op, const ValueDescriptor &d) {
    if (op.kind >= OK_ACC0 && op.kind <= OK_ACC0 + 7) return kSlotA;
    if (op.kind == OK_B7 || op.kind == OK_NOT_B7) return kSlotB;
    // A bit by its address: the operand's own address (its descriptor is opaque when the operand
    // is marked as given by address), else a special-function bit's descriptor.
    uint16_t a;
    if ((op.kind == OK_ABS_DIRECT || op.kind == OK_SYM_DIRECT) && op.reference == 0)
        a = static_cast<uint16_t>((op.value + op.offset) & kByteMask);
    else if (d.state == VS_SFR_BIT && d.known == kValueKnown)
        a = static_cast<uint16_t>((d.value + d.offset) & kByteMask);
    else
        return -1;
    if ((a & 0xF8) == kAccBits) return kSlotA;
    if ((a & 0xF8) == kBBits) return kSlotB;
    return -1;
}

// A read of a bit of A or B reads that register.
void UseBitOwner(PeepholeState &ph, const AsmOperand &op, const ValueDescriptor &d) {
    const int owner = BitOwner(op, d);
    if (owner >= 0) MarkRegUse(ph, owner);
}

// A write to a bit that is not C: the owning register changes, and so may memory.
void WriteBit(PeepholeState &ph, const AsmOperand &op, const ValueDescriptor &d) {
    const int owner = BitOwner(op, d);
    if (owner >= 0) {
        ForgetRegValue(ph, owner);
        return;
    }
    // A bit of the bit-addressable data or of a special-function register is also part of a
    // byte that a register may hold: every memory value is forgotten.
    InvalidateMemoryValues(ph);
}

void SetConstant(PeepholeState &ph, int slot, uint8_t value, uint8_t live) {
    ValueDescriptor d{};
    d.state = VS_CONST;
    d.known = kValueKnown;
    d.offset = value;
    RecordRegValue(ph, slot, d);
    ph.regs.slots[slot].cur.live = live;
}

void TrackSetBit(PeepholeState &ph, AsmRec &r, uint8_t value) {
    ValueDescriptor dst;
    const int d = DescribeOperand(ph, r.op[0], dst);
    if (d == kSlotA || d == kSlotC) {
        const ValueDescriptor &cur = ph.regs.slots[d].cur;
        if (IsKnownConstant(cur) && ConstantByte(cur) == value) {
            Delete(r);
            return;
        }
        SetConstant(ph, d, value, kValueLive);
        return;
    }
    WriteBit(ph, r.op[0], dst);
}

// MOV DPH,#h then MOV DPL,#l (either order) become one MOV DPTR.
bool MergeDptrLoad(PeepholeState &ph, AsmRec &r) {
    if (r.op[1].kind != OK_IMMEDIATE || (r.op[0].kind != OK_DPH && r.op[0].kind != OK_DPL)) return false;
    if (ph.ring.writePos == ph.ring.releasePos) return false;
    AsmRec &n = RingAt(ph.ring, static_cast<uint16_t>(ph.ring.writePos - 1));
    const uint8_t other = r.op[0].kind == OK_DPH ? OK_DPL : OK_DPH;
    if (IsDeleted(n) || n.mnemonic != MN_MOV || n.op[0].kind != other || n.op[1].kind != OK_IMMEDIATE) return false;
    const AsmOperand &hi = r.op[0].kind == OK_DPH ? r.op[1] : n.op[1];
    const AsmOperand &lo = r.op[0].kind == OK_DPH ? n.op[1] : r.op[1];
    AsmOperand merged{};
    merged.kind = OK_IMMEDIATE;
    merged.value = static_cast<uint16_t>(((hi.value & kByteMask) << 8) | (lo.value & kByteMask));
    merged.offset = static_cast<int16_t>(((hi.offset & kByteMask) << 8) | (lo.offset & kByteMask));
    Delete(n);
    r.op[0] = AsmOperand{};
    r.op[0].kind = OK_DPTR;
    r.op[1] = merged;
    return true;
}

// The halves of a constant loaded into DPTR.
void SplitDptrConstant(const ValueDescriptor &c, ValueDescriptor &lo, ValueDescriptor &hi) {
    lo = hi = c;
    lo.state = VS_LOW;
    hi.state = VS_HIGH;
}

// A that already holds the source's value `src` replaces the source (the shorter form).
bool UseAccumulatorIfSame(PeepholeState &ph, AsmRec &r, int s, const ValueDescriptor &src) {
    if (s == kSlotA || !RegHolds(ph, kSlotA, src)) return false;
    TakeBackRegUse(ph, s);
    ClearOperand(r.op[1]);
    r.op[1].kind = OK_A;
    MarkRegUse(ph, kSlotA);
    return true;
}

// R0..R7 by either name: its number, else -1.
int BankRegister(uint8_t kind) {
    if (kind >= OK_R0 && kind < OK_R0 + 8) return kind - OK_R0;
    if (kind >= OK_AR0 && kind < OK_AR0 + 8) return kind - OK_AR0;
    return -1;
}
// A register that an instruction can name as its operand: R0..R7, and B, DPL and DPH by their
// direct addresses.
bool IsNamedRegister(uint8_t kind) {
    return BankRegister(kind) >= 0 || kind == OK_B || kind == OK_DPL || kind == OK_DPH;
}
bool IsIndirect(uint8_t kind) { return kind == OK_AT_R0 || kind == OK_AT_R1; }
// An immediate operand of one byte.
bool IsImmediateByte(uint8_t kind) {
    return kind == OK_IMMEDIATE || kind == OK_SYM_IMMEDIATE || kind == OK_HIGH || kind == OK_LOW || kind == OK_BYTE2 ||
           kind == OK_MBYTE;
}

// The loader sources a use may take over: immediates, direct addresses, the bank registers, A,
// @R0/@R1 and the registers B, DPL and DPH that have direct addresses.
bool IsPlainSource(uint8_t kind) {
    return IsImmediateByte(kind) || kind == OK_SYM_DIRECT || kind == OK_ABS_DIRECT || BankRegister(kind) >= 0 ||
           kind == OK_A || kind == OK_ACC || IsIndirect(kind) || kind == OK_B || kind == OK_DPL || kind == OK_DPH;
}

// Whether `src` can be the second operand of r: the 8051 has no MOV Rn,@Ri, no MOV @Ri,@Rj, and
// compares only against a direct address or an immediate (a register but A only with an
// immediate).
bool SourceFits(const AsmRec &r, const AsmOperand &src) {
    const uint8_t dst = r.op[0].kind;
    switch (r.mnemonic) {
    case MN_MOV:
        if (BankRegister(dst) >= 0 || IsIndirect(dst)) return !IsIndirect(src.kind);
        return true;
    case MN_CJNE:
    case MN_XJNE:
        if (dst != OK_A) return IsImmediateByte(src.kind);
        return !IsIndirect(src.kind);
    default: return dst == OK_A;
    }
}

// The slot a loader's first operand loads, or -1.
int LoadedSlot(PeepholeState &ph, const AsmOperand &op) {
    ValueDescriptor ignored;
    const int slot = DescribeOperand(ph, op, ignored);
    return slot >= 0 && slot < kRegSlots ? slot : -1;
}

// A use of register `rs` in operand `which` of r, whose value dies here, reads instead what the
// MOV that loaded the register read, so that the MOV becomes dead and DropDeadLoads removes it
// (`dst`: the value of r's destination).
bool SubstituteSource(PeepholeState &ph, AsmRec &r, int which, int rs, const ValueDescriptor &dst) {
    // An earlier rule may have replaced the operand already.
    if (rs < 0 || rs >= kRegSlots || LoadedSlot(ph, r.op[which]) != rs) return false;
    ValueDescriptor &v = ph.regs.slots[rs].cur;
    if (v.live != kValueDead || v.uses > 1 || !InRing(ph.ring, v.loader)) return false;
    const AsmRec &loader = RingAt(ph.ring, v.loader);
    if (IsDeleted(loader) || loader.mnemonic != MN_MOV || LoadedSlot(ph, loader.op[0]) != rs) return false;
    const AsmOperand &from = loader.op[1];
    if (!IsPlainSource(from.kind) || from.flags != 0) return false;
    ValueDescriptor fromValue;
    const int s = DescribeOperand(ph, from, fromValue);
    const bool sRegister = s >= 0 && s < kRegSlots;
    const uint16_t sLoader = sRegister ? ph.regs.slots[s].cur.loader : v.loader;
    const bool sReloaded = sRegister && !LoadedBefore(ph, sLoader, v.loader);
    const bool toAccOrMemory =
        r.op[0].kind == OK_A || (which == 1 && r.mnemonic == MN_MOV && LoadedSlot(ph, r.op[0]) < 0);
    AsmOperand replacement = from;
    bool ok = false;
    if (v.state == VS_LOW || v.state == VS_HIGH || v.state == VS_CONST || v.state == VS_DATA || v.state == VS_BYTE2 ||
        (v.state == VS_IDATA && toAccOrMemory)) {
        if (Opt.fixXc800 && (from.kind == OK_B || from.kind == OK_DPL || from.kind == OK_DPH) && dst.state == VS_SFR)
            return false;
        if (sReloaded) {
            if (v.known != kValueKnown || v.state != VS_CONST || v.reference != 0) return false;
            replacement = AsmOperand{};
            replacement.kind = OK_IMMEDIATE;
            replacement.value = static_cast<uint16_t>(static_cast<uint8_t>(v.value + v.offset));
            ok = true;
        } else {
            ok = v.known == kValueKnown || LoadedBefore(ph, ph.regs.lastMemoryWrite, sLoader);
            if (v.state == VS_DATA) ok = v.known == kValueKnown && !sRegister;
            if (v.state == VS_IDATA) {
                const int pointer = s == kSlotAtR0 ? kSlotR0 : s == kSlotAtR1 ? kSlotR0 + 1 : -1;
                ok = pointer >= 0 && LoadedBefore(ph, ph.regs.slots[pointer].cur.loader, v.loader) &&
                     LoadedBefore(ph, ph.regs.lastMemoryWrite, v.loader);
            }
        }
    } else if (r.op[0].kind == OK_A) {
        ok = IsNamedRegister(from.kind) && sRegister && LoadedBefore(ph, sLoader, v.loader) &&
             LoadedBefore(ph, ph.regs.lastMemoryWrite, v.loader);
    }
    if (!ok || !SourceFits(r, replacement) ||
        !NoteTakenOverUse(ph, ph.ring.writePos, which, v.loader, r.op[which], replacement))
        return false;
    r.op[which] = replacement;
    if (v.uses) --v.uses;
    if (sRegister && !sReloaded) MarkRegUse(ph, s);
    return true;
}

// MOV Re,A (at l) ... MOV Rd,A (at b, the newest move out of A) ... MOV A,Re entering, with Re
// and Rd both dying: Rd takes A at l, the move at b goes, and the entering MOV becomes XCH A,Rd,
// which leaves the same A and Rd one byte shorter.
bool AccTransfer(PeepholeState &ph, AsmRec &r, bool allowed) {
    if (!allowed || Opt.optimizeLevel < kAccTransferLevel || r.op[0].kind != OK_A) return false;
    const int e = BankRegister(r.op[1].kind);
    if (e < 0) return false;
    uint16_t b = ph.ring.writePos;
    bool found = false;
    while (b != ph.ring.releasePos) {
        --b;
        const AsmRec &n = RingAt(ph.ring, b);
        if (!IsDeleted(n) && n.mnemonic == MN_MOV && (n.op[1].kind == OK_A || n.op[1].kind == OK_ACC)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    const int d = BankRegister(RingAt(ph.ring, b).op[0].kind);
    if (d < 0 || d == e) return false;
    RegSlot &rd = ph.regs.slots[kSlotR0 + d], &re = ph.regs.slots[kSlotR0 + e];
    if (!LoadedBefore(ph, ph.regs.slots[kSlotA].cur.loader, b)) return false;
    if (rd.cur.loader != b || rd.cur.live != kValueDead || rd.cur.uses != 0) return false;
    const uint16_t l = re.cur.loader;
    if (!InRing(ph.ring, l) || re.cur.live != kValueDead || re.cur.uses != 0 || !LoadedBefore(ph, l, b)) return false;
    AsmRec &lRec = RingAt(ph.ring, l);
    if (IsDeleted(lRec) || lRec.mnemonic != MN_MOV || BankRegister(lRec.op[0].kind) != e ||
        (lRec.op[1].kind != OK_A && lRec.op[1].kind != OK_ACC))
        return false;
    if (!LoadedBefore(ph, rd.prev.loader, l)) return false;
    const RegMask rdMask = RegR(d);
    for (uint16_t pos = static_cast<uint16_t>(l + 1); pos != b; ++pos) {
        const AsmRec &n = RingAt(ph.ring, pos);
        if (IsDeleted(n)) continue;
        if ((InstrReadMask(n) | InstrModifyMask(n)) & rdMask) return false;
        for (const AsmOperand &op : n.op)
            if (OperandRegs(op) & rdMask) return false;
    }
    lRec.op[0].kind = static_cast<uint8_t>(OK_R0 + d);
    Delete(RingAt(ph.ring, b));
    r.mnemonic = MN_XCH;
    r.op[1] = AsmOperand{};
    r.op[1].kind = static_cast<uint8_t>(OK_R0 + d);
    const ValueDescriptor held = re.cur;
    re.cur = re.prev;
    rd.cur = held;
    rd.cur.loader = l;
    rd.prev = SpentValue(ph, kValueLive);
    ph.regs.slots[kSlotA].cur = SpentValue(ph, kValueLive);
    ph.regs.slots[kSlotA].prev = SpentValue(ph, kValueLive);
    return true;
}

// A bank register's source whose value `src` is a plain known constant becomes that constant, so
// that the load of the source may go (A, whose move is shorter, stays).
void RebuildAsImmediate(PeepholeState &ph, AsmOperand &op, int s, const ValueDescriptor &src) {
    const uint8_t flags = op.flags;
    op = AsmOperand{};
    op.kind = OK_IMMEDIATE;
    op.flags = flags;
    op.value = src.value;
    op.offset = src.offset;
    TakeBackRegUse(ph, s);
}

// A memory location received the opaque value that these registers hold: from now on they hold
// the location's value, until either changes.
void PropagateToCopies(PeepholeState &ph, const ValueDescriptor &held, const ValueDescriptor &location) {
    for (int slot = kSlotA; slot < kTrackedSlots; ++slot) {
        for (ValueDescriptor *v : {&ph.regs.slots[slot].cur, &ph.regs.slots[slot].prev}) {
            if (v->known != kValueOpaque || v->state != held.state || v->value != held.value ||
                v->reference != held.reference || v->offset != held.offset)
                continue;
            const uint16_t loader = v->loader, uses = v->uses;
            const uint8_t live = v->live;
            *v = location;
            v->loader = loader;
            v->uses = uses;
            v->live = live;
        }
    }
}

void TrackMov(PeepholeState &ph, AsmRec &r) {
    MergeDptrLoad(ph, r);
    ValueDescriptor dst, src;
    const int d = DescribeOperand(ph, r.op[0], dst);
    const int s = DescribeOperand(ph, r.op[1], src);
    if (d == kSlotAtR0 || d == kSlotAtR1) MarkRegUse(ph, d);
    MarkRegUse(ph, s);
    if (d == kSlotDPTR) {
        if (src.known == kValueKnown && src.state == VS_CONST) {
            ValueDescriptor lo, hi;
            SplitDptrConstant(src, lo, hi);
            const RegSlot &dpl = ph.regs.slots[kSlotDPL], &dph = ph.regs.slots[kSlotDPH];
            if (SameValue(dpl.cur, lo) && SameValue(dph.cur, hi)) {
                Delete(r);
                return;
            }
            ValueDescriptor old;
            DescribeOperand(ph, r.op[0], old);
            if (old.known == kValueKnown && old.reference == src.reference && old.symbol == src.symbol &&
                static_cast<uint16_t>(old.value + old.offset + 1) == static_cast<uint16_t>(src.value + src.offset)) {
                r.mnemonic = MN_INC;
                ClearOperand(r.op[1]);
                MarkRegUse(ph, kSlotDPTR);
            }
            RecordRegValue(ph, kSlotDPH, hi);
            RecordRegValue(ph, kSlotDPL, lo);
        } else {
            ForgetRegValue(ph, kSlotDPH);
            ForgetRegValue(ph, kSlotDPL);
        }
        return;
    }
    if (d == kSlotC || s == kSlotC) {
        UseBitOwner(ph, r.op[1], src);
        if (d == kSlotC) {
            if (src.known == kValueKnown && src.value + src.offset == kBitCY) {
                Delete(r);
                return;
            }
            ForgetRegValue(ph, kSlotC);
        } else {
            if (dst.known == kValueKnown && dst.value + dst.offset == kBitCY) {
                Delete(r);
                return;
            }
            WriteBit(ph, r.op[0], dst);
        }
        return;
    }
    if (d >= kRegSlots || d < 0) {
        // A register stored back into the location whose value it holds changes nothing (a
        // marked location is opaque and stays written).
        if (s >= 0 && s < kRegSlots && dst.known == kValueKnown && (dst.state == VS_DATA || dst.state == VS_IDATA) &&
            RegHolds(ph, s, dst)) {
            TakeBackRegUse(ph, s);
            Delete(r);
            return;
        }
        if (!UseAccumulatorIfSame(ph, r, s, src)) SubstituteSource(ph, r, 1, s, dst);
        InvalidateAliases(ph, dst);
        const int from = DescribeOperand(ph, r.op[1], src);
        if (from >= 0 && from < kRegSlots && dst.known == kValueKnown &&
            (dst.state == VS_DATA || dst.state == VS_IDATA)) {
            if (src.known == kValueOpaque)
                PropagateToCopies(ph, src, dst);
            else
                NoteStoredCopies(ph, src, dst);
        }
        return;
    }
    RegSlot &target = ph.regs.slots[d];
    if (RegHolds(ph, d, src)) {
        Delete(r);
        TakeBackRegUse(ph, s);
        if (target.cur.live == kValueDead) target.cur.live = kValueLive;
        return;
    }
    const int step = ValueStep(target.cur, src, false);
    if (step != 0 && (target.cur.uses != 0 || target.cur.live != kValueDead)) {
        r.mnemonic = step > 0 ? MN_INC : MN_DEC;
        ClearOperand(r.op[1]);
        const uint16_t uses = static_cast<uint16_t>(target.cur.uses + 1);
        RecordRegValue(ph, d, src);
        ph.regs.slots[d].cur.uses = uses;
        return;
    }
    if (!UseAccumulatorIfSame(ph, r, s, src)) {
        if (d >= kSlotR0 && s != kSlotOther && s != kSlotA && IsKnownConstant(src) && src.symbol == nullptr)
            RebuildAsImmediate(ph, r.op[1], s, src);
        else
            SubstituteSource(ph, r, 1, s, dst);
    }
    RecordRegValue(ph, d, src);
    if (r.op[0].kind >= OK_AR0 && r.op[0].kind < OK_AR0 + 8 && !(r.op[1].kind >= OK_R0 && r.op[1].kind < OK_R0 + 8) &&
        r.op[1].kind != OK_AT_R0 && r.op[1].kind != OK_AT_R1)
        r.op[0].kind = static_cast<uint8_t>(OK_R0 + (r.op[0].kind - OK_AR0));
}

// True when a descriptor other than A's current value names the instruction at this position.
bool LoaderSharedWith(PeepholeState &ph, uint16_t pos) {
    for (int slot = 0; slot < kRegSlots; ++slot) {
        const RegSlot &v = ph.regs.slots[slot];
        if ((slot != kSlotA && v.cur.loader == pos) || v.prev.loader == pos) return true;
    }
    return false;
}

// A is about to be overwritten by a MOV: its current value, loaded by a plain MOV and never used,
// need not be loaded at all. A load from a special-function register or of a marked operand is
// kept, since reading it may matter by itself.
void DropPrevAccLoad(PeepholeState &ph) {
    RegSlot &a = ph.regs.slots[kSlotA];
    const uint16_t pos = a.cur.loader;
    if (a.cur.uses != 0 || !InRing(ph.ring, pos) || LoaderSharedWith(ph, pos)) return;
    // A jump after the load may lead where A is read.
    if (BranchBetween(ph, static_cast<uint16_t>(pos + 1))) return;
    AsmRec &loader = RingAt(ph.ring, pos);
    if (IsDeleted(loader) || loader.mnemonic != MN_MOV || loader.op[1].flags != 0) return;
    if (a.cur.state == VS_SFR || a.cur.state == VS_SFR_BIT) return;
    MarkDeleted(loader);
    a.cur = a.prev;
    a.prev = OpaqueValue(ph, VS_CONST);
    a.prev.uses = 1;
}

// ANL/ORL/XRL on known constants: an operation that changes nothing is deleted, one whose result
// is the source becomes a MOV. False when the instruction was deleted.
bool FoldLogicConstant(PeepholeState &ph, AsmRec &r) {
    ValueDescriptor c, k;
    DescribeOperand(ph, r.op[0], c);
    DescribeOperand(ph, r.op[1], k);
    const bool cKnown = IsKnownConstant(c), kKnown = IsKnownConstant(k);
    const int cv = cKnown ? ConstantByte(c) : -1, kv = kKnown ? ConstantByte(k) : -1;
    const bool cNonZero = cKnown ? cv != 0 : c.known == kValueOpaque;
    enum { Keep, Drop, Move, Complement } result = Keep;
    switch (r.mnemonic) {
    case MN_ANL:
        if (cv == 0 || kv == kByteMask)
            result = Drop;
        else if (cv == kByteMask || kv == 0)
            result = Move;
        break;
    case MN_ORL:
        if (kv == 0 || cv == kByteMask)
            result = Drop;
        else if (kv == kByteMask || cv == 0)
            result = Move;
        break;
    default:
        if (kv == 0)
            result = Drop;
        else if (cNonZero && r.op[0].kind == OK_A && kv == kByteMask)
            result = Complement;
        else if (cv == 0)
            result = Move;
        break;
    }
    // There is no MOV C,/bit: the complemented source stays an ORL.
    if (result == Move && (r.op[1].kind == OK_NOT_BIT || r.op[1].kind == OK_NOT_BIT2)) result = Keep;
    switch (result) {
    case Drop: Delete(r); return false;
    case Complement:
        r.mnemonic = MN_CPL;
        ClearOperand(r.op[1]);
        return true;
    case Move:
        // The result is the source operand itself.
        r.mnemonic = MN_MOV;
        if (r.op[0].kind == OK_A) DropPrevAccLoad(ph);
        return true;
    default: return true;
    }
}

// Position of the newest instruction in the window that no rule deleted; false when none.
bool NewestEntry(PeepholeState &ph, uint16_t &found) {
    for (uint16_t pos = ph.ring.writePos; pos != ph.ring.releasePos;) {
        --pos;
        if (!IsDeleted(RingAt(ph.ring, pos))) {
            found = pos;
            return true;
        }
    }
    return false;
}

// op A,src right after the MOV that loaded A, for an operation whose operands may trade places
// (ADD, ADDC, ANL, ORL, XRL): when A held src's value before that MOV, the MOV goes and its source
// becomes the operand; a constant 0 operand trades places with the MOV's source (the MOV A,#0
// then leaves as CLR A).
void FoldIntoPrevLoad(PeepholeState &ph, AsmRec &r, int s, const ValueDescriptor &src) {
    uint16_t pos;
    if (!NewestEntry(ph, pos)) return;
    AsmRec &n = RingAt(ph.ring, pos);
    RegSlot &a = ph.regs.slots[kSlotA];
    if (n.mnemonic != MN_MOV || a.cur.loader != pos) return;
    // The MOV's source becomes the operand: a register, or what a value of state 5 or lower is
    // read from (a direct address, an immediate, @R0/@R1).
    if (SameValue(a.prev, src) && (a.cur.state <= VS_IDATA || IsNamedRegister(n.op[1].kind))) {
        ValueDescriptor moved;
        const int m = DescribeOperand(ph, n.op[1], moved);
        MarkDeleted(n);
        TakeBackRegUse(ph, s);
        r.op[1] = n.op[1];
        if (r.op[1].kind == OK_NONE) {
            r.op[1].kind = OK_IMMEDIATE;
            r.op[1].value = 0;
        }
        a.cur = a.prev;
        a.prev = OpaqueValue(ph, VS_CONST);
        a.prev.uses = 1;
        MarkRegUse(ph, m);
        return;
    }
    if (IsKnownConstant(src) && ConstantByte(src) == 0 && src.value + src.offset == 0 && s != kSlotA) {
        const AsmOperand x = n.op[1];
        n.op[1] = r.op[1];
        r.op[1] = x;
        const uint16_t loader = a.cur.loader;
        a.cur = src;
        a.cur.loader = loader;
        // The entering instruction reads what the MOV now loads.
        a.cur.live = kValueLive;
        a.cur.uses = 1;
    }
}

void TrackLogic(PeepholeState &ph, AsmRec &r) {
    ValueDescriptor dst, src;
    const int d = DescribeOperand(ph, r.op[0], dst);
    const int s = DescribeOperand(ph, r.op[1], src);
    MarkRegUse(ph, d);
    MarkRegUse(ph, s);
    UseBitOwner(ph, r.op[1], src);
    if (d == kSlotA) {
        FoldIntoPrevLoad(ph, r, s, src);
        SubstituteSource(ph, r, 1, s, dst);
        ForgetRegValue(ph, kSlotA);
        return;
    }
    if (d < kRegSlots && d >= 0)
        ForgetRegValue(ph, d);
    else
        InvalidateAliases(ph, dst);
}

// ADD, ADDC, SUBB and the 80C251's SUB: A (or the 80C251's byte register destination) and C
// change. Only the operations whose operands may trade places fold into the load before them
// (SUB A,x after MOV A,y with A holding x before would compute x - y).
void TrackArith(PeepholeState &ph, AsmRec &r) {
    ValueDescriptor dst, src;
    const int d = DescribeOperand(ph, r.op[0], dst);
    const int s = DescribeOperand(ph, r.op[1], src);
    MarkRegUse(ph, d);
    MarkRegUse(ph, s);
    if (r.mnemonic == MN_ADDC) {
        MarkRegUse(ph, kSlotC);
        if (s != kSlotA && d == kSlotA && SameValue(ph.regs.slots[kSlotA].cur, src)) {
            r.mnemonic = MN_RLC;
            ClearOperand(r.op[1]);
            TakeBackRegUse(ph, s);
        }
    }
    const bool commutes = r.mnemonic == MN_ADD || r.mnemonic == MN_ADDC;
    if (d == kSlotA && commutes) FoldIntoPrevLoad(ph, r, s, src);
    if (d == kSlotA && r.mnemonic != MN_RLC) SubstituteSource(ph, r, 1, s, dst);
    if (d > kSlotA && d < kRegSlots) ForgetRegValue(ph, d);
    ForgetRegValue(ph, kSlotA);
    ForgetRegValue(ph, kSlotC);
}

void TrackIncDec(PeepholeState &ph, AsmRec &r, int step) {
    ValueDescriptor dst;
    const int d = DescribeOperand(ph, r.op[0], dst);
    MarkRegUse(ph, d);
    if (d >= kRegSlots && d != kSlotDPTR) InvalidateAliases(ph, dst);
    ValueDescriptor v = dst;
    const bool stepped = !(r.flags & kAsmOnePathOnly) && v.known == kValueKnown &&
                         (v.state == VS_LOW || v.state == VS_HIGH || v.state == VS_CONST);
    if (stepped)
        v.offset = static_cast<int16_t>(v.offset + step);
    else
        v = OpaqueValue(ph, VS_CONST);
    if (d >= 0 && d < kRegSlots) {
        RecordRegValue(ph, d, v);
    } else if (d == kSlotDPTR) {
        if (stepped) {
            ValueDescriptor lo, hi;
            SplitDptrConstant(v, lo, hi);
            RecordRegValue(ph, kSlotDPH, hi);
            RecordRegValue(ph, kSlotDPL, lo);
        } else {
            ForgetRegValue(ph, kSlotDPH);
            ForgetRegValue(ph, kSlotDPL);
        }
    }
}

void PendJump(PeepholeState &ph, const AsmOperand &label) {
    ph.regs.pendingJump = true;
    ph.regs.pendingJumpLabel = label.value;
}

// CJNE of two operands that hold one value never jumps; all it does is clear the carry, which
// code after it may read (a relation tested by CJNE and JC): it becomes CLR C, which goes too
// when C is known to be 0. It does not take the load before it as its operand (as ADD does): A
// would keep the other value after it, and the carry would compare the other way.
void TrackCompareJump(PeepholeState &ph, AsmRec &r) {
    ValueDescriptor dst, src;
    const int d = DescribeOperand(ph, r.op[0], dst);
    const int s = DescribeOperand(ph, r.op[1], src);
    if (r.op[1].kind != OK_AT_DPTR_X && dst.known != 0 && SameValue(dst, src)) {
        r.mnemonic = MN_CLR;
        for (AsmOperand &op : r.op) ClearOperand(op);
        r.op[0].kind = OK_C;
        TrackSetBit(ph, r, 0);
        return;
    }
    MarkRegUse(ph, d);
    if (r.op[1].kind == OK_AT_DPTR_X) {
        // The MOV-form @DPTR of MODE2: the byte at DPTR is compared.
        MarkRegUse(ph, kSlotDPTR);
    } else {
        MarkRegUse(ph, s);
        SubstituteSource(ph, r, 1, s, dst);
    }
    ForgetRegValue(ph, kSlotC);
    PendJump(ph, r.op[2]);
}

void TrackCall(PeepholeState &ph, const AsmRec &r) {
    const AsmOperand &use = r.op[1];
    RegMask modify = static_cast<RegMask>(use.offset) & static_cast<RegMask>(~kRegKnown);
    RegMask read = use.value & static_cast<RegMask>(~kRegKnown);
    // A function of this module reads what it likes (its parameters), but changes only the
    // registers of its mask.
    if (!IsRegisterUseKind(use.kind) && ModuleCalleeModifies(r, modify)) {
        read = kRegAll;
    } else if (!IsRegisterUseKind(use.kind) || (read == kRegAll && modify == kRegAll)) {
        ResetRegValues(ph);
        return;
    }
    for (int s = kSlotFlags; s < kRegSlots; ++s) {
        const RegMask bit = static_cast<RegMask>(1u << (15 - s));
        if (read & bit) MarkRegUse(ph, s);
    }
    for (int s = kSlotFlags; s < kRegSlots; ++s) {
        const RegMask bit = static_cast<RegMask>(1u << (15 - s));
        if (modify & bit) ForgetRegValue(ph, s);
    }
    // What the callee writes in memory is not told by every mask kind (a register-only mask of a
    // routine may still write its own variables): every memory value is forgotten.
    InvalidateMemoryValues(ph);
}

void TrackPush(PeepholeState &ph, const AsmRec &r) {
    ValueDescriptor src;
    const int s = DescribeOperand(ph, r.op[0], src);
    MarkRegUse(ph, s);
    RecordRegValue(ph, kSlotPush + ph.regs.pushDepth % kPushDepths, src);
    ++ph.regs.pushDepth;
    if (!Opt.aregs && !TargetCore().PushesRegistersByName() && r.op[0].kind >= OK_R0 && r.op[0].kind < OK_R0 + 8)
        ForgetRegValue(ph, kSlotA);
}

void ForgetPopped(PeepholeState &ph, const AsmRec &r, int d) {
    ForgetRegValue(ph, d);
    if (!Opt.aregs && !TargetCore().PushesRegistersByName() && r.op[0].kind >= OK_R0 && r.op[0].kind < OK_R0 + 8)
        ForgetRegValue(ph, kSlotA);
}

// PUSH x ... POP y where nothing in between, calls included, touches y: y takes x's value at the
// push, as a move in place of the push.
bool MovePushedIntoPopped(PeepholeState &ph, AsmRec &pop, int d, uint16_t p) {
    AsmRec &push = RingAt(ph.ring, p);
    if (IsDeleted(push) || push.mnemonic != MN_PUSH || push.op[2].kind == OK_REG_MASK) return false;
    ValueDescriptor pushed;
    const int s = DescribeOperand(ph, push.op[0], pushed);
    if (s < kSlotA || s >= kRegSlots || s == kSlotC || s == kSlotF0) return false;
    if (RegUsedBetween(ph, pop.op[0].kind, static_cast<uint16_t>(p + 1), true)) return false;
    const uint16_t loader = ph.regs.slots[d].cur.loader;
    if (static_cast<uint16_t>(ph.ring.writePos - loader) < static_cast<uint16_t>(ph.ring.writePos - p)) return false;
    push.mnemonic = MN_MOV;
    push.op[1] = push.op[0];
    push.op[0] = pop.op[0];
    push.op[2] = AsmOperand{};
    Delete(pop);
    ForgetRegValue(ph, d);
    ph.regs.slots[d].cur.loader = p;
    return true;
}

void TrackPop(PeepholeState &ph, AsmRec &r) {
    --ph.regs.pushDepth;
    ValueDescriptor dst;
    const int d = DescribeOperand(ph, r.op[0], dst);
    if (d < 0 || d >= kRegSlots) {
        InvalidateAliases(ph, dst);
        return;
    }
    const ValueDescriptor &pushed = ph.regs.slots[kSlotPush + ph.regs.pushDepth % kPushDepths].cur;
    const uint16_t p = pushed.loader;
    // A jump in between may lead to another POP of the same push: both must stay.
    if (!InRing(ph.ring, p) || RegUsedBetween(ph, r.op[0].kind, static_cast<uint16_t>(p + 1), false) ||
        BranchBetween(ph, static_cast<uint16_t>(p + 1))) {
        ForgetPopped(ph, r, d);
        return;
    }
    if (SameValue(ph.regs.slots[d].cur, pushed)) {
        AsmRec &push = RingAt(ph.ring, p);
        if (!IsDeleted(push) && push.mnemonic == MN_PUSH &&
            CanonicalOperand(push.op[0].kind) == CanonicalOperand(r.op[0].kind)) {
            Delete(push);
            Delete(r);
            return;
        }
    }
    if (MovePushedIntoPopped(ph, r, d, p)) return;
    ForgetPopped(ph, r, d);
}

void TrackXch(PeepholeState &ph, const AsmRec &r) {
    ValueDescriptor dst, src;
    const int d = DescribeOperand(ph, r.op[0], dst);
    const int s = DescribeOperand(ph, r.op[1], src);
    MarkRegUse(ph, d);
    MarkRegUse(ph, s);
    const ValueDescriptor oldDst = dst;
    if (d >= 0 && d < kRegSlots) RecordRegValue(ph, d, src);
    if (s >= 0 && s < kRegSlots)
        RecordRegValue(ph, s, oldDst);
    else
        InvalidateAliases(ph, src);
}

void TrackLabel(PeepholeState &ph, const AsmRec &r) {
    if (ph.regs.pendingJump && r.op[0].value == ph.regs.pendingJumpLabel) {
        FreezeRegValues(ph, r);
        ph.regs.pendingJump = false;
    }
    if (r.op[0].kind == OK_LABEL_TRANSPARENT) return;
    if (r.op[0].kind == OK_LABEL_IMMEDIATE) {
        RegSlot &a = ph.regs.slots[kSlotA];
        a.cur = OpaqueValue(ph, VS_NONE);
        a.cur.uses = 1;
        a.cur.loader = ph.ring.writePos;
        a.prev = OpaqueValue(ph, VS_NONE);
        a.prev.uses = 1;
        ph.regs.lastMemoryWrite = ph.ring.writePos;
        return;
    }
    ResetRegValues(ph);
}

// MOVC A,@A+DPTR or @A+PC: A holds that byte of code memory (a known one when DPTR and A were
// known constants).
void TrackMovc(PeepholeState &ph, const AsmRec &r) {
    MarkRegUse(ph, kSlotA);
    ValueDescriptor src;
    const int s = DescribeOperand(ph, r.op[1], src);
    MarkRegUse(ph, s);
    ValueDescriptor read = src;
    read.state = VS_CODE;
    RecordRegValue(ph, kSlotA, read);
}

// The external data that a MOVX operand addresses. Only a known DPTR names a known location: a
// marked operand is read for its own sake, and @R0/@R1 address the page that P2 selects, which
// the tracking does not follow.
ValueDescriptor ExternalLocation(PeepholeState &ph, const AsmOperand &op, int slot, const ValueDescriptor &address) {
    if (op.flags != 0 || slot != kSlotAtDPTR || address.known != kValueKnown) return OpaqueValue(ph, VS_XDATA_READ);
    ValueDescriptor d = address;
    d.state = VS_XDATA_READ;
    return d;
}

// MOVX A,@DPTR/@Ri: a read of the byte that A already holds from the same address is deleted;
// MOVX @DPTR/@Ri,A: the external data at that address changes.
void TrackMovx(PeepholeState &ph, AsmRec &r) {
    ValueDescriptor dst, src;
    const int d = DescribeOperand(ph, r.op[0], dst);
    const int s = DescribeOperand(ph, r.op[1], src);
    MarkRegUse(ph, s);
    if (s != kSlotA) {
        const ValueDescriptor read = ExternalLocation(ph, r.op[1], s, src);
        if (d == kSlotA && r.op[1].flags == 0 && RegHolds(ph, kSlotA, read)) {
            TakeBackRegUse(ph, s);
            Delete(r);
            return;
        }
        if (d >= 0 && d < kRegSlots) RecordRegValue(ph, d, read);
        return;
    }
    MarkRegUse(ph, d);
    const ValueDescriptor written = ExternalLocation(ph, r.op[0], d, dst);
    if (written.known == kValueKnown) {
        InvalidateAliases(ph, written);
        NoteStoredCopies(ph, ph.regs.slots[kSlotA].cur, written);
    } else {
        InvalidateExternalValues(ph);
    }
}

bool IsWideRegister(uint8_t kind) {
    return (kind >= OK_WR0 && kind < OK_R0) || (kind >= OK_AT_WR0 && kind < OK_AT_PR0_DISP + 16);
}

// The forms of the 80C251, MODE2 and the 80C51MX that the byte rules do not model (word, pointer
// and double-word registers and their indirect forms, the second @DPTR form, DPTR loaded from
// memory or added to, an increment by a constant, an operand in EDATA): TrackWideForm applies.
bool IsWideForm(const AsmRec &r) {
    if (IsWideRegister(r.op[0].kind) || IsWideRegister(r.op[1].kind)) return true;
    if (r.op[0].kind == OK_AT_DPTR_X || r.op[1].kind == OK_AT_DPTR_X) return true;
    if (TargetCore().HasWordRegisters() && (r.op[0].mspace == MS_EDATA || r.op[1].mspace == MS_EDATA)) return true;
    if ((r.mnemonic == MN_INC || r.mnemonic == MN_DEC) && r.op[1].kind != OK_NONE) return true;
    if (r.op[0].kind == OK_DPTR && r.op[1].kind == OK_AT_DPTR) return true;
    return r.op[0].kind == OK_DPTR && r.mnemonic != MN_MOV && r.mnemonic != MN_INC;
}

// The register slots of a register mask (bit 15 - slot), each used or forgotten.
void UseRegisters(PeepholeState &ph, RegMask m) {
    for (int slot = kSlotFlags; slot < kRegSlots; ++slot)
        if (m & (1u << (15 - slot))) MarkRegUse(ph, slot);
}
// What a wide form loads counts as used: its load is never taken for a dead one (it may read
// through a pointer what must be read).
void ForgetRegisters(PeepholeState &ph, RegMask m) {
    for (int slot = kSlotFlags; slot < kRegSlots; ++slot) {
        if (!(m & (1u << (15 - slot)))) continue;
        ForgetRegValue(ph, slot);
        ph.regs.slots[slot].cur.uses = 1;
    }
}

// A wide form writes memory through a written operand that is no register: external data through
// @DPTR, any other memory (a word or more from a direct address, through a pointer register)
// otherwise.
void InvalidateWideDestination(PeepholeState &ph, const AsmRec &r) {
    const InstructionRow &row = kInstructionTable[r.mnemonic];
    for (int i = 0; i < 2; ++i) {
        const AsmOperand &op = r.op[i];
        if (!(row.written & (i == 0 ? kOpFirst : kOpSecond)) || op.kind == OK_NONE || OperandRegMask(op.kind)) continue;
        if (op.kind == OK_AT_DPTR || op.kind == OK_AT_DPTR_X)
            InvalidateExternalValues(ph);
        else
            InvalidateMemoryValues(ph);
    }
}

// The rule of every wide form and of the mnemonics of the larger cores (MOVS, MOVZ, EMOV, CMPW,
// ADDW ...): the registers it reads (its sources and address registers) are used, those it
// modifies forgotten, and memory it writes is invalidated. A PUSH or POP of a word register moves
// the push stack by 2, of a double word by 4; the bytes pushed are opaque there.
void TrackWideForm(PeepholeState &ph, const AsmRec &r) {
    UseRegisters(ph, InstrReadMask(r));
    ForgetRegisters(ph, InstrModifyMask(r));
    if (r.mnemonic == MN_MOVB)
        InvalidateMemoryValues(ph);
    else
        InvalidateWideDestination(ph, r);
    if (r.mnemonic != MN_PUSH && r.mnemonic != MN_POP) return;
    const int bytes = std::popcount(static_cast<unsigned>(OperandRegMask(r.op[0].kind)));
    for (int k = 0; k < bytes; ++k) {
        if (r.mnemonic == MN_PUSH) {
            RecordRegValue(ph, kSlotPush + ph.regs.pushDepth % kPushDepths, OpaqueValue(ph, VS_CONST));
            ++ph.regs.pushDepth;
        } else {
            --ph.regs.pushDepth;
        }
    }
}

// Mnemonics of the larger cores whose effect on the registers is their masks' (MOVS, MOVZ, MOVB,
// EMOV, CMPW, CMPWX, ADDW, SUBW).
bool TracksByMasks(uint8_t m) {
    switch (m) {
    case MN_MOVS:
    case MN_MOVZ:
    case MN_MOVB:
    case MN_EMOV:
    case MN_CMPW:
    case MN_CMPWX:
    case MN_ADDW:
    case MN_SUBW: return true;
    default: return false;
    }
}

// The mnemonics whose wide forms TrackWideForm models; their other wide uses reset.
bool HasWideForms(uint8_t m) {
    switch (m) {
    case MN_ADD:
    case MN_ADDC:
    case MN_SUBB:
    case MN_SUB:
    case MN_ANL:
    case MN_ORL:
    case MN_XRL:
    case MN_DEC:
    case MN_INC:
    case MN_DIV:
    case MN_MUL:
    case MN_MOV:
    case MN_MOVX:
    case MN_PUSH:
    case MN_POP: return true;
    default: return false;
    }
}

void TrackJumpOnCarry(PeepholeState &ph, const AsmRec &r, uint8_t carryIfFallen) {
    MarkRegUse(ph, kSlotC);
    PendJump(ph, r.op[0]);
    SetConstant(ph, kSlotC, carryIfFallen, kValueFrozen);
}

} // namespace

void ApplyPeepholeRules(PeepholeState &ph, AsmRec &r, bool accTransferAllowed) {
    if (r.mnemonic == MN_ENTER) {
        ResetTracking(ph);
        return;
    }
    if ((r.mnemonic == MN_ANL || r.mnemonic == MN_ORL || r.mnemonic == MN_XRL) && !IsWideForm(r) &&
        !FoldLogicConstant(ph, r))
        return;
    if (TracksByMasks(r.mnemonic) || (IsWideForm(r) && HasWideForms(r.mnemonic))) {
        TrackWideForm(ph, r);
        return;
    }
    // CJNE A,@DPTR in the MOV form has a rule of its own.
    const bool dptrCompare = (r.mnemonic == MN_CJNE || r.mnemonic == MN_XJNE) && r.op[1].kind == OK_AT_DPTR_X &&
                             !IsWideRegister(r.op[0].kind);
    if (IsWideForm(r) && !dptrCompare) {
        ResetRegValues(ph);
        return;
    }
    if (r.mnemonic == MN_MOV) AccTransfer(ph, r, accTransferAllowed);
    switch (r.mnemonic) {
    case MN_ACALL:
    case MN_CALL:
    case MN_LCALL:
    case MN_ECALL: TrackCall(ph, r); break;
    case MN_ADD:
    case MN_ADDC:
    case MN_SUBB:
    case MN_SUB: TrackArith(ph, r); break;
    case MN_ANL:
    case MN_ORL:
    case MN_XRL: TrackLogic(ph, r); break;
    case MN_MOV: TrackMov(ph, r); break;
    case MN_CPL:
    case MN_CLR:
    case MN_SETB: {
        if (r.mnemonic != MN_CPL) {
            TrackSetBit(ph, r, r.mnemonic == MN_SETB);
            break;
        }
        ValueDescriptor dst;
        const int d = DescribeOperand(ph, r.op[0], dst);
        if (d == kSlotA || d == kSlotC)
            ForgetRegValue(ph, d);
        else
            WriteBit(ph, r.op[0], dst);
        break;
    }
    case MN_DEC: TrackIncDec(ph, r, -1); break;
    case MN_INC: TrackIncDec(ph, r, 1); break;
    case MN_DJNZ:
    case MN_XDJNZ:
        TrackIncDec(ph, r, -1);
        FreezeRegValues(ph, r);
        break;
    case MN_DIV:
    case MN_MUL:
        MarkRegUse(ph, kSlotA);
        MarkRegUse(ph, kSlotB);
        ForgetRegValue(ph, kSlotA);
        ForgetRegValue(ph, kSlotB);
        ForgetRegValue(ph, kSlotC);
        break;
    case MN_AJMP:
    case MN_JMP:
    case MN_LJMP:
    case MN_SJMP:
    case MN_XJMP:
    case MN_JMPI: FreezeRegValues(ph, r); break;
    case MN_JC:
    case MN_XJC:
    case MN_XJLT: TrackJumpOnCarry(ph, r, 0); break;
    case MN_JNC:
    case MN_XJNC:
    case MN_XJGE: TrackJumpOnCarry(ph, r, 1); break;
    case MN_JNZ:
    case MN_XJNZ:
        MarkRegUse(ph, kSlotA);
        PendJump(ph, r.op[0]);
        if (r.op[0].kind != OK_LABEL_TRANSPARENT && r.op[0].kind != OK_LABEL_IMMEDIATE)
            SetConstant(ph, kSlotA, 0, kValueFrozen);
        break;
    case MN_JZ:
    case MN_XJZ:
        MarkRegUse(ph, kSlotA);
        PendJump(ph, r.op[0]);
        break;
    case MN_XJB:
    case MN_XJNB: {
        ValueDescriptor src;
        if (DescribeOperand(ph, r.op[0], src) == kSlotC)
            MarkRegUse(ph, kSlotC);
        else
            UseBitOwner(ph, r.op[0], src);
        PendJump(ph, r.op[1]);
        break;
    }
    case MN_XJLE:
    case MN_XJGT:
        MarkRegUse(ph, kSlotA);
        MarkRegUse(ph, kSlotC);
        PendJump(ph, r.op[0]);
        break;
    case MN_CJNE:
    case MN_XJNE: TrackCompareJump(ph, r); break;
    case MN_MOVC: TrackMovc(ph, r); break;
    case MN_MOVX: TrackMovx(ph, r); break;
    case MN_NOP:
    case MN_SYNC:
        if (r.op[0].kind == OK_REG_USE_GPTR) ResetRegValues(ph);
        break;
    case MN_POP: TrackPop(ph, r); break;
    case MN_PUSH: TrackPush(ph, r); break;
    case MN_RL:
    case MN_RR:
        MarkRegUse(ph, kSlotA);
        ForgetRegValue(ph, kSlotA);
        ForgetRegValue(ph, kSlotC);
        break;
    case MN_RLC:
    case MN_RRC:
        MarkRegUse(ph, kSlotA);
        MarkRegUse(ph, kSlotC);
        ForgetRegValue(ph, kSlotA);
        ForgetRegValue(ph, kSlotC);
        break;
    case MN_SWAP:
        MarkRegUse(ph, kSlotA);
        ForgetRegValue(ph, kSlotA);
        break;
    case MN_XCH: TrackXch(ph, r); break;
    case MN_DB:
    case MN_DW:
    case MN_INT:
    case MN_USING:
    case MN_BLOCK:
    case MN_LINE:
    case MN_RASN: break;
    case MN_LAB: TrackLabel(ph, r); break;
    default: ResetRegValues(ph); break;
    }
}
