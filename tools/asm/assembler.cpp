/*
 * Turns a source text into an object module in two passes. Run hands each line to Line, which
 * deals with control lines and conditionals and passes the rest to Statement; that defines symbols
 * and segments, or appends records to code pieces. Operand expressions may name later symbols, so
 * they wait in pending_ until Resolve fills them into their records after the last line.
 * WriteObject runs only when nothing was reported as an error. The handlers share the current
 * segment, its location and the register bank, so lines must arrive in source order.
 */
#include "asm/assembler.h"

#include <cstring>

#include "base/diagnostics.h"
#include "module/segments.h"
#include "objout/omf51_encoder.h"
#include "objout/operand_text.h"

namespace asm51 {

namespace {

// The module's segments and externals, within the ids a reader takes (omf51::kMaxId).
constexpr uint32_t kMaxModuleSegments = omf51::kMaxId;
constexpr uint32_t kMaxExternals = omf51::kMaxId;
// One more than the highest 16-bit offset: a location may reach this value after the last byte,
// but ORG may not set it.
constexpr int32_t kSegmentLimit = 65536;

// The 8051's special-function registers and bits. The compiler writes its named registers (ACC,
// B, PSW, DPL, DPH, OV, F0, EA and those of the larger cores' units: MD0, DPSEL, ...) by name
// even in a source that says $NOMOD51: those stay, at the addresses the compiler's encoder gives
// them; $NOMOD51 removes the others.
struct Predefined {
    const char *name;
    MemClass cls;
    uint16_t value;
};
// The constructor enters these rows and $NOMOD51 erases them again by name. A core register's name
// must therefore not be added here, or the control would remove that register too.
constexpr Predefined kPredefined[] = {
    {"P0", MC_DATA, 0x80},   {"SP", MC_DATA, 0x81},  {"PCON", MC_DATA, 0x87}, {"TCON", MC_DATA, 0x88},
    {"TMOD", MC_DATA, 0x89}, {"TL0", MC_DATA, 0x8A}, {"TL1", MC_DATA, 0x8B},  {"TH0", MC_DATA, 0x8C},
    {"TH1", MC_DATA, 0x8D},  {"P1", MC_DATA, 0x90},  {"SCON", MC_DATA, 0x98}, {"SBUF", MC_DATA, 0x99},
    {"P2", MC_DATA, 0xA0},   {"IE", MC_DATA, 0xA8},  {"P3", MC_DATA, 0xB0},   {"IP", MC_DATA, 0xB8},
    {"IT0", MC_BIT, 0x88},   {"IE0", MC_BIT, 0x89},  {"IT1", MC_BIT, 0x8A},   {"IE1", MC_BIT, 0x8B},
    {"TR0", MC_BIT, 0x8C},   {"TF0", MC_BIT, 0x8D},  {"TR1", MC_BIT, 0x8E},   {"TF1", MC_BIT, 0x8F},
    {"RI", MC_BIT, 0x98},    {"TI", MC_BIT, 0x99},   {"RB8", MC_BIT, 0x9A},   {"TB8", MC_BIT, 0x9B},
    {"REN", MC_BIT, 0x9C},   {"SM2", MC_BIT, 0x9D},  {"SM1", MC_BIT, 0x9E},   {"SM0", MC_BIT, 0x9F},
    {"EX0", MC_BIT, 0xA8},   {"ET0", MC_BIT, 0xA9},  {"EX1", MC_BIT, 0xAA},   {"ET1", MC_BIT, 0xAB},
    {"ES", MC_BIT, 0xAC},    {"PX0", MC_BIT, 0xB8},  {"PT0", MC_BIT, 0xB9},   {"PX1", MC_BIT, 0xBA},
    {"PT1", MC_BIT, 0xBB},   {"PS", MC_BIT, 0xBC},   {"P", MC_BIT, 0xD0},     {"RS0", MC_BIT, 0xD3},
    {"RS1", MC_BIT, 0xD4},   {"AC", MC_BIT, 0xD6},   {"CY", MC_BIT, 0xD7},
};

// The compiler's named registers that are bits; the others are bytes.
bool IsBitRegisterKind(uint8_t kind) { return kind == OK_OV || kind == OK_F0 || kind == OK_EA; }

// The compiler's named registers by name, as predefined symbols.
const std::unordered_map<std::string, SymbolInfo> &CoreRegisters() {
    // Built once, on first use. The constructor copies it into symbols_, so what a source
    // redefines does not change this table.
    static const std::unordered_map<std::string, SymbolInfo> kCore = [] {
        std::unordered_map<std::string, SymbolInfo> core;
        for (const auto &[name, kind] : NamedSfrKinds()) {
            SymbolInfo s;
            s.kind = SymbolInfo::Equate;
            s.memClass = IsBitRegisterKind(kind) ? MC_BIT : MC_DATA;
            s.value.num = NamedRegisterAddress(kind);
            core.emplace(name, s);
        }
        return core;
    }();
    return kCore;
}

// Asks the fixed table and not symbols_, so the answer stays the same after the source has
// redefined the name.
bool IsCoreRegister(const std::string &name) { return CoreRegisters().count(name) != 0; }

struct ClassWord {
    const char *word;
    MemClass cls;
};
constexpr ClassWord kClassWords[] = {{"CODE", MC_CODE},   {"XDATA", MC_XDATA}, {"DATA", MC_DATA},
                                     {"IDATA", MC_IDATA}, {"BIT", MC_BIT},     {"NUMBER", MC_NUMBER}};

// cls is written only on a match, so a caller's preset value survives a word that is no class.
bool ClassOf(const std::string &word, MemClass &cls) {
    for (const ClassWord &c : kClassWords)
        if (word == c.word) {
            cls = c.cls;
            return true;
        }
    return false;
}

// Absolute-segment words (CSEG AT ...) by class.
bool AbsoluteSegmentClass(const std::string &word, MemClass &cls) {
    static constexpr ClassWord kWords[] = {
        {"CSEG", MC_CODE}, {"XSEG", MC_XDATA}, {"DSEG", MC_DATA}, {"ISEG", MC_IDATA}, {"BSEG", MC_BIT}};
    for (const ClassWord &c : kWords)
        if (word == c.word) {
            cls = c.cls;
            return true;
        }
    return false;
}

// The mnemonic number of an 8051 instruction name, from the encoder's own table.
uint8_t LookupMnemonic(const std::string &word) {
    // Names in the table are padded with blanks, which are cut off before comparing. Lengths must
    // agree as well, so MOV does not match the row of MOVC. Rows outside the 8051 group are passed
    // over.
    if (word.size() >= kMnemonicWidth) return kMnemonicNone;
    for (int m = 0; m < kMnemonicCount; ++m) {
        if (kInstructionTable[m].group != kGroup8051) continue;
        const char *entry = kInstructionTable[m].name;
        size_t n = std::strlen(entry);
        while (n > 0 && entry[n - 1] == ' ') --n;
        if (word.size() == n && word.compare(0, n, entry, n) == 0) return static_cast<uint8_t>(m);
    }
    return kMnemonicNone;
}

// Operands the encoder would take although the instruction has no such form: a count other than
// its operand forms' (the instruction table's), a single-form instruction with another operand (the
// encoder picks its opcode by mnemonic alone), and a complemented bit anywhere but in ANL C and
// ORL C.
bool OperandsFit(uint8_t m, const AsmRec &rec, int count) {
    const OperandShape &shape = ShapeOf(m);
    // The operand a single-form instruction insists on, or OK_NONE when the instruction table
    // names none and the encoder is left to judge the kinds.
    const uint8_t only = shape.only == kOperandA ? OK_A : shape.only == kOperandAB ? OK_AB : OK_NONE;
    if (count != shape.count || (only != OK_NONE && rec.op[0].kind != only)) return false;
    for (int slot = 0; slot < count; ++slot)
        if (rec.op[slot].kind == OK_NOT_BIT &&
            !(slot == 1 && FormsOf(m) == kFormsLogicWithBit && rec.op[0].kind == OK_C))
            return false;
    return true;
}

// A register operand by name, OK_NONE when the name is not one.
uint8_t RegisterKind(const std::string &name) {
    if (name == "A") return OK_A;
    if (name == "C") return OK_C;
    if (name == "AB") return OK_AB;
    if (name == "DPTR") return OK_DPTR;
    // The digit is added to the first kind, so the kinds of R0..R7, and below of AR0..AR7, must be
    // numbered in sequence: R3 is OK_R0 + 3.
    if (name.size() == 2 && name[0] == 'R' && name[1] >= '0' && name[1] <= '7') return OK_R0 + (name[1] - '0');
    if (name.size() == 3 && name[0] == 'A' && name[1] == 'R' && name[2] >= '0' && name[2] <= '7')
        return OK_AR0 + (name[2] - '0');
    return OK_NONE;
}

} // namespace

// The module name starts as the source's base name up to its first dot, in upper case, so
// src/main.a51 gives MAIN; a NAME directive replaces it.
Assembler::Assembler(std::string sourceName, const Options &options)
    : diags_(sourceName), options_(options), encoder_(EncodeTarget51{options.romModel, false, false}) {
    std::string base = sourceName;
    if (size_t slash = base.find_last_of("/\\"); slash != std::string::npos) base = base.substr(slash + 1);
    if (size_t dot = base.find('.'); dot != std::string::npos) base.resize(dot);
    for (char &c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    moduleName_ = base;
    symbols_ = CoreRegisters();
    for (const Predefined &p : kPredefined) {
        SymbolInfo s;
        s.kind = SymbolInfo::Equate;
        s.memClass = p.cls;
        s.value.num = p.value;
        // emplace leaves an existing entry alone, so a core register entered just before would win
        // over a row of the same name.
        symbols_.emplace(p.name, s);
    }
}

// Writes the entry directly, without the duplicate check of DefineSymbol. The kind Set lets the
// source give the name a new value with SET.
void Assembler::DefineSetSymbol(const std::string &name) {
    SymbolInfo s;
    s.kind = SymbolInfo::Set;
    s.value.num = kTrue;
    symbols_[name] = s;
}

// Lines are numbered from 1 and reading stops after END. The steps that follow depend on their
// order: pieces are closed and sized, pending operands are resolved against the full symbol table,
// publics are checked, and only then is the object written.
bool Assembler::Run(const std::string &text) {
    size_t start = 0;
    int number = 0;
    while (start <= text.size() && !ended_) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (end == text.size() && line.empty()) break; // the text ended with its last line
        Line(++number, line);
        start = end + 1;
    }
    // With several IFs still open only the innermost is reported, at the line where it stands.
    if (!conditions_.empty()) diags_.Report(D_UNPAIRED_IF, conditions_.back().line, "IF");
    if (!ended_) diags_.Report(D_NO_END, number);
    // Sizes are final: the second pass resolves every operand against the defined symbols.
    ReportingOn = false;
    // Each piece was opened with an ENTER record by CodePiece and gets its LEAVE here. Sizing has
    // to come before Resolve, which uses the record's size to measure relative jumps.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        AsmRec leave{};
        leave.mnemonic = MN_LEAVE;
        encoder_.Append(leave, pieces_[i]->fn, static_cast<int>(i));
        encoder_.SizeFunction(pieces_[i]->fn, static_cast<int>(i));
    }
    ReportingOn = true;
    for (PendingOperand &p : pending_) Resolve(p);
    for (const std::string &name : publicOrder_) {
        const SymbolInfo &sym = symbols_.at(name);
        // A public name must be defined in this module: an external, or a placeholder that no
        // definition filled, is reported at the line of its PUBLIC.
        if (sym.kind == SymbolInfo::ExternalName || (sym.kind == SymbolInfo::Label && sym.line == 0))
            diags_.Report(D_UNDEFINED_SYMBOL, sym.publicLine, name);
    }
    // The listing comes second because WriteObject fills in its object bytes. It is written after
    // errors too, with the reports beside their lines.
    const bool written = diags_.Errors() == 0 && WriteObject();
    if (options_.listing) WriteListing(text);
    return written;
}

