/*
 * Turns a routine number into what an instruction needs to name a run-time library routine or
 * symbol: a reference and name operand, two flags on the instruction record, and a second operand
 * with the masks of registers read and changed. A call enters at CallRuntimeRoutine, which may
 * swap the number for another form, starts the CALL and passes on through SetRuntimeOperand to
 * CallRuntime; that asks ReferenceOf where the name is to be found. The working table is shared
 * state that changes with use, since rows remember their external and floating-point rows change
 * kind. ResetRuntimeHelpers therefore has to run before the first lookup and again for a new
 * module. A row is found by its position alone, so the order of the initial rows must agree with
 * the routine numbers in the header.
 */
#include "codegen/runtime_helpers.h"

#include <cstring>

#include "base/arena.h"
#include "codegen/asm_builder.h"
#include "module/global_symbols.h"
#include "module/segments.h"
#include "objout/code_intake.h"
#include "target/core.h"

namespace {

// The table as the compiler starts a module. A routine's changed mask holds the registers its
// results come back in and those its contract lets it destroy. The long divisions keep only DPL
// (and F0, unsigned): their masks stay at everything, as the narrower one gained nothing and cost
// the peephole a forwarded copy of a result byte.
constexpr RuntimeHelper kInitialRows[kRuntimeHelperCount] = {
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C_STARTUP"},      // 0
    {0, 0, 0, 0, 240, 0x3FFF, 0x3C00, "?C?SCDIV"},        // 1
    {0, 0, 0, 0, 240, 0x0070, 0x3300, "?C?CLDPTR"},       // 2
    {0, 0, 0, 0, 247, 0x2070, 0x3380, "?C?CLDIPTR"},      // 3
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?CLDOPTR"},      // 4
    {0, 0, 0, 0, 240, 0x3FFF, 0x3380, "?C?CLDIOPTR"},     // 5
    {0, 0, 0, 0, 240, 0x3FFF, 0x3380, "?C?CILDPTR"},      // 6
    {0, 0, 0, 0, 240, 0x3FFF, 0x3380, "?C?CILDOPTR"},     // 7
    {0, 0, 0, 0, 240, 0x3FFF, 0x1300, "?C?CSTPTR"},       // 8
    {0, 0, 0, 0, 240, 0x3FFF, 0x1300, "?C?CSTOPTR"},      // 9
    {0, 0, 0, 0, 240, 0x000F, 0x3483, "?C?IMUL"},         // 10
    {0, 0, 0, 0, 240, 0x000F, 0x348F, "?C?UIDIV"},        // 11
    {0, 0, 0, 0, 240, 0x000F, 0x3C8F, "?C?SIDIV"},        // 12
    {0, 0, 0, 0, 245, 0x3FFF, 0x3C80, "?C?IILDX"},        // 13
    {0, 0, 0, 0, 245, 0x3FFF, 0x3C80, "?C?ILDIX"},        // 14
    {0, 0, 0, 0, 240, 0x3FFF, 0x3700, "?C?ILDPTR"},       // 15
    {0, 0, 0, 0, 240, 0x3FFF, 0x3F80, "?C?ILDIPTR"},      // 16
    {0, 0, 0, 0, 240, 0x3FFF, 0x3700, "?C?ILDOPTR"},      // 17
    {0, 0, 0, 0, 240, 0x3FFF, 0x3F80, "?C?ILDIOPTR"},     // 18
    {0, 0, 0, 0, 240, 0x3FFF, 0x3F80, "?C?IILDPTR"},      // 19
    {0, 0, 0, 0, 240, 0x3FFF, 0x3F80, "?C?IILDOPTR"},     // 20
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?ISTPTR"},       // 21
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?ISTOPTR"},      // 22
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LADD"},         // 23
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LSUB"},         // 24
    {0, 0, 0, 0, 240, 0x3FFF, 0x34FF, "?C?LMUL"},         // 25
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULDIV"},        // 26
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SLDIV"},        // 27
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LAND"},         // 28
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LOR"},          // 29
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LXOR"},         // 30
    {0, 0, 0, 0, 240, 0x3FFF, 0x20FF, "?C?LXCH"},         // 31
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LNOT"},         // 32
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LNEG"},         // 33
    {0, 0, 0, 0, 240, 0x3FFF, 0x3400, "?C?SLCMP"},        // 34
    {0, 0, 0, 0, 240, 0x3FFF, 0x3400, "?C?ULCMP"},        // 35
    {0, 0, 0, 0, 240, 0x3FFF, 0x388F, "?C?ULSHR"},        // 36
    {0, 0, 0, 0, 240, 0x3FFF, 0x388F, "?C?SLSHR"},        // 37
    {0, 0, 0, 0, 240, 0x3FFF, 0x308F, "?C?LSHL"},         // 38
    {0, 0, 0, 0, 240, 0x3FFF, 0x330F, "?C?LLDPTR"},       // 39
    {0, 0, 0, 0, 240, 0x3FFF, 0x330F, "?C?LLDOPTR"},      // 40
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?LSTPTR"},       // 41
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?LSTOPTR"},      // 42
    {0, 0, 0, 0, 240, 0x3FFF, 0x3B0F, "?C?LILDPTR"},      // 43
    {0, 0, 0, 0, 240, 0x3FFF, 0x3B0F, "?C?LILDOPTR"},     // 44
    {0, 0, 0, 0, 240, 0x3FFF, 0x3B0F, "?C?LLDIPTR"},      // 45
    {0, 0, 0, 0, 240, 0x3FFF, 0x3B0F, "?C?LLDIOPTR"},     // 46
    {0, 0, 0, 0, 240, 0x3FFF, 0x200F, "?C?LLDIDATA"},     // 47
    {0, 0, 0, 0, 240, 0x3FFF, 0x200F, "?C?LLDXDATA"},     // 48
    {0, 0, 0, 0, 240, 0x3FFF, 0x200F, "?C?LLDPDATA"},     // 49
    {0, 0, 0, 0, 240, 0x3FFF, 0x200F, "?C?LLDCODE"},      // 50
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIIDATA"},    // 51
    {0, 0, 0, 0, 245, 0x3FFF, 0x300F, "?C?LLDIXDATA"},    // 52
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIPDATA"},    // 53
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDIDATA"},    // 54
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDXDATA"},    // 55
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDPDATA"},    // 56
    {0, 0, 0, 0, 240, 0x3FFF, 0x2000, "?C?LSTIDATA"},     // 57
    {0, 0, 0, 0, 240, 0x3FFF, 0x2000, "?C?LSTXDATA"},     // 58
    {0, 0, 0, 0, 240, 0x3FFF, 0x2000, "?C?LSTPDATA"},     // 59
    {0, 1, 0, 1, 246, 0x3FFF, 0x3F8F, "?C?LSTKIDATA"},    // 60
    {0, 1, 0, 1, 240, 0x3FFF, 0x3F8F, "?C?LSTKXDATA"},    // 61
    {0, 1, 0, 1, 240, 0x3FFF, 0x3F8F, "?C?LSTKPDATA"},    // 62
    {0, 1, 0, 1, 240, 0x3FFF, 0x378F, "?C?LSTKPTR"},      // 63
    {0, 1, 0, 1, 240, 0x3FFF, 0x378F, "?C?LSTKOPTR"},     // 64
    {0, 0, 0, 0, 240, 0x3FFF, 0x20F0, "?C?LLDIDATA0"},    // 65
    {0, 0, 0, 0, 240, 0x3FFF, 0x20F0, "?C?LLDXDATA0"},    // 66
    {0, 0, 0, 0, 240, 0x3FFF, 0x20F0, "?C?LLDPDATA0"},    // 67
    {0, 0, 0, 0, 240, 0x3FFF, 0x20F0, "?C?LLDCODE0"},     // 68
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPADD"},        // 69
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPSUB"},        // 70
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPMUL"},        // 71
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPDIV"},        // 72
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPCMP"},        // 73
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPNEG"},        // 74
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTL"},       // 75
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTI"},       // 76
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTC"},       // 77
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?CASTF"},        // 78
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?BCAST_L"},      // 79
    {0, 0, 0, 0, 240, 0x3FFF, 0x3700, "?C?OFFX256"},      // 80
    {0, 0, 0, 0, 240, 0x3FFF, 0x3700, "?C?OFFXADD"},      // 81
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?OFFXADD1"},     // 82
    {0, 0, 0, 0, 240, 0x0080, 0x60F0, "?C?PLDIDATA"},     // 83
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PLDIIDATA"},    // 84
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PILDIDATA"},    // 85
    {0, 0, 0, 0, 240, 0x3FFF, 0x2000, "?C?PSTIDATA"},     // 86
    {0, 0, 0, 0, 240, 0x3FFF, 0x60F0, "?C?PLDXDATA"},     // 87
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PLDIXDATA"},    // 88
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PILDXDATA"},    // 89
    {0, 0, 0, 0, 240, 0x3FFF, 0x2000, "?C?PSTXDATA"},     // 90
    {0, 0, 0, 0, 240, 0x3FFF, 0x60F0, "?C?PLDPDATA"},     // 91
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PLDIPDATA"},    // 92
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PILDPDATA"},    // 93
    {0, 0, 0, 0, 240, 0x3FFF, 0x2000, "?C?PSTPDATA"},     // 94
    {0, 0, 0, 0, 240, 0x3FFF, 0x60F0, "?C?PLDCODE"},      // 95
    {0, 0, 0, 0, 240, 0x3FFF, 0x3370, "?C?PLDPTR"},       // 96
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PLDIPTR"},      // 97
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PILDPTR"},      // 98
    {0, 1, 0, 1, 247, 0x3FFF, 0x77F0, "?C?PSTPTR"},       // 99
    {0, 0, 0, 0, 240, 0x3FFF, 0x3370, "?C?PLDOPTR"},      // 100
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PLDIOPTR"},     // 101
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FF0, "?C?PILDOPTR"},     // 102
    {0, 1, 0, 1, 240, 0x3FFF, 0x77F0, "?C?PSTOPTR"},      // 103
    {0, 0, 0, 0, 240, 0x3FFF, 0x33F0, "?C?LLDPTR0"},      // 104
    {0, 0, 0, 0, 240, 0x3FFF, 0x33F0, "?C?LLDOPTR0"},     // 105
    {0, 0, 6, 0, 240, 0x000F, 0x3000, "?C?CHKFLOAT"},     // 106
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LSTKDEC"},      // 107
    {0, 1, 0, 1, 240, 0x000F, 0x7380, "?C?LCASE"},        // 108
    {0, 1, 0, 1, 240, 0x2000, 0x7380, "?C?CCASE"},        // 109
    {0, 1, 0, 1, 240, 0x2400, 0x7380, "?C?ICASE"},        // 110
    {0, 0, 0, 0, 240, 0x0060, 0x3FFF, "?C?ICALL"},        // 111
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDPTR"},      // 112
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDOPTR"},     // 113
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIPTR"},      // 114
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIOPTR"},     // 115
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIIDATA"},    // 116
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIXDATA"},    // 117
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIPDATA"},    // 118
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDIDATA"},    // 119
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDXDATA"},    // 120
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDPDATA"},    // 121
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?UIDIV517"},     // 122
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SIDIV517"},     // 123
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LMUL517"},      // 124
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULDIV517"},     // 125
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SLDIV517"},     // 126
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPADD517"},     // 127
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPSUB517"},     // 128
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPMUL517"},     // 129
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPDIV517"},     // 130
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FPCMP3"},       // 131
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDPTR517"},   // 132
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDOPTR517"},  // 133
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIPTR517"},   // 134
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIOPTR517"},  // 135
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIIDATA517"}, // 136
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIXDATA517"}, // 137
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIPDATA517"}, // 138
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDIDATA517"}, // 139
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDXDATA517"}, // 140
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDPDATA517"}, // 141
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPY"},         // 142
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULSHR517"},     // 143
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPY517"},      // 144
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LSHL517"},      // 145
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C_IBP"},            // 146
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C_PBP"},            // 147
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?ADDXBP"},       // 148
    {0, 0, 0, 0, 240, 0x3FFF, 0x3300, "?C?XBPOFF"},       // 149
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C_XBP"},            // 150
    {0, 0, 0, 0, 240, 0x3FFF, 0x3303, "?C?MEMSET"},       // 151
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCHR"},       // 152
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVE"},      // 153
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMP"},       // 154
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMP"},       // 155
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPY"},       // 156
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVE517"},   // 157
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMP517"},    // 158
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMP517"},    // 159
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPY517"},    // 160
    {0, 0, 0, 0, 240, 0x3FFF, 0x3F8F, "?C?LROR"},         // 161
    {0, 0, 0, 0, 240, 0x3FFF, 0x3F8F, "?C?LROL"},         // 162
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYAMD"},      // 163
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEAMD"},   // 164
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPAMD"},    // 165
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPAMD"},    // 166
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYAMD"},    // 167
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?MD0"},            // 168
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?MD1"},            // 169
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?MD3"},            // 170
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?MD4"},            // 171
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?MD5"},            // 172
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "?C?WAIT24"},         // 173
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTL517"},    // 174
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTI517"},    // 175
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTC517"},    // 176
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDIDATA2"},    // 177
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDIIDATA2"},   // 178
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PILDIDATA2"},   // 179
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PSTIDATA2"},    // 180
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDXDATA2"},    // 181
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDIXDATA2"},   // 182
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PILDXDATA2"},   // 183
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PSTXDATA2"},    // 184
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDPDATA2"},    // 185
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDIPDATA2"},   // 186
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PILDPDATA2"},   // 187
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PSTPDATA2"},    // 188
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDCODE2"},     // 189
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPY2"},        // 190
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMSET2"},      // 191
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCHR2"},      // 192
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVE2"},     // 193
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMP2"},      // 194
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMP2"},      // 195
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPY2"},      // 196
    {0, 0, 0, 0, 240, 0x0060, 0x3FFF, "?C?ICALL2"},       // 197
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDPTR2"},     // 198
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDOPTR2"},    // 199
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIPTR2"},     // 200
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDIOPTR2"},    // 201
    {0, 0, 12, 0, 0, 0x0000, 0x0000, "?C?CODESEG"},       // 202
    {0, 0, 12, 0, 0, 0x0000, 0x0000, "?C?XDATASEG"},      // 203
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYP2"},       // 204
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEP2"},    // 205
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPP2"},     // 206
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPP2"},     // 207
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYP2"},     // 208
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYA2"},       // 209
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEA2"},    // 210
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPA2"},     // 211
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPA2"},     // 212
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYA2"},     // 213
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIIDATA1"},   // 214
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIXDATA1"},   // 215
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIPDATA1"},   // 216
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDIDATA1"},   // 217
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDXDATA1"},   // 218
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDPDATA1"},   // 219
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIIDATA8"},   // 220
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIXDATA8"},   // 221
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LLDIPDATA8"},   // 222
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDIDATA8"},   // 223
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDXDATA8"},   // 224
    {0, 0, 0, 0, 240, 0x3FFF, 0x300F, "?C?LILDPDATA8"},   // 225
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_DEBUG"},          // 226
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_PARMS"},          // 227
    {0, 0, 0, 0, 240, 0x3FFF, 0x7780, "?C?CALL_XBP"},     // 228
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?CALL_XBPV"},    // 229
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?RET_XBP"},      // 230
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?RET_XBPV"},     // 231
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?CALL_PBP"},     // 232
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?CALL_PBPV"},    // 233
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?RET_PBP"},      // 234
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?RET_PBPV"},     // 235
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP0"},          // 236
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP1"},          // 237
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP2"},          // 238
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP3"},          // 239
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP4"},          // 240
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP5"},          // 241
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP6"},          // 242
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP7"},          // 243
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP8"},          // 244
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "GD_JUMP9"},          // 245
    {0, 0, 0, 0, 240, 0x0060, 0x3FFF, "?C?ICALL390"},     // 246
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?XPAGE1SFR"},      // 247
    {0, 0, 12, 0, 0, 0x0000, 0x0000, "?C?XPAGE1RST"},     // 248
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?UIDIVDA"},      // 249
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SIDIVDA"},      // 250
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LMULDA"},       // 251
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULDIVDA"},      // 252
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SLDIVDA"},      // 253
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LSHLDA"},       // 254
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULSHRDA"},      // 255
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SLSHRDA"},      // 256
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTLDA"},     // 257
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTIDA"},     // 258
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FCASTCDA"},     // 259
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYAB2"},      // 260
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEAB2"},   // 261
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPAB2"},    // 262
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPAB2"},    // 263
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYAB2"},    // 264
    {0, 0, 12, 0, 0, 0x0000, 0x0000, "?C?CODEMTYPE"},     // 265
    {0, 0, 12, 0, 0, 0x0000, 0x0000, "?C?XDATAMTYPE"},    // 266
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?LCASEX"},       // 267
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?CCASEX"},       // 268
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?ICASEX"},       // 269
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?LCASES"},       // 270
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?CCASES"},       // 271
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?ICASES"},       // 272
    {0, 0, 0, 0, 240, 0x0060, 0x3FFF, "?C?ICALLX"},       // 273
    {0, 0, 12, 0, 0, 0x0000, 0x0000, "?C?PDATASTART"},    // 274
    {0, 0, 0, 0, 240, 0x0060, 0x3FFF, "?C?ICALLX2"},      // 275
    {0, 0, 0, 0, 240, 0x0060, 0x3FFF, "?C?ICALL2"},       // 276
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LLDSDATA"},     // 277
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LLDISDATA"},    // 278
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LILDSDATA"},    // 279
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LSTSDATA"},     // 280
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LLDISDATA1"},   // 281
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LILDSDATA1"},   // 282
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LLDISDATA8"},   // 283
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LILDSDATA8"},   // 284
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LLDSDATA0"},    // 285
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FLDISDATA"},    // 286
    {0, 0, 6, 0, 240, 0x3FFF, 0x3FFF, "?C?FILDSDATA"},    // 287
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDSDATA"},     // 288
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PLDISDATA"},    // 289
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PILDSDATA"},    // 290
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?PSTSDATA"},     // 291
    {0, 1, 0, 1, 240, 0x3FFF, 0x7790, "?C?PSTPTRR"},      // 292
    {0, 0, 0, 0, 240, 0x0070, 0x3300, "?C?GCLDPTR"},      // 293
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GCILDPTR"},     // 294
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GCLDIPTR"},     // 295
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GCSTPTR"},      // 296
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GILDPTR"},      // 297
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GIILDPTR"},     // 298
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GILDIPTR"},     // 299
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GISTPTR"},      // 300
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GPLDPTR"},      // 301
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GPILDPTR"},     // 302
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GPLDIPTR"},     // 303
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?GPSTPTR"},      // 304
    {0, 1, 0, 1, 240, 0x3FFF, 0x3FFF, "?C?GPSTPTRR"},     // 305
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GLLDPTR0"},     // 306
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GLLDPTR"},      // 307
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GLILDPTR"},     // 308
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GLLDIPTR"},     // 309
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GLSTPTR"},      // 310
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?GCOPY"},        // 311
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYE2"},       // 312
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEE2"},    // 313
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPE2"},     // 314
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPE2"},     // 315
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYE2"},     // 316
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYH2"},       // 317
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEH2"},    // 318
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPH2"},     // 319
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPH2"},     // 320
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYH2"},     // 321
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "?C?WAIT11"},         // 322
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?UIDIVR515"},    // 323
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SIDIVR515"},    // 324
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LMULR515"},     // 325
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULDIVR515"},    // 326
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SLDIVR515"},    // 327
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULSHRR515"},    // 328
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LSHLR515"},     // 329
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?IMUL_F120"},    // 330
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LMUL_F120"},    // 331
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LSHL_F120"},    // 332
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?ULSHR_F120"},   // 333
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?SLSHR_F120"},   // 334
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?IR"},             // 335
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?DPSEL"},          // 336
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "?C?FENTRY"},         // 337
    {0, 0, 0, 0, 0, 0x0000, 0x0000, "?C?FEXIT"},          // 338
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?COPYX2"},       // 339
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMMOVEX2"},    // 340
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?MEMCMPX2"},     // 341
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCMPX2"},     // 342
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?STRCPYX2"},     // 343
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LIMULDA"},      // 344
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LIMUL_F120"},   // 345
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LIMULR515"},    // 346
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LIMUL517"},     // 347
    {0, 0, 0, 0, 240, 0x3FFF, 0x3FFF, "?C?LIMUL"},        // 348
    {0, 0, 2, 0, 0, 0x3FFF, 0x3FFF, "?C?MD2"},            // 349
    {0, 0, 2, 0, 0, 0x0000, 0x0000, "?RDO_PAGE_OUT_REG"}, // 350
};

