// The map listing's name sections: the symbol table of the absolute module (one row per debug item
// or scope record, printed while pass 2 rewrites them), the function register masks with the
// re-translation list, the inter-module cross-reference; and the two side files, the register-usage
// file (REGFILE) and the debugger symbol text file (GD_FILE).
#pragma once
#include <cstdint>

// Row kinds: debug item kinds 0-3, scope rows 4 + block type, 20 + k for a procedure in bank k.
enum SymbolRowKind : uint8_t {
    kRowSymbol = 0,
    kRowPublic = 1,
    kRowSegment = 2,
    kRowLine = 3,
    kRowModule = 4,
    kRowBankedProcedure = 20,
};
constexpr uint8_t kBankPrefixBase = 16; // the bank prefix of code in bank k is 16 + k

struct SymbolRow {
    uint8_t bankPrefix = 0;
    uint8_t kind = 0;
    uint8_t type = 0; // memory type of the item
    uint16_t value = 0;
    uint16_t line = 0;
    const uint8_t *name = nullptr; // length byte, characters, zero
};

// A row of the symbol table; the first row of a run prints the table's title first.
void PrintSymbolRow(const SymbolRow &row);
void PrintRegisterMasks();
void PrintCrossReference();
// Both files are written beside their final names and renamed into place; a failure is fatal
// error 213 naming the file.
void WriteRegFile();
void WriteGdFile();

void ResetSymbolTable();
