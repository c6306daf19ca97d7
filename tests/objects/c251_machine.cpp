/*
 * Runs compiled 8051 and 80C251 code on an in-memory processor model. The caller loads code,
 * places arguments in registers or memory and uses Call, which steps until the pushed return
 * address FFFFH comes back into pc_; results are then read from the same storage. Step picks a
 * decoder by mode and escape byte, and both decoders share pc_, the SFR array, the data space and
 * the memory helpers. Registers overlay that storage, so a write through one name shows under the
 * others. Anything the decoders do not handle ends in Fail, which throws Unmodelled. Stack
 * pointer, flags and memory carry over from one Call to the next.
 */
#include "c251_machine.h"

#include <cstdio>
#include <utility>

namespace c251 {

namespace {

constexpr uint8_t kEscape = 0xA5;
constexpr uint16_t kReturnSentinel = 0xFFFF; // the return address Call pushes
constexpr uint8_t kInitialSp = 0x7F;         // the stack in the indirect-only 80H..FFH, above all direct data
constexpr uint8_t kResetDpxl = 0x01;         // @DR56 reaches XDATA (region 01) after reset
constexpr uint8_t kSfrAcc = 0xE0, kSfrB = 0xF0, kSfrPsw = 0xD0, kSfrSp = 0x81, kSfrDpl = 0x82, kSfrDph = 0x83,
                  kSfrDpxl = 0x84;
constexpr uint8_t kPswCarry = 0x80, kPswAux = 0x40, kPswOverflow = 0x04;
// Values of address bits 16 to 23, as Memory compares them; a pointer's region byte must be one of
// these three.
constexpr uint32_t kRegionData = 0x00, kRegionXdata = 0x01, kRegionCode = 0xFF;

// The ALU families of the 80C251 register forms, by the high nibble of their opcodes.
enum : uint8_t { kAdd = 0x2, kOrl = 0x4, kAnl = 0x5, kXrl = 0x6, kMov = 0x7, kSub = 0x9, kCmp = 0xB };

// Since it never returns, value-returning functions such as R and Memory may end with it and need
// no dummy result. A text longer than the buffer is cut by snprintf rather than overrunning it.
[[noreturn]] void Fail(const char *what, unsigned value, unsigned pc) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %02XH at %04XH", what, value, pc);
    throw Unmodelled(text);
}

// A 32-bit 1 shifted by 32 is undefined in C++, so that width is answered separately; Mask(8) is
// 0xFF.
uint32_t Mask(int bits) { return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

} // namespace

// Every memory starts as zeros, and so do the SFRs apart from SP and DPXL, which selects register
// bank 0 and clears the carry.
Machine::Machine(bool binaryMode) : binary_(binaryMode), code_(0x10000, 0), data_(0x10000, 0), xdata_(0x10000, 0) {
    Sp() = kInitialSp;
    sfr_[kSfrDpxl - 0x80] = kResetDpxl;
}

// The cast wraps the address at 64K, so a block that runs past FFFFH continues at 0000H instead of
// indexing outside code_.
void Machine::LoadCode(uint16_t at, const std::vector<uint8_t> &bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) code_[static_cast<uint16_t>(at + i)] = bytes[i];
}

// Returns a live reference, so callers both read and assign through it. R0 to R7 lie in the data
// space, in the bank given by PSW bits 3 and 4: with PSW 10H the bank is 2 and R3 is data_[19].
// R10 and R11 are the B and ACC SFRs, and the remaining four numbers up to 15 skip over them in
// high_, so R12 is high_[2].
uint8_t &Machine::R(int m) {
    if (m < 8) return data_[((Psw() >> 3) & 3) * 8 + m];
    if (m == 10) return B();
    if (m == 11) return Acc();
    if (m < 16) return high_[m < 10 ? m - 8 : m - 10];
    Fail("byte register", static_cast<unsigned>(m), pc_);
}

// The even register holds the high byte, which makes WR10 the pair B:ACC. The check also catches
// register numbers decoded from an operand nibble above 7, because 2 * 8 is already 16.
uint16_t Machine::Wr(int j) {
    if (j > 14 || (j & 1)) Fail("word register", static_cast<unsigned>(j), pc_);
    return static_cast<uint16_t>(R(j) << 8 | R(j + 1));
}

