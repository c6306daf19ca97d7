#include "asmdump_format.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%XH", v);
    return buf;
}

std::string Offset(int off) {
    if (off == 0) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c0%XH", off < 0 ? '-' : '+', static_cast<unsigned>(off < 0 ? -off : off));
    return buf;
}

std::string Name(const AsmOperand &o) { return o.name ? o.name : ""; }

const char *RegisterName(uint8_t kind) {
    static const char *const kLow[] = {"A", "C", "AB", "DPTR", "PC", "@R0", "@R1", "@DPTR", "@A+DPTR", "@A+PC"};
    static const char *const kSfr[] = {
        "ACC",  "B",    "PSW", "DPH",   "DPL",   "OV",    "F0",    "B.7",   "/B.7",  "ARCON", "MD0",   "MD1",   "MD2",
        "MD3",  "MD4",  "MD5", "DPSEL", "ACC.0", "ACC.1", "ACC.2", "ACC.3", "ACC.4", "ACC.5", "ACC.6", "ACC.7", "EA",
        "DPL1", "DPH1", "DPS", "PSW1",  "PDN",   "AUXR1", "WMCON", "DPX",   "DPCON", "DPX1",  "DPTC"};
    static const char *const kRegs[] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    static const char *const kAbs[] = {"AR0", "AR1", "AR2", "AR3", "AR4", "AR5", "AR6", "AR7"};
    // Register pairs and the two four-register groups, as the MODE2 name table writes them.
    static const char *const kWords[] = {"WR0", "WR2", "WR4", "WR6"};
    static const char *const kGroups[] = {"DR0", "DR4"};
    if (kind >= OK_A && kind <= OK_AT_A_PC) return kLow[kind - OK_A];
    if (kind >= OK_R0 && kind < OK_R0 + 8) return kRegs[kind - OK_R0];
    if (kind >= OK_ACC && kind <= OK_DPTC) return kSfr[kind - OK_ACC];
    if (kind >= OK_AR0 && kind < OK_AR0 + 8) return kAbs[kind - OK_AR0];
    if (kind >= OK_WR0 && kind < OK_WR0 + 4) return kWords[kind - OK_WR0];
    if (kind == OK_PR0 || kind == OK_PR1) return kGroups[kind - OK_PR0];
    return nullptr;
}

// The larger cores' registers in the 80C251 names: R8..R15, WR0..WR30, DR0 (also kind 133 of the
// 80C51MX names) and DR4 (134), @DRk and @DRk+d; in the extended variant R21 (135) and the
// pointer-indirect kinds in the 80C51MX names, @PR0 and @PR0+d, and in the MODE2 modes @GP0 and
// @GP0+d. Empty for
// other kinds.
std::string WideRegisterName(const AsmOperand &o) {
    char buf[24];
    const unsigned low = o.kind & 0x0F;
    if (o.kind >= OK_R0 + 8 && o.kind < OK_R0 + 16)
        std::snprintf(buf, sizeof buf, "R%u", low);
    else if (o.kind >= OK_WR0 && o.kind < OK_WR0 + 16)
        std::snprintf(buf, sizeof buf, "WR%u", 2 * low);
    else if (o.kind == OK_DR0 || o.kind == OK_DR4)
        std::snprintf(buf, sizeof buf, "DR%u", o.kind == OK_DR0 ? 0 : 4);
    else if (Opt.tamskX && o.kind == OK_R21)
        return "R21"; // R2 and R1 as one word of MOD_MX51P
    else if (Opt.mode2 && o.kind == OK_AT_PR0)
        return "@GP0"; // the MODE2 core's name of the generic pointer's indirection
    else if (Opt.mode2 && o.kind == OK_AT_PR0_DISP)
        std::snprintf(buf, sizeof buf, "@GP0+0%XH", o.value);
    else if (Opt.tamskX && (o.kind == OK_AT_PR0 || o.kind == OK_AT_PR0 + 1))
        std::snprintf(buf, sizeof buf, "@PR%u", low);
    else if (Opt.tamskX && (o.kind == OK_AT_PR0_DISP || o.kind == OK_AT_PR0_DISP + 1))
        std::snprintf(buf, sizeof buf, "@PR%u+0%XH", low, o.value);
    else if (o.kind >= OK_AT_PR0 && o.kind < OK_AT_PR0 + 16)
        std::snprintf(buf, sizeof buf, "@DR%u", 4 * low);
    else if (o.kind >= OK_AT_PR0_DISP && o.kind < OK_AT_PR0_DISP + 16)
        std::snprintf(buf, sizeof buf, "@DR%u+0%XH", 4 * low, o.value);
    else
        return "";
    return buf;
}

std::string Label(const AsmOperand &o) {
    char buf[16];
    std::snprintf(buf, sizeof buf, (o.flags2 & kOpnd2CommonLabel) ? "L?%04u" : "?C%04u", o.value);
    return buf;
}

// The operand as text; empty for operands that are not shown.
std::string Operand(const AsmOperand &o) {
    if (const char *r = RegisterName(o.kind)) return r;
    if (std::string wide = WideRegisterName(o); !wide.empty()) return wide;
    switch (o.kind) {
    case OK_SYM_IMMEDIATE: return "#" + Name(o) + Offset(o.offset);
    case OK_SYM_DIRECT:
        if (!o.name) return Hex(static_cast<uint16_t>(o.value + o.offset));
        return Name(o) + Offset(o.offset);
    case OK_IMMEDIATE:
        if (o.name) return "#" + Name(o);
        return "#" + Hex(static_cast<uint16_t>(o.value + static_cast<uint8_t>(o.offset)));
    case OK_ABS_DIRECT: return o.name ? Name(o) : Hex(o.value);
    case OK_LABEL:
    case OK_LABEL_TRANSPARENT: return Label(o);
    case OK_LABEL_IMMEDIATE: return "#" + Label(o);
    case OK_NAMED_LABEL: return Name(o);
    case OK_NOT_BIT:
    case OK_NOT_BIT2: return "/" + Name(o) + Offset(o.offset);
    case OK_HIGH: return "#HIGH " + Name(o) + Offset(o.offset);
    case OK_LOW: return "#LOW " + Name(o) + Offset(o.offset);
    case OK_MBYTE: return "#MBYTE " + Name(o);
    case OK_BYTE2: return "#BYTE2 " + Name(o);
    case OK_WORD0: return "#WORD0 " + Name(o) + Offset(o.offset);
    default: return "";
    }
}

std::string Trimmed(const char *text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

} // namespace

std::string FormatAsmRec(const AsmRec &rec) {
    const uint8_t m = rec.mnemonic;
    if (m >= kMnemonicCount) return "?\n";
    std::string line = Trimmed(MnemonicName(m));
    switch (m) {
    case MN_ENTER:
    case MN_LEAVE: return line + " " + Name(rec.op[0]) + "\n";
    case MN_LINE:
    case MN_INT:
    case MN_USING: return line + " " + std::to_string(rec.op[0].value) + "\n";
    case MN_RASN: return line + " " + Name(rec.op[0]) + "\n";
    default: break;
    }
    std::string sep = " ";
    for (const AsmOperand &o : rec.op) {
        const std::string text = Operand(o);
        if (text.empty()) continue;
        // A MOVB address without the direct mode names the block the byte there points to.
        const bool pointedTo = m == MN_MOVB && (o.kind == OK_SYM_DIRECT || o.kind == OK_ABS_DIRECT) && o.mode == 0;
        line += sep + (pointedTo ? "@" : "") + text;
        sep = ",";
    }
    return line + "\n";
}
