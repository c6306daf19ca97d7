// Records shared by every pass of the tamsk compiler: symbols, types and the option settings
// that the controls leave behind. Later passes add their records here.
#pragma once
#include <cstdint>

struct TypeRec;
struct SegRec;

// ---------------------------------------------------------------------------------------------
// Option settings. Plain values with their defaults; set by the controls (command line,
// '@' command files, #pragma lines) and read by every pass.
// ---------------------------------------------------------------------------------------------
// Where a function that calls others keeps its return: RET_ISTK on the internal stack alone,
// RET_XSTK and RET_PSTK through the XDATA and PDATA reentrant stacks' entry and exit routines.
enum ReturnStackKind : uint8_t { RS_ISTK = 0, RS_XSTK = 1, RS_PSTK = 2 };

struct OptionSettings {
    uint8_t optimizeLevel = 8; // 0..11
    uint8_t optimizeSpeed = 1; // 0 SIZE, 1 SPEED
    uint8_t memoryModel = 0;   // 0 SMALL, 1 COMPACT, 2 LARGE
    uint8_t currentModel = 0;  // model of the function being declared
    uint8_t modelNumber = 1;   // 1, 2, 3
    uint8_t romModel = 0;      // 0 LARGE, 1 COMPACT, 2 SMALL, 3 HUGE
    uint8_t contiguousRom = 0; // 0, 1 D512K, 2 D16M
    uint8_t extObject = 0;     // extended object format selected
    uint8_t omf2Control = 0;   // OMF2 (O2, OMF251) given
    uint8_t mode251 = 0;       // 0, 1 MODSRC, 2 MODBIN
    uint8_t mode2 = 0;         // 0, 1 MODE2, 2 MODE2PP
    uint8_t tamskX = 0;        // 0 plain, 1 extended variant, 2 MOD_MX51P
    uint8_t dptrVariant = 0;   // 0, 3 (MOD517 bits), 4 DP2, 5 DP8
    bool dptrVariantGiven = false;
    uint8_t debug = 0;
    uint8_t debugPublics = 0;
    uint8_t src = 0;
    uint8_t objectFile = 1;
    uint8_t plainObject = 1; // OBJECTEXTEND clears it
    uint8_t print = 1;       // listing file on
    uint8_t list = 1;        // source lines in the listing
    uint8_t cond = 1;
    uint8_t listInclude = 0;
    uint8_t symbols = 0;
    uint8_t codeListing = 0;
    uint8_t prePrint = 0;
    uint8_t pageWidth = 120;
    uint16_t pageLength = 65; // PAGELENGTH(n) stores n + 1
    uint8_t tabWidth = 8;
    uint8_t warningLevel = 2;
    uint8_t registerBank = 0;
    uint8_t aregs = 1;
    uint8_t regparms = 1;
    uint8_t intPromote = 1;
    uint8_t extend = 1;
    uint8_t intVectors = 1;
    uint16_t intVectorBase = 0;
    uint8_t interval = 8;
    uint8_t floatFuzzy = 3;
    uint16_t maxArgs = 0;
    uint32_t hold[3] = {0, 0, 0};
    uint8_t parm251 = 0;
    bool paramFormGiven = false;
    uint8_t intrFrame = 0; // 0, 2, 4
    uint8_t caseSetting = 0;
    bool caseGiven = false;
    uint8_t codePack = 6;
    uint8_t stringPlacement = 0; // 0 CODE, 1 FAR, 2 XDATA
    uint8_t varBanking = 0;
    uint8_t returnStack = 0; // ReturnStackKind
    uint16_t optLimit = 0;
    uint16_t gdJump = 0;
    bool gdJumpGiven = false; // GD_JUMP given since the last function began (taken by the next one)
    uint8_t browse = 0;
    uint8_t amake = 1;
    uint8_t asmBlock = 0;
    uint8_t disable = 0;
    uint8_t lines = 1; // line-number records (NOLINES clears it)
    uint8_t orderKept = 0;
    // Target switches.
    uint8_t eco51 = 0, fixDrk = 0, asmParms = 0, fixPop = 0, noFixPop = 0, modP2 = 0, modA2 = 0, chkXch = 0,
            oneRegBank = 0, gdDebug = 0, gdParms = 0, gdLocSyms = 0, acallOpt = 0, xcRom = 0, modDa = 0, modAb2 = 0,
            sdata = 0, enumInt = 0, modH2 = 0, modC2 = 0, mduF120 = 0, mduR515 = 0, farWarning = 0, stubs = 0, bse = 0,
            p24 = 0, psoc = 0, rondo = 0, fixXc800 = 0, noCCode = 0, noPreprocess = 0, objectAdvanced = 0, triples = 0,
            ptree = 0, verbose = 0;
    bool modA2Given = false, modC2Given = false;
};

