#include "tripdump_format.h"

#include <cstdio>

#include "base/records.h"
#include "triples/work_records.h"

namespace {

const char *const LeafClassName[] = {"?", "SFR", "SBIT", "BITADDR", "CONST", "SYMADDR", "STRING", "PARAMSLOT", "FRAME"};
const char *const SpaceName[] = {"-", "IDATA", "XDATA", "PDATA", "DATA", "CODE", "EDATA", "HDATA"};

std::string Printf(const char *format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

const char *Column(uint8_t c) { return c < TC_COUNT ? TypeColumnName[c] : "?"; }
const char *Space(uint8_t s) { return SpaceName[s & 7]; }

// The line without trailing blanks, ended by a line feed.
std::string EndLine(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + "\n";
}

std::string Operation(const uint8_t *r) {
    const uint8_t op = r[1];
    std::string s = Printf("  %04X %-9s %-5s", Get16(r + 4), op < TO_COUNT ? TripleOpName[op] : "?", Column(r[2]));
    const uint8_t count = r[36];
    if (count >= 1) s += Printf(" L=%04X", Get16(r + 24));
    if (count == 2) s += Printf(" R=%04X", Get16(r + 28));
    switch (op) {
    case TO_LINE: s += Printf(" line=%u file=%u", Get16(r + 24), Get16(r + 26)); break;
    case TO_GOTO:
    case TO_JEQ:
    case TO_JNE:
    case TO_JLE:
    case TO_JGE:
    case TO_JGT:
    case TO_JLT: s += Printf(" L%u", Get16(r + 32)); break;
    case TO_LABEL: s += Printf(" L%u%s", Get16(r + 32), (r[49] & 2) ? "" : " special"); break;
    case TO_FENTRY:
    case TO_FEXIT: s += Printf(" bank=%u int=%u value=%u", Get16(r + 28), Get16(r + 30), Get16(r + 32)); break;
    case TO_CONV: s += Printf(" code=%04X", Get16(r + 28)); break;
    case TO_REGPARM: s += Printf(" no=%u reg=%u flags=%02X", Get16(r + 32), r[34], r[37]); break;
    case TO_FRAME: s += Printf(" amount=%d value=%u", static_cast<int16_t>(Get16(r + 24)), Get16(r + 32)); break;
    case TO_CASE:
        s += Printf(" L%u const=%u switch=%04X n=%u", Get16(r + 32), Get32(r + 12), Get16(r + 26), Get16(r + 28));
        break;
    case TO_ASM:
    case TO_ULABEL:
    case TO_BLOCK: s += Printf(" value=%u", Get16(r + 32)); break;
    default: break;
    }
    if ((r[3] & 0x1F) && op != TO_FENTRY && op != TO_FEXIT) s += Printf(" space=%s", Space(r[3]));
    if (r[3] & 0x40) s += " post";
    if (r[3] & 0x80) s += " pre";
    if (r[37] & 0x02) s += " volatile";
    return EndLine(s);
}

std::string Leaf(const uint8_t *r) {
    const uint8_t cls = r[1] <= 8 ? r[1] : 0;
    std::string s = Printf("  %04X %-9s %-5s", Get16(r + 4), LeafClassName[cls], Column(r[2]));
    if (cls == LC_CONST)
        s += Printf(" 0x%X", Get32(r + 24));
    else if (cls == LC_STRING)
        s += Printf(" text#%u", Get32(r + 24));
    else
        s += Printf(" sym#%u off=%u seg=%04X x=%u", Get32(r + 20), Get16(r + 28), Get16(r + 30), Get16(r + 32));
    if (r[3]) s += Printf(" space=%s", Space(r[3]));
    if (r[37]) s += Printf(" flags=%02X", r[37]);
    return EndLine(s);
}

} // namespace

std::string FormatIntermediate(const std::vector<uint8_t> &bytes) {
    std::string out;
    size_t pos = 0;
    while (pos + kFuncHeaderSize <= bytes.size()) {
        const uint8_t *h = bytes.data() + pos;
        const unsigned triples = Get16(h + 4), leaves = Get16(h + 6);
        out += Printf("FUNCTION sym#%u T=%u L=%u bank=%u int=%u reentrant=%u locals=%u typesize=%u bits=%u opt=%u\n",
                      Get32(h), triples, leaves, h[8], h[9], h[11], Get16(h + 12), Get16(h + 14), Get16(h + 16), h[19]);
        pos += kFuncHeaderSize;
        for (unsigned i = 0; i < triples + leaves && pos + kTripleRecordSize <= bytes.size(); ++i) {
            const uint8_t *r = bytes.data() + pos;
            out += r[0] == kTripleKindLeaf ? Leaf(r) : Operation(r);
            pos += kTripleRecordSize;
        }
    }
    if (pos != bytes.size()) out += Printf("TRAILING %u BYTES\n", static_cast<unsigned>(bytes.size() - pos));
    return out;
}
