#include "objout/omf2_dispatch.h"

#include <iterator>

#include "base/diagnostics.h"

namespace omf2 {
namespace {

constexpr int kErrorInternal = 253;

// By mnemonic number (MnemonicTable).
constexpr DispatchClass kDispatchClasses[] = {
    DC_INSTRUCTION, // 0 ACALL
    DC_INSTRUCTION, // 1 ADD
    DC_INSTRUCTION, // 2 ADDC
    DC_INSTRUCTION, // 3 AJMP
    DC_INSTRUCTION, // 4 ANL
    DC_INSTRUCTION, // 5 CALL
    DC_INSTRUCTION, // 6 CJNE
    DC_INSTRUCTION, // 7 CLR
    DC_INSTRUCTION, // 8 CPL
    DC_INSTRUCTION, // 9 DA
    DC_INSTRUCTION, // 10 DEC
    DC_INSTRUCTION, // 11 DIV
    DC_INSTRUCTION, // 12 DJNZ
    DC_INSTRUCTION, // 13 INC
    DC_INSTRUCTION, // 14 JB
    DC_INSTRUCTION, // 15 JBC
    DC_INSTRUCTION, // 16 JC
    DC_INSTRUCTION, // 17 JMP
    DC_INSTRUCTION, // 18 JNB
    DC_INSTRUCTION, // 19 JNC
    DC_INSTRUCTION, // 20 JNZ
    DC_INSTRUCTION, // 21 JZ
    DC_INSTRUCTION, // 22 LCALL
    DC_INSTRUCTION, // 23 LJMP
    DC_INSTRUCTION, // 24 MOV
    DC_INSTRUCTION, // 25 MOVC
    DC_INSTRUCTION, // 26 MOVX
    DC_INSTRUCTION, // 27 MUL
    DC_INSTRUCTION, // 28 NOP
    DC_INSTRUCTION, // 29 ORL
    DC_INSTRUCTION, // 30 POP
    DC_INSTRUCTION, // 31 PUSH
    DC_INSTRUCTION, // 32 RET
    DC_INSTRUCTION, // 33 RETI
    DC_INSTRUCTION, // 34 RL
    DC_INSTRUCTION, // 35 RLC
    DC_INSTRUCTION, // 36 RR
    DC_INSTRUCTION, // 37 RRC
    DC_INSTRUCTION, // 38 SETB
    DC_INSTRUCTION, // 39 SJMP
    DC_INSTRUCTION, // 40 SUBB
    DC_INSTRUCTION, // 41 SWAP
    DC_INSTRUCTION, // 42 XCH
    DC_INSTRUCTION, // 43 XCHD
    DC_INSTRUCTION, // 44 XRL
    DC_INSTRUCTION, // 45 DB
    DC_INSTRUCTION, // 46 DW
    DC_PSEUDO,      // 47 INT
    DC_PSEUDO,      // 48 USING
    DC_PSEUDO,      // 49 BLOCK
    DC_INSTRUCTION, // 50 xDJNZ
    DC_MACRO,       // 51 xJB
    DC_MACRO,       // 52 xJBC
    DC_MACRO,       // 53 xJC
    DC_MACRO,       // 54 xJNB
    DC_MACRO,       // 55 xJNC
    DC_MACRO,       // 56 xJNZ
    DC_MACRO,       // 57 xJMP
    DC_MACRO,       // 58 xJZ
    DC_MACRO,       // 59 xJNE
    DC_MACRO,       // 60 xJLE
    DC_MACRO,       // 61 xJGE
    DC_MACRO,       // 62 xJGT
    DC_MACRO,       // 63 xJLT
    DC_PSEUDO,      // 64 LINE
    DC_PSEUDO,      // 65 ENTER
    DC_PSEUDO,      // 66 LEAVE
    DC_PSEUDO,      // 67 LAB
    DC_PSEUDO,      // 68 ADD8
    DC_PSEUDO,      // 69 RASN
    DC_PSEUDO,      // 70 TASM
    DC_INSTRUCTION, // 71 SUB
    DC_INSTRUCTION, // 72 SLL
    DC_INSTRUCTION, // 73 SRA
    DC_INSTRUCTION, // 74 SRL
    DC_INSTRUCTION, // 75 MOVH
    DC_INSTRUCTION, // 76 MOVS
    DC_INSTRUCTION, // 77 MOVZ
    DC_INSTRUCTION, // 78 JSLE
    DC_INSTRUCTION, // 79 JSG
    DC_INSTRUCTION, // 80 JLE
    DC_INSTRUCTION, // 81 JG
    DC_INSTRUCTION, // 82 JSL
    DC_INSTRUCTION, // 83 JSGE
    DC_INSTRUCTION, // 84 JE
    DC_INSTRUCTION, // 85 JNE
    DC_MACRO,       // 86 BSLE
    DC_MACRO,       // 87 BSG
    DC_MACRO,       // 88 BLE
    DC_MACRO,       // 89 BG
    DC_MACRO,       // 90 BSL
    DC_MACRO,       // 91 BSGE
    DC_MACRO,       // 92 BE
    DC_MACRO,       // 93 BNE
    DC_INSTRUCTION, // 94 TRAP
    DC_INSTRUCTION, // 95 EJMP
    DC_INSTRUCTION, // 96 ECALL
    DC_INSTRUCTION, // 97 ERET
    DC_INSTRUCTION, // 98 CMP
    DC_PSEUDO,      // 99 RJZ
    DC_PSEUDO,      // 100 RJNZ
    DC_PSEUDO,      // 101 RJC
    DC_PSEUDO,      // 102 RJNC
    DC_INSTRUCTION, // 103 MOVB
    DC_INSTRUCTION, // 104 JMPI
    DC_PSEUDO,      // 105 SYNC
    DC_PSEUDO,      // 106 PUSHA
    DC_PSEUDO,      // 107 POPA
    DC_PSEUDO,      // 108 DW
    DC_INSTRUCTION, // 109 EMOV
    DC_INSTRUCTION, // 110 MOVXW
    DC_PSEUDO,      // 111 INC2
    DC_PSEUDO,      // 112 JNE
    DC_PSEUDO,      // 113 DEC2
    DC_INSTRUCTION, // 114 CMPW
    DC_PSEUDO,      // 115 JE
    DC_PSEUDO,      // 116 JMPI
    DC_INSTRUCTION, // 117 ADDW
    DC_INSTRUCTION, // 118 SUBW
    DC_PSEUDO,      // 119 MOVE
    DC_INSTRUCTION, // 120 MOVX
    DC_MACRO,       // 121 BNE
    DC_MACRO,       // 122 BE
    DC_INSTRUCTION, // 123 CMPWX
};
static_assert(std::size(kDispatchClasses) == kDispatchRows, "one dispatch row per mnemonic");

} // namespace

bool DispatchClassOf(uint8_t mnemonic, DispatchClass *out) {
    // The table has kDispatchRows rows: the last valid number is kDispatchRows - 1.
    if (mnemonic >= kDispatchRows) {
        ReportError(kErrorInternal, "INTERNAL ERROR (bad instruction)");
        return false;
    }
    *out = kDispatchClasses[mnemonic];
    return true;
}

} // namespace omf2