// Values of OptionSettings::romModel.
enum RomModel : uint8_t { ROM_LARGE = 0, ROM_COMPACT = 1, ROM_SMALL = 2, ROM_HUGE = 3 };
// Values of OptionSettings::contiguousRom.
enum ContiguousRom : uint8_t { ROM_NOT_CONTIGUOUS = 0, ROM_D512K = 1, ROM_D16M = 2 };

extern OptionSettings Opt;

// The controls that hold for one function: SAVE pushes them (beside the listing switches and the
// HOLD limits) and RESTORE pops them, and the function's header carries them from the parse pass
// to the back end, which puts them back in force while it compiles the function.
struct FunctionSettings {
    uint8_t optimizeLevel; // 0..11
    uint8_t optimizeSpeed; // 0 SIZE, 1 SPEED
    uint8_t regparms;
    uint8_t aregs;
    uint8_t parm251;
};

// The settings in force (Opt's), and `s` put in force; the one place that copies them field by field.
inline FunctionSettings FunctionSettingsInForce() {
    return {Opt.optimizeLevel, Opt.optimizeSpeed, Opt.regparms, Opt.aregs, Opt.parm251};
}
inline void PutInForce(const FunctionSettings &s) {
    Opt.optimizeLevel = s.optimizeLevel;
    Opt.optimizeSpeed = s.optimizeSpeed;
    Opt.regparms = s.regparms;
    Opt.aregs = s.aregs;
    Opt.parm251 = s.parm251;
}

// Compiler state shared across passes.
extern bool InFunctionBody; // set by the parser while a function body is open

// ---------------------------------------------------------------------------------------------
// Storage classes, memory spaces and type kinds.
// ---------------------------------------------------------------------------------------------
enum StorageClass : uint8_t {
    SC_NONE = 0,
    SC_STATIC = 1,
    SC_AUTO = 2,
    SC_PUBLIC = 3,
    SC_EXTERN = 4,
    SC_ALIEN = 5,
    SC_TYPEDEF = 6,
    SC_ECONST = 7,
    SC_MEMBER = 8,
    SC_LABEL = 9,
    SC_LABELREF = 10,
    SC_PARAM = 11,
    SC_SFR = 12,
    SC_ABSBIT = 13,
    SC_TAG = 14,
    SC_REG = 15
};

enum MemSpace : uint8_t {
    MS_GENERIC = 0,
    MS_IDATA = 1,
    MS_XDATA = 2,
    MS_PDATA = 3,
    MS_DATA = 4,
    MS_CODE = 5,
    MS_EDATA = 6,
    MS_HDATA = 7,
    // The reentrant stacks, named so in debug output.
    MS_STACK_LARGE = 9,
    MS_STACK_COMPACT = 10,
    MS_STACK_SMALL = 11
};

enum TypeKind : uint8_t {
    TK_VOID = 0,
    TK_BIT = 1,
    TK_CHAR = 2,
    TK_UCHAR = 3,
    TK_INT = 4,
    TK_UINT = 5,
    TK_SHORT = 6,
    TK_USHORT = 7,
    TK_LONG = 8,
    TK_ULONG = 9,
    TK_FLOAT = 10,
    TK_DOUBLE = 11,
    TK_PROC = 12,
    TK_PROC2 = 13,
    TK_STRING = 14,
    TK_PTR = 15,
    TK_VOIDPTR = 16,
    TK_UNION = 17,
    TK_STRUCT = 18,
    TK_ENUM = 19,
    TK_FIELD = 20,
    TK_SFR = 21
};

// A declared name.
// Flag bits of a Symbol, one set per flag byte (read and written through Symbol::Has, Set, Clear).
enum SymUseFlag : uint8_t {
    SU_REFERENCED = 0x01,         // referenced in an expression
    SU_OLD_STYLE_TYPED = 0x40,    // old-style parameter whose type was declared
    SU_IN_IDENTIFIER_LIST = 0x80, // parameter named in an identifier list (old-style definition)
};
enum SymKindFlag : uint8_t {
    SK_REGISTER_VAR = 0x20,    // register variable (listed as "* REG *")
    SK_BIT_ADDRESSABLE = 0x40, // BDATA: DATA with this bit
    SK_MADE_STATIC = 0x80,     // automatic variable made static by its memory space
};
constexpr uint8_t kIntrinsicMarkMask = 0x1F;
constexpr uint8_t kIntrinsicMarkBody = 0x1F; // intrinsic mark of a function that has a body
constexpr uint8_t kSbitKindMark = 0x01;      // the kind byte of an sbit symbol
enum SymAbsFlag : uint8_t {
    SA_AT = 0x01, // placed by _at_
};
enum SymWalkFlag : uint8_t {
    SW_MEMBER_VISITED = 0x02, // member already visited by the debug-type walk
};
enum SymFlag : uint8_t {
    SF_BROWSED = 0x01,         // reference already recorded for the browse data
    SF_DEFINING = 0x02,        // definition under way
    SF_AUTO = 0x04,            // placed in a data segment of its own function (AUTO)
    SF_XCROM_CONST = 0x08,     // constant placed in xdata by XCROM
    SF_FAR_CONST = 0x10,       // far constant
    SF_PLACED_CONST = 0x18,    // either of the two
    SF_WRITTEN = 0x20,         // already written by the object or SRC writer
    SF_COMMON_CODE = 0x40,     // subroutine made by common-code factoring
    SF_INITIALISED_RAM = 0x80, // has a static initialiser written through the initialiser file
};
enum SymAttrFlag : uint8_t {
    SATTR_INTERRUPT = 0x01,    // interrupt function
    SATTR_SYSCALL = 0x04,      // _syscall_ / system-vector attribute given
    SATTR_BIT_IN_BDATA = 0x08, // bit symbol whose base lies in bit-addressable data
    SATTR_ACC = 0x10,          // _acc_ attribute given
    SATTR_HAS_BODY = 0x20,     // defined with a body
    SATTR_ALLOCATED = 0x40,    // storage already allocated
};
enum SymFlag2 : uint8_t {
    SF2_NOCCODE = 0x01,            // declared while NOCCODE was in force
    SF2_ONE_BIT_FIELD = 0x02,      // bit symbol made for a one-bit field of a bit-addressable variable
    SF2_EXTERN_BDATA = 0x04,       // external bit-addressable variable
    SF2_ARRIVES_IN_REGISTER = 0x08 // parameter that arrives in a register
};