// ---------------------------------------------------------------------------------------------
// First pass: statements
// ---------------------------------------------------------------------------------------------

void Assembler::Line(int number, const std::string &text) {
    line_ = number;
    if (listing_.size() <= static_cast<size_t>(number)) listing_.resize(number + 1);
    // Taken before the statement moves the location, so the listing shows where the line's bytes
    // begin.
    if (current_ >= 0) listing_[number] = ListLine{current_, segments_[current_].location, {}};
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    if (text[first] == '$') { // a control line
        if (!Assembling()) return;
        std::vector<Token> toks = Tokenize(std::string_view(text).substr(first + 1));
        if (toks[0].kind == Tok::Name && toks[0].text == "NOMOD51") {
            for (const Predefined &p : kPredefined) symbols_.erase(p.name);
        } else if (toks[0].kind == Tok::Name && toks[0].text == "MODEL") {
            if (!ModelControl(toks)) diags_.Report(D_SYNTAX, number);
        } else {
            diags_.Report(D_IGNORED_CONTROL, number, toks[0].text);
        }
        return;
    }
    std::vector<Token> toks = Tokenize(text);
    // '$' is the location at the start of the statement, so the value must be taken before
    // anything on the line is placed.
    dollar_ = current_ >= 0 ? segments_[current_].location : 0;
    dollarSegment_ = current_;
    // Conditional has to see the lines of skipped branches too, or nested IF and ENDIF would no
    // longer pair. The test for bad tokens comes later, so skipped text may hold characters the
    // dialect lacks.
    if (Conditional(toks) || !Assembling()) return;
    // A bad token is the last before the end.
    if (toks.size() > 1 && toks[toks.size() - 2].kind == Tok::Bad) {
        const std::string &bad = toks[toks.size() - 2].text;
        // A lone quote at the end of a line leaves an empty text; bad[0] is then the string's
        // closing null, which is no digit, and the line is a syntax error.
        diags_.Report(std::isdigit(static_cast<unsigned char>(bad[0])) ? D_BAD_NUMBER : D_SYNTAX, number, bad);
        return;
    }
    if (!Statement(toks, 0)) diags_.Report(D_SYNTAX, number);
}

