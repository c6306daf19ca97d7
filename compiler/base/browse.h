// Browse database (BROWSE control): every definition and reference of the module's names with
// file and line, and the call relations between functions. The object writers write it into
// the object module after NumberBrowseRefs has numbered its nodes. Callers test BROWSE; every
// recording operation does nothing once an error has been counted.
#pragma once
#include <cstdint>

#include "base/records.h"

constexpr int kBrowseBuckets = 211;
constexpr int kBrowsePathLimit = 256; // characters of a full path that take part in comparisons

// Kinds of a name's node.
enum BrowseKind : uint16_t {
    BK_MACRO = 1,
    BK_VARIABLE = 2,
    BK_GLOBAL_VAR = 4,
    BK_FUNCTION = 8,
    BK_MEMBER = 16,
    BK_TAG = 32,
    BK_TYPEDEF = 64,
    BK_ENUM_CONST = 128,
    BK_PARAM = 256
};

// Kinds of a reference.
enum BrowseRefKind : uint16_t {
    BR_USE = 1,
    BR_DEFINITION = 2,
    BR_CALLS = 3,
    BR_CALLED_BY = 4,
    BR_MEMBER_OF = 5,
    BR_MEMBER_USE = 6
};

// Scope of a node.
enum BrowseScope : uint16_t { BS_NONE = 0, BS_PUBLIC = 1, BS_EXTERN = 2, BS_ABSOLUTE = 3, BS_NOT_WRITTEN = 4 };

struct BrowseFile {
    BrowseFile *next;
    uint32_t id;        // from 1 for sources and includes, 0 for other files
    uint32_t timeStamp; // modification time of a source or include, 0 for others
    uint8_t kind;       // 1 source or include, 0 other
    uint16_t nameLength;
    const char *name;     // as given
    const char *fullPath; // at most kBrowsePathLimit characters
};

struct BrowseNode;

struct BrowseRef {
    uint16_t kind; // BrowseRefKind
    uint32_t fileId;
    uint32_t line;
    uint32_t flags;       // flags of a use, or a value
    BrowseNode *linkNode; // calls, called by, member of, member use: the partner node
    Symbol *symbol;       // a function's definition: its symbol
};

struct BrowseName;

struct BrowseNode {
    BrowseNode *next; // next node of the same name
    uint16_t kind;    // BrowseKind
    uint16_t mspace;  // 0 while not known
    uint16_t typeCode;
    uint16_t scope;  // BrowseScope
    uint32_t number; // given by NumberBrowseRefs
    uint32_t capacity;
    uint32_t count;
    BrowseRef *refs; // heap array of `capacity` entries
    BrowseName *name;
};

struct BrowseName {
    BrowseName *next; // next name in the bucket
    const char *text;
    BrowseNode *nodes;
};

// What the object writers read.
extern BrowseFile *BrowseFiles; // in registration order
extern BrowseName *BrowseTable[kBrowseBuckets];
extern uint32_t BrowseCurrentFile; // id of the current source file
extern uint32_t BrowseNodeCount;   // nodes numbered by NumberBrowseRefs

void ResetBrowse();
// Registers a file (kind 1 sources and includes, with their time stamp; others with time 0);
// a kind-1 file, new or found again, becomes the current file.
void RegisterBrowseFile(const char *path, int kind);
// Makes an already registered file the current one.
void SetBrowseFile(const char *path);

void BrowseMacro(const char *name, uint32_t line, bool isDefinition);
// Records a variable, parameter or enumerator; answers its browse type code.
uint16_t BrowseSymbol(Symbol *symbol, uint32_t line, bool isDefinition, uint32_t flags);
void BrowseFunction(Symbol *function, uint32_t line, bool isDefinition);
void BrowseTypedef(Symbol *symbol, uint32_t line, bool isDefinition);
void BrowseTag(const char *name, uint32_t line, bool isDefinition);
void BrowseStruct(const TypeRec *type);
void BrowseMemberUse(const char *memberName, const TypeRec *structType, uint32_t line, uint32_t flags);
void BrowseCall(Symbol *caller, Symbol *callee, uint32_t line);
// Fills a symbol's now known memory space into the nodes of its kind that have none yet.
void BrowseSetSpace(Symbol *symbol);
// Numbers the nodes for the object writer and marks the ones that are not written.
void NumberBrowseRefs();

// Browse type code of a type (0 for none).
uint16_t BrowseTypeCode(const TypeRec *type);
// Bucket of a name in the browse table.
unsigned BrowseHash(const char *name);
// The node of a name and kind (and memory space, where the kind is kept per space), or null.
BrowseNode *FindBrowseNode(const char *name, uint16_t kind, uint16_t mspace);
