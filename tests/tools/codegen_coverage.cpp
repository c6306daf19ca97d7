// codegen_coverage REACHED...: the coverage table of the plain-8051 dispatch table (a test
// tool). Each REACHED file is what `tripkeep --after=coverage` wrote for one compilation. The
// tool prints every cell of the table that holds a handler (operator and column, or conversion
// target and source) with the number of compilations that called it, then the cells that no C
// input can reach with the reason. It exits with 1 when a cell was neither reached nor is
// explained as unreachable, or when a cell explained as unreachable was reached after all.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "codegen/codegen_dispatch.h"
#include "codegen/handlers.h"
#include "triples/work_records.h"

namespace {

struct Unreachable {
    bool cast;
    uint8_t row;    // operator, or conversion target column
    uint8_t column; // column, or conversion source column
    const char *why;
};

// The cells that hold a handler although no C source makes a triple for them.
constexpr Unreachable kUnreachable[] = {
    {false, TO_RDSFR, TC_OFFS1, "an sfr is read as char or unsigned char, never as a one-byte pointer"},
};

using Key = std::pair<bool, uint16_t>;

std::string CellName(bool cast, uint16_t index) {
    const unsigned row = index / TC_COUNT, column = index % TC_COUNT;
    if (cast) return std::string("CONV ") + TypeColumnName[column] + " to " + TypeColumnName[row];
    return std::string(TripleOpName[row]) + " " + TypeColumnName[column];
}

const Unreachable *Explanation(bool cast, uint16_t index) {
    for (const Unreachable &u : kUnreachable)
        if (u.cast == cast && u.row * TC_COUNT + u.column == index) return &u;
    return nullptr;
}

bool ReadReached(const char *name, std::map<Key, int> &reached) {
    std::ifstream in(name);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        unsigned index = 0;
        if (!(words >> kind >> index) || index >= static_cast<unsigned>(TO_COUNT) * TC_COUNT) return false;
        ++reached[{kind == "CAST", static_cast<uint16_t>(index)}];
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    std::map<Key, int> reached;
    for (int i = 1; i < argc; ++i) {
        if (!ReadReached(argv[i], reached)) {
            std::fprintf(stderr, "codegen_coverage: cannot read %s\n", argv[i]);
            return 2;
        }
    }
    const CodegenTable &table = CodegenTable51();
    int cells = 0, hit = 0, faults = 0;
    std::string unreachable, unexplained;
    std::printf("%-28s %s\n", "CELL", "COMPILATIONS");
    for (bool cast : {false, true}) {
        const unsigned count = cast ? TC_COUNT * TC_COUNT : static_cast<unsigned>(TO_COUNT) * TC_COUNT;
        for (unsigned index = 0; index < count; ++index) {
            const CodegenHandler h = cast ? table.casts[index] : table.handlers[index];
            if (h == DefaultCodegenHandler) continue;
            ++cells;
            const auto found = reached.find({cast, static_cast<uint16_t>(index)});
            const int n = found == reached.end() ? 0 : found->second;
            const std::string name = CellName(cast, static_cast<uint16_t>(index));
            const Unreachable *u = Explanation(cast, static_cast<uint16_t>(index));
            std::printf("%-28s %d\n", name.c_str(), n);
            if (n > 0) ++hit;
            if (n > 0 && u) {
                unexplained += name + ": reached, yet listed as unreachable\n";
                ++faults;
            } else if (n == 0 && u) {
                unreachable += name + ": " + u->why + "\n";
            } else if (n == 0) {
                unexplained += name + ": not reached\n";
                ++faults;
            }
        }
    }
    std::printf("\n%d of %d cells reached\n\nUNREACHABLE FROM C:\n%s", hit, cells, unreachable.c_str());
    if (faults) std::printf("\nFAULTS:\n%s", unexplained.c_str());
    return faults ? 1 : 0;
}