bool Assembler::ModelControl(const std::vector<Token> &toks) {
    // MODEL ( name [, FLOAT] ) and the end of the line.
    if (toks.size() < 5 || !IsPunct(toks[1], '(') || toks[2].kind != Tok::Name) return false;
    // 0 stands for "no such model", which relies on the model numbers starting above it. The
    // member is set only after the closing parenthesis has been checked, so a malformed control
    // changes nothing.
    uint8_t model = 0;
    for (uint8_t m = omf51::kFirstModel; m < omf51::kFirstModel + omf51::kModelCount; ++m)
        if (toks[2].text == omf51::ModelName(m)) model = m;
    if (model == 0) return false;
    size_t pos = 3;
    if (IsPunct(toks[pos], ',')) {
        if (toks[pos + 1].kind != Tok::Name || toks[pos + 1].text != "FLOAT") return false;
        model |= omf51::kModelFloat;
        pos += 2;
    }
    if (pos + 1 >= toks.size() || !IsPunct(toks[pos], ')') || toks[pos + 1].kind != Tok::End) return false;
    // A value other than 0 also makes WriteObject name the compiler as translator in the module
    // header.
    compilerModel_ = model;
    return true;
}

// A branch is assembled when its IF's number is not 0 (ELSE: when it is 0) and the lines around
// the IF are assembled. The number must be known where the IF stands.
bool Assembler::Conditional(const std::vector<Token> &toks) {
    if (toks[0].kind != Tok::Name) return false;
    const std::string &word = toks[0].text;
    if (word == "IF") {
        // An IF in a skipped branch is pushed as well, so that its ENDIF closes it and not the
        // outer one. Its expression is not evaluated, so names undefined there are not reported.
        Condition c{Assembling(), false, false, line_};
        size_t pos = 1;
        int32_t number = 0;
        if (c.outer && AbsoluteNumber(toks, pos, number)) {
            if (toks[pos].kind == Tok::End)
                c.taking = number != 0;
            else
                diags_.Report(D_SYNTAX, line_);
        }
        conditions_.push_back(c);
    } else if (word == "ELSE" || word == "ENDIF") {
        if (toks[1].kind != Tok::End) {
            diags_.Report(D_SYNTAX, line_);
        } else if (conditions_.empty() || (word == "ELSE" && conditions_.back().inElse)) {
            diags_.Report(D_UNPAIRED_IF, line_, word);
        } else if (word == "ELSE") {
            Condition &c = conditions_.back();
            // Inside a skipped branch outer is false, so neither half is assembled. After an IF
            // whose number could not be evaluated taking is still false, and the ELSE half is
            // assembled.
            c.taking = c.outer && !c.taking;
            c.inElse = true;
        } else {
            conditions_.pop_back();
        }
    } else {
        // False only means that the line is no conditional. A faulty one returns true after its
        // report, so Line does not go on to treat it as a statement.
        return false;
    }
    return true;
}

