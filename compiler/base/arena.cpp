#include "base/arena.h"

#include <cstdlib>
#include <cstring>

#include "base/diagnostics.h"

// Under AddressSanitizer the bytes of a block not yet handed out, and every block of a pool being
// freed, are poisoned: a read past a record into the rest of its block, or of a record after its
// pool was freed, is reported where it happens.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ARENA_ASAN 1
#endif
#ifdef ARENA_ASAN
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

// A block: link, used count, then its data.
struct Block {
    Block *next;
    uint32_t used;
    uint32_t capacity;
    alignas(16) unsigned char data[1];
};

struct Pool {
    Block *head = nullptr;
    Block *tail = nullptr;
};

Pool Pools[kArenaPoolCount];

// The pool's record; a number outside the pools is an internal error (the module pool serves it).
Pool &PoolOf(ArenaPool pool) {
    if (pool < 0 || pool >= kArenaPoolCount) {
        ReportInternalError("ARENA - BAD POOL");
        return Pools[POOL_MODULE];
    }
    return Pools[pool];
}

struct NameEntry {
    NameEntry *next;
    const char *text;
    size_t length;
};

NameEntry **NameTable = nullptr;

Block *MakeBlock(size_t capacity) {
    void *mem = std::calloc(1, offsetof(Block, data) + capacity);
    if (!mem) FatalNoMemory();
    Block *b = static_cast<Block *>(mem);
    b->capacity = static_cast<uint32_t>(capacity);
    ASAN_POISON_MEMORY_REGION(b->data, capacity);
    return b;
}

void Append(Pool &p, Block *b) {
    if (p.tail)
        p.tail->next = b;
    else
        p.head = b;
    p.tail = b;
}

} // namespace

void *ArenaAllocAligned(size_t size, size_t align, ArenaPool pool) {
    Pool &p = PoolOf(pool);
    if (size > kArenaBlockData) {
        // A big request gets a block of its own, which becomes the tail so that the next
        // small request starts a fresh block.
        Block *b = MakeBlock(size);
        b->used = static_cast<uint32_t>(size);
        Append(p, b);
        ASAN_UNPOISON_MEMORY_REGION(b->data, size);
        return b->data;
    }
    if (!p.tail) Append(p, MakeBlock(kArenaBlockData));
    size_t start = (p.tail->used + (align - 1)) & ~(align - 1);
    if (start + size > p.tail->capacity) {
        Append(p, MakeBlock(kArenaBlockData));
        start = 0;
    }
    p.tail->used = static_cast<uint32_t>(start + size);
    ASAN_UNPOISON_MEMORY_REGION(p.tail->data + start, size);
    return p.tail->data + start;
}

void *ArenaAlloc(size_t size, ArenaPool pool) { return ArenaAllocAligned(size, 1, pool); }

void ArenaFree(ArenaPool pool) {
    Pool &p = PoolOf(pool);
    for (Block *b = p.head; b;) {
        Block *next = b->next;
        ASAN_POISON_MEMORY_REGION(b->data, b->capacity);
        std::free(b);
        b = next;
    }
    p.head = p.tail = nullptr;
}

size_t ArenaTailUsed(ArenaPool pool) { return PoolOf(pool).tail ? PoolOf(pool).tail->used : 0; }
size_t ArenaTailCapacity(ArenaPool pool) { return PoolOf(pool).tail ? PoolOf(pool).tail->capacity : 0; }

size_t ArenaBlockCount(ArenaPool pool) {
    size_t n = 0;
    for (Block *b = PoolOf(pool).head; b; b = b->next) ++n;
    return n;
}

unsigned NameHash(const char *text, size_t length) {
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
    return sum % kNameBuckets;
}

const char *InternName(const char *text, size_t length) {
    if (!NameTable) NameTable = static_cast<NameEntry **>(AllocOrFail(kNameBuckets * sizeof(NameEntry *)));
    unsigned h = NameHash(text, length);
    for (NameEntry *e = NameTable[h]; e; e = e->next)
        if (e->length == length && std::memcmp(e->text, text, length) == 0) return e->text;
    NameEntry *e = ArenaNew<NameEntry>(POOL_NAMES);
    char *copy = static_cast<char *>(ArenaAlloc(length + 1, POOL_NAMES));
    std::memcpy(copy, text, length);
    e->text = copy;
    e->length = length;
    e->next = NameTable[h];
    NameTable[h] = e;
    return copy;
}

Symbol *NewSymbol() {
    Symbol *s = ArenaNew<Symbol>(POOL_SYMBOLS);
    s->srcLine = CurLine;
    return s;
}

static TypeRec *MakeType(uint8_t kind, uint16_t size, TypeRec *base, ArenaPool pool) {
    TypeRec *t = ArenaNew<TypeRec>(pool);
    t->kind = kind;
    t->size = size;
    t->base = base;
    return t;
}

TypeRec *NewType(uint8_t kind, uint16_t size, TypeRec *base) { return MakeType(kind, size, base, POOL_SYMBOLS); }
TypeRec *NewTempType(uint8_t kind, uint16_t size, TypeRec *base) { return MakeType(kind, size, base, POOL_FUNCTION); }

void *AllocOrFail(size_t size) {
    void *p = std::calloc(1, size ? size : 1);
    if (!p) FatalNoMemory();
    return p;
}

void *AllocUnclearedOrFail(size_t size) {
    void *p = std::malloc(size ? size : 1);
    if (!p) FatalNoMemory();
    return p;
}

void FreeMem(void *p) { std::free(p); }