void Machine::SetWr(int j, uint16_t v) {
    if (j > 14 || (j & 1)) Fail("word register", static_cast<unsigned>(j), pc_);
    R(j) = static_cast<uint8_t>(v >> 8);
    R(j + 1) = static_cast<uint8_t>(v);
}

// DR56 has no bytes of its own: it is DPXL over DPTR with a zero top byte, so DPTR 1234H after
// reset reads as 00011234H. Otherwise k must be 0, 4, 8 or 12.
uint32_t Machine::Dr(int k) {
    if (k == 56) return static_cast<uint32_t>(sfr_[kSfrDpxl - 0x80]) << 16 | Dptr();
    if (k > 12 || (k & 3)) Fail("double-word register", static_cast<unsigned>(k), pc_);
    return static_cast<uint32_t>(Wr(k)) << 16 | Wr(k + 2);
}

void Machine::SetDr(int k, uint32_t v) {
    if (k == 56) {
        // Bits 24 to 31 of v are dropped here, since DR56 keeps just a region byte and a 16-bit
        // offset.
        sfr_[kSfrDpxl - 0x80] = static_cast<uint8_t>(v >> 16);
        return SetDptr(static_cast<uint16_t>(v));
    }
    if (k > 12 || (k & 3)) Fail("double-word register", static_cast<unsigned>(k), pc_);
    SetWr(k, static_cast<uint16_t>(v >> 16));
    SetWr(k + 2, static_cast<uint16_t>(v));
}

uint16_t Machine::Fetch16() {
    // The first byte is fetched in its own statement because C++ does not fix the order in which
    // the operands of | are evaluated; two fetches in one expression could swap the bytes.
    const uint8_t high = Fetch();
    return static_cast<uint16_t>(high << 8 | Fetch());
}

// Direct addresses from 80H up mean SFRs. The @R0/@R1 forms and the stack index data_ themselves,
// so at the same addresses they reach RAM instead.
uint8_t Machine::Direct(uint8_t address) { return address < 0x80 ? data_[address] : sfr_[address - 0x80]; }

void Machine::SetDirect(uint8_t address, uint8_t v) {
    if (address < 0x80)
        data_[address] = v;
    else
        sfr_[address - 0x80] = v;
}

uint16_t Machine::Dptr() { return static_cast<uint16_t>(sfr_[kSfrDph - 0x80] << 8 | sfr_[kSfrDpl - 0x80]); }

void Machine::SetDptr(uint16_t v) {
    sfr_[kSfrDph - 0x80] = static_cast<uint8_t>(v >> 8);
    sfr_[kSfrDpl - 0x80] = static_cast<uint8_t>(v);
}

void Machine::SetCarry(bool c) { Psw() = static_cast<uint8_t>(c ? Psw() | kPswCarry : Psw() & ~kPswCarry); }

void Machine::Push(uint8_t v) {
    // SP points at the last byte pushed, so it moves first: from 7FH the first push lands at 80H.
    // Pop must mirror this by reading before it decrements.
    ++Sp();
    data_[Sp()] = v;
}

uint8_t Machine::Pop() { return data_[Sp()--]; }

// Gives a reference for both loads and stores. Address bits 24 to 31 are ignored, and a region
// other than the three known ones stops the run.
uint8_t &Machine::Memory(uint32_t address) {
    const uint32_t region = address >> 16 & 0xFF;
    const uint16_t offset = static_cast<uint16_t>(address);
    if (region == kRegionData) return data_[offset];
    if (region == kRegionXdata) return xdata_[offset];
    if (region == kRegionCode) return code_[offset];
    Fail("memory region", region, pc_);
}

uint8_t Machine::BitValue(uint8_t bit) {
    // Bits below 80H are packed into bytes 20H to 2FH: bit 2BH is bit 3 of byte 25H. From 80H up,
    // the upper five bits are the SFR's own address, so bit D7H is bit 7 of PSW, the carry.
    const uint8_t byte = bit < 0x80 ? data_[0x20 + bit / 8] : sfr_[(bit & 0xF8) - 0x80];
    return byte >> (bit & 7) & 1;
}

