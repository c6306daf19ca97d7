// The least 80C251 machine that runs the functions tamsk compiles in the 80C251 modes (a test
// tool): the 8051 instructions the code generator writes and the 80C251 register forms of its
// table 1 (moves, ADD/SUB/CMP and the logic on byte, word and double-word registers, INC/DEC by
// 1, 2 or 4, through @WRj/@DRk with and without displacement, MOVS/MOVZ, SLL/SRA/SRL, PUSH/POP
// of registers and the conditional jumps on the CMP flags; LCALL into common code), in binary
// mode (80C251 forms behind the escape byte A5H) or source mode (the 8051's opcodes of the
// columns 6..F behind it). An instruction outside that set stops the run with its opcode, so a
// test fails rather than run code it does not model.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace c251 {

// A run that met an instruction or address the machine does not model.
struct Unmodelled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Machine {
  public:
    explicit Machine(bool binaryMode);

    // Code at a 16-bit address of the code space; a byte of the on-chip data space, of XDATA.
    void LoadCode(uint16_t at, const std::vector<uint8_t> &bytes);
    uint8_t &Data(uint16_t address) { return data_[address]; }
    uint8_t &XData(uint16_t address) { return xdata_[address]; }

    // Byte register R0..R15, word register WRj (j even, high byte first), double word DRk.
    uint8_t &R(int m);
    uint16_t Wr(int j);
    void SetWr(int j, uint16_t v);
    uint32_t Dr(int k);
    void SetDr(int k, uint32_t v);

    // Runs the function at `entry` as if called, until it returns; throws Unmodelled on an
    // instruction the machine does not know and when `maxSteps` run out.
    void Call(uint16_t entry, int maxSteps = 100000);

  private:
    void Step();
    void Step8051(uint8_t op);
    void Step251(uint8_t op);
    uint8_t Fetch() { return code_[pc_++]; }
    uint16_t Fetch16();
    uint8_t Direct(uint8_t address);
    void SetDirect(uint8_t address, uint8_t v);
    uint8_t &Acc() { return sfr_[0xE0 - 0x80]; }
    uint8_t &B() { return sfr_[0xF0 - 0x80]; }
    uint8_t &Psw() { return sfr_[0xD0 - 0x80]; }
    uint8_t &Sp() { return sfr_[0x81 - 0x80]; }
    uint16_t Dptr();
    void SetDptr(uint16_t v);
    bool Carry() { return Psw() & 0x80; }
    void SetCarry(bool c);
    void Push(uint8_t v);
    uint8_t Pop();
    void Jump(int8_t rel) { pc_ = static_cast<uint16_t>(pc_ + rel); }
    // A byte of the 24-bit address space @DRk reaches: region 00 the data space, 01 XDATA, FF code.
    uint8_t &Memory(uint32_t address);
    uint8_t BitValue(uint8_t bit);
    void SetBit(uint8_t bit, bool v);
    // The operations of the 80C251 ALU family (ADD, SUB, CMP, ANL, ORL, XRL) at a width in bits.
    uint32_t Alu(uint8_t family, uint32_t a, uint32_t b, int bits);
    uint8_t AddA(uint8_t b, bool carryIn);
    uint8_t SubbA(uint8_t b);

    bool binary_;
    uint16_t pc_ = 0;
    bool z_ = false, n_ = false; // the 80C251's zero and negative flags (PSW1)
    std::vector<uint8_t> code_, data_, xdata_;
    uint8_t sfr_[0x80] = {};
    uint8_t high_[6] = {}; // R8, R9, R12..R15 (R10 is B, R11 is A)
};

} // namespace c251
