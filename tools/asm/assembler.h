// The assembler for the source dialect that tamsk writes with SRC and that the run-time sources
// are written in: one module per source file, read in one pass that defines the symbols and sizes
// every instruction through the compiler's encoder, then a second pass that resolves every
// operand, checks its range and emits the object module through the encoder and the module
// writer.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "asm/asm_diagnostics.h"
#include "asm/asm_lexer.h"
#include "base/records.h"
#include "objout/omf51_encoder.h"
#include "omf51_format.h"
#include "target/asm_rec.h"

namespace asm51 {

// Memory classes of segments and symbols: the object module's memory types (omf51_format.h).
enum MemClass : uint8_t {
    MC_CODE = omf51::MT_CODE,
    MC_XDATA = omf51::MT_XDATA,
    MC_DATA = omf51::MT_DATA,
    MC_IDATA = omf51::MT_IDATA,
    MC_BIT = omf51::MT_BIT,
    MC_NUMBER = omf51::MT_NUMBER
};

// Relocation types of a segment definition (the format's).
enum Reloc : uint8_t {
    RL_ABSOLUTE = omf51::kRelocAbsolute,
    RL_UNIT = omf51::kRelocUnit,
    RL_BITADDRESSABLE = omf51::kRelocBitAddressable,
    RL_INPAGE = omf51::kRelocInpage,
    RL_INBLOCK = omf51::kRelocInblock,
    RL_PAGE = omf51::kRelocPage
};

// A value: a number, or an offset from a segment's start or from an external. `select` is HIGH
// or LOW applied to a relocatable value (a fixup that takes one byte of the address).
struct Value {
    enum Base : uint8_t { Absolute, Segment, External };
    enum Select : uint8_t { Whole, High, Low };
    int32_t num = 0;
    Base base = Absolute;
    Select select = Whole;
    uint16_t index = 0;        // segment or external number
    bool known = true;         // false while a name in it is not yet defined (first pass)
    bool convertedBit = false; // bit of a byte in a bit-addressable segment
};

struct SegmentInfo {
    std::string name;
    MemClass memClass = MC_CODE;
    uint8_t reloc = RL_UNIT;
    bool overlayable = false;
    bool absolute = false;
    uint32_t base = 0;     // start address of an absolute segment
    uint32_t location = 0; // location counter (offset from the segment's start)
    uint32_t size = 0;     // highest location reached
    int piece = -1;        // code piece being filled, -1 when the next code starts a new one
};

struct SymbolInfo {
    enum Kind : uint8_t { Label, Equate, Set, SegmentName, ExternalName };
    Kind kind = Label;
    MemClass memClass = MC_NUMBER;
    Value value;
    int line = 0;
    bool isPublic = false;
    int publicLine = 0;
};

struct ExternalInfo {
    std::string name;
    MemClass memClass;
};

// The bit-addressable bytes: 20H..2FH of the internal RAM, and the SFRs at multiples of 8.
constexpr int32_t kBitAreaFirst = 0x20, kBitAreaLast = 0x2F, kSfrFirst = 0x80, kSfrLast = 0xFF;
constexpr int32_t kBitsPerByte = 8;
constexpr int32_t kTrue = 0xFFFF; // what a relation and a command-line SET give for true
constexpr int32_t kLastBank = 3;  // register banks 0..3

// Width of an operand's field, for the range checks of the second pass.
enum FieldWidth : uint8_t { FW_BYTE, FW_IMM8, FW_IMM16, FW_ADDR16, FW_REL };

struct Options {
    uint8_t romModel = ROM_LARGE;
    std::string objectFile;  // empty: the source's base name with ".OBJ" in the current folder
    std::string listingFile; // empty: the source's base name with ".LST" in the current folder
    bool listing = true;     // NOPRINT: none
};

class Assembler {
  public:
    Assembler(std::string sourceName, const Options &options);
    // Assembles the text; true when no error was reported. The object module is written only
    // then.
    bool Run(const std::string &text);
    Diagnostics &Diags() { return diags_; }
    // The files the run writes: the given names, or the source's base name with .OBJ and .LST.
    std::string ObjectName() const { return OutputName(options_.objectFile, ".OBJ"); }
    std::string ListingName() const { return OutputName(options_.listingFile, ".LST"); }
    // A name that SET(...) on the command line defines (value 0FFFFH, for conditions).
    void DefineSetSymbol(const std::string &name);
    const std::string &ModuleName() const { return moduleName_; }

    // What the module writer reads.
    const std::vector<SegmentInfo> &Segments() const { return segments_; }
    const std::vector<ExternalInfo> &Externals() const { return externals_; }
    const std::unordered_map<std::string, SymbolInfo> &Symbols() const { return symbols_; }
    const std::vector<std::string> &PublicOrder() const { return publicOrder_; }

  private:
    // A stretch of code of one segment without gaps: one encoder function.
    struct Piece {
        int segment = 0;
        uint32_t start = 0; // offset in the segment
        CodeFunction51 fn;
    };
    // An operand to resolve in the second pass.
    struct PendingOperand {
        AsmRec *rec;
        uint8_t slot;
        uint8_t field; // FieldWidth
        std::vector<Token> expr;
        int line;
        uint32_t address; // of the instruction, in its segment
        int segment;
    };

