// The core a module is compiled for, as one record: the plain 8051, the 80C251 in source or
// binary mode, the extended variant (80C51MX, and MOD_MX51P), MODE2 and MODE2PP, with the
// multiply/divide units and the data-pointer variants. The controls choose it; the passes ask it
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
// A second data pointer, switched to through an SFR of its own: AUXR1 (MODP2), DPTC (MODH2),
// DPCON (MODAB2), DPSEL (MODC2), WMCON (MODA2). The controls allow several at once.
enum class DptrSwitch : uint8_t { Auxr1, Dptc, Dpcon, Dpsel, Wmcon };
constexpr uint8_t DptrSwitchBit(DptrSwitch s) { return static_cast<uint8_t>(1u << static_cast<unsigned>(s)); }

struct CoreDescription {
    Mode251 mode251 = Mode251::None;
    MxVariant mx = MxVariant::None;
    Mode2Variant mode2 = Mode2Variant::None;
    bool extendedAddressing = false; // the extended object format's 24-bit address space
    bool mduF120 = false, mduR515 = false, mduDa = false, mduEco51 = false;
    uint8_t dptrSwitches = 0;   // DptrSwitchBit of each second data pointer
    bool eightDptrsBse = false; // BSE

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
    // The unit of MODDA: its own forms of the divide and long multiply routines.
    bool HasMduDa() const { return mduDa; }
    // The 80C517 unit reached through its ?C?MD registers (ECO51), not in line.
    bool HasMduEco51() const { return mduEco51; }

    // --- data pointers ---
    // The second data pointer that `s` switches to (an interrupt function saves the pointer and
    // switches; the block routines take the variant's form).
    bool HasDptrSwitch(DptrSwitch s) const { return (dptrSwitches & DptrSwitchBit(s)) != 0; }
    // The eight data pointers' block routines in the BSE form (?C?COPYX2 ..), not the 80C517's.
    bool EightDptrsBseForm() const { return eightDptrsBse; }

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
    core.mduDa = controls.modDa != 0;
    core.mduEco51 = controls.eco51 != 0;
    const struct {
        uint8_t control;
        DptrSwitch dptr;
    } switches[] = {{controls.modP2, DptrSwitch::Auxr1},
                    {controls.modH2, DptrSwitch::Dptc},
                    {controls.modAb2, DptrSwitch::Dpcon},
                    {controls.modC2, DptrSwitch::Dpsel},
                    {controls.modA2, DptrSwitch::Wmcon}};
    for (const auto &s : switches)
        if (s.control) core.dptrSwitches |= DptrSwitchBit(s.dptr);
    core.eightDptrsBse = controls.bse != 0;
    return core;
}

// The core of the controls in force. The primary controls may still change by #pragma before
// the first token, and the arithmetic-unit and data-pointer controls change per function, so the
// record is read from the controls where it is asked (a few bytes, folded away by the compiler).
inline CoreDescription TargetCore() { return DescribeCore(Opt); }
