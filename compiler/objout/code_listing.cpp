/*
 * Turns one instruction record into one line of listing text and writes it out. ListAsmRec picks
 * the layout by mnemonic: source-line marks, register assignments and function boundaries get
 * fixed texts without address or code, while other records get an address column followed by the
 * label or instruction text. The helpers append to the same string, so the order of their calls is
 * the order of the columns.
 */
#include "objout/code_listing.h"

#include <cstdio>
#include <string>

#include "base/listing.h"
#include "base/records.h"
#include "objout/object_output.h"
#include "objout/operand_text.h"
#include "target/core.h"
#include "target/registers.h"

namespace {

constexpr int kCodeByteColumns = 6; // byte slots of the code column, shown or blank
constexpr char kLineIndent[] = "                                           "; // before a source-line mark
// The array size counts the terminating zero, hence the minus one; comments thus line up with the
// source-line marks.
constexpr size_t kCommentColumn = sizeof kLineIndent - 1; // where a comment of an instruction line starts

// "%04X " with the address, the code bytes in hex padded to six slots, the relocation mark; all
// blank with `blankCode`.
void AddCodePart(std::string &line, uint32_t address, const uint8_t *bytes, int count, char mark, bool blankCode) {
    // Built apart from the line so that blanking can replace it with spaces of the same width,
    // keeping the mnemonics aligned.
    std::string part;
    AddFormatted(part, "%04X ", address & 0xFFFF);
    // Bytes beyond the limit are left out of the listing only; the caller's count is unaffected.
    const int shown = count < kListedCodeBytes ? count : kListedCodeBytes;
    for (int i = 0; i < shown; ++i) AddFormatted(part, "%02X", bytes[i]);
    // Two bytes at address 0x10 take 5 + 4 columns, four blank slots add 8 and the mark 3, making
    // 20 in all, the same as for any other byte count.
    for (int i = shown; i < kCodeByteColumns; ++i) part += "  ";
    part += mark == ' ' || mark == '\0' ? std::string("   ") : std::string(1, mark) + "  ";
    line += blankCode ? std::string(part.size(), ' ') : part;
}

void AddMnemonic(std::string &line, const char *name) {
    line += "   ";
    line += name;
    line += "   ";
}

// MOVB's first operand, when it addresses memory directly, is shown with "@" unless its mode marks it.
void AddMovbOperand(std::string &line, const AsmOperand &op, uint8_t size) {
    if ((op.kind == OK_SYM_DIRECT || op.kind == OK_ABS_DIRECT) && op.mode == 0) line += "@";
    AppendOperandText(line, op, size, OperandStyle::Listing, "");
}

// In the 80C251 modes an instruction that names A, B or DPTR by its register-file name gets a
// comment saying so: "; A=R11", " B=R10", " WORD0(DR56)=DPTR" as they occur.
void AddRegisterFileComment(std::string &line, const AsmRec &rec) {
    if (!TargetCore().HasWordRegisters()) return;
    RegisterFileNames named;
    for (const AsmOperand &op : rec.op) {
        // Flags accumulate over all three operands, so a register named twice is still noted once.
        named.acc = named.acc || op.kind == kOperandR11;
        named.b = named.b || op.kind == kOperandR10;
        named.dptr =
            named.dptr || op.kind == kOperandDr56 || op.kind == kOperandAtDr56 || op.kind == kOperandAtDr56Disp;
    }
    if (!named.acc && !named.b && !named.dptr) return;
    // Pads up to the comment column, or adds a single space when the instruction text already
    // reaches it, so the semicolon never touches an operand.
    line.append(line.size() < kCommentColumn ? kCommentColumn - line.size() : 1, ' ');
    line += ";";
    AppendRegisterFileNotes(line, named);
}

} // namespace

void ListAsmRec(const AsmRec &rec, uint32_t address, const uint8_t *bytes, int count, char mark, bool blankCode) {
    // Deleted records stay linked in a function's list, so they are filtered out here.
    if (!Opt.codeListing || IsDeleted(rec)) return;
    std::string line;
    switch (rec.mnemonic) {
    case MN_LINE:
        line = kLineIndent;
        AddFormatted(line, "; SOURCE LINE # %u", rec.op[0].value);
        break;
    case MN_RASN:
        line = ";---- Variable '";
        line += rec.op[0].name ? rec.op[0].name : "";
        line += "' assigned to Register '";
        line += RegGroupName(rec.op[0].kind, TargetCore().HasWordRegisters());
        line += "' ----";
        break;
    case MN_ENTER:
    case MN_LEAVE:
        line = "        ";
        line += "     ; FUNCTION ";
        line += rec.op[0].name ? rec.op[0].name : "";
        // The newline here, together with the one added to every line at the end, leaves a blank
        // line after each function.
        line += rec.mnemonic == MN_ENTER ? " (BEGIN)" : " (END)\n";
        break;
    default:
        // Records without code bytes get a shorter column: four address digits and eight spaces.
        // Only the low 16 bits of the address are shown, so 0x12345 appears as 2345.
        if (count == 0) {
            AddFormatted(line, "%04X", address & 0xFFFF);
            line += "        ";
            if (blankCode) line = std::string(line.size(), ' ');
        } else {
            AddCodePart(line, address, bytes, count, mark, blankCode);
        }
        switch (rec.mnemonic) {
        case MN_LAB:
            // Labels without a name are shown by number: value 12 becomes L?0012 with the
            // common-label flag and ?C0012 without it.
            if (rec.op[0].kind == OK_NAMED_LABEL)
                AppendOperandText(line, rec.op[0], 0, OperandStyle::Listing, "");
            else
                AddFormatted(line, (rec.op[0].flags2 & kOpnd2CommonLabel) ? "L?%04u" : "?C%04u", rec.op[0].value);
            line += ":";
            break;
        case MN_MOVB:
            AddMnemonic(line, "MOVB ");
            AddMovbOperand(line, rec.op[0], rec.size);
            line += ",";
            AppendOperandText(line, rec.op[1], rec.size, OperandStyle::Listing, "");
            line += ",";
            AppendOperandText(line, rec.op[2], rec.size, OperandStyle::Listing, "");
            break;
        case MN_DW_REL:
            AddMnemonic(line, "DW   ");
            line += "(";
            AppendOperandText(line, rec.op[0], rec.size, OperandStyle::Listing, "");
            line += " - $-2)";
            break;
        default:
            // Only this general case adds the register-file comment; labels, MOVB and relative DW
            // lines go without.
            AddMnemonic(line, MnemonicText(rec));
            AppendOperandList(line, rec, OperandStyle::Listing, "");
            AddRegisterFileComment(line, rec);
            break;
        }
        break;
    }
    line += "\n";
    ListingWrite(line.c_str());
}