struct Symbol {
    Symbol *next;
    const char *name;
    TypeRec *type;
    void *link; // one meaning per kind of symbol: read through the accessors below
    uint8_t sclass;
    uint8_t mspace;
    uint8_t usingOrIndex;
    uint8_t intOrArgs;
    uint16_t offset;
    uint16_t bitOffset;
    uint16_t initSize;
    uint16_t segRef;
    uint8_t useFlags; // SymUseFlag bits
    uint8_t level;
    uint16_t declLine;
    uint8_t kindFlags; // bits 0..4 the intrinsic mark (IntrinsicMark), SymKindFlag bits 5..7
    uint8_t absFlag;   // SymAbsFlag bits
    uint8_t walkFlags; // SymWalkFlag bits
    uint8_t declSpace;
    uint16_t bitBase;
    uint16_t bitPos;
    uint16_t labelNo;
    uint8_t asmParms;
    uint8_t callKind;
    uint8_t flags;     // SymFlag bits
    uint8_t attrFlags; // SymAttrFlag bits
    uint8_t flags2;    // SymFlag2 bits
    int32_t sysVector;
    int32_t accValue;
    Symbol *twin;
    Symbol *constNext;
    uint16_t srcLine;
    SegRec *dataSeg;
    SegRec *bitSeg;
    uint16_t page;
    int32_t objIndex;
    int32_t absAddr;
    SegRec *seg;
    uint16_t absSegRef;
    const char *plainName;

    // `link`: an initialised object keeps the initialiser work-file position after its header;
    // a function points at itself once its body has started; an sbit keeps the variable it lies
    // in; an enum tag's entry keeps its constant. Set at all, the symbol is defined.
    bool HasDefinition() const { return link != nullptr; }
    void CopyDefinition(const Symbol *from) { link = from->link; }
    uint32_t InitFilePosition() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(link)); }
    void SetInitFilePosition(uint32_t position) { link = reinterpret_cast<void *>(static_cast<uintptr_t>(position)); }
    void MarkBodyStarted() { link = this; }
    Symbol *BitBase() const { return static_cast<Symbol *>(link); }
    void SetBitBase(Symbol *base) { link = base; }
    Symbol *EnumConstant() const { return static_cast<Symbol *>(link); }
    void SetEnumConstant(Symbol *constant) { link = constant; }

    // A function's `offset` and `bitOffset` hold the sizes of its local data and bits until the
    // segment allocator gives them segments (NewFunctionSegments at the function's end); from
    // then on they hold the segment references.
    uint16_t LocalsSize() const { return offset; }
    void SetLocalsSize(uint16_t size) { offset = size; }
    uint16_t LocalBitsSize() const { return bitOffset; }
    void SetLocalBitsSize(uint16_t size) { bitOffset = size; }
    uint16_t LocalsSegRef() const { return offset; }
    void SetLocalsSegRef(uint16_t ref) { offset = ref; }
    uint16_t LocalBitsSegRef() const { return bitOffset; }
    void SetLocalBitsSegRef(uint16_t ref) { bitOffset = ref; }

    // The flag bytes are read and written through these accessors, one overload per byte;
    // Has is true when any of the named bits is set.
    template <typename F> bool Has(F f) const { return (Bits(f) & f) != 0; }
    template <typename F> void Set(F f) { Bits(f) = static_cast<uint8_t>(Bits(f) | f); }
    template <typename F> void Clear(F f) { Bits(f) = static_cast<uint8_t>(Bits(f) & ~f); }
    // Bits 0..4 of kindFlags: 0 an ordinary function, 1 + the id of an intrinsic,
    // kIntrinsicMarkBody for a function that has a body.
    uint8_t IntrinsicMark() const { return kindFlags & kIntrinsicMarkMask; }
    void SetIntrinsicMark(uint8_t mark) {
        kindFlags = static_cast<uint8_t>((kindFlags & ~kIntrinsicMarkMask) | (mark & kIntrinsicMarkMask));
    }

  private:
    uint8_t &Bits(SymUseFlag) { return useFlags; }
    uint8_t Bits(SymUseFlag) const { return useFlags; }
    uint8_t &Bits(SymKindFlag) { return kindFlags; }
    uint8_t Bits(SymKindFlag) const { return kindFlags; }
    uint8_t &Bits(SymAbsFlag) { return absFlag; }
    uint8_t Bits(SymAbsFlag) const { return absFlag; }
    uint8_t &Bits(SymWalkFlag) { return walkFlags; }
    uint8_t Bits(SymWalkFlag) const { return walkFlags; }
    uint8_t &Bits(SymFlag) { return flags; }
    uint8_t Bits(SymFlag) const { return flags; }
    uint8_t &Bits(SymAttrFlag) { return attrFlags; }
    uint8_t Bits(SymAttrFlag) const { return attrFlags; }
    uint8_t &Bits(SymFlag2) { return flags2; }
    uint8_t Bits(SymFlag2) const { return flags2; }
};

