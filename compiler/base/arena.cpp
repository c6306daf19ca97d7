#include "base/arena.h"

#include <cstdlib>
#include <cstring>

#include "base/diagnostics.h"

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

struct NameEntry {
    NameEntry *next;
    const char *text;
};

NameEntry **NameTable = nullptr;

Block *MakeBlock(size_t capacity) {
    void *mem = std::calloc(1, offsetof(Block, data) + capacity);
    if (!mem) FatalNoMemory();
    Block *b = static_cast<Block *>(mem);
    b->capacity = static_cast<uint32_t>(capacity);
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

void *ArenaNewBlock(int pool) {
    Block *b = MakeBlock(kArenaBlockData);
    Append(Pools[pool], b);
    return b;
}

void *ArenaAllocAligned(size_t size, size_t align, int pool) {
    Pool &p = Pools[pool];
    if (size > kArenaBlockData) {
        // A big request gets a block of its own, which becomes the tail so that the next
        // small request starts a fresh block.
        Block *b = MakeBlock(size);
        b->used = static_cast<uint32_t>(size);
        Append(p, b);
        return b->data;
    }
    if (!p.tail) ArenaNewBlock(pool);
    size_t start = (p.tail->used + (align - 1)) & ~(align - 1);
    if (start + size > p.tail->capacity) {
        ArenaNewBlock(pool);
        start = 0;
    }
    p.tail->used = static_cast<uint32_t>(start + size);
    return p.tail->data + start;
}

void *ArenaAlloc(size_t size, int pool) { return ArenaAllocAligned(size, 1, pool); }

void ArenaFree(int pool) {
    Pool &p = Pools[pool];
    for (Block *b = p.head; b;) {
        Block *next = b->next;
        std::free(b);
        b = next;
    }
    p.head = p.tail = nullptr;
}

size_t ArenaTailUsed(int pool) { return Pools[pool].tail ? Pools[pool].tail->used : 0; }
size_t ArenaTailCapacity(int pool) { return Pools[pool].tail ? Pools[pool].tail->capacity : 0; }

size_t ArenaBlockCount(int pool) {
    size_t n = 0;
    for (Block *b = Pools[pool].head; b; b = b->next) ++n;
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
        if (std::memcmp(e->text, text, length) == 0 && e->text[length] == '\0') return e->text;
    NameEntry *e = ArenaNew<NameEntry>(0);
    char *copy = static_cast<char *>(ArenaAlloc(length + 1, 0));
    std::memcpy(copy, text, length);
    e->text = copy;
    e->next = NameTable[h];
    NameTable[h] = e;
    return copy;
}

Symbol *NewSymbol() {
    Symbol *s = ArenaNew<Symbol>(2);
    s->srcLine = CurLine;
    return s;
}

static TypeRec *MakeType(uint8_t kind, uint16_t size, TypeRec *base, int pool) {
    TypeRec *t = ArenaNew<TypeRec>(pool);
    t->kind = kind;
    t->size = size;
    t->base = base;
    return t;
}

TypeRec *NewType(uint8_t kind, uint16_t size, TypeRec *base) { return MakeType(kind, size, base, 2); }
TypeRec *NewTempType(uint8_t kind, uint16_t size, TypeRec *base) { return MakeType(kind, size, base, 4); }

void *AllocOrFail(size_t size) {
    void *p = std::calloc(1, size ? size : 1);
    if (!p) FatalNoMemory();
    return p;
}

void FreeMem(void *p) { std::free(p); }
