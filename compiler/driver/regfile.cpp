// Reader of the register-usage file (REGFILE): register masks of external functions by name.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "base/records.h"
#include "driver/regfile.h"
#include "module/segments.h"
#include "symbols/symbol_table.h"
#include "target/core.h"

namespace {

constexpr size_t kRegFileLine = 512;

// File bit -> compiler bit.
struct BitMap {
    // Both members are bit numbers, not masks; ConvertRegMask shifts 1 by them.
    int fileBit;
    int compilerBit;
};
// File bits without an entry are dropped. No entry yields bit 14 or 15, so bit 15 stays free for
// the mark that ReadRegFileFor adds.
constexpr BitMap RegBitMap[] = {{0, 7}, {1, 6},  {2, 5},  {3, 4},   {4, 3},   {5, 2},   {6, 1},
                                {7, 0}, {26, 8}, {25, 9}, {10, 10}, {29, 11}, {28, 12}, {11, 13}};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?'; }

} // namespace

// Moves each listed bit to its new place: 0x04000001 has file bits 26 and 0, which become bits 8
// and 7, giving 0x0180.
uint16_t ConvertRegMask(uint32_t value) {
    // All ones is cut to the low 16 bits first, so the entries for file bits 25, 26, 28 and 29
    // don't match and the result is 0x24FF, not 0x3FFF.
    if (value == 0xFFFFFFFFu) value = 0xFFFF;
    uint16_t mask = 0;
    for (const BitMap &b : RegBitMap)
        if (value & (1u << b.fileBit)) mask = static_cast<uint16_t>(mask | (1u << b.compilerBit));
    return mask;
}

void ReadRegFileFor(Symbol *function, FILE *file) {
    // The linker writes the names the object modules carry: "_F" for a function with register
    // parameters, which the source calls F.
    const char *name = FunctionSegmentName(function);
    if (!name) return;
    // ReadRegFile calls this once per symbol on the same stream, so each search has to start at
    // the top.
    std::rewind(file);
    char line[kRegFileLine + 2];
    while (std::fgets(line, sizeof line, file)) {
        const char *p = line;
        while (*p == ' ' || *p == '\t') ++p;
        bool dollar = *p == '$';
        if (dollar) ++p;
        uint32_t value = 0;
        // The digits end at the first character that is not hexadecimal, so a name needs a blank
        // before it: a leading A to F would be read as a digit.
        while (std::isxdigit(static_cast<unsigned char>(*p))) {
            int c = std::toupper(static_cast<unsigned char>(*p++));
            value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        }
        while (*p == ' ' || *p == '\t') ++p;
        const char *start = p;
        while (IsNameChar(*p)) ++p;
        size_t len = static_cast<size_t>(p - start);
        // Case is ignored but the whole name must match. The first matching line wins; with none,
        // the type's regMask stays as it was.
        if (len == 0 || len != std::strlen(name) || ::strncasecmp(start, name, len) != 0) continue;
        // Only a "$" line is in the file's bit order and gets converted; other lines give their
        // low 16 bits unchanged.
        uint16_t mask = dollar ? static_cast<uint16_t>(ConvertRegMask(value) | 0x8000) : static_cast<uint16_t>(value);
        if (TargetCore().Mode2pp()) mask |= 0x1000;
        function->type->regMask = mask;
        return;
    }
}

void ReadRegFile(FILE *file) {
    for (Symbol *s = GlobalSymbols; s; s = s->next)
        if (s->type && IsFunctionKind(s->type->kind) && s->sclass == SC_EXTERN && s->Has(SU_REFERENCED))
            ReadRegFileFor(s, file);
}
