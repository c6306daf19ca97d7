// Test dump of instruction records: one line per AsmRec, the mnemonic and its operands as an
// assembler would write them (register-use and register-mask operands are not shown).
#pragma once
#include <string>

#include "target/asm_rec.h"

std::string FormatAsmRec(const AsmRec &rec);
