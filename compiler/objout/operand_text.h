// The text of an instruction's operand, in the two forms the compiler prints: the assembler
// source (SRC file) and the generated-code listing (CODE). They differ in names (the SRC form of
// a name, a C label qualified by its function) and in the parentheses of HIGH, LOW and the far
// address parts.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "target/asm_rec.h"

enum class OperandStyle { Src, Listing };

// Appends the operand's text to `out`. `recordSize` is the size of the instruction that carries
// it (a relative operand counts from the instruction's start); `function` names the current
// function in a C label's SRC form.
void AppendOperandText(std::string &out, const AsmOperand &op, uint8_t recordSize, OperandStyle style,
                       const std::string &function);
// The operands an instruction line shows, separated by ",": the first unless it is absent or a
// register-use mark, the second unless absent or a register-use mark, the third unless absent or
// a register mask.
void AppendOperandList(std::string &out, const AsmRec &rec, OperandStyle style, const std::string &function);
// The mnemonic an instruction line shows (five characters, blank-padded): the table's name, but
// Appends `value` printed by `format` (one number, at most 47 characters) to `out`.
void AddFormatted(std::string &out, const char *format, unsigned value);
// EMOV under MODE2PP is MOVG, and MOVX through R0 or R1 under MOD_MX51P with SDATA is MOVE.
const char *MnemonicText(const AsmRec &rec);
// Which of A, B and DPTR an 80C251 instruction names, for the comment that gives their places in
// the register file.
struct RegisterFileNames {
    bool acc = false, b = false, dptr = false;
};
// Appends " A=R11", " B=R10" and " WORD0(DR56)=DPTR" for the registers named, in that order.
void AppendRegisterFileNotes(std::string &out, RegisterFileNames named);
// Whether a name equals (ignoring case) a register or register bit that operands print by name
// (ACC, B, DPL, OV, AR0, ...): in the SRC file such a name of the source's own stands for
// something else and takes the SRC form of a reserved word.
bool IsPrintedRegisterName(const char *name);
// The special-function registers and bits that operands print by a plain name (ACC, B, PSW, OV,
// MD0, DPSEL, EA, ...; not B.7 or ACC.0), each with its operand kind.
std::vector<std::pair<std::string, uint8_t>> NamedSfrKinds();