// The name as the source wrote it (a function with register parameters or a reentrant one
// carries a decorated name besides).
inline const char *WrittenName(const Symbol *s) { return s->plainName ? s->plainName : s->name; }

// The parameter-number bits of a parameter's bank byte (usingOrIndex): its position from 1, given
// when the parameter list is laid out and the parameter becomes AUTO.
constexpr uint8_t kParamNumberBits = 0x1F;
// A parameter, before its list is laid out (PARAM) or after (AUTO with a position).
inline bool IsParameter(const Symbol *s) {
    return s->sclass == SC_PARAM || (s->sclass == SC_AUTO && (s->usingOrIndex & kParamNumberBits) != 0);
}

// TypeRec::walkFlags bits.
constexpr uint8_t kCompareMark = 0x01; // comparison in progress (guards recursion)
constexpr uint8_t kEmitted = 0x04;     // debug-type descriptor emitted
constexpr uint8_t kWanted = 0x80;      // wanted in the debug type table

// TypeRec::protoFlags of a function type: the function is reentrant.
constexpr uint8_t kProtoReentrant = 0x80;

// A type.
struct TypeRec {
    uint8_t kind;
    uint8_t isArray;
    uint8_t qual;
    uint8_t space;
    uint16_t size;
    TypeRec *base;
    Symbol *members;
    const char *tagName;
    uint16_t regMask; // function: registers its code uses; bit 15 set once known
    uint8_t fromTypedef;
    uint8_t protoFlags;
    uint8_t model;
    uint8_t walkFlags; // kCompareMark, kEmitted, kWanted
    int16_t typeIndex;
    uint8_t parm251;
    uint8_t extraFlags; // kTypeGdParms; bit 1 an enum's copy made for a use of its tag
    Symbol *typedefSym;
};
// TypeRec::extraFlags of a function type: GD_PARMS was in force when it was made (its calls pass
// their argument registers to the debugger's hook).
constexpr uint8_t kTypeGdParms = 0x01;

inline bool IsFunctionKind(uint8_t kind) { return kind == TK_PROC || kind == TK_PROC2; }
// A symbol of a function type; a symbol of type bit.
inline bool IsFunctionSymbol(const Symbol *s) { return s && s->type && IsFunctionKind(s->type->kind); }
inline bool IsBitTyped(const Symbol *s) { return s->type && s->type->kind == TK_BIT; }

