// The code section of the SRC file: every function's instruction list as assembler lines, the
// function framing (vector jumps, RSEG, USING), the operands in the assembler's form, the jump
// macros that did not become one instruction written as the instructions they stand for, and the
// C source lines echoed in front of the code they became.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "objout/code_intake.h"
#include "objout/object_output.h"
#include "objout/src_writer.h"
#include "parser/expanded_reader.h"
#include "parser/segments.h"
#include "target/registers.h"

namespace {

constexpr uint8_t kKindTableFirst = OK_A;   // first kind of the register-name table
constexpr uint8_t kKindTableLast = OK_DPTC; // its last kind

std::string FunctionName; // SRC form of the current function's name

// One instruction line, composed before it is written (its storage is kept from line to line).
class LineBuffer {
  public:
    void Add(const char *text) { text_ += text; }
    void Add(const std::string &text) { text_ += text; }
    void Format(const char *format, unsigned value) {
        char piece[32];
        std::snprintf(piece, sizeof piece, format, value);
        text_ += piece;
    }
    void Write() {
        text_ += '\n';
        WriteSrcText("%s", text_.c_str());
        text_.clear();
    }

  private:
    std::string text_;
};

LineBuffer Line;

// The 8051 name of a register kind (OK_A .. OK_DPTC); "" for a kind the table leaves empty.
std::string RegisterName(uint8_t kind) {
    static const char *const kFirst[] = {"A",     "C",       "AB",    "DPTR",   "PC",      "@R0",   "@R1",
                                         "@DPTR", "@A+DPTR", "@A+PC", "@DPTR8", "@DPTR16", "@EPTR", "@A+EPTR"};
    static const char *const kPointer[] = {"@PR0",  "@PR1",   "@PR0+",  "@PR1+",  "@PR0+",
                                           "@PR1+", "@DPTR+", "@DPTR+", "@EPTR+", "@EPTR+R"};
    static const char *const kSfr[] = {
        "ACC",  "B",    "PSW", "DPH",   "DPL",   "OV",    "F0",    "B.7",   "/B.7",  "ARCON", "MD0",   "MD1",   "MD2",
        "MD3",  "MD4",  "MD5", "DPSEL", "ACC.0", "ACC.1", "ACC.2", "ACC.3", "ACC.4", "ACC.5", "ACC.6", "ACC.7", "EA",
        "DPL1", "DPH1", "DPS", "PSW1",  "PDN",   "AUXR1", "WMCON", "DPX",   "DPCON", "DPX1",  "DPTC"};
    static const char *const kPair[] = {"PR0", "PR1", "--", "--", "--", "DR0", "DR4", "R21"};
    static_assert(sizeof kSfr / sizeof *kSfr == OK_DPTC - OK_ACC + 1);
    char text[16];
    const unsigned low = kind & 0x0F;
    if (kind < OK_WR0) return kind - OK_A < 14 ? kFirst[kind - OK_A] : "";
    if (kind < OK_R0) return std::snprintf(text, sizeof text, "WR%u", 2 * low), text;
    if (kind < OK_AT_WR0) return std::snprintf(text, sizeof text, "R%u", low), text;
    if (kind < OK_PR0) return std::snprintf(text, sizeof text, "@WR%u", 2 * low), text;
    if (kind < OK_AT_PR0) return low < 8 ? kPair[low] : "--";
    if (kind < OK_AT_PR0_DISP) return low < 10 ? kPointer[low] : "--";
    if (kind >= OK_ACC - 2) return kind < OK_ACC ? "" : kSfr[kind - OK_ACC];
    return low < 8 ? kPointer[low] : low == 0x0E ? "@DPTR" : "--";
}

// The name an operand prints: its SRC form, or a string constant's label for one without name.
std::string OperandName(const AsmOperand &op) {
    if (op.name) return SrcNameOf(op.name);
    char text[24];
    std::snprintf(text, sizeof text, "?SC_%d", op.value + op.offset);
    return text;
}

// "+0%XH" or "-0%XH" for a non-zero offset.
void AddOffset(int offset) {
    if (offset == 0) return;
    Line.Format(offset < 0 ? "-0%XH" : "+0%XH", static_cast<unsigned>(offset < 0 ? -offset : offset));
}

bool IsCLabel(const AsmOperand &op) { return op.symbol && op.symbol->sclass == SC_LABEL; }

void WriteSrcOperand(const AsmOperand &op, uint8_t recordSize) {
    const uint8_t kind = op.kind;
    if (kind >= kKindTableFirst && kind <= kKindTableLast) {
        Line.Add(RegisterName(kind));
        if ((kind >= OK_AT_WR0_DISP && kind < OK_PR0) || (kind >= OK_AT_PR0_DISP && kind < OK_ACC))
            Line.Format("+0%XH", op.value);
        return;
    }
    if (kind >= OK_AR0 && kind < OK_AR0 + 8) return Line.Format("AR%u", kind - OK_AR0);
    switch (kind) {
    case OK_SYM_IMMEDIATE: Line.Add("#"); [[fallthrough]];
    case OK_SYM_DIRECT: Line.Add(OperandName(op)); return AddOffset(op.offset);
    case OK_IMMEDIATE:
        Line.Add("#");
        if (op.name) return Line.Add(SrcNameOf(op.name));
        if (op.mode == 1) return Line.Format("0FFFF%04XH", op.value);
        return Line.Format("0%XH", (op.value + static_cast<uint8_t>(op.offset)) & 0xFFFFu);
    case OK_ABS_DIRECT:
        if (op.name) return Line.Add(SrcNameOf(op.name));
        if (op.highWord) return Line.Format("0%06XH", (static_cast<unsigned>(op.highWord) << 16) + op.value);
        return Line.Format(op.mode == 1 ? "0FFFF%04XH" : "0%XH", op.value);
    case OK_LABEL_IMMEDIATE: Line.Add("#"); [[fallthrough]];
    case OK_LABEL:
    case OK_LABEL_TRANSPARENT: return Line.Format((op.flags2 & kOpnd2CommonLabel) ? "L?%04u" : "?C%04u", op.value);
    case OK_NAMED_LABEL:
        if (!IsCLabel(op)) return Line.Add(OperandName(op));
        return Line.Add("?" + FunctionName + "?" + SrcNameOf(op.name));
    case OK_NOT_BIT:
    case OK_NOT_BIT2:
        Line.Add("/");
        Line.Add(OperandName(op));
        return AddOffset(op.offset);
    case OK_HIGH:
    case OK_LOW:
    case OK_WORD0:
    case OK_WORD2:
    case OK_BYTE2:
    case OK_MBYTE: {
        static const char *const kPrefix[] = {"#HIGH (", "#LOW (", "", "#WORD0 (", "#WORD2 (", "#BYTE2 (", "#MBYTE ("};
        Line.Add(kPrefix[kind - OK_HIGH]);
        Line.Add(OperandName(op));
        if (op.offset != 0) Line.Format("+0%XH", static_cast<uint16_t>(op.offset));
        return Line.Add(")");
    }
    case OK_RELATIVE: return Line.Format("$ + %XH", op.value + recordSize);
    default: return Line.Add(" *** Illegal Operand");
    }
}

// The mnemonic and operands of an instruction line.
void AddInstruction(const AsmRec &rec) {
    Line.Add("\t");
    Line.Add(MnemonicTable[rec.mnemonic]);
    Line.Add("\t");
    const AsmOperand *shown[3] = {};
    int count = 0;
    if (rec.op[0].kind != OK_NONE && rec.op[0].kind != OK_REG_USE_GPTR) shown[count++] = &rec.op[0];
    if (rec.op[1].kind != OK_NONE && !IsRegisterUseKind(rec.op[1].kind)) shown[count++] = &rec.op[1];
    if (rec.op[2].kind != OK_NONE && rec.op[2].kind != OK_REG_MASK) shown[count++] = &rec.op[2];
    for (int i = 0; i < count; ++i) {
        if (i) Line.Add(",");
        WriteSrcOperand(*shown[i], rec.size);
    }
}

void WriteSrcInstruction(const AsmRec &rec) {
    switch (rec.mnemonic) {
    case MN_LINE:
        SyncSourceLines(rec.op[0].value);
        Line.Format("\t\t\t; SOURCE LINE # %u", rec.op[0].value);
        break;
    case MN_RASN:
        Line.Add(";---- Variable '");
        Line.Add(rec.op[0].name ? rec.op[0].name : "");
        Line.Add("' assigned to Register '");
        Line.Add(RegGroupName(rec.op[0].kind, false));
        Line.Add("' ----");
        break;
    case MN_ENTER:
        Line.Add(rec.op[0].name);
        Line.Add(":");
        break;
    case MN_LEAVE:
        Line.Add("; END OF ");
        Line.Add(rec.op[0].name);
        Line.Add("\n");
        break;
    case MN_LAB:
        if (rec.op[0].kind == OK_NAMED_LABEL) {
            WriteSrcOperand(rec.op[0], 0);
        } else {
            Line.Format("?C%04u", rec.op[0].value);
        }
        Line.Add(":");
        break;
    case MN_TASM:
        Line.Add("\t");
        Line.Add(rec.op[0].name ? rec.op[0].name : "");
        break;
    case MN_DW_REL:
        Line.Add("\tDW   \t(");
        WriteSrcOperand(rec.op[0], rec.size);
        Line.Add(" - $-2)");
        break;
    default: AddInstruction(rec); break;
    }
    Line.Write();
}

// A jump macro that stayed one: the instructions the encoder chose for it.
void WriteJumpMacro(const AsmRec &rec) {
    AsmRec parts[kMaxJumpParts];
    const int count = ModuleEncoder51().ExpandJumpMacro(rec, parts);
    for (int i = 0; i < count; ++i) WriteSrcInstruction(parts[i]);
}

void WriteSrcRecord(const AsmRec &rec) {
    if (rec.op[2].kind == OK_REG_MASK && rec.size == 0) return;
    switch (rec.mnemonic) {
    case MN_DB: {
        AsmRec data = rec;
        data.op[0].kind = OK_ABS_DIRECT;
        return WriteSrcInstruction(data);
    }
    case MN_INT:
    case MN_BLOCK: return;
    case MN_USING: return;
    case MN_ENTER: break;
    default:
        if (IsJumpMacro(rec.mnemonic)) return WriteJumpMacro(rec);
        break;
    }
    WriteSrcInstruction(rec);
}

// The first line of the function's own code that the front end recorded, or 0.
uint32_t FirstLine(const AsmRec *first) {
    for (const AsmRec *rec = first ? first->next : nullptr; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        if (rec->mnemonic == MN_LINE) return rec->op[0].value;
        if (rec->mnemonic == MN_LEAVE) break;
    }
    return 0;
}

// Whether the function is an interrupt function (its second record is INT).
bool IsInterruptFunction(const AsmRec *first) {
    const AsmRec *second = first ? first->next : nullptr;
    while (second && IsDeleted(*second)) second = second->next;
    return second && second->mnemonic == MN_INT;
}

void WriteSrcFunctionStart(const CodeFunction51 &fn) {
    FunctionName = SrcNameOf(fn.name);
    const int32_t vector = InterruptVectorOf(fn);
    if (vector >= 0) {
        WriteSrcText("CSEG\tAT\t0%04XH\n", static_cast<unsigned>(vector));
        WriteSrcText(Opt.romModel == ROM_SMALL ? "\tAJMP\t%s\n\n" : "\tLJMP\t%s\n\n", FunctionName.c_str());
    }
    if (const uint32_t line = FirstLine(fn.first)) SyncSourceLines(line);
    const SegRec *segment = SegmentTable[fn.segment & ~kSegRefBit];
    if (!segment) ReportInternalError("SRC CODE SEGMENT");
    WriteSrcText("\n\tRSEG  %.*s\n", static_cast<int>(segment->nameLength), segment->name);
    if (IsInterruptFunction(fn.first)) WriteSrcText("\tUSING\t%d\n", fn.bank & 3);
}

} // namespace

void WriteSrcCode() {
    const std::vector<CodeFunction51> &functions = ModuleCode51();
    // A module without functions: its whole source as comments.
    if (functions.empty()) return SyncSourceLines(MainLineCount);
    for (const CodeFunction51 &fn : functions) {
        WriteSrcFunctionStart(fn);
        for (const AsmRec *rec = fn.first; rec; rec = rec->next) {
            if (IsDeleted(*rec)) continue;
            switch (rec->mnemonic) {
            case MN_USING: WriteSrcText("\tUSING\t%d\n", rec->op[0].value & 3); break;
            case MN_BLOCK: break;
            case MN_TASM:
                EchoSourceLinesBelow(rec->op[0].value);
                WriteSrcRecord(*rec);
                break;
            default: WriteSrcRecord(*rec); break;
            }
        }
    }
}
