// The code section of the SRC file: every function's instruction list as assembler lines, the
// function framing (vector jumps, RSEG, USING), the operands in the assembler's form, the jump
// macros that did not become one instruction written as the instructions they stand for, a word
// register that the encoder wrote as its byte address (CMPW, CMPWX) as that address, and the
// C source lines echoed in front of the code they became.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "module/segments.h"
#include "module/source_files.h"
#include "objout/code_intake.h"
#include "objout/operand_text.h"
#include "objout/src_writer.h"
#include "target/core.h"
#include "target/registers.h"

namespace {

std::string FunctionName; // SRC form of the current function's name
uint8_t RegisterBank = 0; // the register bank in force at the current record

// One instruction line, composed before it is written (its storage is kept from line to line).
class LineBuffer {
  public:
    void Add(const char *text) { text_ += text; }
    void Add(const std::string &text) { text_ += text; }
    std::string &Text() { return text_; }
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

void WriteSrcOperand(const AsmOperand &op, uint8_t recordSize) {
    AppendOperandText(Line.Text(), op, recordSize, OperandStyle::Src, FunctionName);
}

constexpr size_t kRegisterCommentLimit = 42; // a line this long or longer gets no register comment

// In the 80C251 modes an instruction whose first or second operand names A (as A, ACC or R11), B,
// or DPTR (as DR56, @DR56, @DR56+d, DPH or DPL) says where that register lies in the register file,
// unless the line is already long: "\t;" and " A=R11", " B=R10", " WORD0(DR56)=DPTR" as they apply.
void AddRegisterFileComment(const AsmRec &rec) {
    if (!TargetCore().HasWordRegisters() || Line.Text().size() >= kRegisterCommentLimit) return;
    RegisterFileNames named;
    for (const AsmOperand &op : {rec.op[0], rec.op[1]}) {
        named.acc = named.acc || op.kind == OK_A || op.kind == kOperandR11 || op.kind == OK_ACC;
        named.b = named.b || op.kind == OK_B;
        named.dptr = named.dptr || op.kind == kOperandDr56 || op.kind == kOperandAtDr56 ||
                     op.kind == kOperandAtDr56Disp || op.kind == OK_DPH || op.kind == OK_DPL;
    }
    if (!named.acc && !named.b && !named.dptr) return;
    Line.Add("\t;");
    AppendRegisterFileNotes(Line.Text(), named);
}

// The mnemonic and operands of an instruction line, and the 80C251 register comment.
void AddInstruction(const AsmRec &rec) {
    Line.Add("\t");
    Line.Add(MnemonicText(rec));
    Line.Add("\t");
    AppendOperandList(Line.Text(), rec, OperandStyle::Src, FunctionName);
    AddRegisterFileComment(rec);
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
        Line.Add(RegGroupName(rec.op[0].kind, TargetCore().HasWordRegisters()));
        Line.Add("' ----");
        break;
    case MN_ENTER:
        // In its SRC form, as the PUBLIC line and every call name it (a function named like a
        // reserved word or a register).
        Line.Add(SrcNameOf(rec.op[0].name).c_str());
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
            Line.Format((rec.op[0].flags2 & kOpnd2CommonLabel) ? "L?%04u" : "?C%04u", rec.op[0].value);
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
    for (const AsmOperand &op : rec.op)
        if (op.flags & kOpndWordRegByAddress) return WriteSrcInstruction(SrcFormOfRecord(rec, RegisterBank));
    switch (rec.mnemonic) {
    case MN_DB: {
        AsmRec data = rec;
        data.op[0].kind = OK_ABS_DIRECT;
        return WriteSrcInstruction(data);
    }
    case MN_CALL:
        // Under ROM(SMALL) the object road encodes a call of a code name as ACALL: the SRC file
        // says so, so that it assembles to the same bytes whatever ROM the assembler is given.
        if (Opt.romModel == ROM_SMALL && rec.op[0].kind != OK_ABS_DIRECT) {
            AsmRec acall = rec;
            acall.mnemonic = MN_ACALL;
            return WriteSrcInstruction(acall);
        }
        break;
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

void WriteSrcFunctionStart(const CodeFunction51 &fn) {
    FunctionName = SrcNameOf(fn.name);
    RegisterBank = fn.bank & 3;
    const int interrupt = InterruptOf(fn);
    if (interrupt != kNoInterrupt && Opt.intVectors && !Opt.psoc) {
        WriteSrcText("CSEG\tAT\t0%04XH\n", VectorAddress(interrupt));
        WriteSrcText(Opt.romModel == ROM_SMALL ? "\tAJMP\t%s\n\n" : "\tLJMP\t%s\n\n", FunctionName.c_str());
    }
    if (const uint32_t line = FirstLine(fn.first)) SyncSourceLines(line);
    const SegRec *segment = SegmentTable[fn.segment & ~kSegRefBit];
    if (!segment) ReportInternalError("SRC CODE SEGMENT");
    WriteSrcText("\n\tRSEG  %.*s\n", static_cast<int>(segment->nameLength), segment->name);
    if (interrupt != kNoInterrupt) WriteSrcText("\tUSING\t%d\n", fn.bank & 3);
}

} // namespace

AsmRec SrcFormOfRecord(const AsmRec &rec, uint8_t bank) {
    AsmRec shown = rec;
    for (AsmOperand &op : shown.op) {
        if (!(op.flags & kOpndWordRegByAddress)) continue;
        const uint8_t address = WordRegisterAddress(op.kind, bank);
        op = AsmOperand{};
        op.kind = OK_ABS_DIRECT;
        op.value = address;
    }
    return shown;
}

void WriteSrcPsocTable() {
    for (const PsocRow &row : PsocTable()) {
        WriteSrcText("\n\tCSEG  AT 0%04XH\n", PsocRowAddress(row.number));
        WriteSrcText("\tDB\tLOW(%s), HIGH(%s)\n", row.function->name, row.function->name);
    }
}

void WriteSrcCode() {
    const std::vector<CodeFunction51> &functions = ModuleCode51();
    // A module without functions: its whole source as comments.
    if (functions.empty()) return SyncSourceLines(MainLineCount);
    for (const CodeFunction51 &fn : functions) {
        WriteSrcFunctionStart(fn);
        for (const AsmRec *rec = fn.first; rec; rec = rec->next) {
            if (IsDeleted(*rec)) continue;
            switch (rec->mnemonic) {
            case MN_USING:
                RegisterBank = rec->op[0].value & 3;
                WriteSrcText("\tUSING\t%d\n", RegisterBank);
                break;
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