void Machine::SetBit(uint8_t bit, bool v) {
    uint8_t &byte = bit < 0x80 ? data_[0x20 + bit / 8] : sfr_[(bit & 0xF8) - 0x80];
    const uint8_t m = static_cast<uint8_t>(1u << (bit & 7));
    byte = static_cast<uint8_t>(v ? byte | m : byte & ~m);
}

// Computes the result and sets the flags but stores nothing; the caller writes the returned value
// back. CMP returns a unchanged, which lets callers write back without a special case, and MOV
// returns before any flag is touched. The logic families set z_ and n_ but leave carry and
// overflow alone.
uint32_t Machine::Alu(uint8_t family, uint32_t a, uint32_t b, int bits) {
    const uint32_t mask = Mask(bits), sign = 1u << (bits - 1);
    uint64_t r = 0;
    switch (family) {
    case kAdd:
    case kSub:
    case kCmp: {
        const bool add = family == kAdd;
        r = add ? uint64_t{a} + b : uint64_t{a} - b;
        // The 64-bit result keeps the bit above the operand width, which serves as carry and as
        // borrow: for bytes, 3 - 5 wraps to a value whose bit 8 is set.
        SetCarry(r >> bits & 1);
        // Addition overflows when operands of equal sign give the other sign, as in 7FH + 1 = 80H;
        // subtraction when the signs differ and the result's sign is not that of a.
        const bool overflow = add ? (~(a ^ b) & (a ^ static_cast<uint32_t>(r)) & sign) != 0
                                  : ((a ^ b) & (a ^ static_cast<uint32_t>(r)) & sign) != 0;
        Psw() = static_cast<uint8_t>(overflow ? Psw() | kPswOverflow : Psw() & ~kPswOverflow);
        break;
    }
    case kAnl: r = a & b; break;
    case kOrl: r = a | b; break;
    case kXrl: r = a ^ b; break;
    case kMov: return b & mask;
    default: Fail("ALU family", family, pc_);
    }
    const uint32_t result = static_cast<uint32_t>(r) & mask;
    z_ = result == 0;
    n_ = (result & sign) != 0;
    return family == kCmp ? a : result;
}

// Returns the sum and leaves storing it to the caller. Flags come from the unnarrowed sum: 7FH + 1
// gives no carry, but sets the auxiliary carry (FH + 1 passes FH) and overflow.
uint8_t Machine::AddA(uint8_t b, bool carryIn) {
    const unsigned a = Acc(), sum = a + b + carryIn;
    SetCarry(sum > 0xFF);
    const bool aux = ((a & 0xF) + (b & 0xF) + carryIn) > 0xF;
    const bool overflow = (~(a ^ b) & (a ^ sum) & 0x80) != 0;
    Psw() =
        static_cast<uint8_t>((Psw() & ~(kPswAux | kPswOverflow)) | (aux ? kPswAux : 0) | (overflow ? kPswOverflow : 0));
    return static_cast<uint8_t>(sum);
}

uint8_t Machine::SubbA(uint8_t b) {
    const unsigned a = Acc(), borrow = Carry(), diff = a - b - borrow;
    // Compared as unsigned int, so b + borrow may reach 100H: with A 0, operand FFH and carry set,
    // the result is 0 and the borrow is still reported.
    SetCarry(a < b + borrow);
    const bool aux = (a & 0xF) < (b & 0xF) + borrow;
    const bool overflow = ((a ^ b) & (a ^ diff) & 0x80) != 0;
    Psw() =
        static_cast<uint8_t>((Psw() & ~(kPswAux | kPswOverflow)) | (aux ? kPswAux : 0) | (overflow ? kPswOverflow : 0));
    return static_cast<uint8_t>(diff);
}

// The sentinel is pushed in LCALL's order so that the function's final RET pops it into pc_. Code
// must therefore not be entered at FFFFH, where the loop would end at once. The limit is tested
// before each step, so a function that returns on exactly step maxSteps still succeeds. A throw
// leaves pc_ and the stack as they were at the failure.
void Machine::Call(uint16_t entry, int maxSteps) {
    Push(static_cast<uint8_t>(kReturnSentinel));
    Push(static_cast<uint8_t>(kReturnSentinel >> 8));
    pc_ = entry;
    for (int n = 0; pc_ != kReturnSentinel; ++n) {
        if (n == maxSteps) Fail("no return after steps from", entry, pc_);
        Step();
    }
}

