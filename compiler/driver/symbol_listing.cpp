/*
 * Formats symbols and segment totals as fixed-width text for the listing. ListSymbols walks the
 * global list and prints each symbol through ListSymbolEntry, then follows functions, structs and
 * unions into their member lists. ListSymbolEntry builds a row from the Listed... helpers, each of
 * which turns one property of the symbol into a column. The indent travels through the file-level
 * ListIndent, which ListMembers raises and puts back. ListModuleInfo is independent of this: it
 * adds up the segment table by memory class and prints the totals.
 */
#include "driver/symbol_listing.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/listing.h"
#include "symbols/symbol_table.h"
#include "target/core.h"

namespace {

constexpr int kNameColumn = 40;

int ListIndent = 0; // 0, or 2 for parameters, locals and members

// Indexed by storage class, so the order must follow the SC_ values; ListedClass keeps the index
// below 16.
const char *const ClassNames[16] = {"",        "STATIC ", "AUTO   ", "PUBLIC ", "EXTERN ", "ALIEN  ",
                                    "TYPEDEF", "E_CONST", "MEMBER ", "LABEL  ", "LABEL  ", "PARAM  ",
                                    "SFR    ", "ABSBIT ", "* TAG *", "* REG *"};
const char *const SpaceNames[8] = {"-----", "IDATA", "XDATA", "PDATA", "DATA ", "CODE ", "EDATA", "HDATA"};
// Indexed by type kind up to TK_SFR. The ARRAY and LABEL entries are reached only through the two
// constants below, after a test on the symbol or its type.
const char *const TypeNames[24] = {"VOID    ", "BIT     ", "CHAR    ", "U_CHAR  ", "INT     ", "U_INT   ",
                                   "SHORT   ", "U_SHORT ", "LONG    ", "U_LONG  ", "FLOAT   ", "DOUBLE  ",
                                   "PROC    ", "PROC    ", "STRING  ", "PTR     ", "VOID_PTR", "UNION   ",
                                   "STRUCT  ", "ENUM    ", "FIELD   ", "805x_SFR", "ARRAY   ", "LABEL   "};
constexpr uint8_t kArrayTypeName = 22;
constexpr uint8_t kLabelTypeName = 23;

// Reentrant-stack spaces given for debug output: 9 xdata stack, 10 pdata stack, 11 idata stack.
constexpr uint8_t kXdataStack = 9, kPdataStack = 10, kIdataStack = 11;

bool IsLabelSymbol(const Symbol *s) { return s->sclass == SC_LABEL || s->sclass == SC_LABELREF; }

// Symbols of these classes are listed only if the module refers to them, so unused declarations
// don't fill the table.
bool NeedsReference(const Symbol *s) {
    return s->sclass == SC_EXTERN || s->sclass == SC_ALIEN || s->sclass == SC_SFR || s->sclass == SC_ABSBIT;
}

// A variable held in a register: one taken out of its frame, or an automatic that the register
// rounds placed in a register (DATA, at a register's address, in no segment) while its frame slot
// stayed, a register parameter of a function that also has a parameter block.
bool HeldInRegister(const Symbol *s) {
    return s->Has(SK_REGISTER_VAR) || (s->sclass == SC_AUTO && s->mspace == MS_DATA && s->segRef == 0);
}

// The order matters: a variable held in a register shows as a register even if it is also
// automatic, and SF_AUTO overrides the stored class. A class of 16 or more falls back to SC_NONE,
// as the result indexes ClassNames.
uint8_t ListedClass(const Symbol *s) {
    if (HeldInRegister(s)) return SC_REG;
    if (s->Has(SF_AUTO)) return SC_AUTO;
    return s->sclass < 16 ? s->sclass : uint8_t{SC_NONE};
}

const char *ListedSpace(const Symbol *s) {
    uint8_t space = s->mspace;
    if (space == kXdataStack) space = MS_XDATA;
    if (space == kPdataStack) space = MS_PDATA;
    if (space == kIdataStack) space = MS_IDATA;
    // A typedef of a pointer has no space of its own to show, so the space recorded in the pointer
    // type is listed instead.
    if (s->sclass == SC_TYPEDEF && space == MS_GENERIC && s->type && IsPointerType(s->type)) space = s->type->space;
    if (IsLabelSymbol(s)) space = MS_CODE;
    bool constant = s->Has(SF_XCROM_CONST) || (s->type && (s->type->qual & 0x01));
    // Tested after the stack spaces are mapped, so a constant on the xdata stack is also listed as
    // XCONS. Without extended addressing it stays XDATA.
    if (TargetCore().ExtendedAddressing() && space == MS_XDATA && constant) return "XCONS";
    return space < 8 ? SpaceNames[space] : SpaceNames[0];
}

const char *ListedType(const Symbol *s) {
    if (IsLabelSymbol(s)) return TypeNames[kLabelTypeName];
    if (!s->type) return TypeNames[TK_VOID];
    if (IsArrayType(s->type)) return TypeNames[kArrayTypeName];
    return s->type->kind <= TK_SFR ? TypeNames[s->type->kind] : TypeNames[TK_VOID];
}

// Takes the listed class, not the stored one, so a variable shown as a register gets dashes
// instead of an offset. An offset of 0x1A prints as "001AH".
std::string ListedOffset(const Symbol *s, uint8_t listedClass) {
    switch (listedClass) {
    case SC_STATIC:
    case SC_AUTO:
    case SC_PUBLIC:
    case SC_MEMBER:
    case SC_PARAM:
    case SC_SFR:
    case SC_ABSBIT: {
        // A function starts its own code segment; its `offset` field holds its locals' segment.
        const bool function = s->type && IsFunctionKind(s->type->kind);
        char text[8];
        std::snprintf(text, sizeof text, "%04XH", function ? 0U : static_cast<unsigned>(s->offset));
        return text;
    }
    default: return "-----";
    }
}

// A struct or union named by its tag alone (`typedef struct pt POINT;`) holds neither size nor
// members itself: it is listed as the module's definition of that tag.
const TypeRec *TagDefinition(const TypeRec *t) {
    // Only a tagged type with neither members nor size needs the search; other types come back
    // unchanged, as does a tag that the module never defines.
    if (!IsStructOrUnion(t) || t->members || t->size || !t->tagName) return t;
    for (const Symbol *s = GlobalSymbols; s; s = s->next) {
        const TypeRec *defined = s->type;
        // The kind must agree as well as the tag, and the candidate must have members, so another
        // bare mention of the tag is not taken for its definition.
        if (s->sclass == SC_TAG && IsStructOrUnion(defined) && defined->kind == t->kind && defined->members &&
            defined->tagName && std::strcmp(defined->tagName, t->tagName) == 0)
            return defined;
    }
    return t;
}

// Labels and functions leave the column empty, and an unknown or zero size gives dashes. A
// bit-field shows width and position: 3 bits at position 5 print as "3.5".
std::string ListedSize(const Symbol *s) {
    char text[24];
    const TypeRec *t = TagDefinition(s->type);
    if (IsLabelSymbol(s) || (t && IsFunctionKind(t->kind))) return "";
    if (t && t->kind == TK_FIELD) {
        std::snprintf(text, sizeof text, "%u.%u", FieldWidth(t), FieldPosition(t));
        return text;
    }
    uint32_t size = TypeStorageSize(t);
    if (size == 0) return "-----";
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(size));
    return text;
}

