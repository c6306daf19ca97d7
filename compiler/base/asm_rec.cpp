// The listing names of the instruction records, by mnemonic number.
#include "base/asm_rec.h"

// Gives each instruction record its printed name, with the mnemonic number as the row index: row 0
// is ACALL, row 3 is AJMP. The order of the rows is therefore the contract, and a name added or
// moved in the middle renames the rows after it. Names are padded with blanks to five characters.
// Some texts occur twice, such as JNE and DW, so a text does not identify its number.
const char MnemonicTable[kMnemonicCount][kMnemonicWidth] = {
    "ACALL", "ADD  ", "ADDC ", "AJMP ", "ANL  ", "CALL ", "CJNE ", "CLR  ", "CPL  ", "DA   ", "DEC  ", "DIV  ", "DJNZ ",
    "INC  ", "JB   ", "JBC  ", "JC   ", "JMP  ", "JNB  ", "JNC  ", "JNZ  ", "JZ   ", "LCALL", "LJMP ", "MOV  ", "MOVC ",
    "MOVX ", "MUL  ", "NOP  ", "ORL  ", "POP  ", "PUSH ", "RET  ", "RETI ", "RL   ", "RLC  ", "RR   ", "RRC  ", "SETB ",
    "SJMP ", "SUBB ", "SWAP ", "XCH  ", "XCHD ", "XRL  ", "DB   ", "DW   ", "INT  ", "USING", "BLOCK", "xDJNZ", "xJB  ",
    "xJBC ", "xJC  ", "xJNB ", "xJNC ", "xJNZ ", "xJMP ", "xJZ  ", "xJNE ", "xJLE ", "xJGE ", "xJGT ", "xJLT ", "LINE ",
    "ENTER", "LEAVE", "LAB  ", "ADD8 ", "RASN ", "TASM ", "SUB  ", "SLL  ", "SRA  ", "SRL  ", "MOVH ", "MOVS ", "MOVZ ",
    "JSLE ", "JSG  ", "JLE  ", "JG   ", "JSL  ", "JSGE ", "JE   ", "JNE  ", "BSLE ", "BSG  ", "BLE  ", "BG   ", "BSL  ",
    "BSGE ", "BE   ", "BNE  ", "TRAP ", "EJMP ", "ECALL", "ERET ", "CMP  ", "RJZ  ", "RJNZ ", "RJC  ", "RJNC ", "MOVB ",
    "JMPI ", "SYNC ", "PUSHA", "POPA ", "DW   ", "EMOV ", "MOVXW", "INC2 ", "JNE  ", "DEC2 ", "CMPW ", "JE   ", "JMPI ",
    "ADDW ", "SUBW ", "MOVE ", "MOVX ", "BNE  ", "BE   ", "CMPWX",
};
