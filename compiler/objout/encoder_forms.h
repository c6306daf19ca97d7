// The encoder's description of one instruction's encoding, shared by the 8051 selection
// (omf51_encoder.cpp) and the larger cores' selection (omf51_encoder_ext.cpp): an optional prefix
// byte, the opcode and the operand fields in emission order.
#pragma once
#include <cstdint>

#include "objout/omf51_encoder.h"

// One field of an encoded instruction after its opcode byte.
enum class FieldKind : uint8_t {
    Direct,     // 8-bit direct data, SFR or register address
    Bit,        // bit address
    Imm8,       // 8-bit immediate (or the byte a HIGH/LOW operand selects)
    Imm16,      // 16-bit immediate, high byte first
    Imm24,      // 24-bit immediate of the contiguous ROM modes, high byte first
    Rel,        // 8-bit displacement to a label, or a relative operand's value
    Addr16,     // LCALL/LJMP code address
    InBlock,    // ACALL/AJMP: the opcode byte carries address bits 10..8
    Const,      // a byte the selection computed (register byte, offset, mode): Field::aux
    Dir16,      // 16-bit direct data address, high byte first
    Disp16,     // displacement of a register-indirect operand (its value), high byte first
    Addr24,     // 24-bit address (EJMP, ECALL), high byte first
    CodeAddr24, // far call or jump: always a fixup of the 24-bit code address
    Page19,     // ACALL/AJMP of the contiguous ROM modes: opcode byte and two bytes
    Rel16,      // 16-bit displacement to a label, high byte first
    DwordImm    // MOV/CMP DRk,#data: register byte (aux) and 16-bit immediate
};

struct Omf51Encoder::Field {
    uint8_t slot;
    FieldKind kind;
    uint8_t aux;
};

// An instruction's encoding: prefix (0: none), opcode, size and fields. A form with size 0
// matched nothing.
struct Omf51Encoder::Form {
    uint8_t prefix = 0;
    uint8_t opcode = 0;
    uint8_t size = 0;
    uint8_t count = 0;
    bool noOpcode = false; // data (DB, DW): the fields alone
    Field fields[4] = {};

    Form &Set(uint8_t op, uint8_t bytes) {
        opcode = op;
        size = bytes;
        return *this;
    }
    // The same with a prefix byte, counted in the size.
    Form &SetPrefixed(uint8_t pre, uint8_t op, uint8_t bytes) {
        prefix = pre;
        return Set(op, bytes);
    }
    Form &Add(uint8_t slot, FieldKind kind, uint8_t aux = 0) {
        fields[count++] = Field{slot, kind, aux};
        return *this;
    }
    Form &Byte(uint8_t value) { return Add(0, FieldKind::Const, value); }
};

// Classes and register codes of an instruction's three operands (SCLASS_NONE for a jump target
// or an absent operand).
struct Omf51Encoder::Operands {
    uint8_t cls[3] = {};
    uint8_t code[3] = {};
};
