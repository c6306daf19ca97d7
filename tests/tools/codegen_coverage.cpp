// codegen_coverage REACHED...: the coverage tables of the plain-8051 dispatch table and of the
// 80C251 table (a test tool). Each REACHED file is what `tripkeep --after=coverage` wrote for one
// compilation. For the plain table, when a compilation reached it, the tool prints every cell
// that holds a handler (operator and column, or conversion target and source) with the number of
// compilations that called it, then, each with its reason, the cells that no C input can reach,
// those the corpus leaves out (no C input found, or only a senseless one), those the handlers
// must refuse with error 253, and those whose C forms still end in an internal error. For the
// 80C251 table, when an 80C251 compilation was read, it prints every cell that holds an 80C251
// handler of its own with the compilations that called it, those in which it ran the plain
// handler of its cell (its 80C251 form not applying) and those in which it ran its own 80C251
// form, and the count of cells it leaves to the plain table. It exits with 1 when a cell of a table read was neither reached nor is explained
// (the same reasons hold for both tables), or when a cell explained as unreachable from C was
// reached after all; any other explained cell that was reached is listed so that its entry can go.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/codegen_dispatch.h"
#include "codegen/handlers.h"
#include "triples/work_records.h"

namespace {

// Why a cell that holds a handler is left out of the corpus.
enum class Why : uint8_t {
    Unreachable, // no C input makes the triple (reason given)
    NotFound,    // not in the corpus: no C input found that makes it, or only a senseless one
    Refused,     // C makes it, and the handler answers it with error 253 as it must
    Pending      // C makes it, but its form still ends in error 253: kept out of the corpus
};

constexpr const char *kWhyNames[] = {"UNREACHABLE FROM C", "NOT IN THE CORPUS", "REFUSED WITH ERROR 253", "PENDING"};

constexpr uint64_t Rows(std::initializer_list<uint8_t> rows) {
    uint64_t m = 0;
    for (uint8_t r : rows) m |= uint64_t{1} << r;
    return m;
}
constexpr uint16_t Cols(std::initializer_list<uint8_t> columns) {
    uint16_t m = 0;
    for (uint8_t c : columns) m = static_cast<uint16_t>(m | 1u << c);
    return m;
}
constexpr uint16_t kAllColumns = 0x3FFF;
constexpr uint16_t kNotVoid = kAllColumns & ~Cols({TC_VOID});

struct Explained {
    bool cast;
    uint64_t rows;    // operators, or conversion target columns
    uint16_t columns; // columns, or conversion source columns
    Why kind;
    const char *why;
};

// The cells that hold a handler but that the corpus leaves unreached, and why.
const Explained kExplained[] = {
    {false,
     Rows({TO_GOTO, TO_JEQ, TO_JNE, TO_JLE, TO_JGE, TO_JGT, TO_JLT, TO_LABEL, TO_ULABEL, TO_BLOCK, TO_LINE, TO_FENTRY,
           TO_FEXIT, TO_ASM}),
     kNotVoid, Why::Unreachable, "statement triples are made with column VOID"},
    {false, Rows({TO_CASE}), kAllColumns, Why::Unreachable,
     "the code-generation loop passes over CASE triples; GenSwitch reads them"},
    {false, Rows({TO_RDSFR, TO_WRSFR}), Cols({TC_CHAR, TC_INT}), Why::Unreachable,
     "sfr and sfr16 are unsigned: they are read and written as UCHAR and UINT"},
    {false, Rows({TO_RDSFR}), Cols({TC_OFFS1}), Why::Unreachable,
     "an sfr is read as unsigned char, never as a one-byte pointer"},
    {false, Rows({TO_SWITCH}), Cols({TC_VOID, TC_BIT, TC_FLOAT, TC_PTR, TC_OFFS, TC_OFFS1, TC_OFFS2}), Why::Unreachable,
     "a switch on anything but a char, int or long is error 255"},
    {false, Rows({TO_AND, TO_OR, TO_XOR, TO_NEG, TO_CPL, TO_MUL}), Cols({TC_OFFS1, TC_OFFS2}), Why::Unreachable,
     "C has no such operator on pointers: a pointer is converted to an integer column first, and index "
     "arithmetic is made in UCHAR or UINT"},
    {false, Rows({TO_DIV, TO_MOD}), Cols({TC_OFFS1}), Why::Unreachable,
     "C has no such operator on pointers: a pointer is converted to an integer column first"},
    {false, Rows({TO_INTRINSIC}), Cols({TC_OFFS}), Why::Unreachable,
     "an intrinsic's result is a value, never an address register"},
    {false, Rows({TO_PARM3}), Cols({TC_BIT, TC_LONG, TC_ULONG, TC_FLOAT}), Why::Refused,
     "a count of another column than INT, UINT or OFFS2 (a prototype of its own for a library routine) is "
     "error 253"},
    {false, Rows({TO_PARM2}), Cols({TC_BIT, TC_FLOAT}), Why::NotFound,
     "only a prototype that gives a rotate a bit or float count makes it; the corpus keeps to sensible ones"},
    {false, Rows({TO_PARM3}), Cols({TC_PTR, TC_OFFS1}), Why::NotFound,
     "these third parameters belong to the routines of the ASMPARMS calls"},
    {false, Rows({TO_PARM3}), Cols({TC_OFFS2}), Why::NotFound,
     "only a prototype that declares a count as a pointer makes it"},
    {false, Rows({TO_PARM1, TO_PARM2, TO_PARM3}), Cols({TC_VOID, TC_STRU, TC_OFFS}), Why::Unreachable,
     "no intrinsic takes a void, structure or address-register argument"},
    {false, Rows({TO_REGVAR}), Cols({TC_VOID, TC_BIT, TC_STRU, TC_OFFS}), Why::Unreachable,
     "a register variable holds a char, int, long or pointer"},
    {true, Rows({TC_CHAR, TC_UCHAR}), Cols({TC_CHAR, TC_UCHAR}), Why::Unreachable,
     "a char is used as unsigned char and the reverse without a conversion"},
    {true, Rows({TC_INT, TC_UINT}), Cols({TC_INT, TC_UINT}), Why::Unreachable,
     "an int is used as unsigned int and the reverse without a conversion"},
    {true, Rows({TC_LONG}), Cols({TC_LONG}), Why::Unreachable, "no conversion into its own column"},
    {true, Rows({TC_ULONG}), Cols({TC_ULONG}), Why::Unreachable, "no conversion into its own column"},
    {true, Rows({TC_OFFS1}), Cols({TC_OFFS1}), Why::Unreachable, "no conversion into its own column"},
    {true, Rows({TC_OFFS2}), Cols({TC_OFFS2}), Why::Unreachable, "no conversion into its own column"},
    {true, Rows({TC_PTR}), Cols({TC_CHAR, TC_UCHAR, TC_INT, TC_UINT}), Why::Unreachable,
     "a char or int cast to a generic pointer is error 214"},
    {true, Rows({TC_LONG, TC_ULONG}), Cols({TC_OFFS1}), Why::Unreachable,
     "a one-byte pointer cast to long is error 214"},
    {true, Rows({TC_OFFS1}), Cols({TC_LONG, TC_ULONG}), Why::Unreachable,
     "a long cast to a one-byte pointer is error 214"},
    {true, Rows({TC_CHAR, TC_UCHAR, TC_INT, TC_UINT, TC_LONG, TC_ULONG, TC_PTR, TC_OFFS1, TC_OFFS2}), Cols({TC_OFFS}),
     Why::NotFound, "an address register value (OFFS) only feeds the load or store it was made for"},
    {true, Rows({TC_OFFS}), Cols({TC_CHAR, TC_UCHAR, TC_INT, TC_UINT, TC_LONG, TC_ULONG, TC_PTR}), Why::NotFound,
     "integers and generic pointers reach OFFS through a one- or two-byte pointer column"},
    {false, Rows({TO_LOAD, TO_VALUE}), Cols({TC_OFFS}), Why::NotFound,
     "pointer variables are loaded as OFFS1 or OFFS2 and then converted to OFFS"},
    {false, Rows({TO_MUL}), Cols({TC_OFFS}), Why::NotFound,
     "the optimiser makes every index scaled for an address (MUL OFFS) the index address MOD OFFS"},
    {false, Rows({TO_RETV}), Cols({TC_VOID}), Why::Unreachable,
     "a return in a void function is a jump to the return label; one with a value is error 174"},
    {false, Rows({TO_FRAME}), Cols({TC_OFFS}), Why::NotFound, "frame adjustments are made with column VOID"},
    {false, Rows({TO_REGVAR}), Cols({TC_LONG, TC_ULONG, TC_FLOAT, TC_PTR}), Why::NotFound,
     "the register-variable pass keeps no three- or four-byte value in registers"},
    {false, Rows({TO_PARM1, TO_PARM2}), Cols({TC_OFFS1, TC_OFFS2}), Why::Refused,
     "only the copy intrinsics (_copy_i2x_ and its kin) pass one- and two-byte pointers; they move their block "
     "with MOVB, which only the MODE2 core has: on the plain 8051 the intrinsic is error 253"},
    {false, Rows({TO_PARM3}), Cols({TC_CHAR, TC_UCHAR}), Why::Refused,
     "only the copy intrinsics (_copy_i2x_ and its kin) pass a byte count; they move their block with MOVB, "
     "which only the MODE2 core has: on the plain 8051 the intrinsic is error 253"},
    {false, Rows({TO_REGPARM}), Cols({TC_BIT}), Why::NotFound,
     "a bit argument is written into the callee's bit segment (WRBIT); no register carries a bit"},
};

using Key = std::pair<bool, uint16_t>;

std::string CellName(bool cast, uint16_t index) {
    const unsigned row = index / TC_COUNT, column = index % TC_COUNT;
    if (cast) return std::string("CONV ") + TypeColumnName[column] + " to " + TypeColumnName[row];
    return std::string(TripleOpName[row]) + " " + TypeColumnName[column];
}

const Explained *Explanation(bool cast, uint16_t index) {
    const unsigned row = index / TC_COUNT, column = index % TC_COUNT;
    for (const Explained &e : kExplained)
        if (e.cast == cast && (e.rows >> row & 1) && (e.columns >> column & 1)) return &e;
    return nullptr;
}

// What the compilations read made of one cell: how many reached it, and (80C251 table) how many
// ran the plain handler in its place and how many ran the cell's own 80C251 form.
struct Count {
    int reached = 0;
    int plain = 0;
    int own = 0;
};
struct Reached {
    std::map<Key, Count> table51, table251;
};

bool ReadReached(const char *name, Reached &reached) {
    std::ifstream in(name);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        unsigned index = 0;
        if (!(words >> kind >> index) || index >= static_cast<unsigned>(TO_COUNT) * TC_COUNT) return false;
        const bool cast = kind.find("CAST") != std::string::npos;
        const Key key{cast, static_cast<uint16_t>(index)};
        if (kind == "HANDLER" || kind == "CAST")
            ++reached.table51[key].reached;
        else if (kind == "HANDLER251" || kind == "CAST251")
            ++reached.table251[key].reached;
        else if (kind == "PLAIN251" || kind == "PLAINCAST251")
            ++reached.table251[key].plain;
        else if (kind == "OWN251" || kind == "OWNCAST251")
            ++reached.table251[key].own;
        else
            return false;
    }
    return true;
}