// label: [statement] | name definition operands | directive operands | instruction operands
bool Assembler::Statement(std::vector<Token> &toks, size_t pos) {
    // False tells Line to report a syntax error; true means done, or already reported. The
    // handlers called from here keep the same rule, which gives a faulty statement one report
    // instead of two.
    if (toks[pos].kind == Tok::End) return true;
    if (toks[pos].kind != Tok::Name) return false;
    if (IsPunct(toks[pos + 1], ':')) {
        DefineLabel(toks[pos].text);
        // The rest is a statement of its own, so a label may stand alone or be followed by another
        // label.
        return Statement(toks, pos + 2);
    }
    Operands ops{toks, pos + 2};
    // "name SEGMENT ...", "name EQU ...", "name DATA ..." and "name = ..." name their definition first.
    if (IsPunct(toks[pos + 1], '=')) return ValueDefinition("EQU", toks[pos].text, ops);
    if (toks[pos + 1].kind == Tok::Name) {
        const std::string &word = toks[pos + 1].text;
        if (word == "SEGMENT") return SegmentDefinition(toks[pos].text, ops);
        MemClass cls = MC_NUMBER;
        if (word == "EQU" || word == "SET" || ClassOf(word, cls)) {
            // "EXTRN CODE (...)" starts with a directive, not with a name.
            if (!FindDirective(toks[pos].text)) return ValueDefinition(word, toks[pos].text, ops);
        }
    }
    // For a directive the operands start right after its word, one token earlier than for a
    // definition that begins with a name.
    ops.pos = pos + 1;
    if (const DirectiveHandler handler = FindDirective(toks[pos].text)) return (this->*handler)(toks[pos].text, ops);
    return Instruction(toks[pos].text, toks, pos + 1);
}

void Assembler::DefineSymbol(const std::string &name, SymbolInfo info) {
    // Source lines count from 1, so a line other than 0 marks a symbol the source has defined; 0
    // marks predefined symbols and PUBLIC placeholders.
    info.line = line_;
    auto [it, fresh] = symbols_.try_emplace(name, info);
    if (fresh) return;
    SymbolInfo &old = it->second;
    // A PUBLIC before the definition leaves a placeholder; SET may be repeated; the source may
    // declare a predefined SFR itself (tamsk writes the sfr declarations of its source). A core
    // register stays a register: a label, segment or external of its name would silently turn
    // every instruction that names the register into one on the new symbol.
    if (old.line == 0 && old.kind == SymbolInfo::Equate && (info.kind == SymbolInfo::Equate || !IsCoreRegister(name))) {
        old = info;
    } else if (old.kind == SymbolInfo::Label && old.line == 0) {
        // The name is already in publicOrder_. Keeping the mark stops a later PUBLIC from listing
        // it twice, and the line is needed for reports.
        info.isPublic = old.isPublic;
        info.publicLine = old.publicLine;
        old = info;
    } else if (old.kind == SymbolInfo::Set && info.kind == SymbolInfo::Set) {
        old = info;
    } else {
        diags_.Report(D_DUPLICATE_SYMBOL, line_, name);
    }
}

void Assembler::DefineLabel(const std::string &name) {
    if (current_ < 0) {
        diags_.Report(D_NO_SEGMENT, line_, name);
        return;
    }
    const SegmentInfo &seg = segments_[current_];
    SymbolInfo s;
    s.kind = SymbolInfo::Label;
    s.memClass = seg.memClass;
    // In an absolute segment a label is a plain number: base 100H and location 5 give 105H.
    // Elsewhere it is an offset that keeps its segment, for the linker to place.
    if (seg.absolute) {
        s.value.num = static_cast<int32_t>(seg.base + seg.location);
    } else {
        s.value.base = Value::Segment;
        s.value.index = static_cast<uint16_t>(current_);
        s.value.num = static_cast<int32_t>(seg.location);
    }
    DefineSymbol(name, s);
}

// Each call makes a new nameless segment, even for an address used before. The result is -1 when
// AddSegment has reported the limit.
int Assembler::NewAbsoluteSegment(MemClass cls, uint32_t address) {
    SegmentInfo seg;
    seg.memClass = cls;
    seg.reloc = RL_ABSOLUTE;
    seg.absolute = true;
    seg.base = address;
    return AddSegment(seg);
}

// The encoder looks a segment reference up in the compiler's segment table (a bit in a
// bit-addressable segment takes the converted fixup): the assembler's segments are entered there
// under their own numbers.
int Assembler::AddSegment(const SegmentInfo &seg) {
    if (segments_.size() >= kMaxModuleSegments) {
        diags_.Report(D_TOO_MANY, line_);
        return -1;
    }
    segments_.push_back(seg);
    const int index = static_cast<int>(segments_.size()) - 1;
    SegRec &rec = segRecords_.emplace_back();
    rec.number = static_cast<uint16_t>(index);
    rec.type = seg.memClass;
    rec.reloc = seg.reloc;
    // The table holds the address of the entry in segRecords_, so that container must not move its
    // entries when it grows.
    SegmentTable[index] = &rec;
    return index;
}

// False means the reason has been reported, and out is untouched; a directive then returns true,
// so that Line adds no syntax error.
bool Assembler::AbsoluteNumber(const std::vector<Token> &toks, size_t &pos, int32_t &out) {
    const Value v = Expression(toks, pos, line_);
    if (!v.known) return false;
    if (v.base != Value::Absolute || v.select != Value::Whole) {
        diags_.Report(D_NOT_ABSOLUTE, line_);
        return false;
    }
    out = v.num;
    return true;
}

