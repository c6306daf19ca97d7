#include "optimiser/register_rounds.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codegen/gen_mx.h"
#include "codegen/gen_operands.h"
#include "optimiser/jump_opt.h"
#include "optimiser/switch_forms.h"
#include "symbols/intrinsics.h"
#include "target/codegen_props.h"
#include "target/core.h"
#include "target/registers.h"
#include "triples/triple_sets.h"
#include "triples/work_records.h"

namespace {

constexpr uint8_t kBankGiven = 0x10;      // header bank byte: `using` was written
constexpr uint8_t kOpIndexScale = TO_MOD; // a MUL of OFFS scaling an index for its ADD
constexpr int kMaxSpills = 100;
constexpr int kRegisterPositions = 16;
// From this round on the rounds settle: every preferred register is forced, and no new value
// takes DPTR after the stages.
constexpr int kSettlingRound = 16;
// From this level a long compared with 0 is tested where it lies (IsLongCompareWithZero).
constexpr uint8_t kLongZeroTestLevel = 7;

bool IsConstZero(const Triple *t) { return IsConstLeaf(t) && t->ConstBits() == 0; }

uint8_t ConvSource(const Triple &t) { return static_cast<uint8_t>(t.rdata >> 8); }
uint8_t ConvTarget(const Triple &t) { return static_cast<uint8_t>(t.rdata); }
void SetConvCode(Triple &t, uint8_t from, uint8_t to) {
    t.rdata = (t.rdata & 0xFFFF0000u) | static_cast<uint32_t>(from) << 8 | to;
}

bool IsWide(uint8_t column) { return column == TC_LONG || column == TC_ULONG || column == TC_FLOAT; }
bool IsWordColumn(uint8_t column) { return column == TC_INT || column == TC_UINT || column == TC_OFFS2; }
bool IsInternalSpace(uint8_t space) { return space == MS_IDATA || space == MS_PDATA || space == MS_DATA; }

// Operations whose result is a value that needs a place.
bool ProducesValue(const Triple &t) {
    switch (t.op) {
    case TO_RDBIT:
    case TO_RDSFR:
    case TO_LOAD:
    case TO_VALUE:
    case TO_CALL:
    case TO_ICALL:
    case TO_CONV:
    case TO_FRAMEADDR:
    case TO_INTRINSIC:
    case TO_REGPARM: return t.column != TC_VOID && t.column != TC_STRU;
    // The value of an assignment that is used again (a = b = c, if ((a = b) != 0), c = P1 = d) is
    // handed on in registers (a bit's in the carry): the store copies it there.
    case TO_STORE:
    case TO_WRBIT:
    case TO_WRSFR: return t.uses > 0 && t.column != TC_VOID && t.column != TC_STRU;
    default: return t.op >= TO_ADD && t.op <= TO_OP23 && t.column != TC_VOID && t.column != TC_STRU;
    }
}

bool Free(uint8_t code, uint16_t busy) { return (LocationMask(code) & busy) == 0; }

// A code that names registers (and so occupies them).
bool IsRegisterCode(uint8_t code) { return code != 0 && code <= LOC_LAST_REGISTER && LocationMask(code) != 0; }

// Operands an operation reads, for use counts and last uses.
template <typename F> void ForEachOperand(Triple &t, F f) {
    const uint8_t count = t.op == TO_VALUE ? (t.right ? 2 : 1) : OperandCount(t);
    if (count >= 1 && t.left) f(*t.left);
    if (count == 2 && t.right) f(*t.right);
}

// The next operation after position `i` that makes code (line and block marks passed over).
const Triple *NextCodeOperation(const BackEndFunction &fn, uint16_t i) {
    for (uint16_t k = static_cast<uint16_t>(i + 1); k < fn.OpCount(); ++k) {
        const Triple *t = fn.Op(k);
        if (IsOperation(t) && t->op != TO_LINE && t->op != TO_BLOCK) return t;
    }
    return nullptr;
}

// A value read through a pointer register by MOVX or MOVC, which read into A only.
bool IsReadIntoA(const Triple *t) {
    if (!IsOperation(t)) return false;
    switch (t->loc) {
    case LOC_DPTR_CODE:
    case LOC_DPTR_XDATA:
    case LOC_DPTR_LOADED:
    case LOC_R0_PDATA:
    case LOC_R1_PDATA:
    case LOC_R0_PDATA_LOADED:
    case LOC_R1_PDATA_LOADED: return true;
    default: return false;
    }
}

class Rounds {
  public:
    Rounds(BackEndFunction &fn, RoundsMode mode) : fn_(fn), mode_(mode) {}

    void Run() {
        int counter = 0;
        do {
            round_ = counter;
            if (counter != 0) ResetRound();
            CountUses();
            MarkLastUses();
            if (mode_ == RoundsMode::BeforeStages) SimplifyTriples();
            DefaultLocations();
            OperandPreferences();
            MarkLastUses();
            CollectJumps();
            bool conflict = AssignRegisters();
            conflict = IntoStoreClashes() || conflict;
            if (conflict) ++counter;
            CountUses();
            if (mode_ == RoundsMode::AfterStages && fn_.level >= 4) {
                BuildBusyMasks();
                counter = FinalizeRegisterVariables(conflict, counter);
            } else if (!conflict) {
                counter = 0;
            }
            if (fn_.level <= 3) {
                ClearBusyMasks();
                PassSecondCodes();
            } else if (mode_ == RoundsMode::BeforeStages) {
                MarkIncomingParamsBusy();
            }
        } while (counter >= 1 && counter < kMaxRounds);
        if (counter >= kMaxRounds) FatalCannotOptimize(fn_);
        if (mode_ == RoundsMode::AfterStages && fn_.level >= 4 && TargetCore().HasMode2()) CoalesceXdataOffsets();
        if (mode_ == RoundsMode::AfterStages && fn_.header.returnStack) MarkReturnStack();
    }

  private:
    template <typename F> void ForEachLive(F f) {
        for (uint16_t i = 0; i < fn_.OpCount(); ++i)
            if (fn_.Op(i)->kind == kTripleKindOp) f(*fn_.Op(i));
    }

    void ResetRound() {
        ForEachLive([](Triple &t) {
            t.busy = 0;
            if (t.op == TO_ADD && t.column == TC_OFFS) t.value = 0;
            if (!(t.mark == kMarkSpilled && !(t.preferred & kPreferredForced))) t.mark = 0;
            if (!(t.loc == LOC_R1 && t.loc2 == LOC_R1)) t.loc = t.loc2 = 0;
        });
    }

    void CountUses() {
        ClearAllUseCounts(fn_);
        ForEachLive([](Triple &t) { ForEachOperand(t, [](Triple &o) { ++o.uses; }); });
        ForEachLive([](Triple &t) {
            if (t.uses == 0) t.mark = 0;
        });
    }

    void MarkLastUses() {
        ForEachLive([](Triple &t) { t.lastUser = nullptr; });
        ForEachLive([](Triple &t) {
            ForEachOperand(t, [&t](Triple &o) { o.lastUser = &t; });
            if (t.op == TO_CALL || t.op == TO_ICALL)
                for (Triple *p = t.right; IsOperation(p) && p->op == TO_REGPARM; p = p->right) p->lastUser = &t;
        });
    }

    // Users of removed operations take what the removed one stood for.
    Triple *Replacement(Triple *t) {
        while (t && !(t->index & kLeafIndexBit) && t->index < replaced_.size() && replaced_[t->index])
            t = replaced_[t->index];
        return t;
    }
    void Replace(Triple &t, Triple *by) {
        replaced_[t.index] = by;
        Remove(t);
    }

    // A ULONG multiply operand that has 16 bits: a constant below 10000H, or a conversion
    // from UCHAR or UINT.
    static bool Fits16(const Triple *o) {
        if (!o) return false;
        if (o->kind == kTripleKindLeaf) return o->op == LC_CONST && o->ConstBits() < 0x10000;
        return o->op == TO_CONV && (ConvSource(*o) == TC_UCHAR || ConvSource(*o) == TC_UINT);
    }
    // The operand without its widening conversion, when nothing else uses that conversion.
    Triple *Narrowed(Triple *o) {
        if (!IsOperation(o) || o->uses != 1) return o;
        Replace(*o, o->left);
        return o->left;
    }

