#include "storage/initialiser.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/record_store.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "expressions/expr_nodes.h"
#include "module/segments.h"
#include "symbols/types.h"

uint16_t InitRamObjects = 0;
uint32_t InitSegSize = 0;
uint32_t ConstInitBytes = 0;
uint32_t RamInitBytes = 0;

static_assert(std::numeric_limits<float>::is_iec559, "floats are written as IEEE-754 singles");

namespace {

// Form of a level: how the elements below it are found.
enum LevelForm : uint8_t { LF_SCALAR = 0, LF_ARRAY = 2, LF_STRUCT = 3, LF_UNION = 4, LF_CHAR_ARRAY = 5, LF_FIELD = 6 };

// One aggregate (or the final scalar) on the path from the object's type to the element being
// filled. Array dimensions each take a level of their own.
struct Level {
    TypeRec *type;
    uint8_t form;
    uint32_t base;     // byte offset of this level's object inside the initialised object
    uint32_t index;    // arrays and scalars: elements entered so far
    uint32_t count;    // arrays: the dimension (0 while not known); scalars: 1
    uint32_t elemSize; // arrays: bytes per element
    Symbol *member;    // structs and unions: the next member to fill, null when done
    int braces;        // braces opened at this level
};

struct InitState {
    Symbol *object = nullptr; // the declarator's symbol
    Symbol *target = nullptr; // the symbol whose values are written (object or hidden copy)
    InitMode mode = IM_IGNORED;
    bool ram = false;     // block goes to RamInitFile
    bool stopped = false; // an error stopped the rest of this initialiser
    bool closed = false;  // the outermost brace has been closed
    uint32_t size = 0;    // bytes initialised so far
    int depth = 0;        // braces open
    bool pending = false; // a bit-field unit being collected
    uint32_t pendingValue = 0;
    uint32_t pendingOffset = 0;
    uint8_t pendingUnit = 0;
    Level levels[kInitLevels];
    int levelCount = 0;
};

InitState S;
int HiddenCounter = kFirstHiddenNumber;

constexpr uint32_t kMaxObjectSize = 65536;
constexpr uint32_t kMaxRamInitSize = 8192;
constexpr uint8_t kEndColumn = 3;

// ----- writing --------------------------------------------------------------------------------

void WriteBytes(const uint8_t *bytes, size_t n) {
    FILE *file = S.ram ? RamInitFile : ConstInitFile;
    if (!file || std::fwrite(bytes, 1, n, file) != n) FatalWorkWrite();
    (S.ram ? RamInitBytes : ConstInitBytes) += static_cast<uint32_t>(n);
}

void WriteRecord(uint8_t kind, uint8_t column, uint32_t value, uint16_t count) {
    uint8_t bytes[kInitRecSize];
    EncodeInitRec(InitRec{kind, column, value, count}, bytes);
    WriteBytes(bytes, sizeof bytes);
}

void WriteInitHeader(Symbol *object) {
    uint8_t bytes[kInitHeaderSize];
    EncodeInitHeader(object, bytes);
    WriteBytes(bytes, sizeof bytes);
    object->SetInitFilePosition(S.ram ? RamInitBytes : ConstInitBytes);
}

void FlushPending();

// Fill records (zeros) from the initialised size up to `offset`.
void FillTo(uint32_t offset) {
    if (S.pending) FlushPending();
    while (S.size < offset) {
        uint32_t n = offset - S.size;
        if (n > UINT16_MAX) n = UINT16_MAX;
        WriteRecord(IR_FILL, 0, 0, static_cast<uint16_t>(n));
        S.size += n;
    }
}

void PutItem(uint8_t kind, uint8_t column, uint32_t offset, uint32_t value, uint16_t count, uint32_t bytes) {
    FillTo(offset);
    WriteRecord(kind, column, value, count);
    S.size = offset + bytes;
}

void FlushPending() {
    S.pending = false;
    uint8_t column = S.pendingUnit == 1 ? TC_CHAR : S.pendingUnit == 2 ? TC_INT : TC_LONG;
    PutItem(IR_VALUE, column, S.pendingOffset, S.pendingValue, 0, S.pendingUnit);
    S.pendingValue = 0;
}

// ----- diagnostics ----------------------------------------------------------------------------

void Stop(int number, const char *name, const char *text) {
    ReportNameError(number, name, text);
    S.stopped = true;
}

void StopNoName(int number, const char *text) {
    ReportError(number, text);
    S.stopped = true;
}

const char *InitialisedName() { return S.object && S.object->name ? S.object->name : ""; }

// ----- levels ---------------------------------------------------------------------------------

Symbol *NamedFrom(Symbol *m) {
    while (m && !m->name) m = m->next;
    return m;
}

uint8_t FormOf(const TypeRec *t) {
    if (IsArrayType(t)) return IsCharKind(t->base) ? LF_CHAR_ARRAY : LF_ARRAY;
    if (t->kind == TK_STRUCT) return LF_STRUCT;
    if (t->kind == TK_UNION) return LF_UNION;
    if (t->kind == TK_FIELD) return LF_FIELD;
    return LF_SCALAR;
}

bool IsAggregateForm(uint8_t form) {
    return form == LF_ARRAY || form == LF_CHAR_ARRAY || form == LF_STRUCT || form == LF_UNION;
}
bool IsArrayForm(uint8_t form) { return form == LF_ARRAY || form == LF_CHAR_ARRAY; }

// The innermost brace level of the initialiser being read.
Level &CurrentLevel() { return S.levels[S.levelCount - 1]; }

void PushLevel(TypeRec *type, uint32_t base, int braces) {
    if (S.levelCount == kInitLevels) ReportFatal(nullptr, SE_TYPE_TOO_COMPLEX, FT_SOURCE);
    Level &l = S.levels[S.levelCount++];
    l = Level{type, FormOf(type), base, 0, 1, 0, nullptr, braces};
    if (IsArrayForm(l.form)) {
        l.count = type->size;
        l.elemSize = TypeStorageSize(type->base);
    } else if (l.form == LF_STRUCT || l.form == LF_UNION) {
        l.member = NamedFrom(type->members);
    }
}

bool Complete(const Level &l) {
    if (l.form == LF_STRUCT || l.form == LF_UNION) return l.member == nullptr;
    return l.count != 0 && l.index >= l.count;
}

TypeRec *SlotType(const Level &l) {
    if (IsArrayForm(l.form)) return l.type->base;
    if (l.form == LF_STRUCT || l.form == LF_UNION) return l.member->type;
    return l.type;
}

uint32_t SlotOffset(const Level &l) {
    if (IsArrayForm(l.form)) return l.base + l.index * l.elemSize;
    if (l.form == LF_STRUCT || l.form == LF_UNION) return l.base + l.member->offset;
    return l.base;
}

void Advance(Level &l) {
    if (l.form == LF_STRUCT)
        l.member = NamedFrom(l.member->next);
    else if (l.form == LF_UNION)
        l.member = nullptr; // a union initialises its first member only
    else
        ++l.index;
}

// An array without a dimension takes the count of its elements as its dimension.
void SetDimension(Level &l) {
    if (l.count != 0 || l.index > UINT16_MAX) return;
    l.count = l.index;
    TypeRec *sized = NewType(l.type->kind, static_cast<uint16_t>(l.count), l.type->base);
    *sized = *l.type;
    sized->size = static_cast<uint16_t>(l.count);
    l.type = sized;
    S.target->type = sized;
    S.object->type = sized;
}

void CloseLevel(Level &l) {
    if (IsArrayForm(l.form)) {
        SetDimension(l);
        FillTo(l.base + l.count * l.elemSize);
    } else if ((l.form == LF_STRUCT || l.form == LF_UNION) && S.pending) {
        FlushPending();
    }
}

void PopLevel() {
    CloseLevel(CurrentLevel());
    --S.levelCount;
}

// Levels that no brace opened end when they are complete.
void PopCompleteLevels() {
    while (S.levelCount > 1 && CurrentLevel().braces == 0 && Complete(CurrentLevel())) PopLevel();
}

const char *LevelName(const Level &l) {
    switch (l.form) {
    case LF_ARRAY:
    case LF_CHAR_ARRAY: return "array[]";
    case LF_STRUCT: return "struct";
    case LF_UNION: return "union";
    default: return "scalar";
    }
}

// ----- elements -------------------------------------------------------------------------------

// Column of an initialised item: its type's column; an enumeration by its size; aggregates and
// functions are no items of their own.
uint8_t ElementColumn(const TypeRec *t) {
    switch (t->kind) {
    case TK_STRING: return PointerColumn(t);
    case TK_ENUM: return t->size == 1 ? TC_UCHAR : TC_INT;
    case TK_STRUCT:
    case TK_UNION:
    case TK_PROC:
    case TK_PROC2: return TC_VOID;
    default: return ColumnOfType(t);
    }
}

// The columns of a pointer, generic or memory-specific: what a string literal may initialise and a
// floating constant may not. (Not type_columns.h's IsAddressColumn, which takes offsets too.)
bool IsPointerValueColumn(uint8_t column) { return column == TC_PTR || column == TC_OFFS1 || column == TC_OFFS2; }

// A floating value as an integer of 32 bits (truncated toward zero; beyond range saturated).
uint32_t FloatToBits32(double x) {
    if (std::isnan(x)) return 0;
    double t = std::trunc(x);
    if (t <= -2147483648.0) return 0x80000000u;
    if (t >= 4294967295.0) return 0xFFFFFFFFu;
    return t < 0 ? static_cast<uint32_t>(static_cast<int32_t>(t)) : static_cast<uint32_t>(t);
}

// The bits of a constant converted to the element's column; false when it cannot be.
bool ConvertConstant(const InitValue &v, uint8_t column, uint32_t *bits) {
    bool isFloat = v.form == IV_FLOAT;
    uint32_t raw = isFloat ? FloatToBits32(v.floatValue) : static_cast<uint32_t>(v.value);
    switch (column) {
    case TC_BIT: *bits = (isFloat ? v.floatValue != 0 : v.value != 0) ? 1 : 0; return true;
    case TC_CHAR:
    case TC_UCHAR:
    case TC_OFFS1: *bits = raw & 0xFF; break;
    case TC_INT:
    case TC_UINT:
    case TC_OFFS2: *bits = raw & 0xFFFF; break;
    case TC_LONG:
    case TC_ULONG: *bits = raw; break;
    case TC_FLOAT: {
        float f = isFloat        ? static_cast<float>(v.floatValue)
                  : v.isUnsigned ? static_cast<float>(static_cast<uint32_t>(v.value))
                                 : static_cast<float>(v.value);
        *bits = std::bit_cast<uint32_t>(f);
        return true;
    }
    case TC_PTR:
        *bits = (raw & 0xFFFF) | (uint32_t{v.space} << 16); // address in bytes 4-5, space in 6-7
        break;
    default: return false;
    }
    return !(isFloat && IsPointerValueColumn(column));
}

void PlaceField(const TypeRec *field, uint32_t unitOffset, const InitValue &v) {
    uint32_t value;
    if (v.form == IV_CONSTANT)
        value = static_cast<uint32_t>(v.value);
    else if (v.form == IV_FLOAT)
        value = FloatToBits32(v.floatValue);
    else if (v.form == IV_ADDRESS && v.symbol && v.symbol->Has(SA_AT))
        value = static_cast<uint32_t>(v.symbol->absAddr + v.addend);
    else
        return StopNoName(247, "non-address/-constant initializer");
    if (S.pending && S.pendingOffset != unitOffset) FlushPending();
    unsigned width = FieldWidth(field);
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    S.pending = true;
    S.pendingOffset = unitOffset;
    S.pendingUnit = static_cast<uint8_t>(FieldUnitSize(field));
    S.pendingValue |= (value & 0xFFFF & mask) << FieldPosition(field);
}

void StoreScalar(const TypeRec *type, uint32_t offset, const InitValue &v) {
    if (type->kind == TK_FIELD) return PlaceField(type, offset, v);
    uint8_t column = ElementColumn(type);
    uint32_t bits;
    switch (v.form) {
    case IV_STRING:
        if (!IsPointerValueColumn(column)) return Stop(242, InitialisedName(), "too many initializers");
        ShareString(v.string);
        return PutItem(IR_STRING, column, offset, StringStoreIndex(v.string), 0, ColumnSize(column));
    case IV_ADDRESS:
        if (column == TC_VOID) break;
        return PutItem(IR_ADDRESS, column, offset, SymbolStoreIndex(v.symbol), static_cast<uint16_t>(v.addend),
                       ColumnSize(column));
    case IV_CONSTANT:
    case IV_FLOAT:
        if (!ConvertConstant(v, column, &bits)) break;
        return PutItem(IR_VALUE, column, offset, bits, 0, ColumnSize(column));
    default: break;
    }
    StopNoName(247, "non-address/-constant initializer");
}

// A string literal fills a char array at once: its characters, the terminating zero when there is
// room for it, and zeros for the rest.
void FillCharArray(Level &l, StringLit *string) {
    uint32_t length = string->length;
    uint32_t written;
    if (l.count == 0 || length + 1 <= l.count)
        written = length + 1;
    else if (length == l.count)
        written = length; // exactly as long as the array: the zero is dropped
    else
        return Stop(243, "array[]", "string out of bounds");
    PutItem(IR_STRING, 0, l.base, StringStoreIndex(string), static_cast<uint16_t>(written), written);
    l.index = l.count == 0 ? written : l.count;
    FillTo(l.base + l.index);
}

bool InitialisesCharArray(const TypeRec *t) { return IsArrayType(t) && IsCharKind(t->base); }

void ResetState() { S = InitState{}; }

// The initialiser takes expressions while it has levels, no error stopped it and its outermost
// brace is still open.
bool Open() { return S.levelCount > 0 && !S.stopped && !S.closed; }

// Elements are placed while the initialiser is open and no error has been counted in the
// compilation.
bool Placing() { return Open() && ErrorCount == 0; }

// Size checks, the initialised size and the ?C_INITSEG count of a finished block.
void AccountBlock() {
    std::string name = InitialisedName();
    if (S.size >= kMaxObjectSize) {
        ReportError(249, ("'" + name + "': ALLOCATION EXCEEDS 64K").c_str());
        return;
    }
    S.target->initSize = static_cast<uint16_t>(S.size);
    if (!S.ram) return;
    if (S.size >= kMaxRamInitSize) {
        ReportError(249, ("'" + name + "': SPECIAL INITIALIZATION EXCEEDS 8K").c_str());
        return;
    }
    S.target->Set(SF_INITIALISED_RAM);
    uint32_t overhead;
    if (S.target->type && S.target->type->kind == TK_BIT) {
        overhead = 1;
    } else {
        switch (S.target->mspace) {
        case MS_IDATA:
        case MS_PDATA:
        case MS_DATA: overhead = S.size < 32 ? 2 : 3; break;
        case MS_XDATA: overhead = S.size < 32 ? 3 : 4; break;
        case MS_EDATA:
        case MS_HDATA: overhead = 5; break;
        default: overhead = 0; break;
        }
    }
    InitSegSize += S.size + overhead;
}

InitMode ChooseMode(const Symbol *s) {
    bool xdataOrFar = s->Has(SF_PLACED_CONST);
    switch (s->sclass) {
    case SC_STATIC:
        return InFunctionBody && s->mspace != MS_CODE && !xdataOrFar && s->Has(SK_MADE_STATIC) ? IM_AUTO_SCALAR
                                                                                               : IM_STATIC;
    case SC_AUTO: return InFunctionBody ? IM_AUTO_SCALAR : IM_IGNORED;
    case SC_PUBLIC:
    case SC_EXTERN: return InFunctionBody ? IM_IGNORED : IM_STATIC;
    default: return IM_IGNORED;
    }
}

const TypeRec *Innermost(const TypeRec *t) {
    while (IsArrayType(t)) t = t->base;
    return t;
}

} // namespace

