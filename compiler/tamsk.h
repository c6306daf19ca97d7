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
struct OptionSettings {
    uint8_t optimizeLevel = 8;      // 0..11
    uint8_t optimizeSpeed = 1;      // 0 SIZE, 1 SPEED
    uint8_t memoryModel = 0;        // 0 SMALL, 1 COMPACT, 2 LARGE
    uint8_t currentModel = 0;       // model of the function being declared
    uint8_t modelNumber = 1;        // 1, 2, 3
    uint8_t romModel = 0;           // 0 LARGE, 1 COMPACT, 2 SMALL, 3 HUGE
    uint8_t contiguousRom = 0;      // 0, 1 D512K, 2 D16M
    uint8_t extObject = 0;          // extended object format selected
    uint8_t mode251 = 0;            // 0, 1 MODSRC, 2 MODBIN
    uint8_t mode2 = 0;              // 0, 1 MODE2, 2 MODE2PP
    uint8_t tamskX = 0;             // 0 plain, 1 extended variant, 2 MOD_MX51P
    uint8_t dptrVariant = 0;        // 0, 3 (MOD517 bits), 4 DP2, 5 DP8
    bool dptrVariantGiven = false;
    uint8_t debug = 0;
    uint8_t debugPublics = 0;
    uint8_t src = 0;
    uint8_t objectFile = 1;
    uint8_t plainObject = 1;        // OBJECTEXTEND clears it
    uint8_t print = 1;              // listing file on
    uint8_t list = 1;               // source lines in the listing
    uint8_t cond = 1;
    uint8_t listInclude = 0;
    uint8_t symbols = 0;
    uint8_t codeListing = 0;
    uint8_t prePrint = 0;
    uint8_t pageWidth = 120;
    uint16_t pageLength = 65;       // PAGELENGTH(n) stores n + 1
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
    uint8_t intrFrame = 0;          // 0, 2, 4
    uint8_t caseSetting = 0;
    bool caseGiven = false;
    uint8_t codePack = 6;
    uint8_t stringPlacement = 0;    // 0 CODE, 1 FAR, 2 XDATA
    uint8_t varBanking = 0;
    uint8_t returnStack = 0;        // 1 XSTK, 2 PSTK, 0 ISTK
    uint16_t optLimit = 0;
    uint16_t gdJump = 0;
    uint8_t browse = 0;
    uint8_t amake = 1;
    uint8_t asmBlock = 0;
    uint8_t disable = 0;
    uint8_t lines = 1;              // line-number records (NOLINES clears it)
    uint8_t orderKept = 0;
    // Target switches.
    uint8_t eco51 = 0, fixDrk = 0, asmParms = 0, fixPop = 0, noFixPop = 0, modP2 = 0, modA2 = 0,
            chkXch = 0, oneRegBank = 0, gdDebug = 0, gdParms = 0, gdLocSyms = 0, acallOpt = 0,
            xcRom = 0, modDa = 0, modAb2 = 0, sdata = 0, enumInt = 0, modH2 = 0, modC2 = 0,
            mduF120 = 0, mduR515 = 0, farWarning = 0, stubs = 0, bse = 0, p24 = 0, psoc = 0,
            rondo = 0, fixXc800 = 0, noCCode = 0, noPreprocess = 0, objectAdvanced = 0,
            triples = 0, ptree = 0, verbose = 0;
    bool modA2Given = false, modC2Given = false;
};

extern OptionSettings Opt;

// Compiler state shared across passes.
extern bool InFunctionBody;   // set by the parser while a function body is open

// ---------------------------------------------------------------------------------------------
// Storage classes, memory spaces and type kinds.
// ---------------------------------------------------------------------------------------------
enum StorageClass : uint8_t {
    SC_NONE = 0, SC_STATIC = 1, SC_AUTO = 2, SC_PUBLIC = 3, SC_EXTERN = 4, SC_ALIEN = 5,
    SC_TYPEDEF = 6, SC_ECONST = 7, SC_MEMBER = 8, SC_LABEL = 9, SC_LABELREF = 10, SC_PARAM = 11,
    SC_SFR = 12, SC_ABSBIT = 13, SC_TAG = 14, SC_REG = 15
};

enum MemSpace : uint8_t {
    MS_GENERIC = 0, MS_IDATA = 1, MS_XDATA = 2, MS_PDATA = 3, MS_DATA = 4, MS_CODE = 5,
    MS_EDATA = 6, MS_HDATA = 7
};

enum TypeKind : uint8_t {
    TK_VOID = 0, TK_BIT = 1, TK_CHAR = 2, TK_UCHAR = 3, TK_INT = 4, TK_UINT = 5, TK_SHORT = 6,
    TK_USHORT = 7, TK_LONG = 8, TK_ULONG = 9, TK_FLOAT = 10, TK_DOUBLE = 11, TK_PROC = 12,
    TK_PROC2 = 13, TK_STRING = 14, TK_PTR = 15, TK_VOIDPTR = 16, TK_UNION = 17, TK_STRUCT = 18,
    TK_ENUM = 19, TK_FIELD = 20, TK_SFR = 21
};

