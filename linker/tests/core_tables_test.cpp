// Core tables: pools, the input-file, module and segment lists, wildcard names.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/core_tables.h"
#include "tests/linker_test_support.h"

namespace {

TEST(Pools, PiecesAreZeroedAlignedAndNeverShared) {
    ResetRun();
    std::vector<unsigned char *> pieces;
    for (int i = 0; i < 3000; ++i) {
        auto *p = static_cast<unsigned char *>(PoolAlloc(1 + i % 300, kPoolRecords));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void *), 0u);
        // Together with the fill below this also detects sharing: a piece that overlapped an
        // earlier one would show 0xAB here instead of 0.
        for (int k = 0; k < 1 + i % 300; ++k) ASSERT_EQ(p[k], 0);
        std::memset(p, 0xAB, 1 + i % 300);
        pieces.push_back(p);
    }
    // A request of exactly the limit is already refused.
    EXPECT_EQ(lt::FatalOf([] { PoolAlloc(kPoolRequestLimit, kPoolRecords); }), kFatalInternal);
}

TEST(Lists, InputFilesModulesAndLookups) {
    ResetRun();
    // A module joins the input file added last, so M1 belongs to A.OBJ, and M2 and M3 to B.LIB.
    lt::FatalOf([] {
        AddInputFile("A.OBJ", 5, 0);
        AddModuleName("M1", 2);
        AddInputFile("B.LIB", 5, 3);
        AddModuleName("M2", 2);
        AddModuleName("M3", 2);
    });
    InputFileRec *b = FindInputFile("B.LIB", 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bank, 3);
    EXPECT_STREQ(b->modules->name, "M2");
    EXPECT_EQ(b->modules->nameLength, 2);
    EXPECT_STREQ(b->modules->next->name, "M3");
    EXPECT_EQ(FindModule("M1", 2), Core.inputFiles->modules);
    // A prefix of a stored name must not match.
    EXPECT_EQ(FindModule("M", 1), nullptr);
    // B.LIB is the current file here and M1 belongs to A.OBJ: module names have to be unique
    // across files, not just within one.
    EXPECT_EQ(lt::FatalOf([] { AddModuleName("M1", 2); }), kFatalModuleTwice);
}

TEST(Lists, SegmentPlaceholders) {
    ResetRun();
    SegmentRec *s = NewSegmentPlaceholder("?XD?BUF", 7, kClassXdataControl, 0, 0);
    EXPECT_TRUE(s->IsPlaceholder());
    EXPECT_EQ(s->ClassNumber(), kClassXdataControl);
    EXPECT_EQ(s->type, kTypeEmpty);
    // With no publics yet the tail is the list head itself, so the first append works like later
    // ones.
    EXPECT_EQ(s->PublicTail(), &s->publics);
    EXPECT_EQ(FindSegment("?XD?BUF", 7), s);
    EXPECT_EQ(FindSegment("?XD?BU", 6), nullptr);
}

TEST(Lists, EndModuleSegmentsKeepsPublicTails) {
    ResetRun();
    SegmentRec *s = NewSegmentPlaceholder("?PR?X", 5, kClassCodeControl, 0, 0);
    SymbolRec *publicsTail = nullptr;
    s->SetPublicTail(nullptr);
    // The index table carries the working tail while a module is read. The segment's own tail is
    // null at this point, so the check below passes only if EndModuleSegments copies the tail back
    // before it clears the entry.
    SegmentIndexTable[1] = {s, &publicsTail, 0};
    EndModuleSegments();
    EXPECT_EQ(s->PublicTail(), &publicsTail);
    EXPECT_EQ(SegmentIndexTable[1].segment, nullptr);
}

TEST(Wildcards, OneStarStandsForAnySequence) {
    struct Case {
        const char *pattern, *name;
        bool match;
    };
    // The star may stand for nothing, but the text before and after it must not share characters:
    // "?*?" needs two question marks, so "?" alone fails.
    const Case cases[] = {
        {"?PR?*", "?PR?MAIN", true},  {"?PR?*", "?PR?", true},      {"?PR?*", "?PR", false},
        {"*?MAIN", "?PR?MAIN", true}, {"?*?", "?A?", true},         {"?*?", "?", false},
        {"A*B", "AB", true},          {"A*B", "AXB", true},         {"A*B", "AXC", false},
        {"NOSTAR", "NOSTAR", true},   {"NOSTAR", "NOSTARS", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, std::strlen(c.pattern), c.name, std::strlen(c.name)), c.match)
            << c.pattern << " " << c.name;
}

} // namespace