// The 40-character name column: indent, name (cut when too long), then the dot leader, which has
// a dot at odd columns and blanks at even ones and in the last two columns.
std::string NameColumn(const char *name) {
    std::string column(kNameColumn, ' ');
    size_t length = std::strlen(name);
    size_t indent = static_cast<size_t>(ListIndent);
    // A cut name leaves the last two columns blank: at indent 2, a name of 45 characters keeps 36
    // and ends in column 37. One that just fits is kept whole and may fill those columns.
    if (length + indent > kNameColumn) length = kNameColumn - 2 - indent;
    column.replace(indent, length, name, length);
    for (size_t c = indent + length; c < kNameColumn - 2; ++c) column[c] = (c % 2) ? '.' : ' ';
    return column;
}

// An empty list prints nothing. The indent goes back to 0, not to its former value, so calls must
// not be nested.
void ListMembers(Symbol *first) {
    ListIndent = 2;
    ListSymbolEntry(first, false);
    ListIndent = 0;
}

// Module-information sizes, static and overlayable, by memory class.
struct ClassSizes {
    uint32_t fixed = 0;
    uint32_t overlayable = 0;
};

// Both forms are five characters wide for values up to 99999, which keeps the two columns aligned.
std::string SizeField(uint32_t value) {
    if (value == 0) return " ----";
    char text[16];
    std::snprintf(text, sizeof text, "%5lu", static_cast<unsigned long>(value));
    return text;
}

void ListInfoLine(const char *label, uint32_t fixed, uint32_t overlayable) {
    std::string line = std::string(label) + "  " + SizeField(fixed) + "   " + SizeField(overlayable) + "\n";
    ListingWrite(line.c_str());
}

} // namespace

