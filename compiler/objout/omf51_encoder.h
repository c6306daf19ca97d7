// The instruction encoder: chooses each instruction's opcode and size from its operands'
// storage classes (pass 1), sizes the span-dependent jumps of each function until their sizes
// settle (pass 2), and emits bytes and fixups through an ObjectSink51 (pass 3). It needs only
// the instruction lists and the encoding controls, so the compiler's back end and a stand-alone
// assembler use the same encoder. On the extended object path it also encodes the forms of the
// 80C251, the 80C51MX and the MODE2 core (omf51_encoder_ext.cpp) with the extended format's
// fixup types.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/records.h"
#include "objout/object_sink51.h"
#include "objout/omf2_jumps.h"
#include "target/asm_rec.h"
#include "target/core.h"

// Operand storage classes of the OMF-51 path (AsmOperand::sclass after selection).
enum OperandClass51 : uint8_t {
    SCLASS_NONE = 0,
    SCLASS_REGISTER = 1,
    SCLASS_DIRECT = 2,
    SCLASS_IMMEDIATE = 3,
    SCLASS_BAD = 4,
    // Extended path only; the register code is the register's four-bit number.
    SCLASS_WORD_REG = 5,        // WRj
    SCLASS_DWORD_REG = 6,       // DRk and the pointer registers PR0, PR1
    SCLASS_AT_WORD = 7,         // @WRj
    SCLASS_AT_WORD_DISP = 8,    // @WRj+dis16
    SCLASS_AT_DWORD = 9,        // @DRk
    SCLASS_AT_DWORD_DISP = 10,  // @DRk+dis24 (@PRi+d of the 80C51MX)
    SCLASS_AT_DPTR_OFFSET = 11, // the second @DPTR kind: an offset of 0..63 from DPTR
    SCLASS_R21 = 12,
    SCLASS_POST_INC = 13,       // @PR0+, @PR1+, @DPTR+ of MOD_MX51P (the sub-code in indexReg)
    SCLASS_MODE2PP_POINTER = 14 // @PR0 and @PR0+d under MODE2PP (EMOV, listed MOVG)
};

// The byte address of a word register WR0..WR6 in register bank `bank`.
uint8_t WordRegisterAddress(uint8_t kind, uint8_t bank);

// Register codes of class SCLASS_REGISTER.
enum RegisterCode51 : uint8_t {
    RC_AT_R0 = 0,
    RC_AT_R1 = 1,
    RC_A = 2,
    RC_C = 3,
    RC_DPTR = 4,
    RC_AT_DPTR = 5,
    RC_AT_A_DPTR = 6,
    RC_AT_A_PC = 7,
    RC_R0 = 8, // R0..R7 are 8..15; on the extended path R8..R15 are 16..23
    RC_AB = 24,
    RC_AT_DPTR8 = 25,
    RC_AT_DPTR16 = 26
};

struct EncodeTarget51 {
    uint8_t romModel = ROM_LARGE;
    bool src = false;    // assembler source is written: inline assembler text is kept
    bool fixPop = false; // a NOP follows every run of POP instructions
    // The extended object path: the larger cores' forms and the extended format's fixup types.
    bool extended = false;
    // The core whose forms are encoded: the 80C251 modes, the extended variant and MOD_MX51P,
    // MODE2 and MODE2PP (its forms in either object format).
    CoreDescription core{};
    uint8_t contiguous = 0; // 1 ROM(D512K), 2 ROM(D16M)
    bool sdata = false;     // SDATA (with MOD_MX51P): MOVX through R0/R1 reaches SDATA (MOVE)
    bool advanced = false;  // OBJECTADVANCED: jump macros take their largest size at any distance
};

// The encoding controls in force.
EncodeTarget51 EncodeTargetFromControls();

// The fixed address of a named special-function register or bit (kinds OK_ACC .. OK_DPTC).
uint8_t NamedRegisterAddress(uint8_t kind);

