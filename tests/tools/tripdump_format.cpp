/*
 * Turns triples into text, one line each, from either the bytes of a work file or a function held
 * in memory. FormatIntermediate walks the bytes as a header followed by its records and sends each
 * record to Leaf or Operation. FormatFunctionTriples prints operations alone, through the same
 * Operation, whose Source argument says where operands and jump labels are found. No state is kept
 * between calls.
 */
#include "tripdump_format.h"

#include <cstdio>

#include "triples/triple_sets.h"
#include "triples/work_records.h"

namespace {

// Indexed by a leaf's op, 1 to 8; entry 0 stands for any value beyond that range.
const char *const LeafClassName[] = {"?", "SFR", "SBIT", "BITADDR", "CONST", "SYMADDR", "STRING", "PARAMSLOT", "FRAME"};
const char *const SpaceName[] = {"-", "IDATA", "XDATA", "PDATA", "DATA", "CODE", "EDATA", "HDATA"};

// Text beyond 255 characters is cut off, so lines are put together from several short pieces.
std::string Printf(const char *format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

const char *Column(uint8_t c) { return c < TC_COUNT ? TypeColumnName[c] : "?"; }
// The mask keeps the index inside the eight names and drops the high bits, which Operation prints
// apart: 0x42 gives XDATA here and "post" there.
const char *Space(uint8_t s) { return SpaceName[s & 7]; }

// Several records pack two 16-bit values into one 32-bit word: a LINE with ldata 0x00020064 prints
// as line=100 file=2.
uint16_t Low(uint32_t v) { return static_cast<uint16_t>(v); }
uint16_t High(uint32_t v) { return static_cast<uint16_t>(v >> 16); }

// The line without trailing blanks, ended by a line feed.
std::string EndLine(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + "\n";
}

// A range test, so it holds only while the jump operators stay contiguous in the enumeration, GOTO
// first and JLT last.
bool IsJump(uint8_t op) { return op >= TO_GOTO && op <= TO_JLT; }

// Where an operation's operands and label come from: the indices of the work file, or the
// references of the back end.
enum class Source { File, Memory };

std::string Operation(const Triple &t, Source from) {
    const uint8_t op = t.op;
    std::string s = Printf("  %04X %-9s %-5s", t.index, op < TO_COUNT ? TripleOpName[op] : "?", Column(t.column));
    const bool memory = from == Source::Memory;
    // Jumps and CASEs of the back end keep their target label in the left field.
    const bool leftIsTarget = memory && (IsJump(op) || op == TO_CASE);
    if (memory) {
        if (t.left && !leftIsTarget) s += Printf(" L=%04X", t.left->index);
        if (t.right && op != TO_CASE) s += Printf(" R=%04X", t.right->index);
    } else {
        // The same data words carry other things in some records, such as the line and file of a
        // LINE, so count decides whether they are printed as operand indices.
        if (t.count >= 1) s += Printf(" L=%04X", Low(t.ldata));
        if (t.count == 2) s += Printf(" R=%04X", Low(t.rdata));
    }
    // A back-end jump whose left reference is null falls back to the number in its own value
    // field, as a file record does.
    const uint16_t label = leftIsTarget && t.left ? t.left->value : t.value;
    switch (op) {
    case TO_LINE: s += Printf(" line=%u file=%u", Low(t.ldata), High(t.ldata)); break;
    case TO_GOTO:
    case TO_JEQ:
    case TO_JNE:
    case TO_JLE:
    case TO_JGE:
    case TO_JGT:
    case TO_JLT: s += Printf(" L%u", label); break;
    case TO_LABEL: s += Printf(" L%u%s", t.value, (t.flags2 & kFlags2LabelOrdinary) ? "" : " special"); break;
    case TO_FENTRY:
    case TO_FEXIT: s += Printf(" bank=%u int=%u value=%u", Low(t.rdata), High(t.rdata), t.value); break;
    case TO_CONV: s += Printf(" code=%04X", Low(t.rdata)); break;
    case TO_REGPARM: s += Printf(" no=%u reg=%u flags=%02X", t.value, t.reg, t.flags); break;
    // The cast makes the amount signed: a low word of 0xFFFE prints as -2.
    case TO_FRAME: s += Printf(" amount=%d value=%u", static_cast<int16_t>(Low(t.ldata)), t.value); break;
    case TO_CASE:
        if (memory) {
            s += Printf(" L%u const=%u", label, t.aux3);
            if (t.flags2 & kCaseInRange) s += Printf(" range-to=%u", t.RangeLast());
            if (t.flags2 & kCaseTestedBefore) s += " before";
        } else
            s += Printf(" L%u const=%u switch=%04X n=%u", t.value, t.aux3, High(t.ldata), Low(t.rdata));
        break;
    case TO_ASM:
    case TO_ULABEL:
    case TO_BLOCK: s += Printf(" value=%u", t.value); break;
    default: break;
    }
    // A SWITCH's space byte holds the dispatch form the back end chose (printed last).
    const bool spaceIsForm = memory && op == TO_SWITCH;
    if ((t.space & 0x1F) && op != TO_FENTRY && op != TO_FEXIT && !spaceIsForm) s += Printf(" space=%s", Space(t.space));
    if (t.space & 0x40) s += " post";
    if (t.space & 0x80) s += " pre";
    if (t.flags & 0x02) s += " volatile";
    if (memory && t.loc) s += Printf(" @%u", t.loc);
    if (memory && t.loc2) s += Printf("/%u", t.loc2);
    if (memory && t.mark == 1) s += " spill";
    if (spaceIsForm && (t.space & kSwitchJumpTable)) s += " table";
    if (spaceIsForm && (t.space & kSwitchCompareChain)) s += " chain";
    if (spaceIsForm && (t.space & kSwitchSharedLow)) s += " shared-low";
    if (spaceIsForm && (t.space & kSwitchSharedHigh)) s += " shared-high";
    // The column name is padded to five characters, so a triple with nothing after it would
    // otherwise end in blanks.
    return EndLine(s);
}

// Takes both handles because the caller reads them from the raw record before the class is known;
// a STRING prints textHandle, a CONST neither, and the remaining classes symHandle.
std::string Leaf(const Triple &t, uint32_t symHandle, uint32_t textHandle) {
    const uint8_t cls = t.op <= 8 ? t.op : 0;
    std::string s = Printf("  %04X %-9s %-5s", t.index, LeafClassName[cls], Column(t.column));
    if (cls == LC_CONST)
        s += Printf(" 0x%X", t.ldata);
    else if (cls == LC_STRING)
        s += Printf(" text#%u", textHandle);
    else
        s += Printf(" sym#%u off=%u seg=%04X x=%u", symHandle, Low(t.rdata), High(t.rdata), t.value);
    if (t.space) s += Printf(" space=%s", Space(t.space));
    if (t.flags) s += Printf(" flags=%02X", t.flags);
    return EndLine(s);
}

} // namespace

std::string FormatIntermediate(const std::vector<uint8_t> &bytes) {
    std::string out;
    size_t pos = 0;
    // Requiring a whole header before reading keeps UnpackFuncHeader inside the buffer, and pos
    // grows by at least a header each round, so the loop ends even when the counts are zero.
    while (pos + kFuncHeaderSize <= bytes.size()) {
        using namespace HeaderAt;
        // The handles are printed as written, so a file of another run prints as well.
        const uint8_t *h = bytes.data() + pos;
        FuncHeader header;
        UnpackFuncHeader(h, header);
        const unsigned triples = header.tripleCount, leaves = header.leafCount;
        out += Printf("FUNCTION sym#%u T=%u L=%u bank=%u int=%u reentrant=%u locals=%u typesize=%u bits=%u opt=%u\n",
                      Get32(h + kFunction), triples, leaves, header.bank, header.interrupt, header.reentrant,
                      header.localSize, header.typeSize, header.bitSize, header.settings.optimizeLevel);
        pos += kFuncHeaderSize;
        // The counts come from the file, so the second condition stops at the last complete record
        // when the file is shorter than they claim.
        for (unsigned i = 0; i < triples + leaves && pos + kTripleRecordSize <= bytes.size(); ++i) {
            const uint8_t *r = bytes.data() + pos;
            Triple t{};
            UnpackTriple(r, t);
            out += t.kind == kTripleKindLeaf ? Leaf(t, Get32(r + TripleAt::kSymbol), Get32(r + TripleAt::kLeft))
                                             : Operation(t, Source::File);
            pos += kTripleRecordSize;
        }
    }
    if (pos != bytes.size()) out += Printf("TRAILING %u BYTES\n", static_cast<unsigned>(bytes.size() - pos));
    return out;
}

std::string FormatFunctionTriples(const FunctionTriples &f) {
    std::string out;
    // Empty slots and leaves are skipped; a leaf used as an operand still shows through its index
    // after L= or R=.
    for (uint16_t i = 0; i < f.opCount; ++i)
        if (f.ops[i] && f.ops[i]->kind == kTripleKindOp) out += Operation(*f.ops[i], Source::Memory);
    return out;
}