// MODE2PP: the generic-pointer forms that replace the plain routines.
constexpr uint16_t kMode2ppForms[][2] = {{2, 293},  {3, 295},  {6, 294},   {8, 296},   {15, 297}, {16, 299}, {19, 298},
                                         {21, 300}, {39, 307}, {41, 310},  {43, 308},  {45, 309}, {96, 301}, {97, 303},
                                         {98, 302}, {99, 304}, {104, 306}, {142, 311}, {292, 305}};

// The PDATA routines and their forms under the SDATA control.
constexpr uint16_t kSdataForms[][2] = {
    {RT_LLDIPDATA, RT_LLDISDATA},   {RT_LILDPDATA, RT_LILDSDATA},   {RT_LSTPDATA, RT_LSTSDATA},
    {RT_LLDIPDATA1, RT_LLDISDATA1}, {RT_LILDPDATA1, RT_LILDSDATA1}, {RT_LLDIPDATA8, RT_LLDISDATA8},
    {RT_LILDPDATA8, RT_LILDSDATA8}, {RT_FLDIPDATA, RT_FLDISDATA},   {RT_FILDPDATA, RT_FILDSDATA},
    {RT_PLDIPDATA, RT_PLDISDATA},   {RT_PILDPDATA, RT_PILDSDATA},   {RT_PSTPDATA, RT_PSTSDATA}};