InitMode StartInitialiser(Symbol *object) {
    ResetState();
    S.object = S.target = object;
    InitMode mode = ChooseMode(object);
    if (mode == IM_IGNORED) {
        ReportNameError(244, object->name ? object->name : "", "can't initialize, bad type or class");
        return IM_IGNORED;
    }
    TypeRec *type = object->type;
    const TypeRec *inner = Innermost(type);
    if (IsStructOrUnion(inner) && inner->size == 0) return IM_IGNORED; // still incomplete
    if (mode == IM_AUTO_SCALAR && (IsArrayType(type) || IsStructOrUnion(type))) mode = IM_AUTO_AGGREGATE;
    S.mode = mode;
    PushLevel(type, 0, 0);
    // Literals of static data get their own copy only where a pointer needs one (ShareString); a
    // string that fills a char array is written into the array alone.
    if (mode != IM_AUTO_SCALAR) StringSharingOff = true;

    if (mode == IM_AUTO_AGGREGATE) {
        std::string name = "_?ix" + std::to_string(HiddenCounter++);
        Symbol *hidden = NewSymbol();
        hidden->name = hidden->plainName = InternName(name.c_str(), name.size());
        hidden->type = type;
        hidden->sclass = SC_STATIC;
        hidden->mspace = MS_CODE;
        S.target = hidden;
        WriteInitHeader(hidden);
    } else if (mode == IM_STATIC) {
        S.ram = object->mspace != MS_CODE && !object->Has(SF_PLACED_CONST);
        if (S.ram) {
            ++InitRamObjects;
            object->Set(SF_INITIALISED_RAM);
        }
        WriteInitHeader(object);
    }
    return mode;
}