// ---------------------------------------------------------------------------------------------
// Type predicates and predefined types used by the expression layer. These follow the names the
// declarations code gives them; kept in their own block so that they can move there unchanged.
// ---------------------------------------------------------------------------------------------
inline bool IsArrayType(const TypeRec *t) { return t && t->kind == TK_PTR && t->isArray; }
inline bool IsPlainPointer(const TypeRec *t) { return t && t->kind == TK_PTR && !t->isArray; }
inline bool IsPointerKind(uint8_t kind) { return kind == TK_PTR || kind == TK_VOIDPTR; }
inline bool IsPointerType(const TypeRec *t) { return t && IsPointerKind(t->kind) && !t->isArray; }
inline bool IsStructOrUnion(uint8_t kind) { return kind == TK_UNION || kind == TK_STRUCT; }
inline bool IsStructOrUnion(const TypeRec *t) { return t && IsStructOrUnion(t->kind); }
inline bool IsFunctionPointer(const TypeRec *t) {
    return IsPlainPointer(t) && t->base && IsFunctionKind(t->base->kind);
}
inline bool IsHdataPointer(const TypeRec *t) { return t && IsPointerKind(t->kind) && t->space == MS_HDATA; }
// A memory-specific pointer: not an array, 1 or 2 bytes, or 3 bytes with a space 1..7.
inline bool IsMspacePointer(const TypeRec *t) {
    if (!IsPointerType(t)) return false;
    return t->size == 1 || t->size == 2 || (t->size == 3 && t->space >= 1 && t->space <= 7);
}
// A number: bit, the integer kinds and float.
inline bool IsNumberKind(uint8_t kind) { return kind >= TK_BIT && kind <= TK_FLOAT; }
// An integer: char to unsigned long.
inline bool IsIntegerKind(uint8_t kind) { return kind >= TK_CHAR && kind <= TK_ULONG; }
inline bool IsSmallIntKind(uint8_t kind) { return kind >= TK_INT && kind <= TK_USHORT; }
inline bool IsCharIntKind(const TypeRec *t) { return t && t->kind >= TK_CHAR && t->kind <= TK_UINT; }
inline bool IsCharKind(const TypeRec *t) { return t && (t->kind == TK_CHAR || t->kind == TK_UCHAR); }
inline bool IsSignedKind(uint8_t kind) {
    return kind == TK_CHAR || kind == TK_INT || kind == TK_SHORT || kind == TK_LONG;
}
inline bool IsUnsignedKind(uint8_t kind) {
    return kind == TK_BIT || kind == TK_UCHAR || kind == TK_UINT || kind == TK_USHORT || kind == TK_ULONG;
}
// Size of a pointer into a memory space (0 generic .. 7 HDATA).
inline uint8_t PointerSizeOfSpace(uint8_t space) {
    static const uint8_t sizes[8] = {3, 1, 2, 1, 1, 2, 2, 3};
    return space < 8 ? sizes[space] : 3;
}

// Predefined types (permanent records), made by InitPredefinedTypes.
extern TypeRec *IntType, *UIntType, *CharType, *UCharType, *LongType, *ULongType, *FloatType, *BitType, *ShortType,
    *GenericPtrType, *VoidType, *StringLitType;
void InitPredefinedTypes();

// ---------------------------------------------------------------------------------------------
// Expression trees and intermediate code.
// ---------------------------------------------------------------------------------------------

// Operators of expression nodes.
enum ExprOp : uint8_t {
    EO_NAME = 0,
    EO_CONST = 1,
    EO_ABSADDR = 2,
    EO_STRING = 3,
    EO_AUTOADDR = 4,
    EO_STATICADDR = 5,
    EO_VALUE = 6,
    EO_FIELD = 7,
    EO_VALUE1 = 8,
    EO_VALUE2 = 9,
    EO_CONV = 10,
    EO_POSTINC = 11,
    EO_POSTDEC = 12,
    EO_ADDROF = 13,
    EO_DEREF = 14,
    EO_UPLUS = 15,
    EO_NEG = 16,
    EO_NOT = 17,
    EO_CPL = 18,
    EO_ASSIGN = 19,
    EO_ORASN = 20,
    EO_XORASN = 21,
    EO_ANDASN = 22,
    EO_SHLASN = 23,
    EO_SHRASN = 24,
    EO_ADDASN = 25,
    EO_SUBASN = 26,
    EO_MULASN = 27,
    EO_DIVASN = 28,
    EO_MODASN = 29,
    EO_COND = 30,
    EO_ANDAND = 31,
    EO_OROR = 32,
    EO_AND = 33,
    EO_OR = 34,
    EO_XOR = 35,
    EO_EQ = 36,
    EO_NE = 37,
    EO_LE = 38,
    EO_GE = 39,
    EO_GT = 40,
    EO_LT = 41,
    EO_SHL = 42,
    EO_SHR = 43,
    EO_ADD = 44,
    EO_SUB = 45,
    EO_MOD = 46,
    EO_DIV = 47,
    EO_MUL = 48,
    EO_PREINC = 49,
    EO_PREDEC = 50,
    EO_ARG = 51,
    EO_SEQ = 52,
    EO_CALL = 53,
    EO_ICALL = 54,
    EO_STRUCTCOPY = 55,
    EO_UNARYOP = 56,
    EO_COUNT = 57
};

// Value classes of the intermediate code and the code generator's tables.
enum TypeColumn : uint8_t {
    TC_VOID = 0,
    TC_BIT = 1,
    TC_CHAR = 2,
    TC_UCHAR = 3,
    TC_INT = 4,
    TC_UINT = 5,
    TC_LONG = 6,
    TC_ULONG = 7,
    TC_FLOAT = 8,
    TC_PTR = 9,
    TC_OFFS = 10,
    TC_STRU = 11,
    TC_OFFS1 = 12,
    TC_OFFS2 = 13,
    TC_COUNT = 14
};

struct StringLit;