// The place of the module's own function of a routine's name (the debugger's hooks, which a
// program may define or declare itself): its code segment when the module defines it, its external
// when the module declares it; 0 when the module knows no such function. The name of a routine of
// the library holds a '?', which no C name does.
uint16_t ModuleFunctionPlace(const char *name) {
    // Library names leave here before any symbol lookup: "?C?LADD" returns 0 at once, and the
    // caller goes on to an external. Names such as "GD_DEBUG" or "GD_JUMP0" hold no '?' and carry
    // on to the search. The name must not be null, because strchr reads it straight away, which is
    // one reason the table has to be filled before use.
    if (std::strchr(name, '?')) return 0;
    // The test two lines down compares name pointers, not characters. The literal in the table has
    // an address of its own, so it first has to be exchanged for the interned pointer; comparing
    // the literal itself with the symbol's name would not match.
    const char *interned = InternName(name, std::strlen(name));
    const Symbol *s = FindGlobal(interned, kFindOrdinary);
    // The whole chain of && is the condition of the ?:, and the null test stands first so that a
    // name without a symbol never gets dereferenced. A global of the same name that is not a
    // function, a variable for instance, also gives 0 and so leaves the routine to an external.
    // Because 0 means "no such function" to the caller, a function whose segRef is 0 is handled
    // the same way.
    return s && s->name == interned && IsFunctionSymbol(s) ? s->segRef : 0;
}