Symbol *InitHiddenObject() { return S.mode == IM_AUTO_AGGREGATE ? S.target : nullptr; }

void InitBraceOpen() {
    ++S.depth;
    if (!Placing()) return;
    PopCompleteLevels();
    Level &l = CurrentLevel();
    if (S.levelCount == 1 && l.braces == 0) {
        l.braces = 1; // the outermost brace
        return;
    }
    if (!IsAggregateForm(l.form) || Complete(l)) {
        ++l.braces; // braces beyond the type's levels are counted on the innermost level
        return;
    }
    TypeRec *slot = SlotType(l);
    uint32_t offset = SlotOffset(l);
    Advance(l);
    PushLevel(slot, offset, 1);
}

void InitBraceClose() {
    if (S.depth == 0) return;
    --S.depth;
    if (!Placing()) return;
    while (S.levelCount > 1 && CurrentLevel().braces == 0) PopLevel(); // levels that this brace encloses
    Level &l = CurrentLevel();
    if (l.braces > 0) --l.braces;
    if (l.braces > 0) return;
    if (S.levelCount > 1) {
        PopLevel();
    } else {
        CloseLevel(l);
        S.closed = true;
    }
}

InitAction InitFromExpression(const InitValue &v) {
    // A missing brace is reported for every initialiser, also after an error elsewhere: it is the
    // initialiser's own form, not an element placed (no brace is open, so no level counted one).
    if (!Open()) return IA_NONE;
    const Level &outer = S.levels[0];
    if ((outer.form == LF_STRUCT || outer.form == LF_UNION) && S.depth == 0)
        return StopNoName(248, "aggregate initialization needs curly braces"), IA_NONE;
    if (v.form == IV_STRING && v.addend != 0)
        return StopNoName(248, "aggregate initialization needs curly braces"), IA_NONE;
    if (!Placing()) return IA_NONE;
    if (S.mode != IM_AUTO_SCALAR && v.form == IV_OTHER)
        return StopNoName(247, "non-address/-constant initializer"), IA_NONE;
    for (;;) {
        Level &l = CurrentLevel();
        if (Complete(l)) {
            if (S.levelCount > 1 && l.braces == 0) {
                PopLevel();
                continue;
            }
            return Stop(242, LevelName(l), "too many initializers"), IA_NONE;
        }
        if (v.form == IV_STRING && l.form == LF_CHAR_ARRAY && l.index == 0) {
            FillCharArray(l, v.string);
            return IA_NONE;
        }
        TypeRec *slot = SlotType(l);
        uint32_t offset = SlotOffset(l);
        Advance(l);
        if (v.form == IV_STRING && InitialisesCharArray(slot)) {
            PushLevel(slot, offset, 0);
            FillCharArray(CurrentLevel(), v.string);
            return IA_NONE;
        }
        if (IsAggregateForm(FormOf(slot))) {
            PushLevel(slot, offset, 0);
            continue;
        }
        if (S.mode == IM_AUTO_SCALAR) return IA_ASSIGN;
        // The warnings that assigning the value draws (an automatic scalar is assigned).
        if (v.expr && IsPointerType(slot)) CheckPointerValue(slot, v.expr);
        StoreScalar(slot, offset, v);
        return IA_NONE;
    }
}