// One function's code as the encoder sees it.
struct CodeFunction51 {
    AsmRec *first = nullptr; // instruction list (ENTER .. LEAVE), linked by next/prev
    AsmRec *last = nullptr;  // its last record (set by Append)
    const char *name = "";
    uint16_t segment = 0;      // reference of its code segment (kSegRefBit + segment number)
    uint8_t optimizeLevel = 8; // its own OPTIMIZE level
    uint8_t bank = 0;          // register bank of the function symbol
    uint16_t regMask = 0;      // register mask of the function type (0x8000 when known)
    Symbol *symbol = nullptr;  // the function's symbol (its parameters and locals)
    uint32_t size = 0;         // code size, set by sizing
    uint8_t endBank = 0;       // bank in use at LEAVE, set by sizing
    bool absRegisters = false; // an AR0..AR7 operand was encoded, set by sizing
    bool sharedCode = false;   // the common-code function "Com%04X" of common-code factoring
};

// The most instructions a jump macro stands for.
constexpr int kMaxJumpParts = 3;

class Omf51Encoder {
  public:
    explicit Omf51Encoder(const EncodeTarget51 &target);

    // Intake of a record released by the peephole window for function `fn` (index in the
    // module), in order from ENTER: pass 1 chooses its opcode and size, and a copy in the
    // instruction pool is linked at the end of the function's list and returned. Deleted records
    // and inline assembler without assembler source are dropped (null). Under FIXPOP a NOP is
    // linked in before the first instruction after a run of POPs.
    AsmRec *Append(const AsmRec &work, CodeFunction51 &fn, int fn_index);
    // Passes 1 and 2 and the final addressing of one function; sets sizes, opcodes,
    // addresses and the function's size. Operands without a form are reported unless `quiet`
    // (a sizing that a later one repeats).
    void SizeFunction(CodeFunction51 &fn, int fn_index, bool quiet = false);
    // Pass 3: the function's code through the sink.
    void EmitFunction(const CodeFunction51 &fn, int fn_index, ObjectSink51 &sink);
    // The jump at an interrupt vector (absolute code at `address`) to the start of the function's
    // code segment: AJMP under ROM(SMALL), else LJMP.
    void EmitVectorJump(const CodeFunction51 &fn, uint16_t address, ObjectSink51 &sink);
    // The extended path's jump at an interrupt vector to the start of the function's code: EJMP in
    // the extended variant under ROM(HUGE), AJMP under ROM(SMALL) and ROM(D512K), else LJMP; sized
    // by its form. EmitAlone emits such a record through the sink at the sink's current place,
    // unlisted.
    AsmRec VectorJump(const CodeFunction51 &fn);
    void EmitAlone(const AsmRec &rec, ObjectSink51 &sink);

    // The instructions a sized jump macro stands for when it did not become a single instruction
    // (every far form, and the near xJLE and xJGT), in order, each with its opcode and size; a
    // jump that skips the parts after it has a relative operand (OK_RELATIVE) whose value is the
    // number of bytes it skips. Returns the number of parts.
    int ExpandJumpMacro(const AsmRec &rec, AsmRec parts[kMaxJumpParts]);

    // The size one record takes when it is appended (a jump macro: its short form); 0 for a
    // deleted record and for the pseudo-instructions.
    uint8_t SizeOp(const AsmRec &rec);

    // Register banks used by the code sized so far (bit n for bank n).
    uint8_t BankMask() const { return bankMask_; }

  private:
    struct LabelSlot {
        int32_t function = -1;
        uint32_t address = 0;
        uint32_t stamp = 0; // sizing round that last set the address
    };
    struct Field;
    struct Form;
    struct Operands;

    LabelSlot *FindLabel(const AsmOperand &op);
    void DefineLabel(const AsmRec &rec, int fn_index);
    bool TargetIsFar(const AsmOperand &target, int fn_index, uint32_t end);
    int32_t LabelDistance(const AsmOperand &target, uint32_t end);