// Declares the row's name once: rows that name the same routine share its external. A routine the
// module has as a function of its own is reached there, so the module never names it twice (an
// EXTRN beside its PUBLIC, or two EXTRNs).
uint16_t ReferenceOf(uint16_t routine) {
    // Taken by reference because the external id found below has to stay in the table for later
    // uses; a copy would declare the name again each time. The number is used as an index without
    // a range check, so callers must pass one below kRuntimeHelperCount.
    RuntimeHelper &row = RuntimeHelperTable[routine];
    // Asked on each use and before the remembered external, so a function of the module takes
    // precedence over an id already in the row. The result is returned as it stands: it is not
    // stored in externalId, and kExtRefBit is not added to it here.
    if (const uint16_t own = ModuleFunctionPlace(row.name)) return own;
    // Zero can serve as "not declared yet" because the value stored below has kExtRefBit set, so a
    // real entry is nonzero even if the declared id itself were 0.
    if (row.externalId) return row.externalId;
    // Looks for another row that spells the same name and already has an external. Rows 197 and
    // 276 are both "?C?ICALL2": if 197 was used first, 276 finds its id here, keeps a copy and
    // declares nothing. The current row is visited too but drops out, as its own externalId is
    // still 0. The names are compared with strcmp because equal literals need not share an
    // address. The scan over the table is paid only until the row has an id.
    for (const RuntimeHelper &other : RuntimeHelperTable)
        if (other.externalId && std::strcmp(other.name, row.name) == 0) return row.externalId = other.externalId;
    // First use of the name in this module. The memory type comes from row.kind as it is at this
    // moment, so CallRuntime has to turn RK_FLOAT into RK_CODE before it gets here. The bitwise OR
    // is computed as int, hence the cast back to 16 bits.
    row.externalId = static_cast<uint16_t>(DeclareExternal(row.kind, row.name) | kExtRefBit);
    return row.externalId;
}

} // namespace