    void SimplifyTriples() {
        replaced_.assign(fn_.OpCount(), nullptr);
        ForEachLive([this](Triple &t) {
            t.left = Replacement(t.left);
            t.right = Replacement(t.right);
            Triple *user = t.lastUser;
            switch (t.op) {
            case TO_CONV: {
                const uint8_t from = ConvSource(t), to = ConvTarget(t);
                if (from == to) {
                    Replace(t, t.left);
                } else if (from == TC_UCHAR && (to == TC_INT || to == TC_UINT) && t.uses == 1 && user &&
                           user->column == TC_OFFS) {
                    Replace(t, t.left);
                } else if ((from == TC_CHAR || from == TC_UCHAR) && to == TC_INT && t.uses == 1 && IsOperation(user) &&
                           user->op == TO_CONV && user->left == &t && ConvSource(*user) == TC_INT &&
                           IsWide(ConvTarget(*user))) {
                    SetConvCode(*user, from, ConvTarget(*user));
                    Replace(t, t.left);
                }
                break;
            }
            case TO_SHR:
            case TO_SHL:
                if (IsConstZero(t.right)) Replace(t, t.left);
                break;
            case TO_AND:
            case TO_OR: {
                // A DATA variable read once is used in place as a memory operand.
                Triple *load = t.left;
                if (IsOperation(load) && load->op == TO_LOAD && load->uses == 1 && !AddsInPlace(*load) &&
                    !(load->flags & kTripleVolatile) && SpaceOf(*load) == MS_DATA && load->left &&
                    load->left->kind == kTripleKindLeaf) {
                    t.left = load->left;
                    Remove(*load);
                }
                break;
            }
            case TO_MUL:
                if (t.column == TC_ULONG && Fits16(t.left) && Fits16(t.right)) {
                    t.flags2 |= kFlags2Multiply16;
                    t.left = Narrowed(t.left);
                    t.right = Narrowed(t.right);
                } else if (t.column == TC_OFFS && IsOperation(user) && user->op == TO_ADD && user->column == TC_OFFS) {
                    t.op = kOpIndexScale;
                }
                break;
            case TO_ADD:
            case TO_SUB:
                if (fn_.level >= 7 && t.column == TC_ULONG && IsOperation(t.right) && t.right->op == TO_VALUE &&
                    t.right->left && t.right->left->kind == kTripleKindLeaf && t.right->left->op == LC_CONST) {
                    Triple *value = t.right;
                    t.right = value->left;
                    if (value->uses > 0) --value->uses;
                    if (value->uses == 0) Remove(*value);
                }
                break;
            case TO_ADDTO:
                if (IsConstZero(t.right)) Remove(t);
                break;
            case TO_RETV:
                if (t.column == TC_OFFS && t.left) {
                    const uint8_t space = SpaceOf(*t.left);
                    t.column = space == MS_XDATA || space == MS_CODE ? TC_OFFS2 : TC_OFFS1;
                }
                // A constant returned in a narrower column (its cast folded away) is made in it.
                if (IsOperation(t.left) && t.left->op == TO_VALUE && !t.left->right && t.left->uses == 1 &&
                    IsConstLeaf(t.left->left) && IsByteColumn(t.column) && IsWordColumn(t.left->column))
                    t.left->column = t.column;
                break;
            default: break;
            }
        });
        // Users now name what the removed operations stood for; count again.
        CountUses();
        MarkLastUses();
    }

    // The only use of the value is a STORE into a DATA variable. When the stored value is used
    // again (a = b = c + d), only a four-byte computation copies it into the STORE's registers as
    // it goes: a byte or word is computed in registers then. A byte or word stored right after it
    // into a register variable is computed into the variable's register as into a DATA variable:
    // it needs no register beside the variables' (a function whose register variables hold every
    // register still computes its c = c / d).
    bool StoredToDataOnly(const Triple &t) const {
        const Triple *user = t.lastUser;
        if (t.uses != 1 || !IsOperation(user) || user->op != TO_STORE || user->right != &t || !user->left) return false;
        if (IsRegisterVariable(user->left))
            return user->uses == 0 && (IsByteColumn(t.column) || IsWordColumn(t.column)) &&
                   user == NextCodeOperation(fn_, t.index);
        return (user->uses == 0 || IsWide(t.column)) && user->left->kind == kTripleKindLeaf &&
               SpaceOf(*user->left) == MS_DATA;
    }

    // An AND of a char or int with a one-bit constant whose only use, right after it, tests that
    // bit: a compare with 0 or with the mask before a jump on equality, or a conversion to BIT.
    // Such an AND keeps no value (location 24): its handler loads the byte that holds the bit into
    // A, and the test reads that bit of A (JB ACC.k, MOV C,ACC.k).
    bool IsBitTestAnd(const Triple &t) const {
        const bool byte = t.column == TC_CHAR || t.column == TC_UCHAR;
        const bool word = t.column == TC_INT || t.column == TC_UINT;
        uint16_t mask = 0;
        if (t.op != TO_AND || t.uses != 1 || (!byte && !word) || !SmallConstOf(t.right, mask) ||
            SingleBitOf(mask, byte ? kByteBits : kWordBits) < 0)
            return false;
        const Triple *user = NextCodeOperation(fn_, t.index);
        if (!IsOperation(user) || user->left != &t) return false;
        if (user->op == TO_CONV) return ConvTarget(*user) == TC_BIT && ConvSource(*user) == t.column;
        const Triple *jump = NextCodeOperation(fn_, user->index);
        uint16_t r = 0;
        return user->op == TO_CMP && (user->column == TC_CHAR || user->column == TC_UCHAR) == byte &&
               (user->column == TC_INT || user->column == TC_UINT) == word && SmallConstOf(user->right, r) &&
               (r == 0 || r == mask) && IsOperation(jump) && IsEqualityJump(jump->op);
    }

    // A NOT of a bit variable whose only use is an AND or OR of bits coming after it, with no
    // code between them but bit reads and bit operators (nothing that writes the variable). Such a
    // NOT keeps no value (location 24): the AND or OR reads the variable complemented, ANL C,/bit
    // or ORL C,/bit. The other operand of that AND or OR must reach the carry itself: it is no
    // constant and no NOT read so already. The variable is a bit leaf, or the read of an sbit or
    // bit-area bit that only this NOT uses, which is then read where the NOT is (location 24 too).
    bool IsComplementedBitOperand(const Triple &t) const {
        if (t.op != TO_CPL || t.column != TC_BIT || t.uses != 1 || !(IsBitVariable(t.left) || IsBitReadOnce(t.left)))
            return false;
        const Triple *user = NextCodeOperation(fn_, t.index);
        while (IsOperation(user) && user->left != &t && user->right != &t && ReadsBitsOnly(*user))
            user = NextCodeOperation(fn_, user->index);
        if (!IsOperation(user) || (user->op != TO_AND && user->op != TO_OR) || user->column != TC_BIT) return false;
        const Triple *other = user->left == &t ? user->right : user->left;
        return other && !IsConstLeaf(other) && !(IsOperation(other) && other->loc == LOC_MEMORY);
    }

    // A bit variable, global, parameter or bit of the bit area, which bit instructions name.
    static bool IsBitVariable(const Triple *t) {
        if (!t || t->kind != kTripleKindLeaf) return false;
        return t->op == LC_SBIT || t->op == LC_BITADDR || (t->op == LC_SYMADDR && t->column == TC_BIT);
    }

    // The read of an sbit or bit-area bit that one operation uses. Reading it later, where the
    // AND or OR reads its complement, passes only over reads of other bits, which C leaves
    // unordered against it (the operands of & and |).
    static bool IsBitReadOnce(const Triple *t) {
        return IsOperation(t) && t->op == TO_RDBIT && t->uses == 1 && IsBitVariable(t->left);
    }

    // A read of a bit or an operator on bits, which changes no variable.
    static bool ReadsBitsOnly(const Triple &t) {
        if (t.column != TC_BIT) return false;
        return t.op == TO_RDBIT || t.op == TO_AND || t.op == TO_OR || t.op == TO_XOR || t.op == TO_CPL;
    }

    // The register that holds the address of an access with a pointer code.
    static uint8_t PointerHolder(uint8_t code) {
        switch (code) {
        case LOC_DPTR_CODE:
        case LOC_DPTR_XDATA: return LOC_DPTR;
        case LOC_R0_PDATA:
        case LOC_R0_DATA:
        case LOC_R0_PDATA_LOADED:
        case LOC_R0_DATA_LOADED: return LOC_R0;
        case LOC_R1_PDATA:
        case LOC_R1_DATA:
        case LOC_R1_PDATA_LOADED:
        case LOC_R1_DATA_LOADED: return LOC_R1;
        default: return 0;
        }
    }

    // A byte or word read where it is used, or a store or step, through a pointer register; a
    // four-byte value or a generic pointer is loaded into its registers (the address stays in R0
    // or DPTR).
    static bool ThroughPointer(const Triple &t) {
        if (t.op != TO_LOAD && t.op != TO_STORE && t.op != TO_ADDTO) return false;
        const bool stored = (IsWide(t.column) || t.column == TC_PTR) && t.op != TO_LOAD;
        const bool sized = IsByteColumn(t.column) || IsWordColumn(t.column) || stored;
        return sized && IsOperation(t.left) && !IsRegisterVariable(t.left);
    }

    // The index that an address computation (an ADD, a scaling MUL or MOD of an offset or a
    // generic pointer) takes as its operand.
    static bool IsAddressIndex(const Triple &t) {
        const Triple *user = t.lastUser;
        if (!IsOperation(user) || (user->column != TC_OFFS && user->column != TC_PTR)) return false;
        return user->op == TO_ADD || user->op == TO_SUB || user->op == TO_MUL || user->op == TO_MOD;
    }

    // An access through a computed address reads or writes through a pointer register: R0 or R1
    // into IDATA, DATA and PDATA, DPTR into XDATA and CODE; none while another pointer of the
    // same register is still live. An address in R0 or R1 stays there up to its last use: a later
    // access through the same address (a common one, *(p + 1) |= v reading and writing through
    // it) goes through the same register, and no other address takes it meanwhile; unless an
    // operation in between destroys that register (a shift counting in R0), when each access
    // takes its register alone. A store onto the reentrant stack sets its pointer register up
    // where its FRAME stands, before it reads its value: a value read through that register where
    // it is used (the STORE) must not be read through the same one.
    uint8_t PickPointerRegister(const Triple &t) {
        const uint8_t space = SpaceOf(t);
        const uint16_t from = t.left->index;
        const bool frame = t.left->op == TO_FRAME;
        auto usable = [&](int r) {
            return (pointerAddress_[r] == t.left || pointerBusyUntil_[r] <= from) &&
                   !(frame && pointerReadUntil_[r] > from);
        };
        auto take = [&](int r) {
            if (t.op == TO_LOAD && t.lastUser) pointerReadUntil_[r] = t.lastUser->index;
            const Triple *last = t.left->lastUser;
            if (!last || last->index <= t.index || (ClobberedBetween(t.index, last->index) & RegR(r))) {
                pointerBusyUntil_[r] = t.index;
                pointerAddress_[r] = nullptr;
                return;
            }
            pointerBusyUntil_[r] = last->index;
            pointerAddress_[r] = t.left;
        };
        if (space == MS_IDATA || space == MS_DATA || space == MS_PDATA) {
            const uint8_t r0Form = space == MS_PDATA ? LOC_R0_PDATA : LOC_R0_DATA;
            for (int r = 0; r < 2; ++r)
                if (usable(r)) {
                    take(r);
                    return static_cast<uint8_t>(r0Form + r);
                }
            return 0;
        }
        if ((space == MS_XDATA || space == MS_CODE) && pointerBusyUntil_[2] <= from) {
            pointerBusyUntil_[2] = t.index;
            return space == MS_XDATA ? LOC_DPTR_XDATA : LOC_DPTR_CODE;
        }
        return 0;
    }