// Words are compared in the upper case Tokenize gives them. The handler receives the word as well,
// which is how DB and DW, DS and DBIT, or the five absolute segment words share one handler.
Assembler::DirectiveHandler Assembler::FindDirective(const std::string &word) {
    struct Row {
        const char *word;
        DirectiveHandler handler;
    };
    static const Row kDirectives[] = {
        {"NAME", &Assembler::NameDirective},
        {"END", &Assembler::EndDirective},
        {"RSEG", &Assembler::RsegDirective},
        {"CSEG", &Assembler::AbsoluteSegmentDirective},
        {"XSEG", &Assembler::AbsoluteSegmentDirective},
        {"DSEG", &Assembler::AbsoluteSegmentDirective},
        {"ISEG", &Assembler::AbsoluteSegmentDirective},
        {"BSEG", &Assembler::AbsoluteSegmentDirective},
        {"EXTRN", &Assembler::ExternDirective},
        {"EXTERN", &Assembler::ExternDirective},
        {"PUBLIC", &Assembler::PublicDirective},
        {"USING", &Assembler::UsingDirective},
        {"ORG", &Assembler::OrgDirective},
        {"DS", &Assembler::ReserveDirective},
        {"DBIT", &Assembler::ReserveDirective},
        {"DB", &Assembler::DataDirective},
        {"DW", &Assembler::DataDirective},
    };
    for (const Row &row : kDirectives)
        if (word == row.word) return row.handler;
    return nullptr;
}

bool Assembler::InSegment() {
    if (current_ >= 0) return true;
    diags_.Report(D_NO_SEGMENT, line_);
    return false;
}

// The end of an operand: the next comma outside parentheses, or the end of the line.
size_t Assembler::OperandEnd(const std::vector<Token> &toks, size_t pos) {
    int depth = 0;
    while (toks[pos].kind != Tok::End && !(depth == 0 && IsPunct(toks[pos], ','))) {
        if (IsPunct(toks[pos], '(')) ++depth;
        if (IsPunct(toks[pos], ')')) --depth;
        ++pos;
    }
    return pos;
}

bool Assembler::SegmentDefinition(const std::string &name, Operands &ops) {
    const std::vector<Token> &toks = ops.toks;
    size_t &pos = ops.pos;
    SegmentInfo seg;
    seg.name = name;
    // NUMBER is a class for symbols but names no memory, so it cannot have a segment.
    if (toks[pos].kind != Tok::Name || !ClassOf(toks[pos].text, seg.memClass) || seg.memClass == MC_NUMBER)
        return false;
    ++pos;
    while (toks[pos].kind == Tok::Name) {
        const std::string &w = toks[pos++].text;
        if (w == "BITADDRESSABLE") {
            seg.reloc = RL_BITADDRESSABLE;
        } else if (w == "INPAGE") {
            seg.reloc = RL_INPAGE;
        } else if (w == "INBLOCK") {
            seg.reloc = RL_INBLOCK;
        } else if (w == "PAGE") {
            seg.reloc = RL_PAGE;
        } else if (w == "UNIT") {
            seg.reloc = RL_UNIT;
        } else if (w == "OVERLAYABLE") {
            seg.overlayable = true;
        } else if (w == "AT") {
            int32_t at = 0;
            if (!AbsoluteNumber(toks, pos, at)) return true;
            seg.absolute = true;
            seg.reloc = RL_ABSOLUTE;
            seg.base = static_cast<uint32_t>(at);
        } else if (w == "INSEG") {
            // The segment is still defined after the report, so the RSEG and the labels that use
            // it do not cause further errors.
            diags_.Report(D_UNSUPPORTED, line_, w);
        } else {
            return false;
        }
    }
    if (!ops.AtEnd()) return false;
    // Nothing is entered before the whole line has been accepted; a rejected line leaves neither a
    // segment nor a symbol behind.
    const int index = AddSegment(seg);
    if (index < 0) return true;
    SymbolInfo s;
    s.kind = SymbolInfo::SegmentName;
    s.memClass = seg.memClass;
    s.value.index = static_cast<uint16_t>(index);
    DefineSymbol(name, s);
    return true;
}

// name EQU|SET|CODE|XDATA|DATA|IDATA|BIT|NUMBER expression
bool Assembler::ValueDefinition(const std::string &word, const std::string &name, Operands &ops) {
    // Evaluated at once and not in the second pass, so every name in the expression must be
    // defined above this line. The value may be relocatable: LAB+2 keeps the segment of LAB.
    Value v = Expression(ops.toks, ops.pos, line_);
    if (!ops.AtEnd()) return false;
    if (!v.known) return true;
    SymbolInfo s;
    s.kind = word == "SET" ? SymbolInfo::Set : SymbolInfo::Equate;
    s.memClass = MC_NUMBER;
    if (word != "EQU" && word != "SET") ClassOf(word, s.memClass);
    s.value = v;
    DefineSymbol(name, s);
    return true;
}

bool Assembler::NameDirective(const std::string &, Operands &ops) {
    if (ops.toks[ops.pos].kind != Tok::Name || ops.toks[ops.pos + 1].kind != Tok::End) return false;
    moduleName_ = ops.toks[ops.pos].text;
    return true;
}

bool Assembler::EndDirective(const std::string &, Operands &ops) {
    // Set before the operands are checked, so an END with something after it is a syntax error but
    // not also a missing END.
    ended_ = true;
    return ops.AtEnd();
}

bool Assembler::RsegDirective(const std::string &, Operands &ops) {
    const std::vector<Token> &toks = ops.toks;
    if (toks[ops.pos].kind != Tok::Name || toks[ops.pos + 1].kind != Tok::End) return false;
    auto it = symbols_.find(toks[ops.pos].text);
    if (it == symbols_.end() || it->second.kind != SymbolInfo::SegmentName) {
        diags_.Report(D_UNDEFINED_SYMBOL, line_, toks[ops.pos].text);
        return true;
    }
    // The segment keeps its location and its open piece, so returning to it continues where it was
    // left.
    current_ = it->second.value.index;
    return true;
}