// A declared name.
struct Symbol {
    Symbol *next;
    const char *name;
    TypeRec *type;
    void *link;
    uint8_t sclass;
    uint8_t mspace;
    uint8_t usingOrIndex;
    uint8_t intOrArgs;
    uint16_t offset;
    uint16_t bitOffset;
    uint16_t initSize;
    uint16_t segRef;
    uint8_t useFlags;     // bit 0 referenced in an expression
    uint8_t level;
    uint16_t declLine;
    uint8_t kindFlags;
    uint8_t absFlag;
    uint8_t walkFlags;
    uint8_t declSpace;
    uint16_t bitBase;
    uint16_t bitPos;
    uint16_t labelNo;
    uint8_t asmParms;
    uint8_t callKind;
    uint8_t flags;
    uint8_t attrFlags;
    uint8_t flags2;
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
};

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
    uint16_t regMask;     // function: registers its code uses; bit 15 set once known
    uint8_t fromTypedef;
    uint8_t protoFlags;
    uint8_t model;
    uint8_t walkFlags;
    int16_t typeIndex;
    uint8_t parm251;
    uint8_t extraFlags;
    Symbol *typedefSym;
};

inline bool IsFunctionKind(uint8_t kind) { return kind == TK_PROC || kind == TK_PROC2; }

// ---------------------------------------------------------------------------------------------
// Type predicates and sizes (used by the initialisers, the browse data and the listings).
// ---------------------------------------------------------------------------------------------
inline bool IsArrayType(const TypeRec *t) { return t && t->kind == TK_PTR && t->isArray; }
inline bool IsPointerType(const TypeRec *t) {
    return (t->kind == TK_PTR || t->kind == TK_VOIDPTR) && !t->isArray;
}
inline bool IsStructOrUnion(const TypeRec *t) { return t && (t->kind == TK_UNION || t->kind == TK_STRUCT); }
inline bool IsCharKind(const TypeRec *t) { return t && (t->kind == TK_CHAR || t->kind == TK_UCHAR); }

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

// ---------------------------------------------------------------------------------------------
// Type columns: the value classes of the intermediate code, also used by the initialiser records.
// ---------------------------------------------------------------------------------------------
enum TypeColumn : uint8_t {
    COL_VOID = 0, COL_BIT = 1, COL_CHAR = 2, COL_UCHAR = 3, COL_INT = 4, COL_UINT = 5, COL_LONG = 6,
    COL_ULONG = 7, COL_FLOAT = 8, COL_PTR = 9, COL_OFFS = 10, COL_STRU = 11, COL_OFFS1 = 12, COL_OFFS2 = 13
};

// Column of a pointer by its size: 1 byte OFFS1, 2 bytes OFFS2, 3 bytes (and arrays) PTR.
inline uint8_t PointerColumn(const TypeRec *t) {
    if (IsArrayType(t)) return COL_PTR;
    return t->size == 1 ? COL_OFFS1 : t->size == 2 ? COL_OFFS2 : COL_PTR;
}

// ---------------------------------------------------------------------------------------------
// String literals of the module (one node per distinct literal text) and static-initialiser
// records. An InitRec is stored in the initialiser work files as 13 bytes (see initialiser.h).
// ---------------------------------------------------------------------------------------------
struct StringLit {
    StringLit *next;
    const char *text;
    uint16_t length;      // characters of the literal, its terminating zero not counted
    uint16_t offset;      // offset in the constant segment
    uint8_t ownCopy;
};

enum InitRecKind : uint8_t { IR_VALUE = 0, IR_STRING = 1, IR_ADDRESS = 2, IR_FILL = 3, IR_END = 4 };

struct InitRec {
    uint8_t kind;         // InitRecKind
    uint8_t column;       // TypeColumn of the item; 0 for the characters of a string
    uint32_t value;       // value bits; string or symbol store index; a fill's byte in bits 8..15
    uint16_t count;       // address: addend; fill: byte count; string characters: byte count
};

// ---------------------------------------------------------------------------------------------
// Segment records: the fields that the module information reads.
// ---------------------------------------------------------------------------------------------
struct SegRec {
    uint16_t number;
    uint8_t type;         // memory class in bits 0..4; 0x20 overlayable; 0x40 interrupt code
    uint8_t reloc;        // 1 UNIT, 2 BITADDRESSABLE, 3 INPAGE, 4 INBLOCK
    uint32_t size;
    uint8_t nameLength;   // the segment's name
    char *name;
};

constexpr uint16_t kMaxSegments = 0x4000;
extern SegRec *SegmentTable[kMaxSegments];   // by segment number, from 1
extern uint16_t SegmentCount;                // segments made so far
extern uint32_t ModuleCodeSize;              // sum of the sized code segments
extern uint32_t ModuleConstSize;             // final size of the module's constant segment

// ---------------------------------------------------------------------------------------------
// Source files and asm blocks, kept by the expanded-text reader for the object module.
// ---------------------------------------------------------------------------------------------
// One distinct file of the module (names compared without regard to case): the object file
// (id 0) and every source file named by a line mark, in order of first registration.
struct SourceFileRec {
    SourceFileRec *next;
    uint32_t id;           // from 1; 0 for the object file
    uint32_t timeStamp;    // modification time; 0 for the object file
    uint32_t nameLength;
    const char *name;
};

// The source lines of one "#pragma ASM" block outside a function body (copied by SRC).
struct AsmBlockRec {
    AsmBlockRec *next;
    uint16_t firstLine;
    uint16_t lineCount;
};