    // At level 4 and above, in the first two rounds after the optimiser's stages, a byte or word
    // operation whose property word allows it and whose only use is the STORE right after it into
    // a variable of its own in IDATA, PDATA or XDATA (a STORE whose value nothing reads again)
    // computes its result straight into that variable (34): its value needs no register. An
    // operation whose operands may be exchanged takes them swapped (35) when only its right
    // operand is read by MOVX or MOVC, which read into A only. Shifts keep a byte in R0 and store
    // from B, and the 80C251, extended and MODE2 code (whose XDATA runs step DPTR from access to
    // access) stores otherwise: their results take registers.
    uint8_t IntoStoreChoice(const Triple &t) const {
        if (mode_ != RoundsMode::AfterStages || fn_.level < 4 || round_ > 1 || !TargetCore().IsPlain8051()) return 0;
        if (t.index < intoStoreRefused_.size() && intoStoreRefused_[t.index]) return 0;
        const uint16_t props = OperandProperties(t);
        const bool column = t.column == TC_CHAR || t.column == TC_UCHAR || t.column == TC_INT || t.column == TC_UINT;
        if (!(props & kResultIntoStore) || !column || t.op == TO_SHR || t.op == TO_SHL || t.uses != 1) return 0;
        const Triple *store = t.lastUser;
        // A STORE whose value is used again (a = b = c + d) hands it on in registers.
        if (!IsOperation(store) || store != NextCodeOperation(fn_, t.index) || store->op != TO_STORE ||
            store->right != &t || store->uses != 0 || IsByteColumn(store->column) != IsByteColumn(t.column) ||
            IsWordColumn(store->column) != IsWordColumn(t.column))
            return 0;
        const Triple *var = store->left;
        const uint8_t space = SpaceOf(*store);
        if (!var || var->kind != kTripleKindLeaf || var->op != LC_SYMADDR ||
            (space != MS_IDATA && space != MS_PDATA && space != MS_XDATA))
            return 0;
        const bool swap = (props & kOperandsExchangeable) && IsReadIntoA(t.right) && !IsReadIntoA(t.left);
        return swap ? LOC_INTO_STORE_SWAPPED : LOC_INTO_STORE;
    }

    // A word computed into its store writes its low byte before it reads its operands' high bytes:
    // an operand held in, or read through, the register that addresses the variable would be lost.
    // Such a clash is a conflict: the next round computes that value in registers.
    bool IntoStoreClashes() {
        bool clash = false;
        intoStoreRefused_.resize(fn_.OpCount());
        ForEachLive([&](Triple &t) {
            // The STORE (no longer a user: it reads nothing of its own) is the next operation.
            const Triple *store = NextCodeOperation(fn_, t.index);
            if (!IsIntoStoreLocation(t.loc) || !store || IsByteColumn(t.column)) return;
            const uint16_t address = LocationMask(SpaceOf(*store) == MS_XDATA ? LOC_DPTR : LOC_R0);
            ForEachOperand(t, [&](Triple &o) {
                if (IsOperation(&o) && (LocationMask(FinalLocation(o)) & address))
                    clash = intoStoreRefused_[t.index] = true;
            });
        });
        return clash;
    }

    void DefaultLocations() {
        pointerBusyUntil_.fill(0);
        pointerReadUntil_.fill(0);
        pointerAddress_.fill(nullptr);
        ForEachLive([this](Triple &t) {
            if (t.loc) return;
            if (IsRegisterVariable(t)) {
                // The register chosen for the variable over its range.
                const uint8_t preferred = t.preferred & kPreferredCode;
                t.loc = preferred ? preferred : FreeRegisterByColumn(t, 0, fn_.level);
                return;
            }
            if (t.op == TO_LOAD && !AddsInPlace(t) && IsRegisterVariable(t.left)) {
                t.loc = LOC_REGISTER_VAR;
                return;
            }
            // A value read through a pointer register is read where it is used; one that lost its
            // register to a later address (spilled), or one used twice (a common value, whose
            // pointer register another address may take between its uses), is loaded into
            // registers of its own instead.
            // A store whose value is used again, and a load that steps its variable (++*p), need
            // registers for that value instead; so does the index of an address computation
            // (m[v[i]]), whose handlers read it as a byte or word operand of ADD and MUL while the
            // address they make takes a pointer register.
            const bool storedValueUsed = t.op == TO_STORE && t.uses > 0;
            if (ThroughPointer(t) && !storedValueUsed &&
                (t.op != TO_LOAD || (t.uses == 1 && !AddsInPlace(t) && t.mark != kMarkSpilled &&
                                     !ReadIntoRegisters(t) && !IsAddressIndex(t)))) {
                if (const uint8_t code = PickPointerRegister(t)) {
                    t.loc = code;
                    return;
                }
            }
            if (!ProducesValue(t)) {
                t.loc = LOC_NO_VALUE;
                return;
            }
            if (t.op == TO_REGPARM) {
                // A parameter on the reentrant stack has no register.
                t.loc = (t.flags2 & kFlags2InRegister) || !t.reg ? uint8_t{LOC_NO_VALUE} : t.reg;
                return;
            }
            if (t.uses == 0) {
                // A stepped load nobody reads becomes the in-place addition of its width; the
                // 32-bit and structure columns have none and keep their LOAD (as the jump
                // optimiser does), whose step routine then runs with its value unused. A read
                // nobody uses goes, but for a volatile read, which is made with its value unused.
                if (t.op == TO_LOAD && AddsInPlace(t) && !IsWide(t.column) && t.column != TC_STRU) {
                    t.op = TO_ADDTO;
                    t.space &= kAddToSpaceBits;
                    t.loc = LOC_NO_VALUE;
                } else if (t.op == TO_LOAD && !AddsInPlace(t) && !IsVolatileRead(t)) {
                    if (IsOperation(t.left) && t.left->uses > 0) --t.left->uses;
                    Remove(t);
                } else {
                    t.loc = LOC_UNUSED;
                }
                return;
            }
            if (const uint8_t code = IntoStoreChoice(t)) {
                t.loc = code;
                return;
            }
            if (IsComplementedBitOperand(t)) {
                // An sbit read goes where the AND or OR reads it, with the NOT.
                if (IsOperation(t.left)) t.left->loc = LOC_MEMORY;
                t.loc = LOC_MEMORY;
                return;
            }
            if (IsBitTestAnd(t)) {
                t.loc = LOC_MEMORY;
                return;
            }
            const bool wideAtSize = (t.column == TC_LONG || t.column == TC_ULONG) && !Opt.optimizeSpeed;
            if ((CodegenProps(t.op, t.column) & kPropDefaultLoc) && StoredToDataOnly(t) && !wideAtSize) {
                t.loc = LOC_IN_PLACE;
                return;
            }
            if (t.op == TO_CALL || t.op == TO_ICALL || t.op == TO_INTRINSIC) t.loc = ReturnLocation(t.column);
        });
        // The MOD_MX51P word compares read their single-use loads where they lie.
        for (uint16_t i = 0; i + 1 < fn_.OpCount(); ++i)
            if (fn_.Op(i)->kind == kTripleKindOp && fn_.Op(i)->op == TO_CMP)
                MatchCompareMx(fn_.Op(i), fn_.Op(i + 1), true);
    }

    // The rounds that break conflicts give an operand its default location in place of the one
    // its user prefers; a FRAME keeps the pointer register of the STORE that writes the argument
    // through it, which has no other place.
    void SetLocation(Triple *t, uint8_t code) {
        if (!IsOperation(t)) return;
        if (t->preferred & kPreferredForced)
            code = t->preferred & kPreferredCode;
        else if (((round_ >= 5 && round_ <= 14) || round_ >= 20) && t->op != TO_FRAME)
            code = DefaultLocation(*t, round_);
        if (t->loc && t->loc != code && t->loc != LOC_MEMORY)
            t->loc2 = code;
        else
            t->loc = code;
        if (t->loc2 == t->loc) t->loc2 = 0;
    }

    // Where a conversion takes its operand: a 32-bit value in R4..R7 and a generic pointer in
    // R1..R3 (the runtime conversions read them there), a value converted to FLOAT where the
    // runtime routine takes it; 0 where the conversion takes the operand anywhere.
    static uint8_t CastLocation(uint8_t to, uint8_t from) {
        if (IsWide(from)) return LOC_R4TO7;
        if (from == TC_PTR) return LOC_R1R2R3;
        if (to == TC_FLOAT) return ReturnLocation(from);
        return 0;
    }

    static bool IsBitAreaRead(const Triple *t) {
        return IsOperation(t) && t->op == TO_RDBIT && t->left && t->left->kind == kTripleKindLeaf &&
               t->left->op == LC_BITADDR;
    }

    // A LOAD from a DATA variable's direct address that one operation reads and that has no
    // location yet.
    static bool IsDataReadOnce(const Triple *t) {
        return IsOperation(t) && t->op == TO_LOAD && t->uses == 1 && !t->loc && SpaceOf(*t) == MS_DATA && t->left &&
               t->left->kind == kTripleKindLeaf;
    }

