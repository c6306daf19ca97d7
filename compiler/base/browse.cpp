/*
 * Collects the cross-reference data of a module: names hang in hash buckets, a name holds its
 * nodes, and a node holds an array of references by file and line. The recording functions find or
 * make the name and node, then let AddRef merge or append the reference under BrowseCurrentFile,
 * so a source must be registered before its lines are recorded. Recording stops at the first
 * counted error. NumberBrowseRefs comes last and numbers the collected nodes. Names, nodes and
 * files live in POOL_MODULE but the reference arrays on the heap, so ResetBrowse must run while
 * that pool still exists.
 */
#include "base/browse.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "paths.h"

BrowseFile *BrowseFiles = nullptr;
BrowseName *BrowseTable[kBrowseBuckets];
uint32_t BrowseCurrentFile = 0;
uint32_t BrowseNodeCount = 0;

namespace {

// Capacities run 4, 14, 24 and so on, as most of the growth is by a fixed step.
constexpr uint32_t kFirstRefCapacity = 4;
constexpr uint32_t kRefGrowth = 10;

BrowseFile *LastFile = nullptr;
// Counts source files only; ids start at 1, and 0 means that no source is current.
uint32_t FileCounter = 0;

bool Recording() { return ErrorCount == 0; }

const char *CopyText(const char *text, size_t length) {
    // The terminating NUL comes from the arena, whose bytes are zeroed.
    char *copy = static_cast<char *>(ArenaAlloc(length + 1, POOL_MODULE));
    std::memcpy(copy, text, length);
    return copy;
}

// The absolute form of a path, cut to the characters that take part in comparisons.
std::string FullPath(const char *path) {
    std::string name = platform::NormalizeSeparators(path);
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist; a relative one is then only prefixed with the
    // working directory, and its links and dot parts stay unresolved.
    if (::realpath(name.c_str(), resolved)) {
        name = resolved;
    } else if (!name.empty() && name[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) name = std::string(cwd) + "/" + name;
    }
    if (name.size() > kBrowsePathLimit) name.resize(kBrowsePathLimit);
    return name;
}

// Letter case is ignored, so two paths that differ only in case are one file. The argument must
// come from FullPath, as the stored paths do.
BrowseFile *FindFile(const std::string &fullPath) {
    for (BrowseFile *f = BrowseFiles; f; f = f->next)
        if (::strcasecmp(f->fullPath, fullPath.c_str()) == 0) return f;
    return nullptr;
}

// The modification time cut to 32 bits, or 0 when the file cannot be examined.
uint32_t TimeStampOf(const char *path) {
    struct stat st;
    if (::stat(platform::NormalizeSeparators(path).c_str(), &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_mtime);
}

// Compares the characters and not the pointers, because macro names are private copies and not the
// interned text.
BrowseName *FindName(const char *text) {
    for (BrowseName *n = BrowseTable[BrowseHash(text)]; n; n = n->next)
        if (std::strcmp(n->text, text) == 0) return n;
    return nullptr;
}

// The entry of a name, made at the end of its bucket when new; `copy` keeps a private copy of
// the text (macro names), otherwise the caller's interned text is used.
BrowseName *GetName(const char *text, bool copy) {
    if (BrowseName *n = FindName(text)) return n;
    BrowseName *n = ArenaNew<BrowseName>(POOL_MODULE);
    n->text = copy ? CopyText(text, std::strlen(text)) : text;
    // Appending at the end keeps a bucket in order of first appearance, which is the order
    // NumberBrowseRefs numbers it in.
    BrowseName **link = &BrowseTable[BrowseHash(text)];
    while (*link) link = &(*link)->next;
    *link = n;
    return n;
}

// Variables and functions have one node per memory space; a space of 0 is not yet known and
// matches any.
bool KeptPerSpace(uint16_t kind) { return kind == BK_VARIABLE || kind == BK_GLOBAL_VAR || kind == BK_FUNCTION; }

bool NodeMatches(const BrowseNode *node, uint16_t kind, uint16_t mspace) {
    if (node->kind != kind) return false;
    return !KeptPerSpace(kind) || node->mspace == mspace || node->mspace == 0 || mspace == 0;
}

BrowseNode *FindNodeOf(BrowseName *name, uint16_t kind, uint16_t mspace) {
    for (BrowseNode *k = name->nodes; k; k = k->next)
        if (NodeMatches(k, kind, mspace)) return k;
    return nullptr;
}

BrowseNode *GetNode(BrowseName *name, uint16_t kind, uint16_t mspace) {
    BrowseNode *node = FindNodeOf(name, kind, mspace);
    if (!node) {
        node = ArenaNew<BrowseNode>(POOL_MODULE);
        node->kind = kind;
        node->name = name;
        BrowseNode **link = &name->nodes;
        while (*link) link = &(*link)->next;
        *link = node;
    }
    // The first known space settles a node made without one. A variable recorded with space 0 and
    // then with MS_DATA stays one node; a later request for another nonzero space makes a second.
    if (node->mspace == 0) node->mspace = mspace;
    return node;
}

// References that also compare their link node, so that calls of two different functions on one
// line stay two references.
bool IsLinkRef(uint16_t kind) { return kind == BR_CALLS || kind == BR_CALLED_BY || kind == BR_MEMBER_OF; }

void AddRef(BrowseNode *node, uint16_t kind, uint32_t line, uint32_t flags, BrowseNode *linkNode, Symbol *symbol) {
    uint32_t file = BrowseCurrentFile;
    // Only a reference of the same file and line can absorb the new one. A repeated use adds its
    // flags, and a definition turns an earlier use into a definition. A use that follows a
    // definition on its line is not absorbed and gets an entry of its own.
    for (uint32_t i = 0; i < node->count; ++i) {
        BrowseRef &r = node->refs[i];
        if (r.fileId != file || r.line != line) continue;
        if ((kind == BR_USE || kind == BR_MEMBER_USE) && r.kind == kind) {
            r.flags |= flags;
            return;
        }
        if (kind == BR_DEFINITION && (r.kind == BR_USE || r.kind == BR_DEFINITION)) {
            r.kind = BR_DEFINITION;
            if (symbol) r.symbol = symbol;
            return;
        }
        if (IsLinkRef(kind) && r.kind == kind && r.linkNode == linkNode) return;
    }
    if (node->count == node->capacity) {
        uint32_t capacity = node->capacity ? node->capacity + kRefGrowth : kFirstRefCapacity;
        // The array may move here, so no pointer to a reference may be kept across a call of
        // AddRef.
        void *grown = std::realloc(node->refs, capacity * sizeof(BrowseRef));
        if (!grown) FatalNoMemory();
        node->refs = static_cast<BrowseRef *>(grown);
        node->capacity = capacity;
    }
    node->refs[node->count++] = BrowseRef{kind, file, line, flags, linkNode, symbol};
}

// Node kind of a symbol by its storage class; 0 for classes that are not recorded here.
uint16_t KindOfSymbol(const Symbol *s) {
    switch (s->sclass) {
    case SC_PUBLIC:
    case SC_EXTERN: return BK_GLOBAL_VAR;
    case SC_PARAM: return BK_PARAM;
    case SC_AUTO: return IsParameter(s) ? BK_PARAM : BK_VARIABLE;
    case SC_ECONST: return BK_ENUM_CONST;
    // Typedefs and members have recorders of their own, BrowseTypedef and BrowseStruct; the 0
    // makes BrowseSymbol return without recording.
    case SC_ALIEN:
    case SC_TYPEDEF:
    case SC_MEMBER: return 0;
    // Statics and special registers end here, and so do labels, which only their type code 18
    // tells apart.
    default: return BK_VARIABLE;
    }
}

uint16_t SpaceOfSymbol(const Symbol *s) {
    // A bit counts as MS_DATA whatever space its symbol carries.
    if (s->type && s->type->kind == TK_BIT) return MS_DATA;
    return s->mspace;
}

// A function's name without the decoration of register parameters ("_") or of a reentrant
// function with register parameters ("_?").
const char *DisplayName(const Symbol *f) {
    // With both flags set "_?foo" gives "foo"; with 0x40 alone "_foo" gives "foo". The result
    // points into the symbol's own name, so it needs no copy.
    const char *name = f->name;
    uint8_t proto = f->type ? f->type->protoFlags : 0;
    bool regParams = (proto & 0x40) != 0;
    bool reentrant = (proto & 0x80) != 0;
    if (regParams && reentrant && name[0] == '_' && name[1] == '?') return name + 2;
    if (regParams && name[0] == '_') return name + 1;
    return name;
}

BrowseNode *FunctionNode(const Symbol *f) {
    BrowseNode *node = GetNode(GetName(DisplayName(f), false), BK_FUNCTION, f->mspace);
    node->typeCode = 17;
    return node;
}

// Null for a type without a tag; a member use is then recorded without a link.
BrowseNode *TagNode(const TypeRec *type) {
    if (!type || !type->tagName) return nullptr;
    BrowseNode *node = GetNode(GetName(type->tagName, false), BK_TAG, 0);
    node->typeCode = BrowseTypeCode(type);
    return node;
}

} // namespace

unsigned BrowseHash(const char *name) {
    uint32_t h = 0;
    for (const char *p = name; *p; ++p) {
        // The character is sign-extended explicitly, so codes above 127 hash alike whether plain
        // char is signed or not.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        uint32_t top = h & 0xF0000000u;
        if (top) {
            // Folds the top four bits into bits 4 to 7 before they are cleared, so that they still
            // count when the next shift would lose them.
            h ^= top >> 24;
            h &= ~top;
        }
    }
    return h % kBrowseBuckets;
}

uint16_t BrowseTypeCode(const TypeRec *t) {
    if (!t) return 0;
    switch (t->kind) {
    case TK_BIT: return 1;
    case TK_CHAR: return 2;
    case TK_UCHAR: return 3;
    case TK_INT:
    case TK_SHORT: return 4;
    case TK_UINT:
    case TK_USHORT: return 5;
    case TK_LONG: return 6;
    case TK_ULONG: return 7;
    case TK_FLOAT: return 8;
    case TK_DOUBLE: return 9;
    case TK_PTR:
        if (t->isArray) return 14;
        [[fallthrough]];
    // Pointers of 1 to 4 bytes get codes 10 to 13, so a 3-byte pointer is 12; another size gives
    // 0.
    case TK_VOIDPTR: return t->size >= 1 && t->size <= 4 ? static_cast<uint16_t>(9 + t->size) : 0;
    case TK_STRUCT: return 15;
    case TK_UNION: return 16;
    case TK_PROC:
    case TK_PROC2: return 17;
    case TK_ENUM: return 19;
    default: return 0;
    }
}

BrowseNode *FindBrowseNode(const char *name, uint16_t kind, uint16_t mspace) {
    BrowseName *n = FindName(name);
    return n ? FindNodeOf(n, kind, mspace) : nullptr;
}

void ResetBrowse() {
    for (BrowseName *&bucket : BrowseTable) {
        // Only the reference arrays are freed one by one; the records around them go with their
        // pool.
        for (BrowseName *n = bucket; n; n = n->next)
            for (BrowseNode *k = n->nodes; k; k = k->next) std::free(k->refs);
        bucket = nullptr;
    }
    BrowseFiles = LastFile = nullptr;
    FileCounter = 0;
    BrowseCurrentFile = 0;
    BrowseNodeCount = 0;
}

void RegisterBrowseFile(const char *path, int kind) {
    std::string full = FullPath(path);
    BrowseFile *f = FindFile(full);
    if (!f) {
        f = ArenaNew<BrowseFile>(POOL_MODULE);
        size_t length = std::strlen(path);
        f->nameLength = static_cast<uint16_t>(length > UINT16_MAX ? UINT16_MAX : length);
        f->name = CopyText(path, f->nameLength);
        f->fullPath = CopyText(full.c_str(), full.size());
        if (LastFile)
            LastFile->next = f;
        else
            BrowseFiles = f;
        LastFile = f;
    }
    // Kind 1 is a source. Another kind is only listed: it keeps id 0, gets no time stamp and
    // leaves the current file as it is.
    if (kind != 1) return;
    if (f->kind != 1) {
        // First registration as a source (possibly after one as another kind of file).
        f->kind = 1;
        f->id = ++FileCounter;
        f->timeStamp = TimeStampOf(path);
    }
    // Registering a known source again keeps its id and just makes it current.
    BrowseCurrentFile = f->id;
}

void SetBrowseFile(const char *path) {
    // An unregistered path leaves the current file unchanged.
    if (BrowseFile *f = FindFile(FullPath(path))) BrowseCurrentFile = f->id;
}

void BrowseMacro(const char *name, uint32_t line, bool isDefinition) {
    if (!Recording()) return;
    BrowseNode *node = GetNode(GetName(name, true), BK_MACRO, 0);
    AddRef(node, isDefinition ? BR_DEFINITION : BR_USE, line, 0, nullptr, nullptr);
}

uint16_t BrowseSymbol(Symbol *s, uint32_t line, bool isDefinition, uint32_t flags) {
    uint16_t code = (s->sclass == SC_LABEL || s->sclass == SC_LABELREF) ? uint16_t{18} : BrowseTypeCode(s->type);
    uint16_t kind = KindOfSymbol(s);
    // The type code is returned even when nothing is recorded, so the caller gets it after errors
    // too.
    if (!Recording() || kind == 0 || !s->name) return code;
    BrowseNode *node = GetNode(GetName(s->name, false), kind, SpaceOfSymbol(s));
    // Public scope is not weakened by a later extern declaration, while an extern node becomes
    // public once the public symbol is seen.
    if (s->sclass == SC_PUBLIC)
        node->scope = BS_PUBLIC;
    else if (s->sclass == SC_EXTERN && node->scope != BS_PUBLIC)
        node->scope = BS_EXTERN;
    else if (s->sclass == SC_SFR || s->sclass == SC_ABSBIT)
        node->scope = BS_ABSOLUTE;
    AddRef(node, isDefinition ? BR_DEFINITION : BR_USE, line, flags, nullptr, nullptr);
    node->typeCode = code;
    // Keeps BrowseFunction from recording this parameter a second time.
    s->Set(SF_BROWSED);
    return code;
}

void BrowseFunction(Symbol *f, uint32_t line, bool isDefinition) {
    if (!Recording() || !f->name) return;
    if (f->sclass != SC_STATIC && f->sclass != SC_PUBLIC && f->sclass != SC_EXTERN) return;
    BrowseNode *node = FunctionNode(f);
    if (f->sclass == SC_STATIC)
        node->scope = BS_NONE;
    else if (f->sclass == SC_PUBLIC || isDefinition)
        node->scope = BS_PUBLIC;
    else if (node->scope != BS_PUBLIC)
        node->scope = BS_EXTERN;
    // A mere declaration is entered as a definition reference too; isDefinition affects only the
    // scope above.
    AddRef(node, BR_DEFINITION, line, 0, nullptr, f);
    if (!f->type) return;
    for (Symbol *p = f->type->members; p; p = p->next)
        if (p->name && IsParameter(p) && !p->Has(SF_BROWSED)) BrowseSymbol(p, p->declLine, true, 0);
}

void BrowseTypedef(Symbol *s, uint32_t line, bool isDefinition) {
    if (!Recording() || !s->name) return;
    BrowseNode *node = GetNode(GetName(s->name, false), BK_TYPEDEF, 0);
    node->typeCode = BrowseTypeCode(s->type);
    AddRef(node, isDefinition ? BR_DEFINITION : BR_USE, line, 0, nullptr, nullptr);
}

void BrowseTag(const char *name, uint32_t line, bool isDefinition) {
    if (!Recording() || !name) return;
    // No type is known here, so the node's type code is left for TagNode to fill in.
    BrowseNode *node = GetNode(GetName(name, false), BK_TAG, 0);
    AddRef(node, isDefinition ? BR_DEFINITION : BR_USE, line, 0, nullptr, nullptr);
}

void BrowseStruct(const TypeRec *type) {
    if (!Recording() || !IsStructOrUnion(type) || !type->tagName || !type->members) return;
    BrowseNode *tag = TagNode(type);
    for (Symbol *m = type->members; m; m = m->next) {
        if (!m->name || m->name[0] == '<') continue;
        BrowseNode *member = GetNode(GetName(m->name, false), BK_MEMBER, 0);
        // A member name shared by several structures has one node; the links to their tags tell
        // the owners apart.
        AddRef(member, BR_MEMBER_OF, m->declLine, 0, tag, nullptr);
        member->typeCode = BrowseTypeCode(m->type);
    }
}

void BrowseMemberUse(const char *memberName, const TypeRec *structType, uint32_t line, uint32_t flags) {
    if (!Recording() || !memberName) return;
    BrowseNode *tag = TagNode(structType);
    BrowseNode *member = GetNode(GetName(memberName, false), BK_MEMBER, 0);
    AddRef(member, BR_MEMBER_USE, line, flags, tag, nullptr);
}

void BrowseCall(Symbol *caller, Symbol *callee, uint32_t line) {
    if (!Recording() || !caller->name || !callee->name) return;
    BrowseNode *from = FunctionNode(caller);
    BrowseNode *to = FunctionNode(callee);
    // Each call is entered from both ends, so callers and callees can be listed without a search.
    // A second call of the same function on the same line adds nothing.
    AddRef(from, BR_CALLS, line, 0, to, nullptr);
    AddRef(to, BR_CALLED_BY, line, 0, from, nullptr);
}

// Fills in a space that became known after the symbol was recorded. It makes no entry, and nodes
// with a space already set keep it.
void BrowseSetSpace(Symbol *s) {
    if (!Recording() || !s->name) return;
    bool function = IsFunctionSymbol(s);
    uint16_t kind = function ? uint16_t{BK_FUNCTION} : KindOfSymbol(s);
    BrowseName *name = FindName(function ? DisplayName(s) : s->name);
    if (!name || kind == 0) return;
    uint16_t space = SpaceOfSymbol(s);
    for (BrowseNode *k = name->nodes; k; k = k->next)
        if (k->kind == kind && k->mspace == 0) k->mspace = space;
}

void NumberBrowseRefs() {
    uint32_t counter = 0;
    for (BrowseName *bucket : BrowseTable) {
        for (BrowseName *n = bucket; n; n = n->next) {
            BrowseNode *only = n->nodes && !n->nodes->next ? n->nodes : nullptr;
            // A name whose sole reference lies outside file 1 is left out if it is an absolute
            // variable or an extern function, such as a register declared in an include file and
            // not used. It takes no number, so the numbers of the others stay consecutive from 1.
            if (only && only->count == 1 && only->refs[0].fileId != 1 &&
                ((only->kind == BK_VARIABLE && only->scope == BS_ABSOLUTE) ||
                 (only->kind == BK_FUNCTION && only->scope == BS_EXTERN))) {
                only->scope = BS_NOT_WRITTEN;
                continue;
            }
            for (BrowseNode *k = n->nodes; k; k = k->next) k->number = ++counter;
        }
    }
    BrowseNodeCount = counter;
}