void Machine::Step() {
    const uint8_t op = Fetch();
    // Binary mode: the 80C251 forms behind the escape byte. Source mode: they take the opcodes of
    // the columns 6..F, and the 8051's instructions there are behind it.
    if (binary_) {
        if (op == kEscape) return Step251(Fetch());
        return Step8051(op);
    }
    if (op == kEscape) return Step8051(Fetch());
    if ((op & 0x0F) >= 6) return Step251(op);
    Step8051(op);
}

void Machine::Step8051(uint8_t op) {
    // Taken before operands move pc_ on, so that an error names the opcode's own address.
    const uint16_t at = static_cast<uint16_t>(pc_ - 1);
    const int n = op & 7;
    auto rel = [&] { return static_cast<int8_t>(Fetch()); };
    // The second operand of the accumulator group by the low nibble: #data, dir, @R0, @R1, Rn.
    auto source = [&]() -> uint8_t {
        const uint8_t low = op & 0x0F;
        if (low == 4) return Fetch();
        if (low == 5) return Direct(Fetch());
        if (low == 6 || low == 7) return data_[R(low - 6)];
        return R(n);
    };
    // Opcodes with a fixed meaning are matched whole first; what falls through is decoded by
    // nibbles below. A new fixed opcode belongs here, ahead of the group decoding.
    switch (op) {
    case 0x00: return;
    case 0x02: pc_ = Fetch16(); return;
    case 0x12: { // LCALL (into common code): the return address pushed low byte first
        // The target is fetched before the pushes, so pc_ already points behind the instruction
        // and is the right return address.
        const uint16_t to = Fetch16();
        Push(static_cast<uint8_t>(pc_));
        Push(static_cast<uint8_t>(pc_ >> 8));
        pc_ = to;
        return;
    }
    case 0x80: {
        const int8_t r = rel();
        return Jump(r);
    }
    case 0x22:
        // RET takes the high byte first because LCALL pushed it last. The two statements keep the
        // pops in that order.
        pc_ = static_cast<uint16_t>(Pop() << 8);
        pc_ = static_cast<uint16_t>(pc_ | Pop());
        return;
    case 0x04: ++Acc(); return;
    case 0x14: --Acc(); return;
    case 0x05: {
        const uint8_t a = Fetch();
        return SetDirect(a, static_cast<uint8_t>(Direct(a) + 1));
    }
    case 0x15: {
        const uint8_t a = Fetch();
        return SetDirect(a, static_cast<uint8_t>(Direct(a) - 1));
    }
    case 0xA3: SetDptr(static_cast<uint16_t>(Dptr() + 1)); return;
    case 0xE4: Acc() = 0; return;
    case 0xF4: Acc() = static_cast<uint8_t>(~Acc()); return;
    case 0xC4: Acc() = static_cast<uint8_t>(Acc() << 4 | Acc() >> 4); return;
    case 0x23: Acc() = static_cast<uint8_t>(Acc() << 1 | Acc() >> 7); return;
    case 0x03: Acc() = static_cast<uint8_t>(Acc() >> 1 | Acc() << 7); return;
    case 0x33: {
        // The outgoing bit is saved before ACC is overwritten, and the old carry is shifted in
        // before it is replaced: ACC 80H with carry set becomes 01H, carry set.
        const bool c = Acc() & 0x80;
        Acc() = static_cast<uint8_t>(Acc() << 1 | Carry());
        return SetCarry(c);
    }
    case 0x13: {
        const bool c = Acc() & 1;
        Acc() = static_cast<uint8_t>(Acc() >> 1 | (Carry() ? 0x80 : 0));
        return SetCarry(c);
    }
    case 0xC3: return SetCarry(false);
    case 0xD3: return SetCarry(true);
    case 0xB3: return SetCarry(!Carry());
    case 0xA2: return SetCarry(BitValue(Fetch()));
    case 0x92: return SetBit(Fetch(), Carry());
    case 0xC2: return SetBit(Fetch(), false);
    case 0xD2: return SetBit(Fetch(), true);
    case 0x74: Acc() = Fetch(); return;
    case 0xE5: Acc() = Direct(Fetch()); return;
    case 0xF5: return SetDirect(Fetch(), Acc());
    case 0x75: {
        const uint8_t a = Fetch();
        return SetDirect(a, Fetch());
    }
    case 0x85: {
        // The encoding puts the source address before the destination, unlike the order of the
        // assembler operands.
        const uint8_t from = Fetch();
        return SetDirect(Fetch(), Direct(from));
    }
    case 0x90: SetDptr(Fetch16()); return;
    case 0xE0: Acc() = xdata_[Dptr()]; return;
    case 0xF0: xdata_[Dptr()] = Acc(); return;
    case 0x93: Acc() = code_[static_cast<uint16_t>(Dptr() + Acc())]; return;
    case 0xA4: {
        // The product is formed before either register changes: 200 * 3 = 600 = 0258H leaves 58H
        // in ACC, 02H in B and overflow set.
        const unsigned p = Acc() * B();
        Acc() = static_cast<uint8_t>(p);
        B() = static_cast<uint8_t>(p >> 8);
        SetCarry(false);
        Psw() = static_cast<uint8_t>(p > 0xFF ? Psw() | kPswOverflow : Psw() & ~kPswOverflow);
        return;
    }
    case 0x84: {
        if (B() == 0) Fail("division by zero", 0x84, at);
        // Both results are needed before ACC and B are replaced: 200 / 7 leaves 28 in ACC and 4 in
        // B.
        const uint8_t q = Acc() / B(), r = Acc() % B();
        Acc() = q;
        B() = r;
        SetCarry(false);
        Psw() = static_cast<uint8_t>(Psw() & ~kPswOverflow);
        return;
    }
    case 0xC5: {
        const uint8_t a = Fetch(), v = Direct(a);
        SetDirect(a, Acc());
        Acc() = v;
        return;
    }
    case 0xC0: return Push(Direct(Fetch()));
    case 0xD0: return SetDirect(Fetch(), Pop());
    case 0x60:
    case 0x70: {
        // The offset is fetched even when the jump is not taken; otherwise pc_ would stay on it
        // and run it as an opcode. Comparing the condition with the opcode test lets one body
        // serve both the jump and its opposite.
        const int8_t r = rel();
        if ((Acc() == 0) == (op == 0x60)) Jump(r);
        return;
    }
    case 0x40:
    case 0x50: {
        const int8_t r = rel();
        if (Carry() == (op == 0x40)) Jump(r);
        return;
    }
    case 0xD5: {
        const uint8_t a = Fetch();
        const int8_t r = rel();
        // The byte wraps from 0 to 255, so a loop entered with a count of 0 runs 256 times.
        SetDirect(a, static_cast<uint8_t>(Direct(a) - 1));
        if (Direct(a)) Jump(r);
        return;
    }
    case 0xB4:
    case 0xB5: {
        const uint8_t v = op == 0xB4 ? Fetch() : Direct(Fetch());
        const int8_t r = rel();
        // CJNE leaves the unsigned "less than" in the carry, which following code can test with JC
        // or JNC.
        SetCarry(Acc() < v);
        if (Acc() != v) Jump(r);
        return;
    }
    default: break;
    }
    const uint8_t high = op >> 4, low = op & 0x0F;
    if (low >= 8 || low == 6 || low == 7) {
        // The register and @Ri forms.
        uint8_t &reg = low >= 8 ? R(n) : data_[R(low - 6)];
        switch (high) {
        case 0x0: ++reg; return;
        case 0x1: --reg; return;
        case 0xE: Acc() = reg; return;
        case 0xF: reg = Acc(); return;
        case 0x7: reg = Fetch(); return;
        case 0x8: return SetDirect(Fetch(), reg);
        case 0xA: reg = Direct(Fetch()); return;
        case 0xC: std::swap(reg, Acc()); return;
        case 0xD:
            // DJNZ exists for Rn; the opcodes D6H and D7H leave the switch and end in Fail.
            if (low >= 8) {
                const int8_t r = rel();
                if (--reg) Jump(r);
                return;
            }
            break;
        case 0xB: {
            const uint8_t v = Fetch();
            const int8_t r = rel();
            SetCarry(reg < v);
            if (reg != v) Jump(r);
            return;
        }
        default: break;
        }
    }
    if (low >= 4) {
        switch (high) {
        case 0x2: Acc() = AddA(source(), false); return;
        case 0x3: Acc() = AddA(source(), Carry()); return;
        case 0x9: Acc() = SubbA(source()); return;
        case 0x4: Acc() |= source(); return;
        case 0x5: Acc() &= source(); return;
        case 0x6: Acc() ^= source(); return;
        default: break;
        }
    }
    if ((high == 0x4 || high == 0x5 || high == 0x6) && (low == 2 || low == 3)) {
        // The declarators run left to right, so the address is fetched before the immediate byte.
        // Column 2 takes ACC as the operand and column 3 an immediate.
        const uint8_t a = Fetch(), v = low == 2 ? Acc() : Fetch();
        const uint8_t old = Direct(a);
        return SetDirect(a, static_cast<uint8_t>(high == 0x4 ? old | v : high == 0x5 ? old & v : old ^ v));
    }
    Fail("8051 opcode", op, at);
}