// The working copy of the initial rows, writable because externalId and kind change as routines
// are used. With static storage it starts as all zeros, so before the first ResetRuntimeHelpers
// the names are null pointers and no row may be looked up.
RuntimeHelper RuntimeHelperTable[kRuntimeHelperCount];

// Copies the complete table in one go; both arrays have the same row type and the same count, so
// the sizes agree. It forgets the external ids, which belong to the module they were declared in,
// and brings back RK_FLOAT in rows that had been turned into RK_CODE. The name pointers are copied
// as pointers and go on referring to the same string literals. The floatUsed mark of the built
// code is not touched. If kRuntimeHelperCount grows without a new initial row, the extra row is
// filled with zeros and has a null name.
void ResetRuntimeHelpers() { std::memcpy(RuntimeHelperTable, kInitialRows, sizeof kInitialRows); }

// Only sets the mark, so repeated calls do no harm, and nothing in this code clears it.
// CallRuntime comes here for floating-point rows; it is also declared in the header for code that
// needs the mark without naming a routine.
void MarkFloatUsed() { BuiltCode().floatUsed = true; }

// Writes one or two operands at the cursor of the instruction being built, and changes that
// instruction's flags. The instruction must therefore have been started already; no mnemonic is
// chosen here. A nonzero `kind` overrides the operand kind that the row would give, but has no
// effect on the reference, the flags or the register masks.
void CallRuntime(uint16_t routine, uint8_t kind) {
    RuntimeHelper &row = RuntimeHelperTable[routine];
    // Runs once per floating-point row between two resets. Row 69 ("?C?FPADD") starts with kind 6:
    // its first use marks the module and sets the kind to 0, and its second use skips this block.
    // The mark therefore depends on the table being reset along with the module; with a table left
    // over from an earlier module, a row already used there would no longer set it.
    if (row.kind == RK_FLOAT) {
        MarkFloatUsed();
        // Has to come before ReferenceOf, which hands row.kind to DeclareExternal. The routine is
        // then declared with the memory type of ordinary code, 0, instead of 6, which serves only
        // as a marker in this table.
        row.kind = RK_CODE;
    }
    AsmOperand &slot = CursorSlot();
    // Either the place of a function in the module or an external id with kExtRefBit set. The
    // first use of a name may declare an external at this point, so even building an operand can
    // add to the module's externals.
    slot.reference = ReferenceOf(routine);
    // The row's name goes in even when the reference is to the module's own function. The pointer
    // leads to a string literal, so it stays valid after the table has been reset.
    slot.name = row.name;
    AsmRec &rec = BuiltRec();
    // Both flags are cleared first and then set from the row, so that nothing stays behind from an
    // earlier operand of the same record; its other flags are kept. Row 108 ("?C?LCASE") has attrA
    // and attrB 1 and sets both, while row 23 ("?C?LADD") has 0 in each and leaves both clear.
    // Only bit 0 of each attribute counts.
    rec.flags = (rec.flags & ~(kAsmRuntimeCall | kAsmRuntimeFlag2)) | ((row.attrA & 1) ? kAsmRuntimeCall : 0) |
                ((row.attrB & 1) ? kAsmRuntimeFlag2 : 0);
    // Absolute values are used as immediates, the other kinds as direct symbols. Row 202
    // ("?C?CODESEG", kind 12) gives OK_SYM_IMMEDIATE, row 146 ("?C_IBP", kind 2) gives
    // OK_SYM_DIRECT. A floating-point row is already RK_CODE by now and is direct as well.
    const uint8_t fallback = row.kind == RK_ABSOLUTE ? OK_SYM_IMMEDIATE : OK_SYM_DIRECT;
    // A `kind` of 0 stands for "as the row says", so it cannot be requested as an operand kind of
    // its own. The reference and name are written to the slot before this step, since the next
    // request for the cursor's slot is meant for the following operand.
    SetOperand(kind ? kind : fallback);
    // Rows with maskKind 0 get no second operand, and their masks are then not passed on at all.
    // That is the case for row 146, a data symbol: its 0x3FFF entries have no effect on the
    // instruction.
    if (row.maskKind) {
        // The slot is asked for again, after the first operand is complete, so that the masks go
        // into the next one. Writing them through `slot` would put them into the operand that
        // holds the name.
        AsmOperand &masks = CursorSlot();
        // An ordinary operand carries the two masks: the registers read travel in `value`, those
        // changed in `offset`. For row 10 ("?C?IMUL") that is 0x000F and 0x3483. Code that reads
        // this operand has to recognize it by its kind and must not take the numbers for an
        // address.
        masks.value = row.used;
        // The field is signed, so the mask is converted. The masks in the table all lie below
        // 0x8000 (the largest is 0x77F0) and keep their value; one with bit 15 set would become
        // negative and would have to be converted back to uint16_t by its reader.
        masks.offset = static_cast<int16_t>(row.changed);
        SetOperand(row.maskKind);
    }
}

