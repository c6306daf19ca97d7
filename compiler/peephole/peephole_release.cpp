/*
 * Brings instruction records into the form their encodings need and hands them to the function's
 * output list. PeepholeAdd either sends a record straight through PeepholeReleasePhase or
 * canonicalises it and gives it to the window, which calls PeepholeReleasePhase when the record
 * leaves. Canonicalise therefore runs a second time on windowed records, after the rules may have
 * changed them. Both ways end in PeepholeRelease, which keeps the modify mask; ENTER has to come
 * first because it clears that mask.
 */
#include "peephole/peephole_release.h"

#include "base/records.h"
#include "peephole/instruction_masks.h"
#include "peephole/peephole_ring.h"
#include "peephole/reg_values.h"
#include "peephole/rename_251.h"
#include "target/core.h"

ReleaseObserver ObserveRelease = nullptr;

namespace {

// Direct addresses that have a register name of their own.
constexpr uint16_t kAddrDPL = 0x82, kAddrDPH = 0x83, kAddrB = 0xF0, kAddrACC = 0xE0;
// Both families have sixteen kinds; word registers are numbered by twos, so WR30 is OK_WR0 + 15.
constexpr uint8_t kWideRegisters = 16; // R0..R15, WR0..WR30

// The operands of these are bit addresses and must not reach NormalizeSfrOperand: in JB 0F0H the
// number names bit B.0, which would be rewritten to the whole register B. CLR counts unless it
// clears A.
bool IsBitInstruction(const AsmRec &r) {
    switch (r.mnemonic) {
    case MN_CLR: return r.op[0].kind != OK_A;
    case MN_SETB:
    case MN_JB:
    case MN_JNB:
    case MN_JBC:
    case MN_XJB:
    case MN_XJNB:
    case MN_XJBC: return true;
    default: return false;
    }
}

void SetRegisterOperand(AsmOperand &op, uint8_t kind) {
    const uint8_t flags = op.flags;
    ClearOperand(op);
    op.kind = kind;
    op.flags = flags;
}

// Steps common to both phases; false when the record is dropped altogether.
bool Canonicalise(PeepholeState &ph, AsmRec &r, bool releasePhase) {
    AsmOperand *op = r.op;
    if (r.mnemonic == MN_MOV && op[0].kind == OK_A && op[1].kind == OK_IMMEDIATE && op[1].value == 0 &&
        op[1].offset == 0) {
        r.mnemonic = MN_CLR;
        ClearOperand(op[1]);
    }
    // R11 is the accumulator of the 80C251, so it counts as A here. A move with another register
    // stays a MOV.
    if (r.mnemonic == MN_MOV && op[0].offset == 0 && op[1].offset == 0) {
        if (op[0].kind == OK_AT_DPTR_X && (op[1].kind == OK_A || op[1].kind == OK_R0 + 11)) {
            r.mnemonic = MN_MOVX;
            op[0].kind = OK_AT_DPTR;
        } else if (op[1].kind == OK_AT_DPTR_X && (op[0].kind == OK_A || op[0].kind == OK_R0 + 11)) {
            r.mnemonic = MN_MOVX;
            op[1].kind = OK_AT_DPTR;
        }
    }
    if (r.mnemonic == MN_ADD8) {
        r.mnemonic = MN_ADD;
        if (op[1].kind == OK_IMMEDIATE) {
            // An immediate is value plus offset. Value 0 with offset -1 gives 0FFFFH, whose low
            // byte 0FFH makes it a DEC; a sum of 1 gives INC and a sum of 0 drops the record. INC
            // and DEC leave the carry alone, so code after an ADD8 cannot count on it.
            const uint32_t v = static_cast<uint32_t>(op[1].value) + static_cast<uint16_t>(op[1].offset);
            if (v == 0) return false;
            if (v == 1)
                r.mnemonic = MN_INC;
            else if ((v & 0xFF) == 0xFF)
                r.mnemonic = MN_DEC;
            if (r.mnemonic != MN_ADD) ClearOperand(op[1]);
        }
    }
    // TrackLabel treats these label kinds differently, so they must survive until the record has
    // left the window.
    if (releasePhase) {
        for (int i = 0; i < 3; ++i) {
            if (op[i].kind == OK_LABEL_TRANSPARENT || (i == 0 && op[i].kind == OK_LABEL_IMMEDIATE))
                op[i].kind = OK_LABEL;
        }
    }
    // ARn becomes Rn here, and the switch below turns it back where the instruction needs a direct
    // address. The switch thus sees one name for a bank register, however it was written.
    if (!IsBitInstruction(r) && op[0].kind != OK_C) {
        for (int i = 0; i < 3; ++i)
            if (NormalizeSfrOperand(op[i])) r.flags |= kAsmAccByAddress;
    }
    if (op[0].kind == OK_A && op[1].kind == OK_A) {
        if (r.mnemonic == MN_MOV) {
            // The accumulator named by its address: the load of A still held keeps its operand
            // as written.
            if ((r.flags & kAsmAccByAddress) && InRing(ph.ring, AccLoaderPos(ph)))
                RingAt(ph.ring, AccLoaderPos(ph)).op[0].flags = kOpndSfrByAddress;
            return false;
        }
        op[1].kind = OK_ACC;
    }
    const bool mcs251 = TargetCore().HasWordRegisters();
    // The 8051 encodes many register operands only by their direct address: ANL AR3,#n, CJNE A,AR3
    // and PUSH AR3 exist, the same forms with R3 do not.
    switch (r.mnemonic) {
    case MN_ANL:
    case MN_ORL:
    case MN_XRL:
        if (IsPlainRegister(op[0].kind) && !mcs251) op[0].kind = static_cast<uint8_t>(OK_AR0 + (op[0].kind - OK_R0));
        break;
    case MN_CJNE:
    case MN_XJNE:
        if (IsPlainRegister(op[1].kind)) op[1].kind = static_cast<uint8_t>(OK_AR0 + (op[1].kind - OK_R0));
        break;
    case MN_MOV:
        if (TargetCore().HasMode2() && (op[0].kind == OK_AT_DPTR_X || op[1].kind == OK_AT_DPTR_X)) {
            for (int i = 0; i < 2; ++i)
                if (IsPlainRegister(op[i].kind)) op[i].kind = static_cast<uint8_t>(OK_AR0 + (op[i].kind - OK_R0));
        } else if (IsPlainRegister(op[0].kind) && IsPlainRegister(op[1].kind)) {
            // On the 8051 the entry pass wrote the source as ARn, and normalising has made it Rn
            // again, so MOV R2,AR2 is caught here. ExpandAbsoluteRegisters relies on this: its
            // exchange through A would leave R2 with the old A.
            if (op[0].kind == op[1].kind && releasePhase) return false;
            if (!mcs251) op[1].kind = static_cast<uint8_t>(OK_AR0 + (op[1].kind - OK_R0));
        } else if ((op[0].kind == OK_AT_R0 || op[0].kind == OK_AT_R1) && IsPlainRegister(op[1].kind)) {
            op[1].kind = static_cast<uint8_t>(OK_AR0 + (op[1].kind - OK_R0));
        } else if ((op[1].kind == OK_AT_R0 || op[1].kind == OK_AT_R1) && IsPlainRegister(op[0].kind)) {
            op[0].kind = static_cast<uint8_t>(OK_AR0 + (op[0].kind - OK_R0));
        }
        break;
    case MN_MOVB: // a register holding a block's address is named by its address
        for (int i = 0; i < 2; ++i)
            if (IsPlainRegister(op[i].kind)) op[i].kind = static_cast<uint8_t>(OK_AR0 + (op[i].kind - OK_R0));
        break;
    case MN_PUSH:
    case MN_POP:
        if (op[0].kind == OK_A) op[0].kind = OK_ACC;
        if (IsPlainRegister(op[0].kind) && !mcs251 && !TargetCore().PushesRegistersByName())
            op[0].kind = static_cast<uint8_t>(OK_AR0 + (op[0].kind - OK_R0));
        break;
    default: break;
    }
    return true;
}

void AccumulateClobberMask(ReleasedCode &out, const AsmRec &r) {
    if (r.mnemonic == MN_ENTER) return;
    out.modifyMask |= InstrModifyMask(r);
}

// Releases one record built from the given mnemonic and operands.
void ReleaseMade(ReleasedCode &out, uint8_t mnemonic, const AsmOperand &a, const AsmOperand &b, uint16_t line) {
    AsmRec made{};
    made.mnemonic = mnemonic;
    made.op[0] = a;
    made.op[1] = b;
    made.line = line;
    // Skips Canonicalise, so the caller must pass operands in their final form, such as OK_ACC for
    // a PUSH.
    PeepholeRelease(out, made);
}

AsmOperand Operand(uint8_t kind) {
    AsmOperand o{};
    o.kind = kind;
    return o;
}

AsmOperand PlainRegister(const AsmOperand &o) {
    AsmOperand r = o;
    if (IsAbsoluteRegister(r.kind)) r.kind = static_cast<uint8_t>(OK_R0 + (r.kind - OK_AR0));
    return r;
}

// NOAREGS: absolute register addresses may not be used; the accumulator carries the value and
// keeps its own. True when the record was replaced by its expansion.
bool ExpandAbsoluteRegisters(ReleasedCode &out, const AsmRec &r) {
    const AsmOperand &d = r.op[0], &s = r.op[1];
    const AsmOperand acc = Operand(OK_A);
    switch (r.mnemonic) {
    case MN_ANL:
    case MN_ORL:
    case MN_XRL:
        if (!IsAbsoluteRegister(d.kind)) return false;
        ReleaseMade(out, MN_XCH, acc, PlainRegister(d), r.line);
        // After the exchange the old A lies in the register, so a source of A must be read from
        // there: ANL AR3,A becomes XCH A,R3; ANL A,R3; XCH A,R3. The operands may trade places in
        // all three operations, and the last exchange restores A.
        ReleaseMade(out, r.mnemonic, acc, s.kind == OK_A ? PlainRegister(d) : s, r.line);
        ReleaseMade(out, MN_XCH, acc, PlainRegister(d), r.line);
        return true;
    case MN_MOV:
        if (IsAbsoluteRegister(s.kind)) {
            ReleaseMade(out, MN_XCH, acc, PlainRegister(d), r.line);
            ReleaseMade(out, MN_MOV, acc, PlainRegister(s), r.line);
            ReleaseMade(out, MN_XCH, acc, PlainRegister(d), r.line);
            return true;
        }
        if (IsAbsoluteRegister(d.kind)) {
            ReleaseMade(out, MN_XCH, acc, PlainRegister(d), r.line);
            ReleaseMade(out, MN_MOV, acc, s, r.line);
            ReleaseMade(out, MN_XCH, acc, PlainRegister(d), r.line);
            return true;
        }
        return false;
    case MN_POP:
        if (!IsAbsoluteRegister(d.kind)) return false;
        ReleaseMade(out, MN_POP, Operand(OK_ACC), AsmOperand{}, r.line);
        ReleaseMade(out, MN_MOV, PlainRegister(d), acc, r.line);
        return true;
    case MN_PUSH:
        if (!IsAbsoluteRegister(d.kind)) return false;
        ReleaseMade(out, MN_MOV, acc, PlainRegister(d), r.line);
        ReleaseMade(out, MN_PUSH, Operand(OK_ACC), AsmOperand{}, r.line);
        return true;
    default: return false;
    }
}

// The 80C251 clears a register by XRL r,r rather than by moving an immediate 0 into it (value
// and offset 0: an immediate is their sum): word registers in both 80C251 modes, byte registers
// R0..R15 in the source mode only.
void ClearByXrl251(AsmRec &r) {
    if (r.mnemonic != MN_MOV || r.op[1].kind != OK_IMMEDIATE || r.op[1].value != 0 || r.op[1].offset != 0) return;
    const uint8_t kind = r.op[0].kind;
    const bool word = kind >= OK_WR0 && kind < OK_WR0 + kWideRegisters;
    const bool byte = kind >= OK_R0 && kind < OK_R0 + kWideRegisters;
    if (!(word && TargetCore().HasWordRegisters()) && !(byte && TargetCore().Mcs251Source())) return;
    r.mnemonic = MN_XRL;
    r.op[1] = r.op[0];
}

} // namespace