// CSEG|XSEG|DSEG|ISEG|BSEG AT address
bool Assembler::AbsoluteSegmentDirective(const std::string &word, Operands &ops) {
    MemClass cls = MC_CODE;
    AbsoluteSegmentClass(word, cls);
    if (ops.toks[ops.pos].kind != Tok::Name || ops.toks[ops.pos].text != "AT") return false;
    ++ops.pos;
    int32_t at = 0;
    if (!AbsoluteNumber(ops.toks, ops.pos, at)) return true;
    if (!ops.AtEnd()) return false;
    // The address goes into the base and the location counts from there, so code after CSEG AT
    // 100H starts at location 0.
    const int index = NewAbsoluteSegment(cls, static_cast<uint32_t>(at));
    if (index >= 0) current_ = index;
    return true;
}

// EXTRN class (name, ...) [, class (name, ...)]
bool Assembler::ExternDirective(const std::string &, Operands &ops) {
    const std::vector<Token> &toks = ops.toks;
    size_t &pos = ops.pos;
    while (true) {
        MemClass cls = MC_NUMBER;
        if (toks[pos].kind != Tok::Name || !ClassOf(toks[pos].text, cls) || !IsPunct(toks[pos + 1], '(')) return false;
        pos += 2;
        while (toks[pos].kind == Tok::Name) {
            if (externals_.size() >= kMaxExternals) {
                diags_.Report(D_TOO_MANY, line_);
                return true;
            }
            SymbolInfo s;
            s.kind = SymbolInfo::ExternalName;
            s.memClass = cls;
            s.value.base = Value::External;
            // The index is the position in externals_, which is also the number WriteObject gives
            // the external. EXTRN CODE (A, B), DATA (C) as the first such line yields 0, 1 and 2.
            s.value.index = static_cast<uint16_t>(externals_.size());
            externals_.push_back(ExternalInfo{toks[pos].text, cls});
            DefineSymbol(toks[pos].text, s);
            ++pos;
            if (!IsPunct(toks[pos], ',')) break;
            ++pos;
        }
        if (!IsPunct(toks[pos], ')')) return false;
        ++pos;
        if (ops.AtEnd()) return true;
        if (!IsPunct(toks[pos], ',')) return false;
        ++pos;
    }
}

// PUBLIC name, ...: a name not defined yet gets a placeholder that its definition fills.
bool Assembler::PublicDirective(const std::string &, Operands &ops) {
    const std::vector<Token> &toks = ops.toks;
    size_t &pos = ops.pos;
    while (toks[pos].kind == Tok::Name) {
        auto [it, fresh] = symbols_.try_emplace(toks[pos].text);
        if (fresh) it->second.line = 0;
        // A name listed twice is exported once. publicOrder_ keeps the order of the directives,
        // which the unordered symbol table could not give.
        if (!it->second.isPublic) publicOrder_.push_back(toks[pos].text);
        it->second.isPublic = true;
        it->second.publicLine = line_;
        ++pos;
        if (ops.AtEnd()) return true;
        if (!IsPunct(toks[pos], ',')) return false;
        ++pos;
    }
    return false;
}

bool Assembler::UsingDirective(const std::string &, Operands &ops) {
    int32_t bank = 0;
    if (!AbsoluteNumber(ops.toks, ops.pos, bank)) return true;
    if (!ops.AtEnd()) return false;
    if (bank < 0 || bank > kLastBank) {
        diags_.Report(D_OUT_OF_RANGE, line_);
        return true;
    }
    bank_ = static_cast<uint8_t>(bank);
    // One bit for each bank: USING 2 sets the value 4. WriteObject puts the mask into the module's
    // end record.
    usedBanks_ |= static_cast<uint8_t>(1u << bank);
    // The encoder follows the bank for AR0..AR7.
    if (current_ >= 0 && segments_[current_].memClass == MC_CODE) {
        AsmRec rec{};
        rec.mnemonic = MN_USING;
        rec.op[0].kind = OK_IMMEDIATE;
        rec.op[0].value = static_cast<uint16_t>(bank);
        AppendRecord(rec);
    }
    return true;
}

bool Assembler::OrgDirective(const std::string &, Operands &ops) {
    if (!InSegment()) return true;
    SegmentInfo &seg = segments_[current_];
    Value v = Expression(ops.toks, ops.pos, line_);
    if (!ops.AtEnd()) return false;
    if (!v.known) return true;
    if (v.base == Value::Segment && v.index == current_) v.base = Value::Absolute; // ORG $+n
    if (v.base != Value::Absolute) {
        diags_.Report(D_NOT_ABSOLUTE, line_);
        return true;
    }
    // In an absolute segment a number from the base upward is an address: with base 100H, ORG 120H
    // sets location 20H. A smaller number is taken as the location itself.
    const int64_t at = seg.absolute && v.num >= static_cast<int64_t>(seg.base) ? v.num - seg.base : v.num;
    if (at < 0 || at >= kSegmentLimit) {
        diags_.Report(D_OUT_OF_RANGE, line_);
        return true;
    }
    seg.location = static_cast<uint32_t>(at);
    // A piece holds consecutive code from its start, so a moved location needs a new one. The size
    // does not change until something is placed there.
    seg.piece = -1;
    return true;
}

