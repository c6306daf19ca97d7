/*
 * Checks how the arena packs requests into blocks, zeroes and aligns memory, how names are
 * interned, and which fields new records receive. Block counts are exact, so the arena tests start
 * from an emptied POOL_TRIPLES. The name tests leave POOL_NAMES filled and therefore compare
 * pointers and texts, not block counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/arena.h"

namespace {

class ArenaTest : public ::testing::Test {
  protected:
    // The pool outlives a single test, so blocks left by earlier code would upset the counts
    // expected here.
    void SetUp() override { ArenaFree(POOL_TRIPLES); }
    void TearDown() override { ArenaFree(POOL_TRIPLES); }
};

TEST_F(ArenaTest, RequestOfExactlyABlockFitsAFreshNormalBlock) {
    // One byte in use is enough to keep the 4086-byte request out of the first block.
    ArenaAlloc(1, POOL_TRIPLES);
    ArenaAlloc(4086, POOL_TRIPLES);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 2u);
    EXPECT_EQ(ArenaTailUsed(POOL_TRIPLES), 4086u);
    EXPECT_EQ(ArenaTailCapacity(POOL_TRIPLES), kArenaBlockData);
}

TEST_F(ArenaTest, LargerRequestGetsABlockOfItsOwnThatBecomesTheTail) {
    ArenaAlloc(10, POOL_TRIPLES);
    ArenaAlloc(4087, POOL_TRIPLES);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 2u);
    EXPECT_EQ(ArenaTailCapacity(POOL_TRIPLES), 4087u);
    // The next small request cannot share the big block.
    ArenaAlloc(1, POOL_TRIPLES);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 3u);
}

TEST_F(ArenaTest, RequestsArePackedUntilTheBlockIsFull) {
    char *a = static_cast<char *>(ArenaAlloc(2043, POOL_TRIPLES));
    char *b = static_cast<char *>(ArenaAlloc(2043, POOL_TRIPLES));
    // Two requests of 2043 bytes fill the 4086 exactly; the odd offset of the second shows that
    // ArenaAlloc adds no padding.
    EXPECT_EQ(b, a + 2043);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 1u);
    ArenaAlloc(1, POOL_TRIPLES);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 2u);
}

TEST_F(ArenaTest, MemoryIsZeroedAndFreedWhole) {
    unsigned char *p = static_cast<unsigned char *>(ArenaAlloc(100, POOL_TRIPLES));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
    ArenaFree(POOL_TRIPLES);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 0u);
    ArenaAlloc(1, POOL_TRIPLES);
    EXPECT_EQ(ArenaBlockCount(POOL_TRIPLES), 1u);
}

TEST_F(ArenaTest, RecordsHoldingPointersAreAligned) {
    // Three bytes leave the tail at an odd offset, so ArenaNew has to pad before placing the
    // Symbol.
    ArenaAlloc(3, POOL_TRIPLES);
    Symbol *s = ArenaNew<Symbol>(POOL_TRIPLES);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % alignof(Symbol), 0u);
}

TEST(InternName, EqualTextsShareOneCopy) {
    const char *a = InternName("ab", 2);
    const char *b = InternName("ab", 2);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a, "ab");
}

TEST(InternName, TextsOfOneBucketStayDistinct) {
    EXPECT_EQ(NameHash("ab", 2), NameHash("ba", 2));
    const char *ab = InternName("ab", 2);
    const char *ba = InternName("ba", 2);
    EXPECT_NE(ab, ba);
    EXPECT_STREQ(ba, "ba");
}

TEST(InternName, PrefixIsNotTheSameName) {
    const char *abc = InternName("abc", 3);
    const char *ab = InternName("abc", 2);
    EXPECT_NE(abc, ab);
    EXPECT_STREQ(ab, "ab");
}

// A longer name of the same bucket is compared with a stored name that ends its arena block:
// nothing past the stored name may be read (the sanitizer build reports such a read).
TEST(InternName, LongerNameBesideOneEndingItsBlock) {
    // Tries each remaining size until the stored name fills its block to the last byte, so the
    // test need not know how much space an entry takes.
    for (size_t room = 16; room < 64; ++room) {
        char name[] = "qqqq?";
        // A new last character each round makes the name new; one already interned would take no
        // space.
        name[4] = static_cast<char>('a' + room);
        char longer[] = "aaaaaa?";
        // Makes up the difference between the two hashes, which relies on the hash adding up
        // characters; the ASSERT_EQ below confirms the match.
        longer[6] = static_cast<char>(NameHash(name, 5) - NameHash("aaaaaa", 6));
        // Uses up a whole block, so the next request opens a fresh one and leaves exactly room
        // bytes.
        ArenaAlloc(kArenaBlockData, POOL_NAMES);
        ArenaAlloc(kArenaBlockData - room, POOL_NAMES);
        const char *stored = InternName(name, 5);
        if (ArenaTailUsed(POOL_NAMES) != ArenaTailCapacity(POOL_NAMES)) continue;
        ASSERT_EQ(NameHash(name, 5), NameHash(longer, 7));
        const char *other = InternName(longer, 7);
        EXPECT_NE(stored, other);
        EXPECT_STREQ(other, longer);
        EXPECT_EQ(InternName(name, 5), stored);
        return;
    }
    // Without this the test would pass even if the boundary case had never arisen.
    FAIL() << "no name ended its block";
}

TEST(NewRecords, TypeAndSymbolConstructorsSetTheirFields) {
    // NewSymbol takes its line from this global, which is reset at the end so that later tests
    // don't inherit 42.
    CurLine = 42;
    Symbol *s = NewSymbol();
    EXPECT_EQ(s->srcLine, 42);
    TypeRec *base = NewType(TK_CHAR, 1, nullptr);
    TypeRec *p = NewTempType(TK_PTR, 3, base);
    EXPECT_EQ(p->kind, TK_PTR);
    EXPECT_EQ(p->size, 3);
    EXPECT_EQ(p->base, base);
    EXPECT_EQ(p->regMask, 0);
    CurLine = 0;
}

} // namespace