Symbol *FinishInitialiser() {
    StringSharingOff = false;
    if (S.levelCount == 0 || S.mode == IM_AUTO_SCALAR) {
        ResetState();
        return nullptr;
    }
    if (!S.stopped && ErrorCount == 0) {
        while (S.levelCount > 1) PopLevel();
        if (!S.closed) CloseLevel(S.levels[0]);
        if (S.pending) FlushPending();
        if (IsArrayType(S.target->type) || (Opt.src && S.target->mspace == MS_CODE))
            FillTo(TypeStorageSize(S.target->type));
    }
    WriteRecord(IR_END, kEndColumn, 0, 0);
    AccountBlock();
    Symbol *hidden = S.mode == IM_AUTO_AGGREGATE ? S.target : nullptr;
    ResetState();
    return hidden;
}

void ZeroInitialise(Symbol *symbol) {
    if (symbol->HasDefinition()) return;
    ResetState();
    S.object = S.target = symbol;
    S.mode = IM_STATIC;
    WriteInitHeader(symbol);
    FillTo(TypeStorageSize(symbol->type));
    WriteRecord(IR_END, kEndColumn, 0, 0);
    AccountBlock();
    ResetState();
}

void ResetInitialisers() {
    ResetState();
    StringSharingOff = false;
    HiddenCounter = kFirstHiddenNumber;
    InitRamObjects = 0;
    InitSegSize = 0;
    ConstInitBytes = 0;
    RamInitBytes = 0;
}