// DS count (bytes), DBIT count (bits of a BIT segment)
bool Assembler::ReserveDirective(const std::string &word, Operands &ops) {
    int32_t count = 0;
    if (!AbsoluteNumber(ops.toks, ops.pos, count)) return true;
    if (!ops.AtEnd()) return false;
    if (count < 0 || count >= kSegmentLimit) {
        diags_.Report(D_OUT_OF_RANGE, line_);
        return true;
    }
    if (!InSegment()) return true;
    // Both sides are truth values: DBIT is accepted only in a BIT segment, and DS only outside
    // one.
    if ((word == "DBIT") != (segments_[current_].memClass == MC_BIT)) {
        diags_.Report(D_WRONG_SEGMENT, line_, word);
        return true;
    }
    Reserve(static_cast<uint32_t>(count));
    return true;
}

// DB items (numbers, strings, relocatable bytes), DW words: code segments only.
bool Assembler::DataDirective(const std::string &word, Operands &ops) {
    const std::vector<Token> &toks = ops.toks;
    size_t &pos = ops.pos;
    if (!InSegment()) return true;
    if (segments_[current_].memClass != MC_CODE) {
        diags_.Report(D_WRONG_SEGMENT, line_, word);
        return true;
    }
    while (true) {
        const size_t start = pos;
        // Only a string that is the whole item is split into bytes: DB 'AB',0 makes three records,
        // 41H, 42H and 0. In 'A'+1 the string is part of an expression and goes the other way.
        if (word == "DB" && toks[pos].kind == Tok::String &&
            (IsPunct(toks[pos + 1], ',') || toks[pos + 1].kind == Tok::End)) {
            for (unsigned char c : toks[pos].text) {
                Token t;
                t.kind = Tok::Number;
                t.value = c;
                t.text = std::to_string(c);
                AppendData(MN_DB, {t, Token{}});
            }
            ++pos;
        } else {
            pos = OperandEnd(toks, pos);
            // An empty item, as in DB 1,,2 or after a trailing comma, is a syntax error.
            if (pos == start) return false;
            std::vector<Token> expr(toks.begin() + start, toks.begin() + pos);
            // The item is evaluated after the line's tokens are gone, so it is copied, with an End
            // token of its own to stop the parser.
            expr.push_back(Token{});
            AppendData(word == "DB" ? MN_DB : MN_DW, expr);
        }
        if (ops.AtEnd()) return true;
        ++pos; // the comma
    }
}

void Assembler::Reserve(uint32_t count) {
    SegmentInfo &seg = segments_[current_];
    // Tested before anything changes, so a DS that does not fit leaves the segment as it was.
    if (seg.location + count > kSegmentLimit) {
        diags_.Report(D_OUT_OF_RANGE, line_);
        return;
    }
    seg.location += count;
    // The size is the highest location reached; ORG can move back, and filling a place below must
    // not shrink the segment.
    if (seg.location > seg.size) seg.size = seg.location;
    seg.piece = -1; // code after a gap starts a new piece
}

Assembler::Piece &Assembler::CodePiece() {
    SegmentInfo &seg = segments_[current_];
    // Pieces are made on demand, by the first record after the segment begins or after ORG, DS or
    // DBIT reset the index. Reserved space therefore gets no code record.
    if (seg.piece < 0) {
        auto piece = std::make_unique<Piece>();
        piece->segment = current_;
        piece->start = seg.location;
        piece->fn.name = seg.name.c_str();
        piece->fn.optimizeLevel = 0; // instructions stay as written: no jump is turned into a macro
        piece->fn.segment = seg.absolute ? 0 : static_cast<uint16_t>(kSegRefBit | current_);
        pieces_.push_back(std::move(piece));
        seg.piece = static_cast<int>(pieces_.size()) - 1;
        AsmRec enter{};
        enter.mnemonic = MN_ENTER;
        encoder_.Append(enter, pieces_.back()->fn, seg.piece);
    }
    return *pieces_[seg.piece];
}

AsmRec *Assembler::AppendRecord(const AsmRec &work) {
    Piece &piece = CodePiece();
    // The encoder's own reports stay silent: a form that matches nothing comes back with size 0
    // and is reported here with its line.
    ReportingOn = false;
    AsmRec *rec = encoder_.Append(work, piece.fn, segments_[current_].piece);
    ReportingOn = true;
    rec->line = static_cast<uint16_t>(line_);
    lineOf_[rec] = line_; // the record's line field has 16 bits; a source may be longer
    SegmentInfo &seg = segments_[current_];
    seg.location += rec->size;
    if (seg.location > seg.size) seg.size = seg.location;
    // Reaching the limit exactly is allowed, since the last byte then lies at 65535.
    if (seg.location > kSegmentLimit) diags_.Report(D_OUT_OF_RANGE, line_);
    return rec;
}

void Assembler::AppendData(uint8_t mnemonic, const std::vector<Token> &expr) {
    AsmRec work{};
    work.mnemonic = mnemonic;
    work.op[0].kind = OK_IMMEDIATE;
    // Read before AppendRecord moves the location: Resolve needs the place where the item starts,
    // for '$'.
    const uint32_t address = segments_[current_].location;
    AsmRec *rec = AppendRecord(work);
    pending_.push_back(PendingOperand{rec, 0, mnemonic == MN_DB ? FW_IMM8 : FW_IMM16, expr, line_, address, current_});
}