    // At level 7 and above: a long compared with the constant 0 (a VALUE of it) right before a jump
    // on equality, or a signed long before a jump on its sign, which the compare tests byte by
    // byte (MOV A,byte 0; ORL A,byte 1 ...; or the sign bit of byte 0).
    bool IsLongCompareWithZero(const Triple &compare, const Triple *jump) const {
        if (fn_.level < kLongZeroTestLevel || !IsOperation(jump)) return false;
        const uint8_t c = compare.column;
        const bool equality = (jump->op == TO_JEQ || jump->op == TO_JNE) && (c == TC_LONG || c == TC_ULONG);
        const bool sign = (jump->op == TO_JGE || jump->op == TO_JLT) && c == TC_LONG;
        const Triple *k = compare.right;
        return (equality || sign) && IsOperation(k) && k->op == TO_VALUE && !k->right && IsConstZero(k->left) &&
               k->left->value == 0;
    }

    void OperandPreferences() {
        ForEachLive([this](Triple &t) {
            const uint8_t c = t.column;
            switch (t.op) {
            case TO_MOD:
            case TO_DIV:
                if (IsWordColumn(c) && c != TC_OFFS2) {
                    SetLocation(t.left, LOC_R6R7);
                    SetLocation(t.right, LOC_R4R5);
                } else if (IsWide(c)) {
                    SetLocation(t.left, LOC_R4TO7);
                    SetLocation(t.right, LOC_R0TO3);
                }
                break;
            case TO_SUB:
                if (IsWide(c)) {
                    SetLocation(t.left, LOC_R4TO7);
                    SetLocation(t.right, LOC_R0TO3);
                }
                break;
            case TO_MUL:
                if (c == TC_INT || c == TC_UINT) {
                    if ((IsOperation(t.left) && t.left->loc == LOC_R4R5) ||
                        (IsOperation(t.right) && t.right->loc == LOC_R6R7))
                        std::swap(t.left, t.right);
                    SetLocation(t.left, LOC_R6R7);
                    SetLocation(t.right, LOC_R4R5);
                }
                break;
            case TO_SHR:
            case TO_SHL:
                if (c == TC_LONG || c == TC_ULONG) {
                    SetLocation(t.left, LOC_R4TO7);
                    SetLocation(t.right, LOC_R1);
                }
                break;
            case TO_RETV: SetLocation(t.left, ReturnLocation(c)); break;
            case TO_STORE:
                if (IsWide(c) && IsOperation(t.right)) {
                    t.right->flags3 |= kFlags3WideStored;
                    SetLocation(t.right, ReturnLocation(c));
                }
                break;
            case TO_CONV:
                if (const uint8_t code = CastLocation(ConvTarget(t), ConvSource(t)))
                    if (IsOperation(t.left) && (code == LOC_R1R2R3 || code == LOC_R4TO7 || t.left->op != TO_STORE))
                        SetLocation(t.left, code);
                break;
            case TO_AND:
            case TO_OR:
                // A bit read from the bit area goes right.
                if (c == TC_BIT && IsBitAreaRead(t.left) && !IsBitAreaRead(t.right)) std::swap(t.left, t.right);
                break;
            case TO_PARM1:
                if (IsWide(c)) SetLocation(t.left, LOC_R4TO7);
                break;
            case TO_SWITCH:
                // A byte the switch can read at its direct address (a DATA variable) stays there.
                if ((c == TC_CHAR || c == TC_UCHAR) && IsDataReadOnce(t.left)) t.left->loc = LOC_MEMORY;
                if (fn_.level >= 4) ChooseSwitchForm(t);
                break;
            case TO_CMP:
                if (IsLongCompareWithZero(t, NextCodeOperation(fn_, t.index))) {
                    // The constant is never loaded, and a long DATA variable is tested where it lies.
                    if (!t.right->loc && t.right->uses == 1) t.right->loc = LOC_MEMORY;
                    if (IsDataReadOnce(t.left) && !AddsInPlace(*t.left) && !(t.left->flags & kTripleVolatile))
                        t.left->loc = LOC_MEMORY;
                }
                break;
            default: break;
            }
            if (ThroughPointer(t) && PointerHolder(t.loc)) SetLocation(t.left, PointerHolder(t.loc));
            if (t.column == TC_PTR && t.loc == LOC_MEMORY) t.loc = LOC_R1R2R3;
        });
    }

    // The register table: which value each register position holds.
    struct Table {
        std::array<Triple *, kRegisterPositions> holder{};
        uint16_t Busy() const {
            uint16_t m = 0;
            for (int i = 0; i < kRegisterPositions; ++i)
                if (holder[i]) m |= static_cast<uint16_t>(1u << i);
            return m;
        }
        void Take(Triple &t, uint16_t mask) {
            for (int i = 0; i < kRegisterPositions; ++i)
                if (mask & (1u << i)) holder[i] = &t;
        }
        void Free(const Triple &t) {
            for (Triple *&h : holder)
                if (h == &t) h = nullptr;
        }
        uint16_t MaskOf(const Triple &t) const {
            uint16_t m = 0;
            for (int i = 0; i < kRegisterPositions; ++i)
                if (holder[i] == &t) m |= static_cast<uint16_t>(1u << i);
            return m;
        }
        void Clear() { holder.fill(nullptr); }
        // The value held longest: the one defined first (a register variable keeps its register).
        Triple *Oldest() const {
            Triple *oldest = nullptr;
            for (Triple *h : holder)
                if (h && (!oldest || h->index < oldest->index) && !(h->loc == LOC_R1 && h->loc2 == LOC_R1) &&
                    !IsRegisterVariable(*h))
                    oldest = h;
            return oldest;
        }
    };

    // The final register of a value.
    static uint8_t FinalLocation(const Triple &t) { return t.loc2 ? t.loc2 : t.loc; }

    uint8_t ChooseRegister(uint16_t busy, int flag, const Triple &t) const {
        // An address made from a value that already sits in DPTR or R0 stays there.
        if (t.op == TO_CONV && t.column == TC_OFFS && IsOperation(t.left)) {
            const uint8_t from = FinalLocation(*t.left);
            if (from == LOC_DPTR || from == LOC_R0) return from;
        }
        const uint8_t holder = PointerHolder(t.loc);
        // A LOAD through R0 or DPTR whose address already sits there reads through it.
        const bool unloadedPointer = holder == LOC_R0 || holder == LOC_DPTR;
        // A four-byte value is read into registers of its own: its consumers take it from there.
        const bool wideRead = t.op == TO_LOAD && holder && IsWide(t.column);
        // (A value that a second code places in registers of its own holds those registers.)
        if (t.op == TO_LOAD && unloadedPointer && !wideRead && !t.loc2 && IsOperation(t.left) &&
            FinalLocation(*t.left) == holder)
            return t.loc;
        if (flag == 1) busy |= table_.Busy();
        if (t.loc2) return Free(t.loc2, busy) ? t.loc2 : 0;
        if (wideRead) return FreeRegisterByColumn(t, busy, fn_.level);
        if ((t.flags2 & kFlags2UseDptr) && Free(LOC_DPTR, busy)) return LOC_DPTR;
        if ((t.flags2 & kFlags2UseR0) && Free(LOC_R0, busy)) return LOC_R0;
        if (t.loc && t.loc <= LOC_LAST_REGISTER && Free(t.loc, busy)) return t.loc;
        if (t.op == TO_REGPARM && (t.flags & kRegParmTransfer)) return 0;
        const uint8_t preferred = t.preferred & kPreferredCode;
        if (round_ >= 9 && preferred && Free(preferred, busy)) return preferred;
        if (holder == LOC_DPTR) return 0;
        if (holder == LOC_R0) return Free(t.loc + 1u, busy) ? static_cast<uint8_t>(t.loc + 1) : uint8_t{0};
        if (holder == LOC_R1) return Free(t.loc - 1u, busy) ? static_cast<uint8_t>(t.loc - 1) : uint8_t{0};
        // A value that a jump leaves or enters the range of cannot be pushed and popped in
        // step on every way: it takes a register that no code in its range destroys, when one is
        // free.
        if (CrossedByJump(t))
            if (const uint8_t code = FreeRegisterByColumn(t, busy | ClobberedInRange(t), fn_.level)) return code;
        return FreeRegisterByColumn(t, busy, fn_.level);
    }

    // True when a jump between the value's definition and its last use goes outside that range,
    // or a jump from outside comes into it. A conditional's arm value (the right operand of the
    // joining VALUE) reaches the join by its arm's jump, in the join's registers: the other arm,
    // which lies in its range, never runs while it is held.
    bool CrossedByJump(const Triple &t) const {
        if (!t.lastUser || (t.lastUser->op == TO_VALUE && t.lastUser->right == &t)) return false;
        const uint32_t first = t.index, last = t.lastUser->index;
        for (const Triple *j : jumps_) {
            const bool from = j->index > first && j->index < last;
            const bool to = j->left->index > first && j->left->index <= last;
            if (from != to) return true;
        }
        return false;
    }

    // The registers that the code of the operations after the value's definition, up to its last
    // use, destroys.
    uint16_t ClobberedInRange(const Triple &t) const { return ClobberedBetween(t.index, t.lastUser->index); }

    // The registers that the code of the operations strictly between two indexes destroys.
    uint16_t ClobberedBetween(uint32_t after, uint32_t before) const {
        uint16_t mask = 0;
        for (uint32_t i = after + 1u; i < before; ++i)
            if (fn_.Op(static_cast<uint16_t>(i))->kind == kTripleKindOp)
                mask |= RegistersClobbered(*fn_.Op(static_cast<uint16_t>(i)));
        return mask;
    }