void ListSymbolEntry(Symbol *symbol, bool single) {
    for (Symbol *s = symbol; s; s = single ? nullptr : s->next) {
        if (NeedsReference(s) && !s->Has(SU_REFERENCED)) continue;
        const char *name = s->name;
        if (!name) {
            // A nameless bit-field is padding and is listed as a gap; any other nameless entry
            // ends the whole list, not just its own row.
            if (!s->type || s->type->kind != TK_FIELD) return;
            name = "*gap*";
        }
        uint8_t listedClass = ListedClass(s);
        std::string line = NameColumn(name) + ClassNames[listedClass] + "  " + ListedSpace(s) + "  " + ListedType(s) +
                           " " + ListedOffset(s, listedClass) + "  " + ListedSize(s) + "\n";
        ListSymbolLine(line.c_str());
    }
}

void ListSymbols() {
    if (!Opt.symbols) return;
    StartSymbolListing();
    for (Symbol *s = GlobalSymbols; s; s = s->next) {
        // Passes true because this loop does the stepping; with false, each entry would print the
        // rest of the global list again.
        ListSymbolEntry(s, true);
        const TypeRec *t = TagDefinition(s->type);
        if (!t) continue;
        // Extern functions are left out here, so their parameters are not listed. Structs and
        // unions are expanded only at a typedef or tag, not at each variable of the type.
        if (IsFunctionKind(t->kind) && (s->sclass == SC_STATIC || s->sclass == SC_PUBLIC || s->sclass == SC_ALIEN))
            ListMembers(t->members);
        else if (IsStructOrUnion(t) && (s->sclass == SC_TYPEDEF || s->sclass == SC_TAG))
            ListMembers(t->members);
    }
}

void ListModuleInfo() {
    enum { XDATA, PDATA, DATA, IDATA, BIT, EDATA, HDATA, XCONST, FARCONST, CLASS_COUNT };
    ClassSizes sizes[CLASS_COUNT];
    // Segment numbers start at 1, and the second bound keeps the index inside the table.
    for (uint16_t n = 1; n <= SegmentCount && n < kMaxSegments; ++n) {
        const SegRec *seg = SegmentTable[n];
        if (!seg) continue;
        int row;
        // The low five bits select the memory class and 0x20 marks the segment overlayable: type
        // 0x22 is class 2, so its size goes to the overlayable DATA total.
        switch (seg->type & 0x1F) {
        case 1: row = seg->reloc == 3 ? PDATA : XDATA; break;
        case 2: row = DATA; break;
        case 3: row = IDATA; break;
        case 4: row = BIT; break;
        case 14: row = EDATA; break;
        case 15: row = HDATA; break;
        case 16: row = XCONST; break;
        case 17: row = FARCONST; break;
        // This continues the segment loop, so classes without a row are not counted. Code and
        // constant sizes come from their own module totals below.
        default: continue;
        }
        // The HDATA row prints a fixed 0 as overlayable, so its overlayable segments are added to
        // the static total to keep their bytes visible.
        if ((seg->type & 0x20) && row != HDATA)
            sizes[row].overlayable += seg->size;
        else
            sizes[row].fixed += seg->size;
    }
    ListingWrite("\n");
    ListingWrite("\n");
    ListingWrite("MODULE INFORMATION:   STATIC OVERLAYABLE\n");
    ListInfoLine("   CODE SIZE        =", ModuleCodeSize, 0);
    ListInfoLine("   CONSTANT SIZE    =", ModuleConstSize, 0);
    ListInfoLine("   XDATA SIZE       =", sizes[XDATA].fixed, sizes[XDATA].overlayable);
    ListInfoLine("   PDATA SIZE       =", sizes[PDATA].fixed, sizes[PDATA].overlayable);
    ListInfoLine("   DATA SIZE        =", sizes[DATA].fixed, sizes[DATA].overlayable);
    ListInfoLine("   IDATA SIZE       =", sizes[IDATA].fixed, sizes[IDATA].overlayable);
    ListInfoLine("   BIT SIZE         =", sizes[BIT].fixed, sizes[BIT].overlayable);
    if (TargetCore().ExtendedAddressing()) {
        ListInfoLine("   EDATA SIZE       =", sizes[EDATA].fixed, sizes[EDATA].overlayable);
        ListInfoLine("   HDATA SIZE       =", sizes[HDATA].fixed, 0);
        ListInfoLine("   XDATA CONST SIZE =", sizes[XCONST].fixed, sizes[XCONST].overlayable);
        ListInfoLine("   FAR CONST SIZE   =", sizes[FARCONST].fixed, sizes[FARCONST].overlayable);
    }
    ListingWrite("END OF MODULE INFORMATION.\n\n");
}
