/*
 * Turns the operands and mnemonic of an assembler record into text, in the general form or in the
 * form for the SRC file. AppendOperandList picks the operands to show and hands each to
 * AppendOperandText, which looks register kinds up by number and formats symbols, labels and
 * constants case by case. Register names depend on the target core, so the core must be chosen
 * before a name is asked for. The same name table also answers which words are printed register
 * names and which special function registers have plain names.
 */
#include "objout/operand_text.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "base/records.h"
#include "objout/src_writer.h"
#include "target/core.h"

namespace {

constexpr uint8_t kKindTableFirst = OK_A;   // first kind of the register-name table
constexpr uint8_t kKindTableLast = OK_DPTC; // its last kind

// The 8051 name of a register kind (OK_A .. OK_DPTC); "" for a kind the table leaves empty.
std::string RegisterName(uint8_t kind) {
    // The tables are indexed by the distance of a kind from the start of its group, so the order
    // of names has to follow the order of the enumeration.
    static const char *const kFirst[] = {"A",     "C",       "AB",    "DPTR",   "PC",      "@R0",   "@R1",
                                         "@DPTR", "@A+DPTR", "@A+PC", "@DPTR8", "@DPTR16", "@EPTR", "@A+EPTR"};
    static const char *const kPointer[] = {"@PR0",  "@PR1",   "@PR0+",  "@PR1+",  "@PR0+",
                                           "@PR1+", "@DPTR+", "@DPTR+", "@EPTR+", "@EPTR+R"};
    static const char *const kSfr[] = {
        "ACC",  "B",    "PSW", "DPH",   "DPL",   "OV",    "F0",    "B.7",   "/B.7",  "ARCON", "MD0",   "MD1",   "MD2",
        "MD3",  "MD4",  "MD5", "DPSEL", "ACC.0", "ACC.1", "ACC.2", "ACC.3", "ACC.4", "ACC.5", "ACC.6", "ACC.7", "EA",
        "DPL1", "DPH1", "DPS", "PSW1",  "PDN",   "AUXR1", "WMCON", "DPX",   "DPCON", "DPX1",  "DPTC"};
    static const char *const kPair[] = {"PR0", "PR1", "--", "--", "--", "DR0", "DR4", "R21"};
    // Adding a kind between OK_ACC and OK_DPTC without its name stops the build here instead of
    // shifting the names behind it.
    static_assert(sizeof kSfr / sizeof *kSfr == OK_DPTC - OK_ACC + 1);
    char text[16];
    const unsigned low = kind & 0x0F;
    // The range tests run upward and each relies on the ones before it, so they cannot be
    // reordered.
    if (kind < OK_WR0) return kind - OK_A < 14 ? kFirst[kind - OK_A] : "";
    // The low four bits number the register within its group, and word registers are named by
    // their first byte register: number 3 gives WR6. The comma expression yields the text, which
    // is copied into the returned string before the local array ends.
    if (kind < OK_R0) return std::snprintf(text, sizeof text, "WR%u", 2 * low), text;
    if (kind < OK_AT_WR0) return std::snprintf(text, sizeof text, "R%u", low), text;
    if (kind < OK_PR0) return std::snprintf(text, sizeof text, "@WR%u", 2 * low), text;
    // The 80C251 names its double-word registers DRk by their first byte register (k = 4 x the
    // kind's number: DR0, DR4, DR56 for DPTR) and reaches memory through them as @DRk.
    if (TargetCore().HasWordRegisters() && kind < OK_ACC - 2)
        return std::snprintf(text, sizeof text, kind < OK_AT_PR0 ? "DR%u" : "@DR%u", 4 * low), text;
    // Without word registers the same kinds name register pairs, and "--" marks numbers that have
    // no name.
    if (kind < OK_AT_PR0) return low < 8 ? kPair[low] : "--";
    // The MODE2 core names the generic pointer's indirection (MODE2PP's EMOV operand) @GP0.
    if (TargetCore().HasMode2() && (kind == OK_AT_PR0 || kind == OK_AT_PR0_DISP)) return "@GP0";
    if (kind < OK_AT_PR0_DISP) return low < 10 ? kPointer[low] : "--";
    // The two kinds just before OK_ACC have no name; without this test they would index kSfr below
    // its start.
    if (kind >= OK_ACC - 2) return kind < OK_ACC ? "" : kSfr[kind - OK_ACC];
    return low < 8 ? kPointer[low] : low == 0x0E ? "@DPTR" : "--";
}

// The name an operand prints (in the SRC file its SRC form), or a string constant's label for
// one without name.
std::string OperandName(const AsmOperand &op, OperandStyle style) {
    if (op.name) return style == OperandStyle::Src ? SrcNameOf(op.name) : std::string(op.name);
    char text[24];
    // A value of 3 with an offset of 1 gives "?SC_4".
    std::snprintf(text, sizeof text, "?SC_%d", op.value + op.offset);
    return text;
}

// "+0%XH" or "-0%XH" for a non-zero offset.
void AddOffset(std::string &out, int offset) {
    if (offset == 0) return;
    // The sign is printed apart from the magnitude: -5 gives "-05H" and 18 gives "+012H". The
    // leading 0 is there because an assembler number has to begin with a digit.
    AddFormatted(out, offset < 0 ? "-0%XH" : "+0%XH", static_cast<unsigned>(offset < 0 ? -offset : offset));
}

bool IsCLabel(const AsmOperand &op) { return op.symbol && op.symbol->sclass == SC_LABEL; }

// A register name of the table that is a plain name (not "@R0", "B.7", "/B.7", "--" or empty).
bool IsPlainName(const std::string &text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

// Each note brings its own leading blank, so the notes can follow any text and nothing is added
// when no flag is set.
void AppendRegisterFileNotes(std::string &out, RegisterFileNames named) {
    if (named.acc) out += " A=R11";
    if (named.b) out += " B=R10";
    if (named.dptr) out += " WORD0(DR56)=DPTR";
}

// The format must use a single unsigned argument. A piece longer than 47 characters is cut.
void AddFormatted(std::string &out, const char *format, unsigned value) {
    char piece[48];
    std::snprintf(piece, sizeof piece, format, value);
    out += piece;
}

std::vector<std::pair<std::string, uint8_t>> NamedSfrKinds() {
    std::vector<std::pair<std::string, uint8_t>> named;
    // The counter is wider than a kind, so the loop would end even if the last kind were 255.
    // Names with a dot, such as "ACC.0", are filtered out by IsPlainName.
    for (unsigned kind = OK_ACC; kind <= kKindTableLast; ++kind)
        if (std::string text = RegisterName(static_cast<uint8_t>(kind)); IsPlainName(text))
            named.emplace_back(text, static_cast<uint8_t>(kind));
    return named;
}

bool IsPrintedRegisterName(const char *name) {
    // The list is built at the first call and then kept. As RegisterName depends on the target
    // core, a call before the core is set would fix the wrong names for the rest of the run.
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        for (unsigned kind = kKindTableFirst; kind <= kKindTableLast; ++kind)
            if (std::string text = RegisterName(static_cast<uint8_t>(kind)); IsPlainName(text)) names.push_back(text);
        // AR0 to AR7 are added by hand because their kinds are not among those of the name table.
        for (unsigned n = 0; n < 8; ++n) names.push_back("AR" + std::to_string(n));
        return names;
    }();
    // Case is ignored, so "dptr" matches as well as "DPTR".
    for (const std::string &known : kNames)
        if (::strcasecmp(known.c_str(), name) == 0) return true;
    return false;
}

void AppendOperandText(std::string &out, const AsmOperand &op, uint8_t recordSize, OperandStyle style,
                       const std::string &function) {
    const bool src = style == OperandStyle::Src;
    const uint8_t kind = op.kind;
    if (kind >= kKindTableFirst && kind <= kKindTableLast) {
        out += RegisterName(kind);
        // Kinds with a displacement print it even when it is 0, so @WR4 with 16 gives "@WR4+010H"
        // and with 0 "@WR4+00H".
        if ((kind >= OK_AT_WR0_DISP && kind < OK_PR0) || (kind >= OK_AT_PR0_DISP && kind < OK_ACC))
            AddFormatted(out, "+0%XH", op.value);
        return;
    }
    if (kind >= OK_AR0 && kind < OK_AR0 + 8) return AddFormatted(out, "AR%u", kind - OK_AR0);
    switch (kind) {
    case OK_SYM_IMMEDIATE: out += "#"; [[fallthrough]];
    case OK_SYM_DIRECT: out += OperandName(op, style); return AddOffset(out, op.offset);
    case OK_IMMEDIATE:
        out += "#";
        if (op.name) {
            out += OperandName(op, style);
            return;
        }
        // Mode 1 fills the upper word with ones: the value 0x12 prints as "0FFFF0012H".
        if (op.mode == 1) return AddFormatted(out, "0FFFF%04XH", op.value);
        return AddFormatted(out, "0%XH", (op.value + static_cast<uint8_t>(op.offset)) & 0xFFFFu);
    case OK_ABS_DIRECT:
        if (op.name) {
            out += OperandName(op, style);
            return;
        }
        // The two halves are joined into one number: high word 1 and value 0x2345 print as
        // "0012345H".
        if (op.highWord) return AddFormatted(out, "0%06XH", (static_cast<unsigned>(op.highWord) << 16) + op.value);
        return AddFormatted(out, op.mode == 1 ? "0FFFF%04XH" : "0%XH", op.value);
    case OK_LABEL_IMMEDIATE: out += "#"; [[fallthrough]];
    case OK_LABEL:
    case OK_LABEL_TRANSPARENT:
        // Label numbers are decimal with at least four digits, so 12 gives "?C0012", or "L?0012"
        // for a common label.
        return AddFormatted(out, (op.flags2 & kOpnd2CommonLabel) ? "L?%04u" : "?C%04u", op.value);
    case OK_NAMED_LABEL:
        // In the SRC file a C label is qualified by its function, as labels of different
        // functions may share a name.
        if (src && IsCLabel(op)) {
            out += "?" + function + "?" + SrcNameOf(op.name);
            return;
        }
        out += OperandName(op, style);
        return;
    case OK_NOT_BIT:
    case OK_NOT_BIT2:
        out += "/";
        out += OperandName(op, style);
        return AddOffset(out, op.offset);
    case OK_HIGH:
    case OK_LOW:
    case OK_WORD0:
    case OK_WORD2:
    case OK_BYTE2:
    case OK_MBYTE: {
        static const char *const kPrefix[] = {"#HIGH ", "#LOW ", "", "#WORD0 ", "#WORD2 ", "#BYTE2 ", "#MBYTE "};
        // The kind is the index, so the prefixes must keep the order of the kinds from OK_HIGH on.
        // The empty string fills the place of a kind that has no case here.
        out += kPrefix[kind - OK_HIGH];
        // The parentheses make the operator apply to name and offset together, as in "#HIGH
        // (name+05H)".
        if (src) out += "(";
        out += OperandName(op, style);
        if (src) {
            // Here a negative offset is printed as its 16-bit complement: -2 gives "+0FFFEH".
            if (op.offset != 0) AddFormatted(out, "+0%XH", static_cast<uint16_t>(op.offset));
            out += ")";
        } else {
            AddOffset(out, op.offset);
        }
        return;
    }
    // The distance counts from the end of the instruction but "$" stands for its start, so the
    // size is added: 5 in a two-byte instruction prints "$ + 7H".
    case OK_RELATIVE: return AddFormatted(out, "$ + %XH", op.value + recordSize);
    default: out += " *** Illegal Operand"; return;
    }
}

void AppendOperandList(std::string &out, const AsmRec &rec, OperandStyle style, const std::string &function) {
    // The operands to show are collected first, so commas stand only between printed ones. Each
    // position has its own kinds that merely record register use and are not printed.
    const AsmOperand *shown[3] = {};
    int count = 0;
    if (rec.op[0].kind != OK_NONE && rec.op[0].kind != OK_REG_USE_GPTR) shown[count++] = &rec.op[0];
    if (rec.op[1].kind != OK_NONE && !IsRegisterUseKind(rec.op[1].kind)) shown[count++] = &rec.op[1];
    if (rec.op[2].kind != OK_NONE && rec.op[2].kind != OK_REG_MASK) shown[count++] = &rec.op[2];
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        AppendOperandText(out, *shown[i], rec.size, style, function);
    }
}

const char *MnemonicText(const AsmRec &rec) {
    if (rec.mnemonic == MN_EMOV && TargetCore().Mode2pp()) return "MOVG ";
    // Only the first two operands are searched for @R0 or @R1; a MOVX through another pointer
    // keeps its usual name.
    if (rec.mnemonic == MN_MOVX && TargetCore().Mx51p() && Opt.sdata)
        for (int i = 0; i < 2; ++i)
            if (rec.op[i].kind == OK_AT_R0 || rec.op[i].kind == OK_AT_R1) return "MOVE ";
    return MnemonicName(rec.mnemonic);
}