// Passes 0 so that the row decides the operand kind. The number is used as given: the exchanges
// for MODE2PP and SDATA are made in CallRuntimeRoutine alone, so a caller that builds its own
// instruction with this function names exactly the routine it asks for.
void SetRuntimeOperand(uint16_t routine) { CallRuntime(routine, 0); }

// Settles the final routine number first and only then builds the instruction, because name, flags
// and register masks must all come from the same row. Routine 2 ("?C?CLDPTR") and its form 293
// have equal masks, but 39 ("?C?LLDPTR") changes 0x330F and its form 307 changes 0x3FFF; masks
// taken from the plain row would promise that registers survive which the other form may change.
void CallRuntimeRoutine(uint16_t routine) {
    // The loop does not stop at a match but goes on comparing with the new number. This gives one
    // exchange at most, as no replacement (293 to 311) is also on the left of a pair; a new pair
    // must keep to that or a number could be exchanged twice. Routine 15 becomes 297, for example,
    // while 40, which has no pair, is called under its plain name.
    if (TargetCore().Mode2pp())
        for (const auto &form : kMode2ppForms)
            if (form[0] == routine) routine = form[1];
    // Tested apart from MODE2PP, so both exchanges can be in force for one module, and this one
    // works on the number the first has left. A PDATA store such as RT_PSTPDATA becomes
    // RT_PSTSDATA here; routines without a pair pass unchanged.
    if (Opt.sdata)
        for (const auto &form : kSdataForms)
            if (form[0] == routine) routine = form[1];
    // Must come before the operand: CallRuntime writes to the current record and its cursor, so
    // without a new instruction the routine's name, flags and masks would land in the one built
    // before.
    StartOp(MN_CALL);
    SetRuntimeOperand(routine);
}
