/*
 * Holds instructions back in a ring so that the rules can still change them, and lets them go in
 * order. PeepholeInsert runs the rules, stores the record and releases the oldest one once 64 are
 * held, or all of them at LEAVE. A deleted record keeps its position until it leaves, since the
 * tracked values name their loaders by position.
 */
#include "peephole/peephole_ring.h"

#include "base/records.h"
#include "peephole/peephole_release.h"
#include "peephole/peephole_rules.h"
#include "target/core.h"

namespace {

// Releases the entry at the release position unless a rule deleted it.
void ReleaseOldest(PeepholeState &ph, ReleasedCode &out) {
    AsmRec entry = RingAt(ph.ring, ph.ring.releasePos);
    ++ph.ring.releasePos;
    if (IsDeleted(entry)) return;
    PeepholeReleasePhase(ph, out, entry);
}

} // namespace

uint16_t EstimateRecordSize(const AsmRec &r) {
    if (IsDeleted(r) || r.mnemonic >= kMnemonicCount) return 0;
    const uint8_t d = r.op[0].kind, s = r.op[1].kind;
    uint16_t size;
    switch (kInstructionTable[r.mnemonic].size) {
    case kSizeMov:
        if (s == OK_A && d >= OK_R0)
            size = 1;
        else if (d == OK_A && IsPlainRegister(s))
            size = 1;
        else
            size = (!IsPlainRegister(s) && !IsPlainRegister(d)) ? 3 : 2;
        break;
    case kSizeTwoOperands:
    case kSizeByLogic: size = static_cast<uint16_t>(1 + !IsPlainRegister(d) + !IsPlainRegister(s)); break;
    case kSizeBySource: size = IsPlainRegister(s) ? 1 : 2; break;
    case kSizeByDestination: size = IsPlainRegister(d) ? 1 : 2; break;
    default: size = kInstructionTable[r.mnemonic].size; break;
    }
    // ExpandAbsoluteRegisters will make these longer. MOV R2,AR3 counts 2 + 1 = 3, the size of
    // XCH, MOV and XCH at one byte each.
    if (!Opt.aregs) {
        const bool movLike =
            r.mnemonic == MN_MOV || r.mnemonic == MN_ANL || r.mnemonic == MN_ORL || r.mnemonic == MN_XRL;
        if (r.mnemonic == MN_MOV && IsAbsoluteRegister(s)) ++size;
        if (movLike && IsAbsoluteRegister(d)) ++size;
        if ((r.mnemonic == MN_PUSH || r.mnemonic == MN_POP) && !TargetCore().PushesRegistersByName() &&
            IsAbsoluteRegister(d))
            ++size;
    }
    return size;
}

void PeepholeInsert(PeepholeState &ph, ReleasedCode &out, AsmRec &rec, bool accTransferAllowed) {
    if (rec.mnemonic == MN_ENTER) {
        ph.ring.releasePos = ph.ring.writePos = 0;
        out.modifyMask = 0;
    }
    // The rules take writePos as the position of the entering record, so it may advance only after
    // they have run.
    ApplyPeepholeRules(ph, rec, accTransferAllowed);
    RingAt(ph.ring, ph.ring.writePos) = rec;
    ++ph.ring.writePos;
    if (!IsDeleted(rec) && rec.mnemonic == MN_LEAVE) {
        while (ph.ring.releasePos != ph.ring.writePos) ReleaseOldest(ph, out);
    } else if (static_cast<uint16_t>(ph.ring.writePos - ph.ring.releasePos) >= kRingSize) {
        // With releasePos 0 and writePos 64 the next record would overwrite entry 0.
        ReleaseOldest(ph, out);
    }
}