// A node of an expression tree.
struct ExprNode {
    uint8_t op;
    uint8_t cflags;       // bit 0 compile-time constant; bits 0-1 inherited by the builders
    uint8_t vkind;        // type kind, replaced by the type column when columns are assigned
    uint8_t vspace;       // memory space; a relation reads it through OperandKind/OperandColumn
    uint16_t aux;         // argument and call nodes: parameter offset and bookkeeping
    ExprNode *left;       // left operand
    ExprNode *right;      // right operand
    uint32_t value;       // constant bits (a float as its IEEE pattern), or an address's offset
    Symbol *sym;          // address nodes: the symbol
    const StringLit *str; // string literal node: the shared literal record
    uint16_t code;        // conversion: source column x 256 + target column; bit-field: field code
    TypeRec *type;
    uint8_t qual; // bit 0 const, bit 1 volatile, bit 4 address simplifier, bit 7 fixed type
    uint8_t callConv;
    uint8_t access;         // bit 3 pointer into PDATA; bits 0-1 set by the semantics
    uint16_t arrayCount;    // subscript address: element count of the array
    uint16_t elemSize;      // subscript address: element size
    TypeRec *paramType;     // argument node: the parameter's type
    TypeRec *preNarrowType; // the type before narrowing

    // A relation (EO_EQ .. EO_LT) keeps in `vspace` the type kind its operands are compared in,
    // replaced by that kind's type column when columns are assigned.
    uint8_t OperandKind() const { return vspace; }
    void SetOperandKind(uint8_t kind) { vspace = kind; }
    uint8_t OperandColumn() const { return vspace; }
    void SetOperandColumn(uint8_t column) { vspace = column; }
};

constexpr uint8_t kQualConst = 0x01, kQualVolatile = 0x02, kQualFixed = 0x80;

// Operators of the intermediate code.
enum TripleOp : uint8_t {
    TO_NOP = 0,
    TO_RDBIT = 1,
    TO_RDSFR = 2,
    TO_LOAD = 3,
    TO_WRBIT = 4,
    TO_WRSFR = 5,
    TO_STORE = 6,
    TO_VALUE = 7,
    TO_CALL = 8,
    TO_ICALL = 9,
    TO_ADD = 10,
    TO_SUB = 11,
    TO_MOD = 12,
    TO_MUL = 13,
    TO_DIV = 14,
    TO_SHR = 15,
    TO_SHL = 16,
    TO_AND = 17,
    TO_OR = 18,
    TO_XOR = 19,
    TO_NEG = 20,
    TO_CPL = 21,
    TO_OP22 = 22,
    TO_OP23 = 23,
    TO_SWITCH = 24,
    TO_CMP = 25,
    TO_GOTO = 26,
    TO_JEQ = 27,
    TO_JNE = 28,
    TO_JLE = 29,
    TO_JGE = 30,
    TO_JGT = 31,
    TO_JLT = 32,
    TO_LABEL = 33,
    TO_ULABEL = 34,
    TO_CASE = 35,
    TO_BLOCK = 36,
    TO_LINE = 37,
    TO_FENTRY = 38,
    TO_FEXIT = 39,
    TO_CONV = 40,
    TO_RETV = 41,
    TO_ADDTO = 42,
    TO_INTRINSIC = 43,
    TO_PARM1 = 44,
    TO_PARM2 = 45,
    TO_PARM3 = 46,
    TO_OP47 = 47,
    TO_REGPARM = 48,
    TO_FRAME = 49,
    TO_FRAMEADDR = 50,
    TO_REGVAR = 51,
    TO_ASM = 52,
    TO_COUNT = 53
};

// Leaf classes of the intermediate code.
enum LeafClass : uint8_t {
    LC_SFR = 1,
    LC_SBIT = 2,
    LC_BITADDR = 3,
    LC_CONST = 4,
    LC_SYMADDR = 5,
    LC_STRING = 6,
    LC_PARAMSLOT = 7,
    LC_FRAME = 8
};

constexpr uint8_t kTripleKindOp = 1, kTripleKindLeaf = 2;
constexpr uint32_t kTripleRecordSize = 53;
constexpr uint32_t kFuncHeaderSize = 44;

// The space byte of a triple: the memory space (low bits), and on a LOAD or RDSFR the in-place
// step: yield the old value and add (0x40), add first (0x80).
constexpr uint8_t kSpacePostAdd = 0x40, kSpacePreAdd = 0x80;

// The bits of Triple::flags2..flags4 that the front end sets for the back end, by operator
// (the back end's own marks are named beside their stages).
constexpr uint8_t kFlags2CallAttribute = 0x01; // CALL, INTRINSIC: the other pointer-parameter convention
constexpr uint8_t kFlags2LabelOrdinary = 0x02; // LABEL: not the top of a do loop or a for loop without a test
constexpr uint8_t kFlags2EepromParam = 0x10;   // REGPARM of an EEPROM-write routine: keeps its locations
constexpr uint8_t kFlags3DebugHook = 0x01;     // CALL, INTRINSIC: the callee's type was made under GD_PARMS
constexpr uint8_t kFlags3FunctionLeaf = 0x20;  // LC_SYMADDR leaf: the address of a function
constexpr uint8_t kFlags4FarPointer = 0x02;    // CMP of a far pointer
constexpr uint8_t kFlags4StructFrame = 0x10;   // FRAME: the room of a structure argument