    Form SelectForm(AsmRec &rec);
    void ClassifyOperand(AsmOperand &op, uint8_t &code);
    bool ClassifyExtended(AsmOperand &op, uint8_t &code) const;
    // The larger cores' forms (omf51_encoder_ext.cpp): true when the form is decided there (a
    // form of size 0 refuses the operands), false when the 8051 form applies.
    bool SelectExtended(AsmRec &rec, const Operands &o, Form &f) const;
    bool SelectExtendedMove(const AsmRec &rec, const Operands &o, Form &f) const;
    bool SelectExtendedArithmetic(const AsmRec &rec, const Operands &o, Form &f) const;
    bool SelectExtendedJump(const AsmRec &rec, const Operands &o, Form &f) const;
    bool SelectExtendedMemory(const AsmRec &rec, const Operands &o, Form &f) const;
    bool SelectWordCompare(AsmRec &rec, const Operands &o, Form &f) const;
    // Byte addresses of the word and double-word registers in the current bank.
    uint8_t WordRegAddress(uint8_t kind) const;
    uint8_t DwordRegAddress(uint8_t kind) const;
    bool IsMacro(uint8_t mnemonic) const;
    // The larger cores' forms: on the extended path, and for the MODE2 core in either format.
    bool CoreForms() const { return target_.extended || target_.core.HasMode2(); }
    void ReportNoForm(const AsmRec &rec) const;
    uint8_t TasmSize() const;
    uint8_t ShortSize(const AsmRec &rec);
    Form Escape251(Form f, bool extendedForm) const;
    Form PrefixExtendedSfr(const AsmRec &rec, Form f) const;
    uint8_t JumpMacroSize(AsmRec &rec, int fn_index, uint32_t location);
    omf2::JumpTarget JumpControls() const;
    omf2::LongJump LongJumpOf(uint8_t macro) const;
    void SelectRecord(AsmRec &rec, CodeFunction51 &fn, int fn_index);
    AsmRec *Link(const AsmRec &work, CodeFunction51 &fn, int fn_index);
    bool DropsAsmText(const AsmRec &rec) const;
    void SizeJumps(CodeFunction51 &fn, int fn_index);
    void FinalAddressing(CodeFunction51 &fn, int fn_index);
    void EnterPseudo(AsmRec &rec, CodeFunction51 &fn, int fn_index, bool final);

    // Emission.
    void EmitRecord(AsmRec &rec, const CodeFunction51 &fn, int fn_index);
    void EmitForm(const AsmRec &rec, const Form &form, int fn_index);
    void EmitJumpMacro(const AsmRec &rec, int fn_index);
    void EmitField(const AsmRec &rec, const Field &field, uint8_t opcode, int fn_index);
    uint8_t FixupType(const AsmOperand &op, const Field &field) const;
    void PutZeros(int count);
    uint8_t RelativeSpan(const AsmOperand &target, uint32_t end);
    uint16_t RelativeSpan16(const AsmOperand &target, uint32_t end);
    void PutByte(uint8_t b);
    void PutFixed(uint16_t value, const CodeFixup51 &fixup);
    void ListAndAdvance(const AsmRec &rec);

    EncodeTarget51 target_;
    std::vector<LabelSlot> labels_;                       // by label number
    std::unordered_map<const Symbol *, LabelSlot> named_; // named labels by symbol
    uint32_t stamp_ = 0;
    int32_t delta_ = 0; // size change of the current sizing round so far
    uint32_t location_ = 0;
    uint8_t bank_ = 0;
    uint8_t bankMask_ = 0;
    bool absRegisters_ = false;
    bool afterPop_ = false;            // the last instruction appended was a POP (FIXPOP)
    bool report_ = false;              // selection errors are reported (once, in pass 1)
    std::vector<uint16_t> fnSegments_; // code segment by function index

    // Emission state.
    ObjectSink51 *sink_ = nullptr;
    const char *emittedName_ = ""; // the function being emitted, for its errors
    uint16_t segment_ = 0;
    uint8_t bytes_[8] = {};
    int byteCount_ = 0;
    char mark_ = ' ';
};