// The cells of one table and their counts: the faults (a cell neither reached nor explained, or
// one reached though explained as unreachable from C) are added to `unexplained`.
struct TableReport {
    int cells = 0, hit = 0, faults = 0;
    std::string unexplained, progress;
};

// Prints the cells of `table` that `ownCell` accepts, with their counts, and the explained
// cells left unreached.
template <typename Accept>
TableReport PrintTable(const CodegenTable &table, const std::map<Key, Count> &reached, bool withPlain, Accept ownCell) {
    TableReport r;
    std::map<const Explained *, std::string> left; // the unreached cells of each explanation
    if (withPlain)
        std::printf("%-28s %-13s %-11s %s\n", "CELL", "COMPILATIONS", "PLAIN FORM", "80C251 FORM");
    else
        std::printf("%-28s %s\n", "CELL", "COMPILATIONS");
    for (bool cast : {false, true}) {
        const unsigned count = cast ? TC_COUNT * TC_COUNT : static_cast<unsigned>(TO_COUNT) * TC_COUNT;
        for (unsigned index = 0; index < count; ++index) {
            const CodegenHandler h = cast ? table.casts[index] : table.handlers[index];
            if (!ownCell(cast, index, h)) continue;
            ++r.cells;
            const auto found = reached.find({cast, static_cast<uint16_t>(index)});
            const Count c = found == reached.end() ? Count{} : found->second;
            const std::string name = CellName(cast, static_cast<uint16_t>(index));
            const Explained *e = Explanation(cast, static_cast<uint16_t>(index));
            if (withPlain)
                std::printf("%-28s %-13d %-11d %d\n", name.c_str(), c.reached, c.plain, c.own);
            else
                std::printf("%-28s %d\n", name.c_str(), c.reached);
            const int n = c.reached;
            if (n > 0) ++r.hit;
            if (n > 0 && e && e->kind == Why::Unreachable) {
                r.unexplained += name + ": reached, yet listed as unreachable from C\n";
                ++r.faults;
            } else if (n > 0 && e) {
                r.progress += name + ": reached now; its entry can go\n";
            } else if (n == 0 && e) {
                left[e] += (left[e].empty() ? "    " : ", ") + name;
            } else if (n == 0) {
                r.unexplained += name + ": not reached\n";
                ++r.faults;
            }
        }
    }
    std::printf("\n%d of %d cells reached\n", r.hit, r.cells);
    for (Why kind : {Why::Unreachable, Why::NotFound, Why::Refused, Why::Pending}) {
        std::printf("\n%s:\n", kWhyNames[static_cast<int>(kind)]);
        for (const Explained &e : kExplained)
            if (e.kind == kind && left.count(&e)) std::printf("  %s:\n%s\n", e.why, left[&e].c_str());
    }
    return r;
}

} // namespace

