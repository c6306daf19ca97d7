// The symbol dictionary, publics and externals, and register masks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"
#include "tests/linker_test_support.h"

namespace {

// A new record as the dictionary's own tests make it: all fields zero.
const SymbolRec kBlankSymbol{};
// The pointer given to LookupSymbol does two jobs: it is the pattern for a new entry, and null
// means find only.
const SymbolRec *CreateOrFind(bool create) { return create ? &kBlankSymbol : nullptr; }

// True means the name was already there; false means it was just created, or is absent when create
// is false. The entry found or made is left in SymbolDictionary.current.
bool Lookup(const char *name, bool create) { return LookupSymbol(name, std::strlen(name), CreateOrFind(create)); }

std::vector<std::string> DictionaryNames() {
    std::vector<std::string> names;
    for (int i = 0; i < SymbolDictionary.count; ++i) names.push_back(SymbolDictionary.entries[i]->name);
    return names;
}

int Public(const char *name, uint16_t segmentIndex, uint8_t type, uint16_t value) {
    // As only fatal errors give a number, a duplicate or mismatched public still returns 0 and
    // shows in the symbol and the message queue.
    return lt::FatalOf([&] { DefinePublic(segmentIndex, PublicDefinition{type, value, 0}, name, std::strlen(name)); });
}

SymbolRec *ExternalSymbol(const char *name, uint8_t type) {
    // Stays null if the definition ends in a fatal error, whose number is dropped here.
    SymbolRec *sym = nullptr;
    lt::FatalOf([&] { sym = DefineExternal(type, name, std::strlen(name)); });
    return sym;
}

SegmentRec *DefinedSegment(uint16_t index, const char *name, uint8_t type, uint16_t length) {
    SegmentDefinition def{};
    def.type = type;
    // The relocation is the same whatever the name, so "?BA?X" below is an ordinary DATA segment
    // to DefineSegment.
    def.relocation = kRelocUnit;
    def.length = length;
    SegmentRec *seg = nullptr;
    lt::FatalOf([&] { seg = DefineSegment(index, def, name, std::strlen(name)); });
    return seg;
}

TEST(SymbolDictionary, SortedByUnsignedBytes) {
    ResetRun();
    EXPECT_FALSE(Lookup("B", true));
    EXPECT_FALSE(Lookup("A", true));
    EXPECT_FALSE(Lookup("C", true));
    EXPECT_EQ(DictionaryNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(Lookup("B", true));
    // Creating an entry counts as the first reference, and finding it again adds one.
    EXPECT_EQ(SymbolDictionary.current->referenceCount, 2);
    // A search without a pattern leaves the dictionary alone and clears current, so callers must
    // check current before using it.
    EXPECT_FALSE(Lookup("D", false));
    EXPECT_EQ(SymbolDictionary.current, nullptr);
    EXPECT_EQ(SymbolDictionary.count, 3);
    // The order is by byte value: '?' (0x3F) before capitals, capitals before small letters, and a
    // name before any longer name it begins. "MAIN" and "main" are two entries.
    for (const char *name : {"MAIN", "?C_START", "main", "MAI", "MAINX"}) Lookup(name, true);
    EXPECT_EQ(DictionaryNames(), (std::vector<std::string>{"?C_START", "A", "B", "C", "MAI", "MAIN", "MAINX", "main"}));
    // The longest name so far has 8 characters, so 10 is a lower bound for longestName and not a
    // measured length. The 19 characters below raise it.
    EXPECT_EQ(SymbolDictionary.longestName, 10);
    Lookup("A_NAME_OF_SEVENTEEN", true);
    EXPECT_EQ(SymbolDictionary.longestName, 19);
}

TEST(SymbolDictionary, FifteenThousandNames) {
    ResetRun();
    char name[16];
    int fatal = lt::FatalOf([&] {
        for (int i = 0; i < kDictionarySize; ++i) {
            // Multiplying by 7919 scatters the numbers, so entries are inserted in the middle of
            // the table and not just appended. The count check below would fail if a number came
            // up twice.
            std::snprintf(name, sizeof name, "S%05d", (i * 7919) % kDictionarySize);
            LookupSymbol(name, std::strlen(name), &kBlankSymbol);
        }
    });
    EXPECT_EQ(fatal, 0);
    EXPECT_EQ(SymbolDictionary.count, kDictionarySize);
    // Each name must be strictly below the next, which rules out duplicates as well as disorder.
    for (int i = 1; i < SymbolDictionary.count; ++i)
        ASSERT_LT(std::strcmp(SymbolDictionary.entries[i - 1]->name, SymbolDictionary.entries[i]->name), 0);
    // Only a new name needs a free entry, so the full table refuses this one but still finds the
    // next.
    EXPECT_EQ(lt::FatalOf([] { LookupSymbol("ONE_MORE", 8, &kBlankSymbol); }), kFatalNoMemory);
    EXPECT_EQ(lt::FatalOf([] { LookupSymbol("S00042", 6, &kBlankSymbol); }), 0) << "an existing name still resolves";
}

TEST(Publics, ValuesFollowTheModulesPartOfTheSegment) {
    ResetRun();
    DefinedSegment(1, "?PR?X", kSpaceCode, 0x10);
    // Closes the first module, so that id 1 can name the second module's part of the same segment.
    EndModuleSegments();
    SegmentRec *seg = DefinedSegment(1, "?PR?X", kSpaceCode, 0x20);
    SegmentRec *bits = DefinedSegment(2, "?BA?X", kSpaceData, 2);
    ASSERT_EQ(Public("F", 1, kSpaceCode, 4), 0);
    ASSERT_EQ(Public("ABS", 0, kSpaceNumber, 0x1234), 0);
    EndModuleSegments();
    // Id 1 now means another segment, as ids start over with each module. FLAG therefore goes
    // through id 2 to the part of "?BA?X" that this module adds.
    DefinedSegment(1, "?PR?Y", kSpaceCode, 4);
    DefinedSegment(2, "?BA?X", kSpaceData, 2);
    ASSERT_EQ(Public("FLAG", 2, kSpaceBit, 3), 0);
    SymbolRec *f = FindSymbol("F", 1);
    ASSERT_NE(f, nullptr);
    // Offset 4 in the module's own part, which begins at 0x10 in the combined segment.
    EXPECT_EQ(f->Value(), 0x14);
    EXPECT_EQ(f->segment, seg);
    EXPECT_EQ(seg->publics, f);
    EXPECT_EQ(FindSymbol("ABS", 3)->segment, nullptr);
    // A public with segment index 0 has no segment to hang on and goes into this separate list.
    EXPECT_EQ(Core.absolutePublics, FindSymbol("ABS", 3));
    SymbolRec *flag = FindSymbol("FLAG", 4);
    EXPECT_EQ(flag->Value(), 2 * 8 + 3) << "a bit in a DATA segment counts the module offset in bits";
    EXPECT_EQ(bits->publics, flag);
    EXPECT_EQ(Public("G", 9, kSpaceCode, 0), kFatalInvalidModule) << "a segment id the module did not define";
    EXPECT_EQ(Public("G", 8192, kSpaceCode, 0), kFatalInvalidModule);
}

TEST(Publics, DefinedTwiceIsAnError) {
    ResetRun();
    MsgContext.detailFile = "b.obj";
    MsgContext.detailModule = "B";
    ASSERT_EQ(Public("F", 0, kSpaceCode, 1), 0);
    ASSERT_EQ(Public("F", 0, kSpaceCode, 2), 0);
    SymbolRec *f = FindSymbol("F", 1);
    EXPECT_EQ(f->type, kSymbolTypeIgnored);
    // The first definition keeps its value, but the symbol's type is set to ignored, so neither
    // definition is used as a normal public.
    EXPECT_EQ(f->Value(), 1);
    EXPECT_TRUE(Core.ignoredSymbols);
    // The whole queue is compared, which also proves that nothing else was reported.
    EXPECT_EQ(lt::QueuedMessages(),
              "\n*** ERROR L104: MULTIPLE PUBLIC DEFINITIONS\n    SYMBOL:  F\n    MODULE:  b.obj (B)\n");
}

TEST(Externals, ResolvedByTheirPublic) {
    ResetRun();
    SymbolRec *a = ExternalSymbol("A", kSpaceNumber);
    SymbolRec *b = ExternalSymbol("B", kSpaceData);
    SymbolRec *c = ExternalSymbol("C", kSpaceXdata);
    // A repeated external of the same type gives back the existing record and does not join the
    // list again.
    EXPECT_EQ(ExternalSymbol("A", kSpaceNumber), a);
    EXPECT_EQ(Core.externals, a);
    EXPECT_TRUE(IsUnresolvedExternal("B", 1));
    ASSERT_EQ(Public("B", 0, kSpaceData, 0x30), 0);
    EXPECT_FALSE(IsUnresolvedExternal("B", 1));
    EXPECT_EQ(b->state, kSymbolPublic);
    // B stood between A and C. Once resolved it leaves the list, and the links in both directions
    // have to close over the gap.
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->PreviousExternal(), a);
    ASSERT_EQ(Public("A", 0, kSpaceCode, 0x100), 0);
    EXPECT_EQ(a->type, kSpaceCode) << "an external of type NUMBER takes its public's type";
    // A was the head, so the head moves on to C, which is now both first and last.
    EXPECT_EQ(Core.externals, c);
    EXPECT_EQ(Core.lastExternal, c);
    // XDATA against CODE is a mismatch. C keeps its external state but gets the ignored type, and
    // that type is what stops a library search for it.
    ASSERT_EQ(Public("C", 0, kSpaceCode, 0), 0);
    EXPECT_EQ(c->type, kSymbolTypeIgnored);
    EXPECT_TRUE(c->state == kSymbolExternal);
    EXPECT_FALSE(IsUnresolvedExternal("C", 1)) << "an ignored symbol is not looked for in libraries";
    // This mismatch leaves the flag clear, unlike two externals that disagree with each other,
    // which set it.
    EXPECT_FALSE(Core.ignoredSymbols);
    EXPECT_NE(lt::QueuedMessages().find("*** ERROR L103: EXTERNAL ATTRIBUT DO NOT MATCH PUBLIC\n    SYMBOL:  C\n"),
              std::string::npos);
}

TEST(Externals, TwoExternalsOfDifferentTypes) {
    ResetRun();
    ExternalSymbol("X", kSpaceData);
    SymbolRec *x = ExternalSymbol("X", kSpaceIdata);
    EXPECT_EQ(x->type, kSymbolTypeIgnored);
    EXPECT_TRUE(Core.ignoredSymbols);
    EXPECT_NE(lt::QueuedMessages().find("*** ERROR L102: EXTERNAL ATTRIBUTE MISMATCH\n    SYMBOL:  X\n"),
              std::string::npos);
}

TEST(RegisterMasks, OnlyWithARegisterFile) {
    ResetRun();
    Public("F", 0, kSpaceCode, 0);
    SetRegisterMask(0x01FF, "F", 1);
    // No register file is named after ResetRun, so SetRegisterMask leaves the mask as it was
    // created.
    EXPECT_EQ(FindSymbol("F", 1)->registerMask, kRegisterMaskUndetermined);
}

TEST(RegisterMasks, CallersAssumptionsAgainstPublishedMasks) {
    struct Case {
        uint16_t published, assumed;
        uint32_t libraryLocation;
        uint8_t runFlags, noteKind;
    };
    // A bit published but not assumed requires retranslation: 0x01FF against 0x00FF leaves 0x0100.
    // A bit assumed but not published only suggests it. With both, as in 0x00F0 against 0x000F,
    // the run records both flags but the note takes the stronger kind. Bit 0x8000 alone merely
    // suggests, a published mask of 0 asks for nothing even against 0xFFFF, and a module with a
    // library location is left out.
    const Case cases[] = {
        {0x01FF, 0x00FF, 0, kRetranslationRequired, kRetranslationKindRequired},
        {0x00FF, 0x01FF, 0, kRetranslationSuggested, kRetranslationKindSuggested},
        {0x00FF, 0x01FF, 100, 0, 0},
        {0x00FF, 0x00FF, 0, 0, 0},
        {0x00F0, 0x000F, 0, kRetranslationRequired | kRetranslationSuggested, kRetranslationKindRequired},
        {0x8000, 0x0000, 0, kRetranslationSuggested, kRetranslationKindSuggested},
        {0x0000, 0xFFFF, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ResetRun();
        Ctl.regFileName = "app.reg";
        // CheckRegisterMask records its result in three places: the run, the input file and a note
        // on the current module. A file and a module must therefore exist first.
        lt::FatalOf([] { AddInputFile("a.obj", 5, 0); });
        ModuleRec *module = nullptr;
        lt::FatalOf([&] { module = AddModuleName("A", 1); });
        module->libraryLocation = c.libraryLocation;
        Core.currentModule = module;
        Public("F", 0, kSpaceCode, 0);
        // The small "f" reaches the public "F", so this lookup does not depend on case, although
        // the dictionary itself keeps "MAIN" and "main" apart.
        ASSERT_EQ(lt::FatalOf([&] { SetRegisterMask(c.published, "f", 1); }), 0);
        ASSERT_EQ(lt::FatalOf([&] { CheckRegisterMask(c.assumed, "F", 1); }), 0);
        EXPECT_EQ(Core.retranslation, c.runFlags) << std::hex << c.published << " " << c.assumed;
        EXPECT_EQ(Core.inputFiles->retranslation, c.runFlags);
        if (c.noteKind) {
            ASSERT_NE(module->notes, nullptr);
            EXPECT_EQ(module->notes->kind, c.noteKind);
            EXPECT_EQ(module->notes->symbol, FindSymbol("F", 1));
            EXPECT_EQ(module->notes->assumedMask, c.assumed);
        } else {
            EXPECT_EQ(module->notes, nullptr);
        }
    }
}

TEST(RegisterMasks, BankedFunctionsAndUnknownNames) {
    ResetRun();
    Ctl.regFileName = "app.reg";
    SegmentRec *seg = DefinedSegment(1, "?PR?B", kSpaceCode, 4);
    // Set before the mask is published, because the symbol's segment tells whether the function is
    // banked.
    seg->bank = 2;
    Public("B", 1, kSpaceCode, 0);
    SetRegisterMask(0x0003, "B", 1);
    // For a banked function further bits are added to the published mask: 0x0003 | 0x3F80 =
    // 0x3F83.
    EXPECT_EQ(FindSymbol("B", 1)->registerMask, 0x3F83);
    ExternalSymbol("E", kSpaceCode);
    // E is in the dictionary but only as an external. A mask needs a public, so it is refused just
    // like an unknown name.
    EXPECT_EQ(lt::FatalOf([] { SetRegisterMask(1, "E", 1); }), kFatalInvalidModule);
    EXPECT_EQ(lt::FatalOf([] { SetRegisterMask(1, "NONE", 4); }), kFatalInvalidModule);
    EXPECT_EQ(lt::FatalOf([] { CheckRegisterMask(1, "NONE", 4); }), kFatalInvalidModule);
}

} // namespace

// Cross-reference slots: reference count + 1 per symbol in name order; a referring module beyond a
// symbol's slots is refused, never written past them; too many slots switch IXREF off.
TEST(CrossReference, SlotsFollowTheReferenceCounts) {
    ResetRun();
    Ctl.ixref = true;
    ASSERT_EQ(lt::FatalOf([] {
                  // B is created first and referenced twice, yet A gets the first slots because
                  // they are dealt out in name order.
                  LookupSymbol("B", 1, &kBlankSymbol);
                  LookupSymbol("A", 1, &kBlankSymbol);
                  LookupSymbol("B", 1, &kBlankSymbol);
                  AllocateCrossReference();
              }),
              0);
    ASSERT_TRUE(Ctl.ixref);
    SymbolRec *a = FindSymbol("A", 1);
    SymbolRec *b = FindSymbol("B", 1);
    EXPECT_EQ(a->crossReferenceIndex, 0);
    EXPECT_EQ(b->crossReferenceIndex, 2); // A owns its 1 reference + 1 slots
    // Made-up addresses that only serve as two distinct values to compare; they must not be
    // dereferenced.
    ModuleRec *m1 = reinterpret_cast<ModuleRec *>(0x10), *m2 = reinterpret_cast<ModuleRec *>(0x20);
    // The lookup also makes A the current symbol, which the recording calls below work on, as they
    // are given only a module.
    LookupSymbol("A", 1, nullptr); // A's count grows after the slots were sized
    EXPECT_EQ(lt::FatalOf([&] {
                  RecordDefiningModule(m1);
                  RecordDefiningModule(m2);
                  RecordReferringModule(m2);
              }),
              0);
    // The first defining module keeps the leading slot; recording m2 as well does not replace it.
    EXPECT_EQ(CrossReferenceSlots[0], m1);
    EXPECT_EQ(CrossReferenceSlots[1], m2);
    // A's one referring slot is taken: a second referring module would land in B's slots.
    EXPECT_EQ(lt::FatalOf([&] { RecordReferringModule(m1); }), kFatalNoMemory);
    // Slot 2 is the first of B's. It is still null, so the refusal came before anything was
    // written.
    EXPECT_EQ(CrossReferenceSlots[2], nullptr);
}

TEST(CrossReference, TooManySlotsSwitchIxrefOff) {
    ResetRun();
    Ctl.ixref = true;
    ASSERT_EQ(lt::FatalOf([] {
                  LookupSymbol("A", 1, &kBlankSymbol);
                  // The count is set by hand to save the lookups. With the extra slot per symbol
                  // it comes to exactly the limit, which is already too many.
                  SymbolDictionary.current->referenceCount = kCrossReferenceSlotLimit - 1;
                  AllocateCrossReference();
              }),
              0);
    // Running out of slots isn't fatal: the run goes on without a cross-reference, and no table is
    // left allocated. Code that uses the slots has to check Ctl.ixref first.
    EXPECT_FALSE(Ctl.ixref);
    EXPECT_EQ(CrossReferenceSlots, nullptr);
}
