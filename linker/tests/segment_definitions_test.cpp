// Segment definitions: classes, combining the parts of several modules, locating-control names
// and wildcards, and the definitions that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/core_tables.h"
#include "tests/linker_test_support.h"

namespace {

// A module's definition of segment `index`; returns the fatal error number or 0.
int Define(uint16_t index, const char *name, uint8_t type, uint8_t relocation, uint16_t length,
           SegmentRec **result = nullptr, uint16_t base = 0) {
    // Only fatal errors show in the return value. Errors that let the run go on return 0 and must
    // be looked for in ErrorCount, the queued messages or the segment's class. After a fatal error
    // *result keeps its old value.
    return lt::FatalOf([&] {
        SegmentDefinition def{};
        def.type = type;
        def.relocation = relocation;
        def.length = length;
        def.base = base;
        SegmentRec *seg = DefineSegment(index, def, name, std::strlen(name));
        if (result) *result = seg;
    });
}

// Segment ids and the check for repeated names apply to one module. Without this call between two
// parts, using id 1 again would be fatal instead of combining them.
void EndModule() { EndModuleSegments(); }

TEST(DefineSegment, ClassesBySpaceAndName) {
    struct Case {
        const char *name;
        uint8_t type, relocation, expected;
    };
    // Space, relocation and name decide together. An in-page XDATA segment becomes PDATA by its
    // name, but a bare "?PD?" with nothing after the prefix stays XDATA. "?STACK" is set apart
    // from other IDATA, and bit-addressable relocation sets a segment apart from plain DATA.
    const Case cases[] = {
        {"?PR?MAIN", kSpaceCode, kRelocUnit, kClassCode},
        {"?XD?MAIN", kSpaceXdata, kRelocUnit, kClassXdata},
        {"?PD?MAIN", kSpaceXdata, kRelocInpage, kClassPdata},
        {"?C_LIB_PDATA", kSpaceXdata, kRelocInpage, kClassPdata},
        {"_PDATA_GROUP_", kSpaceXdata, kRelocInpage, kClassPdata},
        {"?PD?", kSpaceXdata, kRelocInpage, kClassXdata},
        {"?DT?MAIN", kSpaceData, kRelocUnit, kClassData},
        {"?BA?MAIN", kSpaceData, kRelocBitAddressable, kClassBitAddressable},
        {"?ID?MAIN", kSpaceIdata, kRelocUnit, kClassIdata},
        {"?STACK", kSpaceIdata, kRelocUnit, kClassStack},
        {"?BI?MAIN", kSpaceBit, kRelocUnit, kClassBit},
    };
    for (const Case &c : cases) {
        // Each case defines id 1 again, which a module may do only once.
        ResetRun();
        SegmentRec *seg = nullptr;
        ASSERT_EQ(Define(1, c.name, c.type, c.relocation, 4, &seg), 0) << c.name;
        EXPECT_EQ(seg->memClass, c.expected) << c.name;
    }
    ResetRun();
    EXPECT_EQ(Define(1, "?XX?BAD", 5, kRelocUnit, 4), kFatalInvalidModule);
}

TEST(DefineSegment, PartsOfSeveralModulesCombine) {
    ResetRun();
    SegmentRec *first = nullptr, *second = nullptr;
    ASSERT_EQ(Define(1, "?PR?X", kSpaceCode, kRelocUnit, 0x10, &first), 0);
    EndModule();
    ASSERT_EQ(Define(1, "?PR?X", kSpaceCode, kRelocUnit, 0x20, &second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->length, 0x30);
    // The offset of the current module's part is the length before that part was added: 0x10, with
    // 0x10 + 0x20 = 0x30 in total.
    EXPECT_EQ(second->moduleOffset, 0x10);
}

TEST(DefineSegment, FullSixtyFourKilobytesThenOverflow) {
    ResetRun();
    SegmentRec *seg = nullptr;
    ASSERT_EQ(Define(1, "?XD?BIG", kSpaceXdata, kRelocUnit, 0x8000, &seg), 0);
    EndModule();
    ASSERT_EQ(Define(1, "?XD?BIG", kSpaceXdata, kRelocUnit, 0x8000), 0);
    // 0x8000 + 0x8000 is 0x10000, which is 0 in sixteen bits. A length of 0 therefore means a full
    // segment as long as kTypeEmpty is clear, and code that tests the length alone would take it
    // for an empty one.
    EXPECT_EQ(seg->length, 0);
    EXPECT_FALSE(seg->type & kTypeEmpty);
    EndModule();
    // One byte more overflows. The run goes on: Define returns 0, and the segment is kept but
    // marked erroneous.
    ASSERT_EQ(Define(1, "?XD?BIG", kSpaceXdata, kRelocUnit, 1), 0);
    EXPECT_EQ(seg->ClassNumber(), kClassErroneous);
    EXPECT_TRUE(Core.ignoredSegments);
    EXPECT_EQ(ErrorCount, 1u);
    EXPECT_NE(lt::QueuedMessages().find("*** ERROR L106: SEGMENT OVERFLOW\n    SEGMENT: ?XD?BIG\n"), std::string::npos);
}

TEST(DefineSegment, CombinationOfDifferentTypesIsAnError) {
    ResetRun();
    // The MODULE line of the message is built from these two fields, as "b.obj (B)". The test
    // fills them in because it reads no real module.
    MsgContext.detailFile = "b.obj";
    MsgContext.detailModule = "B";
    SegmentRec *seg = nullptr;
    ASSERT_EQ(Define(1, "?DT?X", kSpaceData, kRelocUnit, 2, &seg), 0);
    EndModule();
    ASSERT_EQ(Define(1, "?DT?X", kSpaceIdata, kRelocUnit, 2), 0);
    EXPECT_EQ(seg->ClassNumber(), kClassErroneous);
    EXPECT_NE(lt::QueuedMessages().find(
                  "*** ERROR L101: SEGMENT COMBINATION ERROR\n    SEGMENT: ?DT?X\n    MODULE:  b.obj (B)\n"),
              std::string::npos);
}

TEST(DefineSegment, LocatingControlNamesTheSegment) {
    // Bit addresses count from byte 0x20, where the bit-addressable area begins. Bit 8 gives byte
    // 0x20 + 8 / 8 = 0x21; 0CH is bit 12, the middle of a byte, and is refused.
    EXPECT_EQ(lt::Parse("A.OBJ XDATA(?XD?BUF) CODE(?PR?M(1000H)) BIT(?BA?FLAGS(8),?BA?ODD(0CH))"), 0);
    SegmentRec *seg = nullptr;
    // A segment whose space doesn't suit the control is still defined, so that later references to
    // its id find a record, but it is marked erroneous.
    ASSERT_EQ(Define(1, "?XD?BUF", kSpaceCode, kRelocUnit, 4, &seg), 0);
    EXPECT_EQ(seg->ClassNumber(), kClassErroneous) << "a CODE segment named in XDATA";
    ASSERT_EQ(Define(2, "?PR?M", kSpaceCode, kRelocUnit, 4, &seg), 0);
    EXPECT_EQ(seg->memClass, kClassCodeControl | kClassAbsolute);
    EXPECT_EQ(seg->base, 0x1000);
    EXPECT_EQ(seg->length, 4);
    ASSERT_EQ(Define(3, "?BA?FLAGS", kSpaceData, kRelocBitAddressable, 1, &seg), 0);
    EXPECT_EQ(seg->base, 0x21);
    EXPECT_EQ(seg->memClass, kClassBitControl | kClassAbsolute);
    ASSERT_EQ(Define(4, "?BA?ODD", kSpaceData, kRelocBitAddressable, 1, &seg), 0);
    EXPECT_EQ(seg->ClassNumber(), kClassErroneous);
    std::string messages = lt::QueuedMessages();
    EXPECT_NE(messages.find("*** ERROR L112: SEGMENT TYPE NOT LEGAL FOR COMMAND\n    SEGMENT: ?XD?BUF\n"),
              std::string::npos);
    EXPECT_NE(messages.find("*** ERROR L111: SPECIFIED BIT ADDRESS NOT ON BYTE BOUNDARY\n    SEGMENT: ?BA?ODD\n"),
              std::string::npos);
}

TEST(DefineSegment, WildcardAddressGoesToTheFirstMatchOnly) {
    EXPECT_EQ(lt::Parse("A.OBJ BANK1(?PR?*(4000H))"), 0);
    // Taken before the first definition, because matches are inserted ahead of the placeholder and
    // the list head moves.
    SegmentRec *placeholder = Core.segments;
    SegmentRec *first = nullptr, *second = nullptr, *other = nullptr;
    ASSERT_EQ(Define(1, "?PR?ONE", kSpaceCode, kRelocUnit, 4, &first), 0);
    ASSERT_EQ(Define(2, "?PR?TWO", kSpaceCode, kRelocUnit, 4, &second), 0);
    ASSERT_EQ(Define(3, "?CO?ONE", kSpaceCode, kRelocUnit, 4, &other), 0);
    EXPECT_EQ(first->memClass, kClassCodeControl | kClassAbsolute);
    EXPECT_EQ(first->base, 0x4000);
    // BANK1 is held as bank number 2.
    EXPECT_EQ(first->bank, 2);
    // A later match still gets the control's class and bank but no address, so kClassAbsolute is
    // missing. Two segments would otherwise claim 0x4000.
    EXPECT_EQ(second->memClass, kClassCodeControl);
    EXPECT_EQ(second->bank, 2);
    EXPECT_EQ(other->memClass, kClassCode);
    EXPECT_TRUE(placeholder->flags & kSegWildcardMatched);
    // The matches stand before their placeholder, the unmatched segment at the end.
    EXPECT_EQ(Core.segments, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, placeholder);
    EXPECT_EQ(placeholder->next, other);
    // The tail pointer has to follow the append, since the placeholder is no longer last.
    EXPECT_EQ(Core.lastSegment, other);
}

TEST(DefineSegment, RefusedDefinitions) {
    ResetRun();
    // 8191 is the highest id accepted, and 8192 the first one refused.
    EXPECT_EQ(Define(8191, "?PR?A", kSpaceCode, kRelocUnit, 1), 0);
    EXPECT_EQ(Define(8192, "?PR?B", kSpaceCode, kRelocUnit, 1), kFatalInvalidModule);
    EXPECT_EQ(Define(8191, "?PR?C", kSpaceCode, kRelocUnit, 1), kFatalInvalidModule) << "an id used twice";
    EXPECT_EQ(Define(1, "?PR?D", kSpaceCode, kRelocUnit, 1), 0);
    // Within one module a name may belong to only one id. The same name in two modules is combined
    // instead; no module end stands between these two definitions.
    EXPECT_EQ(Define(2, "?PR?D", kSpaceCode, kRelocUnit, 1), kFatalDuplicateSegmentNames);
    EXPECT_EQ(MsgContext.currentSegment, "?PR?D");
}

TEST(DefineSegment, AbsoluteSegments) {
    ResetRun();
    MsgContext.detailFile = "a.obj";
    MsgContext.detailModule = "A";
    SegmentRec *code = nullptr, *data = nullptr;
    // Index 0 is used twice in the same module without being refused, and each use makes a new
    // record.
    ASSERT_EQ(Define(0, "", kSpaceCode, kRelocAbsolute, 3, &code, 0x0B), 0);
    EXPECT_EQ(code->memClass, kClassAbsoluteCode | kClassAbsolute);
    ASSERT_EQ(Define(0, "", kSpaceData, kRelocAbsolute, 0x10, &data, 0x78), 0);
    EXPECT_EQ(data->memClass, kClassAbsoluteData | kClassAbsolute);
    EXPECT_NE(code, data) << "every absolute segment has its own record";
    // 0x78 + 0x10 - 1 = 0x87, past the last directly addressable DATA byte 0x7F. The error is
    // queued, yet the segment keeps its absolute DATA class. The CODE segment at 0x0B adds no
    // error.
    EXPECT_EQ(ErrorCount, 1u);
    EXPECT_NE(lt::QueuedMessages().find("*** ERROR L123: ABSOLUTE DATA/IDATA SEGMENT DOES NOT FIT\n"
                                        "    MODULE:  a.obj (A)\n    FROM:    0078H\n    TO:      0087H\n"),
              std::string::npos);
}

} // namespace