// One intermediate instruction (kind 1) or operand leaf (kind 2). The comments give the byte
// offsets of the 53-byte work-file record each field is written to.
struct Triple {
    uint8_t kind;     // 0
    uint8_t op;       // 1: operator, or leaf class
    uint8_t column;   // 2
    uint8_t space;    // 3
    uint16_t index;   // 4-5: operation index, or leaf number with bit 15 set
    int16_t aux;      // 6-7
    uint16_t aux2;    // 8-9
    uint32_t aux3;    // 12-15
    Symbol *sym;      // 20-23: the leaf's Symbol
    Triple *left;     // 24-25 as an index when an operand reference
    Triple *right;    // 28-29 as an index when an operand reference
    uint32_t ldata;   // 24-27 when not a reference (constant bits, line and file, amount)
    uint32_t rdata;   // 28-31 when not a reference (offset and segment, code, counts)
    const void *lref; // 24-27 as a handle: a Symbol, a text or a symbol list
    uint16_t value;   // 32-33
    uint8_t reg;      // 34
    uint8_t count;    // 36: work file only
    uint8_t flags;    // 37
    uint16_t file;    // 42-43
    uint16_t size;    // 46-47
    uint8_t flags2;   // 49
    uint8_t flags3;   // 50
    uint8_t flags4;   // 51
    Triple *next;     // held list and leaf list chain (not written)
    // Back-end state, kept in memory only while a function is optimised and compiled.
    uint16_t uses;       // operations: references to it (labels: jumps to it)
    uint16_t busy;       // operations: registers that other values occupy while it runs
    uint16_t calleeMask; // function leaves: the function's register mask
    Triple *lastUser;    // the last operation that uses the value
    uint8_t loc;         // location code: the register or group that holds the value
    uint8_t loc2;        // second location code: the register the value finally moves to
    uint8_t preferred;   // preferred register code; bit 7 forced
    uint8_t mark;        // leaves: 1 resolved; operations: 1 kept in memory this round (spill)
    bool localLeaf;      // leaves: an automatic object or parameter of the function
    uint16_t valueNo;    // value number, 0 when not numbered
    uint16_t blockNo;    // LABEL and ULABEL: number of the block it starts
    uint16_t xdataStep;  // XDATA access of a coalesced run: its distance from the run's base
    uint8_t stackMode;   // code generation: 0 kept in registers, 1..4 pushed (see kStack*), bit 7 generated early
    uint8_t ptrOffset;   // code generation: the byte an address held in DPTR, R0 or R1 points at

    // What the general fields aux, aux2 and ldata hold, by operator or leaf class (the fields
    // stay where the work file has them).
    // LC_CONST leaf: the constant's bits (masked to its column by the front end).
    uint32_t ConstBits() const { return ldata; }
    void SetConstBits(uint32_t bits) { ldata = bits; }
    // LINE: the source line and the number of its file.
    uint16_t SourceLine() const { return static_cast<uint16_t>(ldata); }
    uint16_t SourceFileNumber() const { return static_cast<uint16_t>(ldata >> 16); }
    void SetSourcePosition(uint16_t line, uint16_t fileNumber) { ldata = line | uint32_t{fileNumber} << 16; }
    // FRAME: the bytes the stack moves by, negative to reserve room and positive to release it;
    // the high word stays 0.
    int16_t FrameAmount() const { return static_cast<int16_t>(ldata); }
    void SetFrameAmount(int16_t amount) { ldata = (ldata & 0xFFFF0000u) | static_cast<uint16_t>(amount); }
    // CASE: the index of its SWITCH (the high word of ldata) and the case value (aux3; aux2
    // keeps its low word).
    uint16_t CaseSwitchIndex() const { return static_cast<uint16_t>(ldata >> 16); }
    void SetCaseSwitchIndex(uint16_t switchIndex) { ldata = uint32_t{switchIndex} << 16; }
    uint32_t CaseValue() const { return aux3; }
    void SetCaseValue(uint32_t v) {
        aux2 = static_cast<uint16_t>(v);
        aux3 = v;
    }
    // CASE in the back end: the last value of the range the case lies in (rdata, which the
    // reader of the work file has emptied).
    uint32_t RangeLast() const { return rdata; }
    void SetRangeLast(uint32_t v) { rdata = v; }
    // BLOCK: on the end of a block the index of its begin, 0 on the begin (and on the end once
    // the back end has moved the block's symbols to its begin).
    uint16_t BlockBeginIndex() const { return aux2; }
    void SetBlockBeginIndex(uint16_t beginIndex) { aux2 = beginIndex; }
    // ASM: aux is 1 in the work file (the text itself is lref).
    void MarkAsmText() { aux = 1; }
    // The LABEL of the function's return: its label number again in ldata, as the work file
    // has always carried it (the back end reads the number from value).
    void SetReturnLabelCopy() { ldata = value; }
};