    // First pass.
    void Line(int number, const std::string &text);
    // IF expression / ELSE / ENDIF: true when the line is one of them (and acted on).
    bool Conditional(const std::vector<Token> &toks);
    bool Assembling() const { return conditions_.empty() || conditions_.back().taking; }
    bool Statement(std::vector<Token> &toks, size_t pos);
    // The operands of a directive: the line's tokens and the position of the next one.
    struct Operands {
        const std::vector<Token> &toks;
        size_t pos;
        bool AtEnd() const { return toks[pos].kind == Tok::End; }
    };
    // A directive's handler: false when its operands do not have its form (a syntax error).
    using DirectiveHandler = bool (Assembler::*)(const std::string &word, Operands &ops);
    static DirectiveHandler FindDirective(const std::string &word);
    static size_t OperandEnd(const std::vector<Token> &toks, size_t pos);
    bool InSegment(); // reports a statement outside any segment
    bool SegmentDefinition(const std::string &name, Operands &ops);
    bool ValueDefinition(const std::string &word, const std::string &name, Operands &ops);
    bool NameDirective(const std::string &word, Operands &ops);
    bool EndDirective(const std::string &word, Operands &ops);
    bool RsegDirective(const std::string &word, Operands &ops);
    bool AbsoluteSegmentDirective(const std::string &word, Operands &ops);
    bool ExternDirective(const std::string &word, Operands &ops);
    bool PublicDirective(const std::string &word, Operands &ops);
    bool UsingDirective(const std::string &word, Operands &ops);
    bool OrgDirective(const std::string &word, Operands &ops);
    bool ReserveDirective(const std::string &word, Operands &ops);
    bool DataDirective(const std::string &word, Operands &ops);
    bool Instruction(const std::string &word, std::vector<Token> &toks, size_t pos);
    void DefineLabel(const std::string &name);
    void DefineSymbol(const std::string &name, SymbolInfo info);
    int AddSegment(const SegmentInfo &seg);
    int NewAbsoluteSegment(MemClass cls, uint32_t address);
    void Reserve(uint32_t count);
    void AppendData(uint8_t mnemonic, const std::vector<Token> &expr);
    AsmRec *AppendRecord(const AsmRec &work);
    Piece &CodePiece();

    // Expressions.
    Value Expression(const std::vector<Token> &toks, size_t &pos, int line);
    Value Binary(const std::vector<Token> &toks, size_t &pos, int line, int level);
    Value Unary(const std::vector<Token> &toks, size_t &pos, int line);
    Value Primary(const std::vector<Token> &toks, size_t &pos, int line);
    Value Combine(const std::string &op, Value a, Value b, int line);
    Value BitSelect(Value byte, Value bit, int line);
    bool AbsoluteNumber(const std::vector<Token> &toks, size_t &pos, int32_t &out);

    // Second pass and output.
    void Resolve(PendingOperand &p);
    bool WriteObject();
    // $MODEL(name[,FLOAT]): the source is a compiler's module of that memory model; false for a
    // line of another form.
    bool ModelControl(const std::vector<Token> &toks);
    // The listing: every source line with its location and the bytes it assembled to, the
    // diagnostics below their lines, and the closing count.
    void WriteListing(const std::string &text);
    std::string OutputName(const std::string &given, const char *extension) const;

    Diagnostics diags_;
    Options options_;
    Omf51Encoder encoder_;
    std::string moduleName_;
    // The model byte of a compiler's module ($MODEL), which the header then carries with the
    // compiler's translator id, so that the linker treats the module as the object module the
    // compiler would have written (its run-time library, overlaying its local data); 0 for an
    // assembler module.
    uint8_t compilerModel_ = 0;
    std::unordered_map<std::string, SymbolInfo> symbols_;
    std::vector<std::string> publicOrder_;
    std::vector<SegmentInfo> segments_;
    std::deque<SegRec> segRecords_; // what the encoder reads of them, through SegmentTable
    std::vector<ExternalInfo> externals_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::vector<PendingOperand> pending_;
    // By source line: the location counter at its start and the bytes it assembled to.
    struct ListLine {
        int segment = -1;
        uint32_t location = 0;
        std::string bytes; // hexadecimal
    };
    std::vector<ListLine> listing_;
    std::unordered_map<const AsmRec *, int> lineOf_; // source line of each instruction record
    int current_ = -1;                               // segment in use
    uint8_t bank_ = 0;                               // register bank of the last USING
    uint8_t usedBanks_ = 0;                          // bit n: bank n is used (USING, or a register used under it)
    int line_ = 0;
    uint32_t dollar_ = 0; // the location '$' stands for in the expression being evaluated
    int dollarSegment_ = -1;
    bool ended_ = false;
    // The open IFs, outermost first.
    struct Condition {
        bool outer;  // the lines around the IF are assembled
        bool taking; // the lines of the branch being read are assembled
        bool inElse;
        int line;
    };
    std::vector<Condition> conditions_;
    bool quiet_ = false; // a trial evaluation: no diagnostics
    friend class ObjectWriter;
};

} // namespace asm51