void Machine::Step251(uint8_t op) {
    // In binary mode two bytes have been fetched, so this is the address of the escape byte.
    const uint16_t at = static_cast<uint16_t>(pc_ - (binary_ ? 2 : 1));
    const uint8_t high = op >> 4, low = op & 0x0F;
    // The conditional jumps on the flags of CMP: JSLE, JSG, JLE, JG, JSL, JSGE, JE, JNE.
    if (low == 0x8 && high <= 0x7) {
        const int8_t r = static_cast<int8_t>(Fetch());
        // After CMP, a is less than b as signed when N and OV differ. For bytes 80H (-128) and 01H
        // the difference is 7FH: N is 0 and OV is 1, hence less, while the clear carry says that
        // 80H is not less as unsigned.
        const bool cy = Carry(), ov = Psw() & kPswOverflow, signedLess = n_ != ov;
        const bool taken[8] = {z_ || signedLess, !z_ && !signedLess, cy || z_, !cy && !z_,
                               signedLess,       !signedLess,        z_,       !z_};
        if (taken[high]) Jump(r);
        return;
    }
    // Every form from here on has a register byte. The high nibble usually names the first
    // register; the low nibble is the second register or selects the operand form.
    const uint8_t b = Fetch(), r1 = b >> 4, r2 = b & 0x0F;
    auto wordAt = [&](uint32_t address) { return static_cast<uint16_t>(Memory(address) << 8 | Memory(address + 1)); };
    auto setWordAt = [&](uint32_t address, uint16_t v) {
        Memory(address) = static_cast<uint8_t>(v >> 8);
        Memory(address + 1) = static_cast<uint8_t>(v);
    };
    switch (low) {
    case 0xC: // byte register to byte register (MUL AC and DIV 8C are not modelled)
        if (high == 0xA || high == 0x8) break;
        R(r1) = static_cast<uint8_t>(Alu(high, R(r1), R(r2), 8));
        return;
    case 0xD: // word register to word register
        if (high == 0xA || high == 0x8) break;
        // The nibbles hold the register number divided by the width in bytes: 32H names WR6 and
        // WR4. For double words the factor is 4, so nibble 14 is DR56.
        SetWr(2 * r1, static_cast<uint16_t>(Alu(high, Wr(2 * r1), Wr(2 * r2), 16)));
        return;
    case 0xF: // double word to double word
        if (high != kAdd && high != kSub && high != kCmp && high != kMov) break;
        SetDr(4 * r1, Alu(high, Dr(4 * r1), Dr(4 * r2), 32));
        return;
    case 0xE: {
        if (high == 0x3 || high == 0x0 || high == 0x1) {
            // SLL, SRA, SRL of a byte (mode 0) or word (mode 4) register.
            const int bits = r2 == 4 ? 16 : 8;
            if (r2 != 0 && r2 != 4) break;
            const uint32_t v = bits == 16 ? Wr(2 * r1) : R(r1), sign = 1u << (bits - 1);
            uint32_t out = 0;
            if (high == 0x3) {
                SetCarry(v & sign);
                out = v << 1 & Mask(bits);
            } else {
                SetCarry(v & 1);
                // SRA puts the old sign bit back and SRL shifts in zero: 81H becomes C0H or 40H,
                // with carry set in both cases. Each instruction shifts by one bit.
                out = v >> 1 | (high == 0x0 ? v & sign : 0);
            }
            z_ = out == 0;
            n_ = (out & sign) != 0;
            if (bits == 16)
                SetWr(2 * r1, static_cast<uint16_t>(out));
            else
                R(r1) = static_cast<uint8_t>(out);
            return;
        }
        switch (r2) {
        case 0x0: R(r1) = static_cast<uint8_t>(Alu(high, R(r1), Fetch(), 8)); return;
        case 0x4: SetWr(2 * r1, static_cast<uint16_t>(Alu(high, Wr(2 * r1), Fetch16(), 16))); return;
        // This form extends the 16-bit immediate with zeros and form CH with ones, so FFFCH stands
        // for 65532 here and for -4 there.
        case 0x8: SetDr(4 * r1, Alu(high, Dr(4 * r1), Fetch16(), 32)); return;
        case 0xC: SetDr(4 * r1, Alu(high, Dr(4 * r1), 0xFFFF0000u | Fetch16(), 32)); return;
        case 0x1: R(r1) = static_cast<uint8_t>(Alu(high, R(r1), Direct(Fetch()), 8)); return;
        case 0x3: R(r1) = static_cast<uint8_t>(Alu(high, R(r1), data_[Fetch16()], 8)); return;
        case 0x5:
        case 0x7: {
            const uint16_t a = r2 == 0x5 ? Fetch() : Fetch16();
            SetWr(2 * r1, static_cast<uint16_t>(Alu(high, Wr(2 * r1), wordAt(a), 16)));
            return;
        }
        case 0xD:
        case 0xF: {
            const uint16_t a = r2 == 0xD ? Fetch() : Fetch16();
            SetDr(4 * r1, Alu(high, Dr(4 * r1), uint32_t{wordAt(a)} << 16 | wordAt(a + 2u), 32));
            return;
        }
        case 0x9:
        case 0xB: {
            // The pointer register was in the first byte; the data register is in the high nibble
            // of a further one. Thus 7EH 29H 70H loads R7 through WR4.
            const uint8_t m = Fetch() >> 4;
            const uint32_t address = r2 == 0x9 ? Wr(2 * r1) : Dr(4 * r1);
            R(m) = static_cast<uint8_t>(Alu(high, R(m), Memory(address), 8));
            return;
        }
        default: break;
        }
        break;
    }
    case 0xA:
        if (op == 0x7A) { // MOV to a direct address or through a register; MOVH
            switch (r2) {
            case 0x1: return SetDirect(Fetch(), R(r1));
            case 0x3: data_[Fetch16()] = R(r1); return;
            case 0x5:
            case 0x7: return setWordAt(r2 == 0x5 ? Fetch() : Fetch16(), Wr(2 * r1));
            case 0xD:
            case 0xF: {
                const uint16_t a = r2 == 0xD ? Fetch() : Fetch16();
                setWordAt(a, static_cast<uint16_t>(Dr(4 * r1) >> 16));
                return setWordAt(a + 2u, static_cast<uint16_t>(Dr(4 * r1)));
            }
            case 0x9:
            case 0xB: {
                const uint8_t m = Fetch() >> 4;
                Memory(r2 == 0x9 ? Wr(2 * r1) : Dr(4 * r1)) = R(m);
                return;
            }
            // Replaces the upper word and keeps the lower: DR4 00005678H with immediate 1234H
            // becomes 12345678H.
            case 0xC: return SetDr(4 * r1, uint32_t{Fetch16()} << 16 | (Dr(4 * r1) & 0xFFFF));
            default: break;
            }
        } else if (op == 0x1A || op == 0x0A) { // MOVS, MOVZ WRj,Rm
            const uint8_t v = R(r2);
            // Both arms promote to int, so the sign survives the choice: 80H becomes FF80H with
            // MOVS and 0080H with MOVZ.
            SetWr(2 * r1, static_cast<uint16_t>(op == 0x1A ? static_cast<int8_t>(v) : v));
            return;
        } else if (op == 0xCA || op == 0xDA) { // PUSH, POP of a register
            const int bytes = r2 == 0x8 ? 1 : r2 == 0x9 ? 2 : r2 == 0xB ? 4 : 0;
            if (!bytes) break;
            uint32_t v = 0;
            if (op == 0xCA) {
                v = bytes == 1 ? R(r1) : bytes == 2 ? Wr(2 * r1) : Dr(4 * r1);
                // The high byte goes first, to the lowest address, so a word on the stack has the
                // byte order wordAt expects. This is the reverse of LCALL's order; the pop below
                // rebuilds the value from its low byte up.
                for (int k = bytes - 1; k >= 0; --k) Push(static_cast<uint8_t>(v >> (8 * k)));
                return;
            }
            for (int k = 0; k < bytes; ++k) v |= uint32_t{Pop()} << (8 * k);
            if (bytes == 1) R(r1) = static_cast<uint8_t>(v);
            if (bytes == 2) SetWr(2 * r1, static_cast<uint16_t>(v));
            if (bytes == 4) SetDr(4 * r1, v);
            return;
        }
        break;
    case 0xB: // MOV WRj,@WRj' / @DRk (0B) and the stores (1B); INC (0B), DEC (1B) Rm/WRj/DRk,#1/#2/#4
        // Admits step codes 0 to 2 and widths 0, 1 and 3. The selectors 8 and AH are thereby left
        // for the indirect word moves below.
        if ((op == 0x0B || op == 0x1B) && (r2 & 0x3) != 0x3 && (r2 & 0xC) != 0x8) {
            const uint32_t step = 1u << (r2 & 0x3), width = r2 >> 2; // width: 0 byte, 1 word, 3 double word
            const int bits = width == 0 ? 8 : width == 1 ? 16 : 32;
            const uint32_t old = width == 0 ? R(r1) : width == 1 ? Wr(2 * r1) : Dr(4 * r1);
            // The mask makes the count wrap at its width, so FFFFH + 1 is 0 with z_ set. Carry and
            // overflow stay as they were, as this does not go through Alu. Register byte 35H with
            // opcode 0BH adds 2 to WR6.
            const uint32_t v = (op == 0x0B ? old + step : old - step) & Mask(bits);
            z_ = v == 0;
            n_ = (v >> (bits - 1)) & 1;
            if (width == 0) R(r1) = static_cast<uint8_t>(v);
            if (width == 1) SetWr(2 * r1, static_cast<uint16_t>(v));
            if (width == 3) SetDr(4 * r1, v);
            return;
        }
        if ((op == 0x0B || op == 0x1B) && (r2 == 0x8 || r2 == 0xA)) {
            const int j = 2 * (Fetch() >> 4);
            const uint32_t address = r2 == 0x8 ? Wr(2 * r1) : Dr(4 * r1);
            if (op == 0x0B)
                SetWr(j, wordAt(address));
            else
                setWordAt(address, Wr(j));
            return;
        }
        break;
    case 0x9: { // the displacement forms: data register x 16 + pointer register, then dis16
        const uint16_t d = Fetch16();
        // The opcode's high nibble is a set of switches: 79H has all three, so it stores a word
        // through a double-word pointer, and 09H has none and loads a byte through a word pointer.
        const bool throughDword = high & 0x2, word = high & 0x4, store = high & 0x1;
        if (high > 0x7) break;
        const uint32_t address = (throughDword ? Dr(4 * r2) : Wr(2 * r2)) + d;
        if (word && store) return setWordAt(address, Wr(2 * r1));
        if (word) return SetWr(2 * r1, wordAt(address));
        if (store) {
            Memory(address) = R(r1);
            return;
        }
        R(r1) = Memory(address);
        return;
    }
    default: break;
    }
    Fail("80C251 opcode", op, at);
}

} // namespace c251
