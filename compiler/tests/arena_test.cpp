#include <gtest/gtest.h>

#include <cstring>

#include "base/arena.h"

namespace {

class ArenaTest : public ::testing::Test {
  protected:
    void SetUp() override { ArenaFree(5); }
    void TearDown() override { ArenaFree(5); }
};

TEST_F(ArenaTest, RequestOfExactlyABlockFitsAFreshNormalBlock) {
    ArenaAlloc(1, 5);
    ArenaAlloc(4086, 5);
    EXPECT_EQ(ArenaBlockCount(5), 2u);
    EXPECT_EQ(ArenaTailUsed(5), 4086u);
    EXPECT_EQ(ArenaTailCapacity(5), kArenaBlockData);
}

TEST_F(ArenaTest, LargerRequestGetsABlockOfItsOwnThatBecomesTheTail) {
    ArenaAlloc(10, 5);
    ArenaAlloc(4087, 5);
    EXPECT_EQ(ArenaBlockCount(5), 2u);
    EXPECT_EQ(ArenaTailCapacity(5), 4087u);
    // The next small request cannot share the big block.
    ArenaAlloc(1, 5);
    EXPECT_EQ(ArenaBlockCount(5), 3u);
}

TEST_F(ArenaTest, RequestsArePackedUntilTheBlockIsFull) {
    char *a = static_cast<char *>(ArenaAlloc(2043, 5));
    char *b = static_cast<char *>(ArenaAlloc(2043, 5));
    EXPECT_EQ(b, a + 2043);
    EXPECT_EQ(ArenaBlockCount(5), 1u);
    ArenaAlloc(1, 5);
    EXPECT_EQ(ArenaBlockCount(5), 2u);
}

TEST_F(ArenaTest, MemoryIsZeroedAndFreedWhole) {
    unsigned char *p = static_cast<unsigned char *>(ArenaAlloc(100, 5));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
    ArenaFree(5);
    EXPECT_EQ(ArenaBlockCount(5), 0u);
    ArenaAlloc(1, 5);
    EXPECT_EQ(ArenaBlockCount(5), 1u);
}

TEST_F(ArenaTest, RecordsHoldingPointersAreAligned) {
    ArenaAlloc(3, 5);
    Symbol *s = ArenaNew<Symbol>(5);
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

TEST(NewRecords, TypeAndSymbolConstructorsSetTheirFields) {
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
