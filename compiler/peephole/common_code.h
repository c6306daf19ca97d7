// Common-code factoring. Inside one function (OPTIMIZE 9 and above) an instruction sequence that
// occurs twice becomes a local subroutine (a label, the sequence, RET) in front of the function's
// LEAVE, and both places call it. Across the module's functions (at the module's highest level), a
// sequence that occurs in several places becomes a piece (a label "L?%04d", the sequence, RET) of
// the module's one common-code function "Com%04X" (OPTIMIZE 9 and above), and every place calls its
// piece; a sequence that ends in a call of a function of this module becomes an entry prologue of
// that function instead (OPTIMIZE 8 and above): the instructions before the call, behind a label,
// at the end of the function's code with a jump to its start, and the calls go to the label.
#pragma once
#include <cstdint>
#include <vector>

#include "target/asm_rec.h"

constexpr uint8_t kFirstLocalFactoringLevel = 9;
constexpr uint8_t kFirstModuleFactoringLevel = 8; // entry prologues
constexpr uint8_t kFirstCommonPieceLevel = 9;     // pieces of the common-code function

// Two instructions that do the same wherever they stand (mnemonic, flags, every operand). Parts
// of a switch dispatch, data and labels never count.
bool SameInstruction(const AsmRec &a, const AsmRec &b);
// Same kind and the same value, address or name.
bool SameOperand(const AsmOperand &a, const AsmOperand &b);

// Factors the function whose instruction list starts at first (ENTER .. LEAVE); returns the
// number of local subroutines made.
int FactorLocalCode(AsmRec *first);

// One function of the module as the module-wide factoring sees it.
struct FactoredFunction {
    AsmRec *first = nullptr; // instruction list ENTER .. LEAVE, sized
    uint8_t level = 0;       // its own OPTIMIZE level
    uint8_t bank = 0;        // its register bank
};

// The common-code function that the module-wide factoring made.
struct CommonCodeFunction {
    AsmRec *first = nullptr; // its ENTER
    AsmRec *last = nullptr;  // its LEAVE
    const char *name = "";   // "Com%04X"
    uint8_t bank = 0;        // register bank of its first sequence
};

// Factors the sequences shared by the module's functions that are at the module's highest level
// (when that is 8 or above) into entry prologues and pieces of one common-code function; returns
// whether that function was made. A call of a routine that reads the data following its call
// never moves into a shared sequence.
bool FactorCommonCode(const std::vector<FactoredFunction> &functions, CommonCodeFunction &made);