// First record of each function in the intermediate work file (44 bytes, little-endian).
struct FuncHeader {
    Symbol *function;          // 0-3 (a handle in the file)
    uint16_t tripleCount;      // 4-5
    uint16_t leafCount;        // 6-7
    uint8_t bank;              // 8
    uint8_t interrupt;         // 9: kNoInterruptNumber for a function that is no interrupt handler
    uint8_t dptrMode;          // 10
    uint8_t reentrant;         // 11
    uint16_t localSize;        // 12-13
    uint16_t typeSize;         // 14-15
    uint16_t bitSize;          // 16-17
    uint8_t disable;           // 18
    FunctionSettings settings; // 19 OPTIMIZE, 20 SIZE/SPEED, 21 REGPARMS, 22 AREGS, 25 PARM251
    uint8_t eepromFlags;       // 23
    uint8_t floatFuzzy;        // 24
    uint8_t modP2;             // 26
    uint8_t modA2;             // 27
    uint8_t gdParms;           // 28
    uint8_t returnStack;       // 29
    uint8_t gdJumpGiven;       // 30
    uint16_t gdJump;           // 32-33
    uint32_t flagWord;         // 36-39
    uint32_t symbolWord;       // 40-43
};
constexpr uint8_t kNoInterruptNumber = 255;

// ---------------------------------------------------------------------------------------------
// Sizes of types for storage, bit-field codes and pointer columns.
// ---------------------------------------------------------------------------------------------

// Bytes an object of the type occupies: 0 for functions; an array is its element's size times
// its element count, through every dimension; anything else its size field.
inline uint32_t TypeStorageSize(const TypeRec *t) {
    if (!t || IsFunctionKind(t->kind)) return 0;
    if (IsArrayType(t)) return TypeStorageSize(t->base) * t->size;
    return t->size;
}

// Bit-field code of a FIELD type: unit size minus 1 in bits 12..15, position in 5..11, width in 0..4.
inline unsigned FieldWidth(const TypeRec *t) { return t->size & 0x1F; }
inline unsigned FieldPosition(const TypeRec *t) { return (t->size >> 5) & 0x7F; }
inline unsigned FieldUnitSize(const TypeRec *t) { return (t->size >> 12) + 1u; }

// Column of a pointer by its size: 1 byte OFFS1, 2 bytes OFFS2, 3 bytes (and arrays) PTR.
inline uint8_t PointerColumn(const TypeRec *t) {
    if (!t || IsArrayType(t)) return TC_PTR;
    return t->size == 1 ? TC_OFFS1 : t->size == 2 ? TC_OFFS2 : TC_PTR;
}

// ---------------------------------------------------------------------------------------------
// String literals of the module (one node per distinct literal text) and static-initialiser
// records. An InitRec is stored in the initialiser work files as 13 bytes (see storage/initialiser.h).
// ---------------------------------------------------------------------------------------------
struct StringLit {
    StringLit *next;
    const char *text;
    uint16_t length; // characters of the literal, its terminating zero not counted
    uint16_t offset; // offset in the constant segment
    uint8_t ownCopy;
};

enum InitRecKind : uint8_t { IR_VALUE = 0, IR_STRING = 1, IR_ADDRESS = 2, IR_FILL = 3, IR_END = 4 };

struct InitRec {
    uint8_t kind;   // InitRecKind
    uint8_t column; // TypeColumn of the item; 0 for the characters of a string
    uint32_t value; // value bits; string or symbol store index; a fill's byte in bits 16..23
    uint16_t count; // address: addend; fill: byte count; string characters: byte count
};

// ---------------------------------------------------------------------------------------------
// Segment records: the fields that the module information reads.
// ---------------------------------------------------------------------------------------------
struct SegRec {
    uint16_t number;
    uint8_t type;  // memory class in bits 0..4; 0x20 overlayable; 0x40 interrupt code
    uint8_t reloc; // 1 UNIT, 2 BITADDRESSABLE, 3 INPAGE, 4 INBLOCK
    uint32_t size;
    uint8_t nameLength; // the segment's name
    char *name;
};

constexpr uint16_t kMaxSegments = 0x4000;
extern SegRec *SegmentTable[kMaxSegments]; // by segment number, from 1
extern uint16_t SegmentCount;              // segments made so far
extern uint32_t ModuleCodeSize;            // sum of the sized code segments
extern uint32_t ModuleConstSize;           // final size of the module's constant segment

// ---------------------------------------------------------------------------------------------
// Source files and asm blocks, kept by the expanded-text reader for the object module.
// ---------------------------------------------------------------------------------------------
// One distinct file of the module (names compared without regard to case): the object file
// (id 0) and every source file named by a line mark, in order of first registration.
struct SourceFileRec {
    SourceFileRec *next;
    uint32_t id;        // from 1; 0 for the object file
    uint32_t timeStamp; // modification time; 0 for the object file
    uint32_t nameLength;
    const char *name;
};

// The source lines of one "#pragma ASM" block outside a function body (copied by SRC).
struct AsmBlockRec {
    AsmBlockRec *next;
    uint16_t firstLine;
    uint16_t lineCount;
};