// Works in steps: the operands are read into kinds with the token ranges of their expressions, the
// form is checked, the encoder appends the record and so fixes its size, and the expressions are
// queued for Resolve. No operand value is needed before then, so forward references are possible.
bool Assembler::Instruction(const std::string &word, std::vector<Token> &toks, size_t pos) {
    uint8_t m = LookupMnemonic(word);
    if (m == kMnemonicNone) {
        diags_.Report(D_UNKNOWN_MNEMONIC, line_, word);
        return true;
    }
    if (!InSegment()) return true;
    if (segments_[current_].memClass != MC_CODE) {
        diags_.Report(D_WRONG_SEGMENT, line_, word);
        return true;
    }
    AsmRec work{};
    struct Expr {
        uint8_t slot;
        size_t from, to;
    };
    std::vector<Expr> exprs;
    const int relSlot = ShapeOf(m).relativeSlot; // -1: none
    int slot = 0;
    while (toks[pos].kind != Tok::End) {
        if (slot == 3) return false;
        AsmOperand &op = work.op[slot];
        const Token &t = toks[pos];
        // A register name counts only when it is the whole operand; with an operator behind it the
        // operand is read as an expression.
        if (t.kind == Tok::Name && (IsPunct(toks[pos + 1], ',') || toks[pos + 1].kind == Tok::End) &&
            RegisterKind(t.text) != OK_NONE) {
            op.kind = RegisterKind(t.text);
            ++pos;
        } else if (IsPunct(t, '@')) {
            ++pos;
            const std::string r = toks[pos].kind == Tok::Name ? toks[pos].text : "";
            if (r == "R0" || r == "R1") {
                op.kind = r == "R0" ? OK_AT_R0 : OK_AT_R1;
                ++pos;
            } else if (r == "DPTR") {
                op.kind = OK_AT_DPTR;
                ++pos;
            } else if (r == "A" && IsPunct(toks[pos + 1], '+') && toks[pos + 2].kind == Tok::Name &&
                       (toks[pos + 2].text == "DPTR" || toks[pos + 2].text == "PC")) {
                op.kind = toks[pos + 2].text == "DPTR" ? OK_AT_A_DPTR : OK_AT_A_PC;
                pos += 3;
            } else {
                diags_.Report(D_BAD_OPERAND, line_, word);
                return true;
            }
        } else {
            // An expression: immediate (#), complemented bit (/), relative target or address.
            if (IsPunct(t, '#')) {
                op.kind = OK_IMMEDIATE;
                ++pos;
            } else if (IsPunct(t, '/')) {
                op.kind = OK_NOT_BIT;
                ++pos;
            } else if (slot == relSlot) {
                op.kind = OK_RELATIVE;
            } else if (ShapeOf(m).codeAddress && slot == 0) {
                op.kind = OK_NAMED_LABEL; // a code address: resolved in the second pass
            } else {
                op.kind = OK_ABS_DIRECT;
            }
            const size_t from = pos;
            // Only the range is noted here. OperandEnd skips commas inside parentheses, so the
            // parser sees the expression in one piece.
            pos = OperandEnd(toks, pos);
            if (pos == from) return false;
            exprs.push_back(Expr{static_cast<uint8_t>(slot), from, pos});
        }
        ++slot;
        if (toks[pos].kind == Tok::End) break;
        if (!IsPunct(toks[pos], ',')) return false;
        ++pos;
        // A comma must be followed by another operand.
        if (toks[pos].kind == Tok::End) return false;
    }
    if (!OperandsFit(m, work, slot)) {
        diags_.Report(D_BAD_OPERAND, line_, word);
        return true;
    }
    // JMP and CALL to an address: the long forms (CALL follows ROM(SMALL) in the encoder).
    if (m == MN_JMP && work.op[0].kind != OK_AT_A_DPTR) m = MN_LJMP;
    // A code address known now is absolute: CALL then always takes the long form.
    for (const Expr &e : exprs) {
        if (work.op[e.slot].kind != OK_NAMED_LABEL) continue;
        size_t p = e.from;
        std::vector<Token> expr(toks.begin() + e.from, toks.begin() + e.to);
        expr.push_back(Token{});
        p = 0;
        // A name may be defined further down, so a failed trial is no error yet. The pending
        // operand is evaluated again in the second pass, which reports what is still undefined.
        quiet_ = true;
        const Value v = Expression(expr, p, line_);
        quiet_ = false;
        if (v.known && v.base == Value::Absolute) work.op[e.slot].kind = OK_ABS_DIRECT;
    }
    // The module's register banks: the bank in force wherever a register is used.
    for (int i = 0; i < slot; ++i) {
        const uint8_t kind = work.op[i].kind;
        if (kind == OK_AT_R0 || kind == OK_AT_R1 || (kind >= OK_R0 && kind < OK_R0 + 8) ||
            (kind >= OK_AR0 && kind < OK_AR0 + 8))
            usedBanks_ |= static_cast<uint8_t>(1u << bank_);
    }
    work.mnemonic = m;
    // The instruction's own start, read before the append; Resolve adds the record's size to it to
    // find where a relative jump counts from.
    const uint32_t address = segments_[current_].location;
    AsmRec *rec = AppendRecord(work);
    // Left before anything is queued, so Resolve never meets a record without an encoding.
    if (rec->size == 0) {
        diags_.Report(D_BAD_OPERAND, line_, word);
        return true;
    }
    for (const Expr &e : exprs) {
        std::vector<Token> expr(toks.begin() + e.from, toks.begin() + e.to);
        expr.push_back(Token{});
        // The field selects the range check in Resolve. A plain data or bit address must lie in
        // 0..255. MOV DPTR takes a word, so #1234H passes there, while as an 8-bit immediate it
        // would be out of range.
        uint8_t field = FW_BYTE;
        const uint8_t kind = rec->op[e.slot].kind;
        if (kind == OK_RELATIVE)
            field = FW_REL;
        else if (kind == OK_NAMED_LABEL || (kind == OK_ABS_DIRECT && ShapeOf(m).codeAddress))
            field = FW_ADDR16;
        else if (kind == OK_IMMEDIATE)
            field = (m == MN_MOV && rec->op[0].kind == OK_DPTR) ? FW_IMM16 : FW_IMM8;
        pending_.push_back(PendingOperand{rec, e.slot, field, std::move(expr), line_, address, current_});
    }
    return true;
}

} // namespace asm51
