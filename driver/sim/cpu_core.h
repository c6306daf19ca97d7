// The simulated board's CPU core: the chip's 8051 that runs the program in emulator mode. The
// board reaches it through this interface; s51_core.h gives the one built on the s51 simulator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulink/board_constants.h" // kIramBytes

enum class CpuSpace { Iram, Xram, Sfr };

// Special function registers the board's monitor reads and writes.
constexpr uint8_t kSfrSp = 0x81;
constexpr uint8_t kSfrDpl = 0x82;
constexpr uint8_t kSfrDph = 0x83;
constexpr uint8_t kSfrPsw = 0xD0;
constexpr uint8_t kSfrAcc = 0xE0;
constexpr uint32_t kSfrBase = 0x80;

class CpuCore {
  public:
    enum class Stop { Breakpoint, Count, Failed };

    virtual ~CpuCore() = default;
    // Replaces the code memory from address 0 with the bytes.
    virtual bool LoadCode(const std::vector<uint8_t> &code) = 0;
    virtual bool WriteCode(uint32_t address, const uint8_t *bytes, size_t count) = 0;
    // The chip's reset: program counter 0 and the registers' reset values.
    virtual bool Reset() = 0;
    virtual bool Read(CpuSpace space, uint32_t address, uint8_t *out, size_t count) = 0;
    virtual bool Write(CpuSpace space, uint32_t address, const uint8_t *bytes, size_t count) = 0;
    virtual bool GetPc(uint16_t &pc) = 0;
    virtual bool SetPc(uint16_t pc) = 0;
    virtual bool SetBreakpoint(uint16_t address) = 0;
    virtual bool ClearBreakpoint(uint16_t address) = 0;
    // Runs at most `count` instructions; stops before executing an instruction at a breakpoint
    // (the instruction at the starting program counter always runs).
    virtual Stop Run(uint32_t count) = 0;
};
