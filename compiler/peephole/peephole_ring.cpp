#include "peephole/peephole_ring.h"

#include "base/records.h"
#include "codegen/asm_builder.h"
#include "objout/code_intake.h"
#include "peephole/peephole_release.h"
#include "peephole/peephole_rules.h"

AsmRec PeepholeRing[kRingSize];
uint16_t RingReleasePos = 0;
uint16_t RingWritePos = 0;

namespace {

// Size codes of the table below that depend on the operands.
constexpr uint8_t kSizeMov = 251;
constexpr uint8_t kSizeTwoOperands = 252; // DJNZ, ANL, ORL, XRL
constexpr uint8_t kSizeByLogic = 253;
constexpr uint8_t kSizeBySource = 254;      // ADD, ADDC, SUBB, XCH, ADD8
constexpr uint8_t kSizeByDestination = 255; // CPL, DEC, INC, SETB
// Upper estimate for the 80C251 and extended instructions, which the plain table leaves out.
constexpr uint8_t kSizeWide = 5;
constexpr uint8_t kFirstUnsized = 123;

// Upper estimate of each mnemonic's encoded size, by mnemonic number.
constexpr uint8_t kMnemonicSize[kFirstUnsized] = {2,
                                                  kSizeBySource,
                                                  kSizeBySource,
                                                  2,
                                                  kSizeByLogic,
                                                  3,
                                                  3,
                                                  2,
                                                  kSizeByDestination,
                                                  1, // ACALL..DA
                                                  kSizeByDestination,
                                                  1,
                                                  kSizeTwoOperands,
                                                  kSizeByDestination,
                                                  3,
                                                  3,
                                                  2,
                                                  3,
                                                  3,
                                                  2, // DEC..JNC
                                                  2,
                                                  2,
                                                  3,
                                                  3,
                                                  kSizeMov,
                                                  1,
                                                  1,
                                                  1,
                                                  1,
                                                  kSizeByLogic, // JNZ..ORL
                                                  2,
                                                  2,
                                                  1,
                                                  1,
                                                  1,
                                                  1,
                                                  1,
                                                  1,
                                                  kSizeByDestination,
                                                  2, // POP..SJMP
                                                  kSizeBySource,
                                                  1,
                                                  kSizeBySource,
                                                  2,
                                                  kSizeByLogic,
                                                  1,
                                                  2,
                                                  0,
                                                  0,
                                                  0, // SUBB..BLOCK
                                                  7,
                                                  6,
                                                  6,
                                                  5,
                                                  6,
                                                  5,
                                                  5,
                                                  3,
                                                  5,
                                                  7, // xDJNZ..xJNE
                                                  7,
                                                  5,
                                                  7,
                                                  5,
                                                  0,
                                                  0,
                                                  0,
                                                  0,
                                                  kSizeBySource,
                                                  0, // xJLE..RASN
                                                  0,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide, // TASM..
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide,
                                                  kSizeWide};

static_assert(kMnemonicSize[MN_MOV] == kSizeMov && kMnemonicSize[MN_XRL] == kSizeByLogic &&
              kMnemonicSize[MN_XJLT] == 5 && kMnemonicSize[MN_ADD8] == kSizeBySource && kMnemonicSize[MN_TASM] == 0);

bool IsReg(uint8_t kind) { return kind >= OK_R0 && kind <= OK_R0 + 7; }
bool IsAbsReg(uint8_t kind) { return kind >= OK_AR0 && kind <= OK_AR0 + 7; }

// Releases the entry at the release position unless a rule deleted it.
void ReleaseOldest() {
    const AsmRec &entry = RingAt(RingReleasePos);
    ++RingReleasePos;
    if (IsDeleted(entry)) return;
    CurAsm = entry;
    PeepholeReleasePhase();
}

} // namespace

uint16_t EstimateRecordSize(const AsmRec &r) {
    if (IsDeleted(r) || r.mnemonic >= kFirstUnsized) return 0;
    const uint8_t d = r.op[0].kind, s = r.op[1].kind;
    uint16_t size;
    switch (kMnemonicSize[r.mnemonic]) {
    case kSizeMov:
        if (s == OK_A && d >= OK_R0)
            size = 1;
        else if (d == OK_A && IsReg(s))
            size = 1;
        else
            size = (!IsReg(s) && !IsReg(d)) ? 3 : 2;
        break;
    case kSizeTwoOperands:
    case kSizeByLogic: size = static_cast<uint16_t>(1 + !IsReg(d) + !IsReg(s)); break;
    case kSizeBySource: size = IsReg(s) ? 1 : 2; break;
    case kSizeByDestination: size = IsReg(d) ? 1 : 2; break;
    default: size = kMnemonicSize[r.mnemonic]; break;
    }
    if (!Opt.aregs) {
        const bool movLike =
            r.mnemonic == MN_MOV || r.mnemonic == MN_ANL || r.mnemonic == MN_ORL || r.mnemonic == MN_XRL;
        if (r.mnemonic == MN_MOV && IsAbsReg(s)) ++size;
        if (movLike && IsAbsReg(d)) ++size;
        if ((r.mnemonic == MN_PUSH || r.mnemonic == MN_POP) && !Opt.mode2 && IsAbsReg(d)) ++size;
    }
    return size;
}

uint16_t EstimatePendingSize() {
    uint16_t total = static_cast<uint16_t>(CurrentCodeOffset);
    // The 80C251's forms and escape bytes are sized by the encoder itself.
    for (uint16_t pos = RingReleasePos; pos != RingWritePos; ++pos) {
        const AsmRec &r = RingAt(pos);
        const uint16_t size = Opt.mode251 ? (IsDeleted(r) ? 0 : ModuleEncoder51().SizeOp(r)) : EstimateRecordSize(r);
        total = static_cast<uint16_t>(total + size);
    }
    return total;
}

void PeepholeInsert() {
    if (CurAsm.mnemonic == MN_ENTER) {
        RingReleasePos = RingWritePos = 0;
        FunctionModifyMask = 0;
        AbsoluteRegisterUsed = false;
    }
    ApplyPeepholeRules(CurAsm);
    RingAt(RingWritePos) = CurAsm;
    ++RingWritePos;
    if (CurAsm.mnemonic == MN_LEAVE) {
        while (RingReleasePos != RingWritePos) ReleaseOldest();
    } else if (static_cast<uint16_t>(RingWritePos - RingReleasePos) >= kRingSize) {
        ReleaseOldest();
    }
}