    // The jumps to labels of the function, for `CrossedByJump`.
    void CollectJumps() {
        jumps_.clear();
        ForEachLive([this](Triple &t) {
            if (IsJump(t.op) && IsOperation(t.left) && IsLabel(t.left->op)) jumps_.push_back(&t);
        });
    }

    // The value is made in its first location and then moved: a call's result arrives in the
    // return registers of its column.
    static bool KeepsFirstLocation(const Triple &t) {
        return t.loc && (t.loc2 || t.op == TO_CALL || t.op == TO_ICALL || t.op == TO_INTRINSIC);
    }

    static bool NeedsLocation(const Triple &t) {
        if (t.loc == LOC_UNUSED || t.loc == LOC_NO_VALUE) return false;
        return !(t.op == TO_REGPARM && (t.flags2 & kFlags2InRegister));
    }

    // The index up to which a value keeps its register: its last user, and for a register
    // variable the end of its range (a loop may come back to a use before it). An address whose
    // last user is a LOAD read through R0 or R1 where it is used is read there: it is needed up to
    // the LOAD's user, whose result must not take its register before the last byte is read (a
    // word's second byte is read after the first byte of the result is made, R0 set from the
    // address again).
    static uint32_t HeldUntil(const Triple &h) {
        const Triple *user = h.lastUser;
        const uint8_t holder = user && user->op == TO_LOAD && user->left == &h ? PointerHolder(user->loc) : 0;
        if ((holder == LOC_R0 || holder == LOC_R1) && !user->loc2 && user->lastUser) user = user->lastUser;
        const uint32_t last = user ? user->index : 0;
        return IsRegisterVariable(h) ? std::max<uint32_t>(last, h.value) : last;
    }

    void Spill(Triple &v) {
        if (v.loc == LOC_REGISTER_VAR)
            v.loc2 = 0; // its user reads the variable's own register
        else
            v.mark = kMarkSpilled;
        table_.Free(v);
        // A value read through its pointer register where it is used cannot be pushed: the next
        // rounds read it into registers of its own (DefaultLocations), which can.
        if (PointerHolder(v.loc) && !v.loc2) ReadIntoRegistersFromNextRound(v);
    }
    void ReadIntoRegistersFromNextRound(const Triple &v) {
        if (readIntoRegisters_.size() <= v.index) readIntoRegisters_.resize(v.index + 1u);
        readIntoRegisters_[v.index] = true;
        readInPlaceSpilled_ = true;
    }
    bool ReadIntoRegisters(const Triple &t) const {
        return t.index < readIntoRegisters_.size() && readIntoRegisters_[t.index];
    }

    // A value used where it is (a read of a register variable, a LOAD read through its pointer
    // register) that its user wants in a register group (the second code: an operand of a
    // run-time routine, a return value) holds that group up to the user. When the group is taken,
    // a LOAD is read into another free group of its width; otherwise the user reads the value
    // where it is.
    void TakeCopyRegisters(Triple &t) {
        if (!t.loc2) return;
        const uint16_t busy = table_.Busy();
        if (!Free(t.loc2, busy)) t.loc2 = t.loc == LOC_REGISTER_VAR ? 0 : FreeRegisterByColumn(t, busy, fn_.level);
        if (t.loc2) table_.Take(t, LocationMask(t.loc2));
    }

    // Whether a value made after a pushed operand of `t` can wait while the operand comes off the
    // stack below it (`SetAsideRegisters` in the code generator): a byte or a word in B and A (an
    // address in one register, R0 or R1 into IDATA, PDATA or DATA, is such a byte), a generic
    // pointer in B, A and DPL, when no value held at `t` and no operand of `t` is in DPTR.
    bool CanSetAside(const Triple &h, Triple &t) {
        if (IsByteColumn(h.column) || IsWordColumn(h.column)) return true;
        if (h.column == TC_OFFS) {
            const uint8_t code = FinalLocation(h);
            return code == LOC_R0 || (code >= LOC_R1 && code <= LOC_R7);
        }
        if (FinalLocation(h) != LOC_R1R2R3) return false;
        uint16_t busy = table_.Busy();
        ForEachOperand(t, [&busy](Triple &o) {
            if (IsOperation(&o)) busy |= LocationMask(FinalLocation(o));
        });
        return (busy & kRegDPTR) == 0;
    }

    // A spilled operand is popped at its last use into a register group of its width that no
    // other value holds then (`ReloadGroups`). While every such group is held, the value held
    // longest that lies below the operand on the stack (made before it) and is no operand of `t`
    // is spilled too; without one, a value made after the operand that can wait while the operand
    // comes off from under it (`CanSetAside`); false when there is none of either.
    bool ReserveReloadGroups(Triple &t, int &spills) {
        uint16_t reserved = 0;
        bool ok = true;
        ForEachOperand(t, [&](Triple &o) {
            // An arm value is moved into its join's registers at the end of its arm, never pushed.
            if (!ok || o.mark != kMarkSpilled || o.lastUser != &t || !o.uses || IsArmValue(o)) return;
            const std::span<const uint8_t> groups = ReloadGroups(FinalLocation(o));
            for (;;) {
                // A spill mark left from an earlier round may stand beside registers this round
                // gave the operand: those are its own to come back into.
                const uint16_t busy = (table_.Busy() & ~table_.MaskOf(o)) | reserved;
                for (const uint8_t c : groups)
                    if (Free(c, busy)) {
                        reserved |= LocationMask(c);
                        return;
                    }
                if (groups.empty()) {
                    // A value that comes back only where it was made (DPTR, an address register)
                    // must not come back over the pointer register through which the user's
                    // other operand is still to be read: that one is read into registers of its
                    // own from the next round.
                    const Triple *other = t.left == &o ? t.right : t.left;
                    if (IsOperation(other) && other != &o && !other->loc2 &&
                        (LocationMask(PointerHolder(other->loc)) & LocationMask(FinalLocation(o))))
                        ReadIntoRegistersFromNextRound(*other);
                    return;
                }
                Triple *victim = nullptr, *above = nullptr;
                for (Triple *h : table_.holder) {
                    if (!h || h == t.left || h == t.right || IsRegisterVariable(*h) ||
                        (h->loc == LOC_R1 && h->loc2 == LOC_R1))
                        continue;
                    if (h->index < o.index && (!victim || h->index < victim->index)) victim = h;
                    if (h->index > o.index && CanSetAside(*h, t) && (!above || h->index < above->index)) above = h;
                }
                if (!victim) victim = above;
                if (!victim || ++spills > kMaxSpills) {
                    ok = false;
                    return;
                }
                Spill(*victim);
            }
        });
        return ok;
    }

    bool AssignRegisters() {
        table_.Clear();
        readInPlaceSpilled_ = false;
        bool conflict = false;
        uint16_t used = 0;
        ForEachLive([&](Triple &t) {
            if (t.op == TO_FENTRY) table_.Clear();
            if (t.op == TO_FEXIT) {
                t.busy = used;
                table_.Clear();
                return;
            }
            // Values whose range ended, and operands used here for the last time, leave the table.
            for (Triple *h : table_.holder)
                if (h && HeldUntil(*h) < t.index) table_.Free(*h);
            if (t.op == TO_GOTO) FreeArmValues(t);
            int spills = 0;
            if (!ReserveReloadGroups(t, spills)) conflict = true;
            ForEachOperand(t, [&](Triple &o) {
                if (o.lastUser == &t && HeldUntil(o) <= t.index) table_.Free(o);
            });
            if (t.op == TO_CALL || t.op == TO_ICALL)
                for (Triple *p = t.right; IsOperation(p) && p->op == TO_REGPARM; p = p->right) table_.Free(*p);
            const uint16_t clobbered = RegistersClobbered(t);
            used |= clobbered;
            // Values live across the operation lose the registers its code destroys. The block fill
            // that a counting loop became leaves its count variable's final value in the
            // variable's register itself.
            const bool fill = t.op == TO_INTRINSIC && t.value == kIntrinsicBlockFill;
            for (Triple *h : table_.holder)
                if (h && (table_.MaskOf(*h) & clobbered) && !(fill && h == t.right)) {
                    Spill(*h);
                    ++spills;
                }
            if (t.op == TO_ADD && t.column == TC_PTR && IsOperation(t.left) && IsOperation(t.right) &&
                t.left->mark == kMarkSpilled && t.right->mark == kMarkSpilled) {
                t.left->mark = t.right->mark = 0;
                conflict = true;
            }
            if (!NeedsLocation(t)) return;
            if (t.loc == LOC_REGISTER_VAR) return TakeCopyRegisters(t);
            if (t.loc && !IsRegisterCode(t.loc)) return; // in memory, in place or into a store
            // A register variable made from an incoming register parameter takes the parameter's
            // register over: the parameter's value is the variable's first value, and the
            // parameter chain after it reads nothing.
            if (IsRegisterVariable(t) && IsOperation(t.right) && IsIncomingRegisterParam(*t.right) &&
                FinalLocation(*t.right) == t.loc)
                table_.Free(*t.right);
            // The current code stays when it is still free; otherwise one is chosen again, and
            // while none is free the value held longest gives way.
            uint16_t barred = SetUpBeforeRead(t);
            uint8_t code = ChooseRegister(table_.Busy() | barred, 2, t);
            if (NewDptrBarred(t, code)) {
                barred |= LocationMask(LOC_DPTR);
                code = ChooseRegister(table_.Busy() | barred, 2, t);
            }
            while (!code && !(code = ChooseRegister(barred, 1, t))) {
                Triple *oldest = table_.Oldest();
                if (!oldest || ++spills > kMaxSpills) {
                    conflict = true;
                    return;
                }
                Spill(*oldest);
            }
            if (KeepsFirstLocation(t) && t.loc != code)
                t.loc2 = code;
            else
                t.loc = code;
            if (t.loc2 == t.loc) t.loc2 = 0;
            if (!ReadThroughHeldAddress(t, code)) table_.Take(t, LocationMask(code));
            if (code == t.loc && PointerHolder(code)) TakeCopyRegisters(t);
            if (mode_ == RoundsMode::AfterStages && code == LOC_DPTR && t.column != TC_OFFS &&
                !(t.flags4 & kFlags4HadDptr))
                conflict = true;
        });
        return conflict || readInPlaceSpilled_;
    }

