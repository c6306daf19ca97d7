#include "peephole/mx_move_pairing.h"

#include "peephole/block_opt.h"
#include "peephole/dead_instructions.h"
#include "peephole/instruction_masks.h"

namespace {

constexpr uint16_t kDataEnd = 0x80; // DATA ends where the special-function registers begin

// A register and the next one as a word register of the 80C51MX; the word's high byte lies at the
// lower address, as the first register holds it.
struct RegisterPair {
    uint8_t first, second, pair;
};

constexpr RegisterPair kLoadPairs[] = {{OK_R0 + 2, OK_R0 + 3, OK_WR0 + 1},
                                       {OK_R0 + 4, OK_R0 + 5, OK_WR0 + 2},
                                       {OK_R0 + 6, OK_R0 + 7, OK_WR0 + 3},
                                       {OK_DPH, OK_DPL, OK_DPTR}};
// A DPH/DPL store pair has no word form.
constexpr RegisterPair kStorePairs[] = {{OK_R0 + 2, OK_R0 + 3, OK_WR0 + 1},
                                        {OK_R0 + 2, OK_R0 + 1, OK_R21},
                                        {OK_R0 + 4, OK_R0 + 5, OK_WR0 + 2},
                                        {OK_R0 + 6, OK_R0 + 7, OK_WR0 + 3}};

bool IsMove(const AsmRec *r) { return r && r->mnemonic == MN_MOV; }

// A byte of DATA named by a symbol, unmarked: its address (value plus offset) in its reference.
bool DataByte(const AsmOperand &op, int &address) {
    if (op.kind != OK_SYM_DIRECT || op.flags != 0) return false;
    address = op.value + op.offset;
    return op.reference != 0 || (address >= 0 && address + 1 < kDataEnd);
}

// hi names the byte after lo's.
bool NextByte(const AsmOperand &lo, const AsmOperand &hi) {
    int a = 0, b = 0;
    return DataByte(lo, a) && DataByte(hi, b) && lo.reference == hi.reference && b == a + 1;
}

// MOV r1,a; MOV r2,a+1 (in either order) becomes MOV pair,a in the first record.
bool PairLoad(AsmRec &first, AsmRec &second) {
    for (const RegisterPair &p : kLoadPairs) {
        for (int order = 0; order < 2; ++order) {
            const AsmRec &hi = order ? second : first, &lo = order ? first : second;
            if (CanonicalOperand(hi.op[0].kind) != p.first || CanonicalOperand(lo.op[0].kind) != p.second ||
                !NextByte(hi.op[1], lo.op[1]))
                continue;
            const AsmOperand from = hi.op[1];
            first.op[0] = AsmOperand{};
            first.op[0].kind = p.pair;
            first.op[1] = from;
            MarkDeleted(second);
            return true;
        }
    }
    return false;
}

// MOV a,r1; MOV a+1,r2 (in either order) becomes MOV a,pair in the first record.
bool PairStore(AsmRec &first, AsmRec &second) {
    for (const RegisterPair &p : kStorePairs) {
        for (int order = 0; order < 2; ++order) {
            const AsmRec &hi = order ? second : first, &lo = order ? first : second;
            if (CanonicalOperand(hi.op[1].kind) != p.first || CanonicalOperand(lo.op[1].kind) != p.second ||
                !NextByte(hi.op[0], lo.op[0]))
                continue;
            const AsmOperand to = hi.op[0];
            first.op[0] = to;
            first.op[1] = AsmOperand{};
            first.op[1].kind = p.pair;
            MarkDeleted(second);
            return true;
        }
    }
    return false;
}

bool IsAtDptr(const AsmOperand &op) { return op.kind == OK_AT_DPTR && op.flags == 0; }
bool IsMovxStore(const AsmRec *r) { return r && r->mnemonic == MN_MOVX && IsAtDptr(r->op[0]) && r->op[1].kind == OK_A; }
bool IsMovxLoad(const AsmRec *r) { return r && r->mnemonic == MN_MOVX && r->op[0].kind == OK_A && IsAtDptr(r->op[1]); }
bool IsIncDptr(const AsmRec *r) { return r && r->mnemonic == MN_INC && r->op[0].kind == OK_DPTR; }

// R0..R7 by either name: its number, else -1.
int BankRegisterNumber(uint8_t kind) {
    const uint8_t plain = CanonicalOperand(kind);
    return InRange(plain, OK_R0, OK_R0 + 7) ? plain - OK_R0 : -1;
}

// op A,Rn (MOV or XCH): n, else -1.
int AccumulatorFrom(const AsmRec *r, uint8_t mnemonic) {
    if (!r || r->mnemonic != mnemonic || r->op[0].kind != OK_A) return -1;
    return BankRegisterNumber(r->op[1].kind);
}

void SetPairedOperand(AsmOperand &op, uint8_t kind) {
    op = AsmOperand{};
    op.kind = kind;
}

// MOV A,Rn (or XCH A,Rn); MOVX @DPTR,A; INC DPTR; MOV A,Rm; MOVX @DPTR,A: the first MOVX writes both
// bytes (MOVX @DPTR,Rn,A) after A takes Rm. XCH A,Rn leaves Rn another value than the pair does,
// so Rn must die there.
bool PairMovxStore(AsmRec &movx) {
    AsmRec *load = PrevCode(&movx), *inc = NextCode(&movx), *move = NextCode(inc), *last = NextCode(move);
    const int m = AccumulatorFrom(move, MN_MOV);
    if (!IsIncDptr(inc) || m < 0 || !IsMovxStore(last)) return false;
    int n = AccumulatorFrom(load, MN_MOV);
    const bool exchange = n < 0;
    if (exchange) {
        n = AccumulatorFrom(load, MN_XCH);
        if (n < 0 || (LiveAfter(*last) & RegR(n))) return false;
    }
    movx.mnemonic = MN_MOVX_X;
    SetPairedOperand(movx.op[1], static_cast<uint8_t>(OK_R0 + n));
    SetPairedOperand(movx.op[2], OK_A);
    if (exchange && n == m) {
        MarkDeleted(*load);
    } else {
        load->mnemonic = MN_MOV;
        SetPairedOperand(load->op[1], static_cast<uint8_t>(OK_R0 + m));
    }
    if (last->flags & kAsmDptrDeadAfter) MarkDeleted(*inc);
    MarkDeleted(*move);
    MarkDeleted(*last);
    return true;
}

// MOVX A,@DPTR; MOV Rn,A; INC DPTR; MOVX A,@DPTR: one MOVX reads both bytes (MOVX Rn,A,@DPTR).
bool PairMovxLoad(AsmRec &movx) {
    AsmRec *move = NextCode(&movx), *inc = NextCode(move), *last = NextCode(inc);
    if (!IsMove(move) || move->op[1].kind != OK_A || !IsIncDptr(inc) || !IsMovxLoad(last)) return false;
    const int n = BankRegisterNumber(move->op[0].kind);
    if (n < 0) return false;
    movx.mnemonic = MN_MOVX_X;
    const AsmOperand at = movx.op[1];
    SetPairedOperand(movx.op[0], static_cast<uint8_t>(OK_R0 + n));
    SetPairedOperand(movx.op[1], OK_A);
    movx.op[2] = at;
    MarkDeleted(*move);
    if (last->flags & kAsmDptrDeadAfter) MarkDeleted(*inc);
    MarkDeleted(*last);
    return true;
}

} // namespace

void PairMxMoves(AsmRec *first) {
    for (AsmRec *r = first; r; r = r->next) {
        if (IsDeleted(*r)) continue;
        if (r->mnemonic == MN_MOV) {
            AsmRec *next = NextCode(r);
            if (IsMove(next) && !PairLoad(*r, *next)) PairStore(*r, *next);
        } else if (IsMovxStore(r)) {
            PairMovxStore(*r);
        } else if (IsMovxLoad(r)) {
            PairMovxLoad(*r);
        }
    }
}
