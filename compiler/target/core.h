// The core a module is compiled for, as one record: the plain 8051, the 80C251 in source or
// binary mode, the extended variant (80C51MX, and MOD_MX51P), MODE2 and MODE2PP, with the
// multiply/divide units and the data-pointer variant. The controls choose it; the passes ask it
// what the core has by name (`TargetCore().HasWordRegisters()`), never the controls themselves.
#pragma once
#include <cstdint>

#include "base/records.h"

// The 80C251's instruction mode (MODSRC, MODBIN): which opcodes need the escape byte.
enum class Mode251 : uint8_t { None = 0, Source = 1, Binary = 2 };
// The extended variant: the compiler run as tamskx, and with MOD_MX51P.
enum class MxVariant : uint8_t { None = 0, Mx51 = 1, Mx51p = 2 };
// MODE2 and MODE2PP.
enum class Mode2Variant : uint8_t { None = 0, Mode2 = 1, Mode2pp = 2 };
// The code generator's port for the core (codegen/codegen_dispatch.h, `CodegenPortOf`).
enum class CorePort : uint8_t { Plain8051 = 0, Mcs251 = 1, Mx51 = 2 };
constexpr int kCorePortCount = 3;

struct CoreDescription {
    Mode251 mode251 = Mode251::None;
    MxVariant mx = MxVariant::None;
    Mode2Variant mode2 = Mode2Variant::None;
    bool extendedAddressing = false; // the extended object format's 24-bit address space
    bool mduF120 = false, mduR515 = false;

    // --- the 80C251 ---
    // The 80C251's word and double-word registers (WR0.., DR0..), its PSW1 and its instructions.
    bool HasWordRegisters() const { return mode251 != Mode251::None; }
    bool Mcs251Source() const { return mode251 == Mode251::Source; }
    bool Mcs251Binary() const { return mode251 == Mode251::Binary; }
    // A generic pointer is held as R1:WR2 (address low byte in R3, tag in R1), and the run-time
    // routines that take one are the 80C251 forms; otherwise in R1..R3 (low byte R1, tag R3).
    bool PointerInR1WR2() const { return HasWordRegisters(); }
    // The 80C251's EDATA space.
    bool HasEdata() const { return HasWordRegisters(); }
    // The run-time library's 80C251 forms of its routines (pointer in R1:WR2, word registers).
    bool Uses251Routines() const { return HasWordRegisters(); }
    // Every SFR is bit-addressable, not only those at a multiple of 8.
    bool BitsOfAnySfr() const { return HasWordRegisters(); }

    // --- the object module ---
    // The module is written in the extended object format (OMF2) with the extended encoder.
    bool WritesExtendedObject() const { return HasWordRegisters() || extendedAddressing; }
    // 24-bit addresses: the far space, the const class, 24-bit constant addresses, bit
    // addresses counted from 0.
    bool ExtendedAddressing() const { return extendedAddressing; }

    // --- the extended variant ---
    // The 80C51MX instructions (PR0, EMOV, 24-bit code addresses, BYTE2 operands).
    bool HasMxInstructions() const { return mx != MxVariant::None; }
    bool Mx51p() const { return mx == MxVariant::Mx51p; }
    // The 80C51MX without MOD_MX51P.
    bool Mx51Only() const { return mx == MxVariant::Mx51; }
    // The extended SFR space (ESFR, 0x180..0x1FF); an SFR bit is named by its register's address.
    bool HasExtendedSfrs() const { return HasMxInstructions(); }
    // 24-bit data addresses of the core's own (far data has a memory type of its own).
    bool HasWideDataAddresses() const { return HasWordRegisters() || HasMxInstructions(); }
    // Pointer arithmetic and far spaces beyond the 16-bit address: the extended variant or the
    // extended object format.
    bool HasFarPointers() const { return extendedAddressing || HasMxInstructions(); }

    // --- MODE2 and MODE2PP ---
    bool HasMode2() const { return mode2 != Mode2Variant::None; }
    bool Mode2pp() const { return mode2 == Mode2Variant::Mode2pp; }
    // PUSH and POP of a register name it (MODE2), not its address.
    bool PushesRegistersByName() const { return HasMode2(); }
    // MODE2 without MODE2PP.
    bool Mode2Only() const { return mode2 == Mode2Variant::Mode2; }
    // MODE2's 256 system vectors (else the extended variant's 32 syscall vectors).
    bool HasSystemVectors() const { return HasMode2(); }
    // The SYSCALL keyword (MODE2, MODE2PP and MOD_MX51P).
    bool HasSyscall() const { return HasMode2() || Mx51p(); }
    // Moves through PR0 and EMOV (the extended variant and MODE2PP).
    bool MovesThroughPr0() const { return HasMxInstructions() || Mode2pp(); }

    // --- arithmetic units ---
    bool HasMduF120() const { return mduF120; }
    bool HasMduR515() const { return mduR515; }

    // The plain 8051's instruction set: no 80C251, extended-variant or MODE2 forms.
    bool IsPlain8051() const { return !HasWordRegisters() && !HasMxInstructions() && !HasMode2(); }

    // The code generator's port.
    CorePort Port() const {
        if (HasMxInstructions()) return CorePort::Mx51;
        if (HasWordRegisters()) return CorePort::Mcs251;
        return CorePort::Plain8051;
    }
};

// The core the controls describe.
inline CoreDescription DescribeCore(const OptionSettings &controls) {
    CoreDescription core;
    core.mode251 = static_cast<Mode251>(controls.mode251);
    core.mx = static_cast<MxVariant>(controls.tamskX);
    core.mode2 = static_cast<Mode2Variant>(controls.mode2);
    core.extendedAddressing = controls.extObject != 0;
    core.mduF120 = controls.mduF120 != 0;
    core.mduR515 = controls.mduR515 != 0;
    return core;
}

// The core of the controls in force. The primary controls may still change by #pragma before
// the first token, and the arithmetic-unit controls change per function, so the record is read
// from the controls where it is asked (a few bytes, folded away by the compiler).
inline CoreDescription TargetCore() { return DescribeCore(Opt); }