    // A LOAD read through the register that holds its address shares that register with the
    // address: while the address is needed beyond the LOAD's own use (p[1][j] <<= v writes
    // through it after the shift), the address keeps its place in the table, so that an operation
    // in between that destroys the register (the shift counting in R0) spills the address.
    bool ReadThroughHeldAddress(const Triple &t, uint8_t code) const {
        const Triple *address = t.op == TO_LOAD && PointerHolder(code) ? t.left : nullptr;
        return IsOperation(address) && (table_.MaskOf(*address) & LocationMask(code)) &&
               HeldUntil(*address) > HeldUntil(t);
    }

    // The jump that ends a conditional's arm takes the arm's value to the join in the join's
    // registers (`MarkSpilledValues` moves it there): the other arm, up to the joining VALUE,
    // runs without it. It leaves the table here, so that the other arm neither spills it nor
    // keeps its registers from its own values.
    void FreeArmValues(const Triple &jump) {
        for (Triple *h : table_.holder)
            if (h && IsArmValue(*h) && h->index < jump.index) table_.Free(*h);
    }
    static bool IsArmValue(const Triple &t) {
        return IsOperation(t.lastUser) && t.lastUser->op == TO_VALUE && t.lastUser->right == &t;
    }

    // The registers that the last user of a value sets up before it reads the value: a store or
    // an in-place step into XDATA points DPTR at its variable first, so the stored value or the
    // step cannot wait in DPTR (a word that took DPTR, at OPTIMIZE(7) and above, when every pair
    // was taken). The user's address operand is the pointer itself, and a value read through a
    // pointer register where it is used is read before the address is set up. An address computed
    // into registers must not wait in those that its store fills with the value first (a long
    // into R4..R7 for ?C?LSTXDATA and the like: return p[i] = v stored at the address v made).
    static uint16_t SetUpBeforeRead(const Triple &t) {
        const Triple *user = t.lastUser;
        if (IsOperation(user) && user->left == &t) return RegistersLoadedBeforeAddress(*user);
        if (!IsOperation(user) || user->left == &t || t.column == TC_OFFS || PointerHolder(t.loc)) return 0;
        const bool writes = user->op == TO_STORE || user->op == TO_ADDTO || (user->op == TO_LOAD && AddsInPlace(*user));
        return writes ? static_cast<uint16_t>(RegistersClobbered(*user) & LocationMask(LOC_DPTR)) : 0;
    }

    // After the stages a value other than an address that takes DPTR for the first time starts
    // another round, in which other default registers may leave it a register pair. From the settling
    // round on it no longer takes DPTR: it gives way as when no register is free, so that a
    // function whose pairs stay taken round after round still compiles.
    bool NewDptrBarred(const Triple &t, uint8_t code) const {
        return code == LOC_DPTR && mode_ == RoundsMode::AfterStages && round_ >= kSettlingRound &&
               t.column != TC_OFFS && !(t.flags4 & kFlags4HadDptr);
    }

    // Every value in a register makes its register busy from its definition to its last user.
    void BuildBusyMasks() {
        const uint16_t n = fn_.OpCount();
        std::vector<std::array<int, kRegisterPositions>> delta(n + 1u);
        ForEachLive([&](Triple &t) {
            const uint8_t code = t.loc2 ? t.loc2 : t.loc;
            if (!IsRegisterCode(code) || !t.lastUser) return;
            const uint16_t mask = LocationMask(code);
            for (int b = 0; b < kRegisterPositions; ++b)
                if (mask & (1u << b)) {
                    ++delta[t.index][b];
                    --delta[t.lastUser->index + 1u][b];
                }
        });
        std::array<int, kRegisterPositions> live{};
        for (uint16_t i = 0; i < n; ++i) {
            uint16_t mask = 0;
            for (int b = 0; b < kRegisterPositions; ++b) {
                live[b] += delta[i][b];
                if (live[b] > 0) mask |= static_cast<uint16_t>(1u << b);
            }
            fn_.Op(i)->busy |= mask;
        }
    }

    int FinalizeRegisterVariables(bool conflict, int counter) {
        bool forced = false;
        ForEachLive([&](Triple &t) {
            const uint8_t code = t.loc2 ? t.loc2 : t.loc;
            if (IsRegisterVariable(t) && t.left && t.left->sym) PlaceVarInRegister(fn_.Frame(), t.left->sym, code);
            if (t.op == TO_INTRINSIC && t.value == kIntrinsicBlockFill && IsOperation(t.right) &&
                t.right->loc == LOC_UNUSED)
                t.right->loc = IsByteColumn(t.right->column) ? uint8_t{LOC_R7} : uint8_t{LOC_R6R7};
            if (t.op == TO_REGPARM && (t.flags & kRegParmTransfer) && IsOperation(t.left) && t.left->loc2)
                t.left->loc2 = t.loc;
            const uint8_t preferred = t.preferred & kPreferredCode;
            if (t.mark == kMarkSpilled && preferred && !(t.preferred & kPreferredForced)) {
                t.preferred |= kPreferredForced;
                forced = true;
            }
            if (round_ >= kSettlingRound && preferred && preferred != code && !(t.preferred & kPreferredForced)) {
                t.preferred |= kPreferredForced;
                forced = true;
            }
            if (fn_.level >= 5) ComputeIntoParamRegister(t);
        });
        if (forced && !conflict) ++counter;
        if (!conflict && !forced) counter = 0;
        return counter;
    }

    static bool IsReentrantCall(const Triple *call) {
        if (!IsOperation(call) || call->op != TO_CALL || !call->left || !call->left->sym) return false;
        const TypeRec *type = call->left->sym->type;
        return type && (type->protoFlags & kProtoReentrant);
    }

    // A register argument of a reentrant call whose value is a single-use operation is computed
    // straight into the parameter register, when no value or code between the two needs that
    // register.
    void ComputeIntoParamRegister(Triple &p) {
        if (p.op != TO_REGPARM || (p.flags & kRegParmOnStack) != kRegParmTransfer || !IsReentrantCall(p.lastUser))
            return;
        Triple *v = p.left;
        if (!IsOperation(v) || v->uses != 1 || IsRegisterVariable(*v) || v->mark == kMarkSpilled ||
            !IsRegisterCode(p.loc))
            return;
        const uint8_t from = FinalLocation(*v);
        if (!IsRegisterCode(from) || from == p.loc || v->column != p.column ||
            (LocationMask(from) & LocationMask(p.loc)) || PointerHolder(v->loc))
            return;
        const uint16_t mask = LocationMask(p.loc);
        if (fn_.Op(v->index)->busy & mask) return;
        for (uint16_t i = v->index + 1u; i < p.index; ++i) {
            const Triple &between = *fn_.Op(i);
            if (between.kind == kTripleKindOp && ((between.busy | RegistersClobbered(between)) & mask)) return;
        }
        if (KeepsFirstLocation(*v))
            v->loc2 = p.loc;
        else
            v->loc = p.loc;
        for (uint16_t i = v->index; i <= p.index; ++i) fn_.Op(i)->busy |= mask;
    }

    void ClearBusyMasks() {
        ForEachLive([](Triple &t) { t.busy = 0; });
    }

    // A parameter transfer takes over the register its value finally moves to.
    void PassSecondCodes() {
        ForEachLive([](Triple &t) {
            if (t.op == TO_REGPARM && (t.flags & kRegParmTransfer) && IsOperation(t.left) && t.left->loc2)
                t.loc2 = t.left->loc2;
        });
    }

    // An incoming register parameter keeps its register busy until the STORE that saves it.
    void MarkIncomingParamsBusy() {
        for (uint16_t i = 0; i < fn_.OpCount(); ++i) {
            Triple &p = *fn_.Op(i);
            if (!IsIncomingRegisterParam(p)) continue;
            const uint16_t mask = LocationMask(p.reg);
            for (uint16_t j = i; j < fn_.OpCount(); ++j) {
                Triple &t = *fn_.Op(j);
                if (t.kind != kTripleKindOp) continue;
                t.busy |= mask;
                if (t.op == TO_STORE && t.right == &p) break;
            }
        }
    }

    // Runs of XDATA accesses through addresses of one segment whose offsets lie within 64 bytes
    // (256 in the extended 80C51MX mode) of the lowest: each records its distance from that base,
    // so that DPTR is stepped instead of loaded again.
    void CoalesceXdataOffsets() {
        const uint32_t reach = TargetCore().Mx51Only() ? 256 : 64;
        std::vector<Triple *> run;
        uint16_t segment = 0;
        uint32_t low = 0, high = 0;
        auto offsetOf = [](const Triple &t) {
            return static_cast<uint32_t>(static_cast<uint16_t>(t.left->rdata)) + t.left->value;
        };
        auto close = [&]() {
            if (run.size() >= 2)
                for (Triple *a : run) {
                    a->flags2 |= kFlags2Coalesced;
                    a->xdataStep = static_cast<uint16_t>(offsetOf(*a) - low);
                }
            run.clear();
        };
        ForEachLive([&](Triple &t) {
            const bool access = (t.op == TO_LOAD || t.op == TO_STORE || t.op == TO_ADDTO) && SpaceOf(t) == MS_XDATA &&
                                t.left && t.left->kind == kTripleKindLeaf && t.left->op == LC_SYMADDR;
            if (!access) {
                if (IsLabel(t.op) || t.op == TO_GOTO || t.op == TO_FEXIT || (LocationMask(FinalLocation(t)) & kRegDPTR))
                    close();
                return;
            }
            const uint16_t seg = static_cast<uint16_t>(t.left->rdata >> 16);
            const uint32_t offset = offsetOf(t);
            if (!run.empty() && (seg != segment || std::max(high, offset) - std::min(low, offset) >= reach)) close();
            if (run.empty()) low = high = offset;
            low = std::min(low, offset);
            high = std::max(high, offset);
            segment = seg;
            run.push_back(&t);
        });
        close();
    }

