// Register value tracking: for each register what value it holds while the peephole window holds
// the instructions that loaded it, whether that value was used since, and whether the code
// generator still needs it. The peephole rules ask it whether a load is redundant.
#pragma once
#include <cstdint>

#include "target/asm_rec.h"
#include "target/registers.h"

// What a tracked value is.
enum ValueState : uint8_t {
    VS_NONE = 0,
    VS_LOW = 1,  // low byte of a constant or address
    VS_HIGH = 2, // high byte of a constant or address
    VS_CONST = 3,
    VS_DATA = 4,  // internal data at a direct address
    VS_IDATA = 5, // internal data through @R0/@R1
    VS_XDATA = 6,
    VS_XDATA_READ = 7, // external data read by MOVX
    VS_CODE = 8,       // code memory read by MOVC
    VS_BIT = 9,
    VS_SFR = 10,
    VS_SFR_BIT = 11,
    VS_BYTE2 = 12 // third byte of a constant
};

constexpr uint8_t kValueDead = 0, kValueLive = 1, kValueFrozen = 2;
constexpr uint8_t kValueKnown = 1, kValueOpaque = 2;

struct ValueDescriptor {
    uint8_t state;
    uint8_t live;
    uint8_t known;
    uint8_t flags;
    uint16_t value; // the constant or address; the value number of an opaque value
    uint16_t reference;
    const char *symbol;
    int16_t offset;
    uint16_t loader; // ring position of the instruction that set it
    uint16_t uses;
};

struct RegSlot {
    ValueDescriptor cur, prev;
};

// Slots: 0 none, 1 other flags, 2 A, 3 C, 4 F0, 5 B, 6 DPL, 7 DPH, 8..15 R0..R7, 16..31 the push
// stack. DescribeOperand answers further pseudo slots for operands that are no single register.
constexpr int kSlotFlags = 1, kSlotA = 2, kSlotC = 3, kSlotF0 = 4, kSlotB = 5, kSlotDPL = 6, kSlotDPH = 7, kSlotR0 = 8,
              kRegSlots = 16, kSlotPush = 16, kTrackedSlots = 32;
constexpr int kSlotDPTR = 16, kSlotAtR0 = 17, kSlotAtR1 = 18, kSlotAtDPTR = 19, kSlotAtADPTR = 20, kSlotAtAPC = 21,
              kSlotOther = 22;
constexpr int kPushDepths = 16;
// The peephole tracks register values, and the code generator tells it which die, from this level.
constexpr uint8_t kRegisterTrackingLevel = 3;

// A use of a dying register that reads what loaded the register instead (NoteTakenOverUse).
struct TakenOverUse {
    uint16_t pos, loader;
    int which;
    AsmOperand original, now;
};
constexpr int kMaxTakenOverUses = 16;

// A memory location that holds a register's current value because it was stored there: valid
// while the register still holds the value described by `of`, and until the location is written.
struct StoredCopy {
    int slot;
    ValueDescriptor of, location;
};
constexpr int kMaxStoredCopies = 8;

// One function's register tracking, part of its peephole state (PeepholeState, peephole_ring.h):
// the value of each slot, the depth of the push stack, the ring position of the newest memory
// write, the jump whose label has not come yet, the number of the newest opaque value, the
// uses taken over since the last DropDeadLoads and the newest stored copies.
struct RegTracking {
    RegSlot slots[kTrackedSlots]{};
    uint16_t pushDepth = 0;
    uint16_t lastMemoryWrite = 0;
    bool pendingJump = false;
    uint16_t pendingJumpLabel = 0;
    uint16_t valueNumbers = 0;
    TakenOverUse takenOver[kMaxTakenOverUses]{};
    int takenOverCount = 0;
    StoredCopy storedCopies[kMaxStoredCopies]{};
    int storedCopyCount = 0, nextStoredCopy = 0;
};

struct PeepholeState;

// Clears everything at ENTER.
void ResetTracking(PeepholeState &ph);
// Slot of the operand and its value.
int DescribeOperand(PeepholeState &ph, const AsmOperand &op, ValueDescriptor &d);
void MarkRegUse(PeepholeState &ph, int slot);
void TakeBackRegUse(PeepholeState &ph, int slot);
void RecordRegValue(PeepholeState &ph, int slot, const ValueDescriptor &d);
void ForgetRegValue(PeepholeState &ph, int slot);
void ResetRegValues(PeepholeState &ph);
void FreezeRegValues(PeepholeState &ph, const AsmRec &rec);
bool SameValue(const ValueDescriptor &a, const ValueDescriptor &b);
// True when register slot `slot` holds the value v: its current value, or a memory location it
// was stored into while it held that value (the newest such stores are remembered).
bool RegHolds(const PeepholeState &ph, int slot, const ValueDescriptor &v);
// A register was stored into a memory location: every register holding that value now also holds
// the location's contents, until either changes.
void NoteStoredCopies(PeepholeState &ph, const ValueDescriptor &held, const ValueDescriptor &location);
// +1 or -1 when b's constant is a's plus or minus one, else 0.
int ValueStep(const ValueDescriptor &a, const ValueDescriptor &b, bool highAllowed);
ValueDescriptor OpaqueValue(PeepholeState &ph, uint8_t state);
// A value that no load stands behind any more, dead or live (kValueDead, kValueLive).
ValueDescriptor SpentValue(PeepholeState &ph, uint8_t live);
void InvalidateAliases(PeepholeState &ph, const ValueDescriptor &written);
void InvalidateMemoryValues(PeepholeState &ph);
void InvalidateExternalValues(PeepholeState &ph);
// True when an instruction from start to the newest names a register of the operand.
bool RegUsedBetween(PeepholeState &ph, uint8_t kind, uint16_t start, bool countCalls);
// Jumps and branches of every core.
bool IsBranchMnemonic(uint8_t mnemonic);
// True when an instruction from start to the newest may jump.
bool BranchBetween(PeepholeState &ph, uint16_t start);
// Position of the instruction that loaded A.
uint16_t AccLoaderPos(const PeepholeState &ph);
// True when ring position a holds an older instruction than position b.
bool LoadedBefore(const PeepholeState &ph, uint16_t a, uint16_t b);
// The code generator's liveness call for the registers of `group` (a RegMask): with live, each of
// them whose value is dead becomes live again; otherwise each whose value is live and was never
// used becomes dead, so that its load may go.
void MarkRegsLive(PeepholeState &ph, RegMask group, bool live);
// A use of a dying register that now reads what loaded the register (at ring position `pos`,
// operand `which`, from `original` to `now`): when the next DropDeadLoads keeps that load after
// all, the use reads the register again, which is never longer. False when no more uses can be
// noted (the use must then stay as it is).
bool NoteTakenOverUse(PeepholeState &ph, uint16_t pos, int which, uint16_t loader, const AsmOperand &original,
                      const AsmOperand &now);
// Deletes the loads of dead values that nobody used while they are still in the window (with
// drop; without it only the live flags are renewed), then every value is live again and a
// pending jump is settled.
void DropDeadLoads(PeepholeState &ph, bool drop);
// At a function's end: a register variable's note (of one register or a pair) whose first moves
// DropDeadLoads all dropped names the moves' source registers instead (and the variable's debug
// address follows), where they make a group of its width and the function writes none of the
// variable's own registers again later.
void SettleRegisterNotes(AsmRec *first);