int main(int argc, char **argv) {
    Reached reached;
    for (int i = 1; i < argc; ++i) {
        if (!ReadReached(argv[i], reached)) {
            std::fprintf(stderr, "codegen_coverage: cannot read %s\n", argv[i]);
            return 2;
        }
    }
    const CodegenTable &plain = CodegenTable51(), &own251 = CodegenTable251();
    std::vector<TableReport> reports;
    if (!reached.table51.empty() || reached.table251.empty())
        reports.push_back(PrintTable(plain, reached.table51, false,
                                     [](bool, unsigned, CodegenHandler h) { return h != DefaultCodegenHandler; }));
    if (!reached.table251.empty()) {
        // The 80C251 table's own cells: those whose handler is not the plain table's.
        std::printf("\n80C251 TABLE:\n");
        int leftToPlain = 0;
        reports.push_back(PrintTable(own251, reached.table251, true, [&](bool cast, unsigned index, CodegenHandler h) {
            const CodegenHandler p = cast ? plain.casts[index] : plain.handlers[index];
            if (h == DefaultCodegenHandler && p != DefaultCodegenHandler) ++leftToPlain;
            return h != DefaultCodegenHandler && h != p;
        }));
        std::printf("\n%d cells left to the plain table\n", leftToPlain);
    }
    int faults = 0;
    for (const TableReport &r : reports) {
        if (!r.progress.empty()) std::printf("\nNO LONGER LEFT OUT:\n%s", r.progress.c_str());
        if (r.faults) std::printf("\nFAULTS:\n%s", r.unexplained.c_str());
        faults += r.faults;
    }
    return faults ? 1 : 0;
}