    // A function that calls others keeps its return through the routines of the stack that
    // RET_XSTK or RET_PSTK names: at its entry and exit, or, where the function has its own frame
    // on that stack, in the FRAMEs that make and release it.
    void MarkReturnStack() {
        const Symbol *f = fn_.function;
        bool calls = false;
        ForEachLive([&](Triple &t) { calls = calls || t.op == TO_CALL || t.op == TO_ICALL; });
        const TypeRec *result = f && f->type ? f->type->base : nullptr;
        if (!calls || fn_.header.interrupt != kNoInterruptNumber || (fn_.header.bank & kBankGiven) ||
            fn_.header.disable || (result && result->kind == TK_BIT))
            return;
        const uint8_t kind = fn_.header.returnStack;
        const uint8_t stackSpace = kind == RS_XSTK ? MS_XDATA : MS_PDATA;
        Triple *entry = nullptr, *exit = nullptr, *lastFrame = nullptr;
        ForEachLive([&](Triple &t) {
            if (t.op == TO_FENTRY) entry = &t;
            if (t.op == TO_FRAME && t.value == kFrameEntry && SpaceOf(t) == stackSpace && entry &&
                entry->op == TO_FENTRY)
                entry = &t;
            if (t.op == TO_FRAME) lastFrame = &t;
            if (t.op == TO_FEXIT)
                exit = lastFrame && lastFrame->value == kFrameExit && lastFrame->index + 1u == t.index &&
                               SpaceOf(*lastFrame) == stackSpace
                           ? lastFrame
                           : &t;
        });
        for (Triple *t : {entry, exit})
            if (t) SetReturnStack(*t, kind);
    }

    BackEndFunction &fn_;
    RoundsMode mode_;
    int round_ = 0;
    Table table_;
    std::vector<Triple *> replaced_;
    std::vector<bool> intoStoreRefused_;             // words whose operands clashed with their store's address
    std::array<uint16_t, 3> pointerBusyUntil_{};     // R0, R1, DPTR: the last use of the address it holds
    std::array<uint16_t, 3> pointerReadUntil_{};     // the user of the last LOAD read through it
    std::array<const Triple *, 2> pointerAddress_{}; // R0, R1: the address it holds
    std::vector<Triple *> jumps_;
    bool readInPlaceSpilled_ = false;     // this round spilled a value read where it is used
    std::vector<bool> readIntoRegisters_; // by operation index: such values, for the later rounds
};

} // namespace

uint8_t FreeRegisterByColumn(const Triple &t, uint16_t busy, uint8_t level) {
    const uint8_t c = t.column;
    if (c == TC_BIT) return Free(LOC_CARRY, busy) ? uint8_t{LOC_CARRY} : uint8_t{0};
    if (IsByteColumn(c)) {
        for (uint8_t r = LOC_R7; r >= LOC_R1; --r)
            if (Free(r, busy)) return r;
        return 0;
    }
    if (IsWordColumn(c)) {
        for (uint8_t r : {LOC_R6R7, LOC_R4R5, LOC_R2R3})
            if (Free(r, busy)) return r;
        return level >= 7 && Free(LOC_DPTR, busy) ? uint8_t{LOC_DPTR} : uint8_t{0};
    }
    if (IsWide(c)) {
        if (Free(LOC_R4TO7, busy)) return LOC_R4TO7;
        if (!IsRegisterVariable(t) && !(t.flags3 & kFlags3WideStored) && Free(LOC_R0TO3, busy)) return LOC_R0TO3;
        return 0;
    }
    if (c == TC_PTR) return Free(LOC_R1R2R3, busy) ? uint8_t{LOC_R1R2R3} : uint8_t{0};
    if (c == TC_OFFS) {
        const uint8_t space = SpaceOf(t);
        if (IsInternalSpace(space)) return Free(LOC_R0, busy) ? uint8_t{LOC_R0} : uint8_t{0};
        if (space <= MS_CODE) return Free(LOC_DPTR, busy) ? uint8_t{LOC_DPTR} : uint8_t{0};
    }
    return 0;
}

uint8_t ReturnLocation(uint8_t column) {
    static const uint8_t byColumn[TC_COUNT] = {LOC_NO_VALUE, LOC_CARRY,  LOC_R7,    LOC_R7,    LOC_R6R7,
                                               LOC_R6R7,     LOC_R4TO7,  LOC_R4TO7, LOC_R4TO7, LOC_R1R2R3,
                                               LOC_NO_VALUE, LOC_R1R2R3, LOC_R7,    LOC_R6R7};
    return column < TC_COUNT ? byColumn[column] : uint8_t{LOC_NO_VALUE};
}

uint8_t DefaultLocation(const Triple &t, int round) {
    const uint8_t c = t.column;
    if (c == TC_BIT) return LOC_CARRY;
    if (IsByteColumn(c)) return round % 8 ? static_cast<uint8_t>(round % 8) : uint8_t{LOC_R1};
    if (IsWordColumn(c)) return (round & 1) ? LOC_R4R5 : !(round & 2) ? LOC_R6R7 : LOC_R2R3;
    if (IsWide(c)) return (round & 1) ? LOC_R0TO3 : LOC_R4TO7;
    if (c == TC_PTR) return LOC_R1R2R3;
    if (c == TC_OFFS) {
        const uint8_t space = SpaceOf(t);
        if (IsInternalSpace(space)) return LOC_R0;
        if (space <= MS_CODE) return LOC_DPTR;
    }
    return t.preferred & kPreferredCode;
}

