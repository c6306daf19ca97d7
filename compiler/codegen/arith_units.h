// Multiplication through the target's arithmetic units (80C517, R515, F120) and the long product
// of two int-sized values.
#pragma once

// The int product of R6/R7 and R4/R5 into R6/R7: the function's 80C517 unit (in line, or through
// ?C?MD0..?C?MD5 and ?C?WAIT24 with ECO51), the R515 unit (?C?MD registers and ?C?WAIT11), else
// CALL ?C?IMUL (?C?IMUL_F120 with MDU_F120).
void MultiplyPlacedInts();
// A long multiply whose two operands fit in an int (chars and ints widened to long, constants
// from -32768 to 32767): their low words into R6/R7 and R4/R5 and CALL ?C?LIMUL (or its unit
// variant), the product in R4..R7. False, with nothing emitted, for any other operands.
bool MultiplyIntValuedLongs();
// A ULONG multiply that register assignment marked as a product of two unsigned values of at
// most 16 bits (its operands narrowed): both zero-extended into R4..R7 and R0..R3 and CALL
// ?C?LMUL (or its unit variant), the product in R4..R7. False for any other multiply.
bool MultiplyUnsignedWords();