void PeepholeReleasePhase(PeepholeState &ph, ReleasedCode &out, AsmRec &r) {
    if (!Canonicalise(ph, r, true)) return;
    // A true result means the expansion has already released its own records, so r itself must not
    // follow.
    if (!Opt.aregs && ExpandAbsoluteRegisters(out, r)) return;
    ClearByXrl251(r);
    PeepholeRelease(out, r);
}

int NormalizeSfrOperand(AsmOperand &op) {
    if (IsAbsoluteRegister(op.kind)) {
        SetRegisterOperand(op, static_cast<uint8_t>(OK_R0 + (op.kind - OK_AR0)));
        return 0;
    }
    if (op.kind == OK_ACC) {
        SetRegisterOperand(op, OK_A);
        return 0;
    }
    // With a reference set, value plus offset is not the whole address, so the number alone cannot
    // identify a register.
    if (op.kind != OK_SYM_DIRECT || op.reference != 0) return 0;
    switch (static_cast<uint16_t>(op.value + op.offset)) {
    case kAddrDPL: SetRegisterOperand(op, OK_DPL); return 0;
    case kAddrDPH: SetRegisterOperand(op, OK_DPH); return 0;
    case kAddrB: SetRegisterOperand(op, OK_B); return 0;
    // Only this case returns 1: Canonicalise records it in kAsmAccByAddress, which then decides
    // whether dropping a MOV A,A marks the earlier load of A.
    case kAddrACC: SetRegisterOperand(op, OK_A); return 1;
    default: return 0;
    }
}

void PeepholeRelease(ReleasedCode &out, AsmRec &r) {
    if (r.mnemonic == MN_ENTER) out.modifyMask = 0;
    AccumulateClobberMask(out, r);
    // The mask is taken before the renaming; the observer and the list get the renamed record.
    RenameRegisters251(r);
    if (ObserveRelease) ObserveRelease(r);
    out.records.push_back(r);
}

void PeepholeAdd(PeepholeState &ph, ReleasedCode &out, AsmRec rec, bool releaseAtOnce, bool accTransferAllowed) {
    if (releaseAtOnce) {
        // The record does not wait for the window: it comes out ahead of whatever is still held
        // there.
        PeepholeReleasePhase(ph, out, rec);
        return;
    }
    if (Canonicalise(ph, rec, false)) PeepholeInsert(ph, out, rec, accTransferAllowed);
}