namespace {

// What a memory access through an address register or a run-time routine destroys beyond the
// access itself (the routines' contracts in runtime/README.md): a long constant stored as four
// bytes behind the call (?C?LSTKXDATA and the like: A, B, C, R4..R7; R0 through a generic
// pointer), a long stored from R4..R7 or a generic pointer from R1..R3 (the registers, when the
// value is moved there first), an int added to or stepped in place by ?C?IILDX and the like, or
// anything stepped through a generic pointer (A, B, C, R0), and B, where a byte added in place
// waits while its address register is pointed at the variable. A DATA variable or a register
// variable is reached directly. A long, float or generic pointer stepped in memory is loaded and
// stepped by its routine wherever it lies (`SteppedLoadClobbers`).
constexpr RegMask kLongRegisters = RegR(4) | RegR(5) | RegR(6) | RegR(7);

// The routines that step a long (?C?LLDIIDATA and the like: A, C, R4..R7, and the address
// register), a float (?C?FLDIIDATA and the like, which add with ?C?FPADD: A, B, C, DPTR,
// R0..R7) or a generic pointer (?C?PLDIIDATA and the like: A, B, C, DPTR, R0..R3). A long or
// float register variable is stepped in its own registers R4..R7 (`SteppedRegisterLoad`): an ADD
// chain through A and C, or ?C?FPADD with the step in R0..R3.
uint16_t SteppedLoadClobbers(const Triple &t) {
    constexpr RegMask kBank = 0x00FF; // R0..R7
    constexpr RegMask kFloatStep = RegR(0) | RegR(1) | RegR(2) | RegR(3);
    if (IsRegisterVariable(t.left) && IsWide(t.column))
        return t.column == TC_FLOAT ? kRegB | kRegCY | kRegDPTR | kFloatStep : kRegCY;
    if (t.column == TC_FLOAT) return kRegB | kRegCY | kRegDPTR | kBank;
    if (t.column == TC_PTR) return kRegB | kRegCY | kRegDPTR | RegR(0) | kPointerRegisters;
    // DATA, IDATA and PDATA are reached through R0, XDATA and generic pointers through DPTR.
    const uint8_t space = SpaceOf(t);
    const bool throughR0 = space == MS_DATA || space == MS_IDATA || space == MS_PDATA;
    return static_cast<uint16_t>(kRegCY | kLongRegisters | (throughR0 ? RegR(0) : kRegDPTR));
}

// A generic pointer added to in place (ADDTO) that the code generator steps with the pointer step
// routine: through a generic pointer (or as a far variable), or in XDATA where it is no variable
// of its own (an address register, a frame place). A register variable is stepped in R1..R3.
bool StepsPointerByRoutine(const Triple &t) {
    if (t.op != TO_ADDTO || t.column != TC_PTR || IsRegisterVariable(t.left)) return false;
    const uint8_t space = SpaceOf(t);
    const bool ownVariable = t.left && t.left->kind == kTripleKindLeaf && t.left->op != LC_FRAME;
    return space == MS_GENERIC || space == MS_HDATA || (space == MS_XDATA && !ownVariable);
}

// Whether a stored value is still in the registers that its store routine takes it in (R4..R7,
// R1..R3) when the store runs: made there and never pushed. A pushed value comes back into a free
// group and is moved there, over whatever those registers hold then (the scaled index that a later
// &a[i] reuses).
bool StaysInRoutineRegisters(const Triple *v, uint8_t code) {
    return IsOperation(v) && (v->loc2 ? v->loc2 : v->loc) == code && v->mark != kMarkSpilled;
}

uint16_t IndirectAccessClobbers(const Triple &t) {
    constexpr RegMask kRoutineScratch = kRegB | kRegCY | RegR(0);
    if (t.op == TO_LOAD && AddsInPlace(t) && (IsWide(t.column) || t.column == TC_PTR)) return SteppedLoadClobbers(t);
    if (StepsPointerByRoutine(t)) return SteppedLoadClobbers(t);
    const bool direct = SpaceOf(t) == MS_DATA && t.left && t.left->kind == kTripleKindLeaf && t.left->op != LC_FRAME;
    if (direct || IsRegisterVariable(t.left)) return 0;
    const bool constant = t.right && t.right->kind == kTripleKindLeaf && t.right->op == LC_CONST;
    if (t.op == TO_STORE && IsWide(t.column) && constant) return kRoutineScratch | kLongRegisters;
    if (t.op == TO_STORE && IsWide(t.column) && !StaysInRoutineRegisters(t.right, LOC_R4TO7)) return kLongRegisters;
    if (t.op == TO_STORE && t.column == TC_PTR && !StaysInRoutineRegisters(t.right, LOC_R1R2R3))
        return kPointerRegisters;
    if (t.op == TO_ADDTO || (t.op == TO_LOAD && AddsInPlace(t))) {
        if (SpaceOf(t) == MS_GENERIC || IsWordColumn(t.column) || t.column == TC_PTR) return kRoutineScratch;
        return t.op == TO_ADDTO ? kRegB : 0;
    }
    return 0;
}

// The block fill that a counting loop became is generated in line (`GenInlineFill`): the byte in
// A, the address stepped in DPTR (XDATA) or R0 (IDATA, PDATA, DATA), the count in the loop
// variable's register, with a second counter beside a byte variable for more than 255 bytes.
uint16_t BlockFillClobbers(const Triple &t) {
    constexpr RegMask kAccumulator = kRegA | kRegFlags;
    const Triple *count = t.left;                                        // PARM3
    const Triple *address = IsOperation(count) ? count->right : nullptr; // PARM2
    if (!IsOperation(address) || !address->left || !IsConstLeaf(count->left) || !IsOperation(t.right)) return kRegAll;
    const uint8_t space = SpaceOf(*address->left);
    uint16_t mask = static_cast<uint16_t>(kAccumulator | (space == MS_XDATA ? kRegDPTR : RegR(0)));
    if (IsRegisterCode(t.right->loc)) mask |= LocationMask(t.right->loc);
    if (count->left->ConstBits() > 0xFF && IsByteColumn(t.right->column)) mask |= RegR(6) | RegR(7);
    return mask;
}

// The registers the plain 8051 code of the operation destroys.
uint16_t PlainClobbers(const Triple &t) {
    constexpr RegMask kBank = 0x00FF;                        // R0..R7
    constexpr RegMask kAccumulator = kRegA | kRegFlags;      // A and the flags
    constexpr RegMask kArithmetic = kAccumulator | kRegCY;   // and the carry
    constexpr RegMask kLongArithmetic = kArithmetic | kBank; // a runtime routine without B
    constexpr RegMask kRuntimeRoutine = kLongArithmetic | kRegB;
    // The int routines (?C?IMUL, ?C?UIDIV, ?C?SIDIV) count partial results in R0.
    constexpr RegMask kIntMultiply = kArithmetic | kRegB | RegR(0) | RegR(4) | RegR(5) | RegR(6) | RegR(7);
    constexpr RegMask kTableJump = kArithmetic | kRegDPTR;
    constexpr RegMask kFarCompare = kTableJump | RegR(0);
    constexpr RegMask kGenericAccess = kAccumulator | kRegB | kRegDPTR;
    constexpr RegMask kXdataAccess = kAccumulator | kRegDPTR;
    const uint8_t c = t.column;
    switch (t.op) {
    case TO_CALL: {
        uint16_t mask = kRegAll;
        if (t.left && (t.left->calleeMask & kRegKnown))
            mask = static_cast<uint16_t>((t.left->calleeMask & kRegEverything) | LocationMask(ReturnLocation(c)));
        for (const Triple *p = t.right; p && p->kind == kTripleKindOp && p->op == TO_REGPARM; p = p->right)
            mask |= LocationMask(p->loc);
        return mask;
    }
    case TO_ICALL: return kRegAll;
    case TO_INTRINSIC: return t.value == kIntrinsicBlockFill ? BlockFillClobbers(t) : kRegAll;
    case TO_MUL:
    case TO_DIV:
    case TO_MOD:
        if (IsWide(c)) return kRuntimeRoutine;
        return IsWordColumn(c) ? kIntMultiply : kArithmetic | kRegB;
    case TO_ADD:
    case TO_SUB:
        if (c == TC_FLOAT) return kRuntimeRoutine;
        return c == TC_OFFS && t.uses == 2 ? static_cast<uint16_t>(kArithmetic | kPointerRegisters) : kArithmetic;
    case TO_SHR:
    case TO_SHL:
        // The shift loops count in R0; a word keeps its high byte in R6 meanwhile, and a
        // byte-sized word shifted left is multiplied through B.
        if (IsWide(c)) return kRuntimeRoutine;
        return IsWordColumn(c) ? static_cast<uint16_t>(kArithmetic | kRegB | RegR(0) | RegR(6))
                               : static_cast<uint16_t>(kArithmetic | RegR(0));
    case TO_CONV: return IsWide(ConvSource(t)) || ConvTarget(t) == TC_FLOAT ? kRuntimeRoutine : kAccumulator;
    case TO_SWITCH:
        // A compare chain runs in A; a jump table scales the index through R0 or B into DPTR, and
        // the case-table routines search through DPTR and R0 (the int one takes B).
        return (t.space & kSwitchCompareChain) ? kArithmetic : static_cast<uint16_t>(kTableJump | RegR(0) | kRegB);
    case TO_CMP: return (t.flags4 & kFlags4FarPointer) ? kFarCompare : kArithmetic;
    case TO_LOAD:
    case TO_STORE:
    case TO_ADDTO: {
        const uint8_t space = SpaceOf(t);
        const bool leaf = !t.left || t.left->kind == kTripleKindLeaf;
        uint16_t mask = space == MS_XDATA || space == MS_CODE ? kXdataAccess : kAccumulator;
        // A far variable is reached as a generic pointer to it, set up in R1..R3 (outside the
        // contiguous ROM modes, which read it as XDATA or CODE).
        if (space == MS_HDATA && !Opt.contiguousRom && t.left && t.left->column != TC_PTR)
            return static_cast<uint16_t>(kGenericAccess | kPointerRegisters | IndirectAccessClobbers(t));
        // A variable of its own is reached through DPTR (XDATA, CODE) or R0 (IDATA, PDATA) too.
        if (leaf && (space == MS_IDATA || space == MS_PDATA)) mask |= RegR(0);
        if (!leaf && space == MS_GENERIC) mask = kGenericAccess;
        return mask | IndirectAccessClobbers(t);
    }
    case TO_VALUE:
        return kArithmetic; // a copy into its own registers, through A at most
    // A frame on the XDATA reentrant stack moves ?C_XBP by a routine that takes the amount in
    // DPTR (?C?ADDXBP leaves the new frame base there): an argument read through DPTR where it is
    // stored into its place is read before the place is made.
    case TO_FRAME: return SpaceOf(t) == MS_XDATA ? static_cast<uint16_t>(kXdataAccess | kRegCY) : 0;
    case TO_PARM2:
        // memset's and memchr's byte goes into its register while their length is still to come.
        if (t.value == INTR_MEMSET || t.value == INTR_MEMCHR)
            return static_cast<uint16_t>(kArithmetic | RegR(kBlockByteRegister));
        return IsWide(c) ? kLongArithmetic : kArithmetic;
    case TO_RETV:
    case TO_PARM1:
    case TO_PARM3:
    case TO_NEG:
    case TO_CPL:
    case TO_AND:
    case TO_OR:
    case TO_XOR:
    case TO_RDBIT:
    case TO_RDSFR:
    case TO_WRBIT:
    case TO_WRSFR: return IsWide(c) ? kLongArithmetic : kArithmetic;
    default: return 0;
    }
}

// What the larger cores' forms destroy beyond the plain code: the 80C251 stores carry a leaf value
// through WR10 (B:A); the 80C51MX steps a word through PR0 with ADD and ADDC.
uint16_t VariantClobbers(const Triple &t) {
    if (TargetCore().HasWordRegisters() && t.op == TO_STORE) return kRegA | kRegB;
    const bool throughPointer = t.left && t.left->kind == kTripleKindOp && t.left->column == TC_PTR;
    if (TargetCore().HasMxInstructions() && t.op == TO_ADDTO && throughPointer) return kRegCY;
    return 0;
}

} // namespace

uint16_t RegistersClobbered(const Triple &t) { return PlainClobbers(t) | VariantClobbers(t); }

// Even a value in R4..R7 (R1..R3) counts: spilled before the store, it comes back into the
// registers its address left free, and the store then moves it there.
uint16_t RegistersLoadedBeforeAddress(const Triple &store) {
    const uint8_t space = SpaceOf(store);
    // A store into a register variable (l = l) sets up no address: the value goes straight into
    // the variable's registers.
    if (store.op != TO_STORE || IsRegisterVariable(store.left) || IsConstLeaf(store.right) || space == MS_GENERIC ||
        space == MS_HDATA)
        return 0;
    if (IsWide(store.column)) return kLongRegisters;
    return store.column == TC_PTR ? kPointerRegisters : 0;
}

void RegisterRounds(BackEndFunction &fn, RoundsMode mode) { Rounds(fn, mode).Run(); }
