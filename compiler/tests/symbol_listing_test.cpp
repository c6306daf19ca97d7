// Symbol-table and module-information sections of the listing, compared with a listing written
// by hand (tests/data/symbol_listing.lst).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/records.h"
#include "driver/invocation.h"
#include "driver/symbol_listing.h"
#include "symbols/symbol_table.h"
#include "tool_runner.h"

namespace {

using testsupport::ReadFile;

// Each test builds global symbols and segments by hand, calls ListSymbols and ListModuleInfo, and
// compares what Sections reads back from the listing file. All input goes through globals (Opt,
// GlobalSymbols, SegmentTable, the module sizes), so SetUp and TearDown must both put them back.
class SymbolListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Opt = OptionSettings{};
        ResetDiagnostics();
        ResetListing();
        Opt.symbols = 1;
        // Long enough to keep the listings of these tests on one page; the page-break test sets a
        // short length itself.
        Opt.pageLength = 250;
        // The process id keeps test processes that run side by side from writing the same file.
        listing =
            (std::filesystem::temp_directory_path() / ("symlist_" + std::to_string(::getpid()) + ".lst")).string();
        ListingName = listing;
        ModuleName = "TEST";
        ObjectName = "TEST.OBJ";
        GlobalSymbols = nullptr;
        last = nullptr;
        SegmentCount = 0;
        ModuleCodeSize = ModuleConstSize = 0;
        // Comes last, once the listing name, the module names and the options it works with are in
        // place.
        StartListing();
    }
    void TearDown() override {
        // The listing is shut down before its file is removed at the end.
        ResetListing();
        GlobalSymbols = nullptr;
        // Segment numbers start at 1, so slot 0 is not touched. The loop needs the old
        // SegmentCount, which is why the count is cleared after it.
        for (uint16_t n = 1; n <= SegmentCount; ++n) SegmentTable[n] = nullptr;
        SegmentCount = 0;
        Opt = OptionSettings{};
        std::filesystem::remove(listing);
    }
    // The listing from the symbol heading on.
    std::string Sections() {
        // Closing first makes sure that buffered text is in the file before it is read. Call this
        // after the last listing routine, as nothing can be added afterwards.
        CloseListing();
        std::string text = ReadFile(listing);
        // What stands before the sections, such as the page heading, is cut off. Without a symbol
        // table the text starts at the module information instead, including its two leading
        // newlines; if neither is found the result is empty.
        size_t start = text.find("NAME    ");
        if (start == std::string::npos) start = text.find("\n\nMODULE INFORMATION");
        return start == std::string::npos ? std::string() : text.substr(start);
    }

    // Appends to the global list through `last`, so symbols are listed in the order of the Add
    // calls. An empty list gets its head in GlobalSymbols.
    Symbol *Add(const char *name, uint8_t sclass, uint8_t mspace, TypeRec *type, uint16_t offset = 0) {
        Symbol *s = Make(name, sclass, mspace, type, offset);
        (last ? last->next : GlobalSymbols) = s;
        last = s;
        return s;
    }
    // Creates a symbol without linking it anywhere, for parameters, locals and members. A null
    // name is allowed and stays null, as for the bit-field filler.
    static Symbol *Make(const char *name, uint8_t sclass, uint8_t mspace, TypeRec *type, uint16_t offset = 0) {
        Symbol *s = NewSymbol();
        s->name = name ? InternName(name, std::strlen(name)) : nullptr;
        s->sclass = sclass;
        s->mspace = mspace;
        s->type = type;
        s->offset = offset;
        return s;
    }
    // Links the symbols in the order given and returns the first. The list must not be empty,
    // since its first element is read unconditionally.
    static Symbol *Chain(std::initializer_list<Symbol *> list) {
        Symbol *prev = nullptr;
        for (Symbol *s : list) {
            if (prev) prev->next = s;
            prev = s;
        }
        return *list.begin();
    }
    void AddSegment(uint8_t type, uint8_t reloc, uint32_t size) {
        SegRec *seg = ArenaNew<SegRec>(POOL_MODULE);
        // The count is raised before it is used, so the first segment gets number 1 and slot 1, in
        // step with the loop in TearDown.
        seg->number = ++SegmentCount;
        seg->type = type;
        seg->reloc = reloc;
        seg->size = size;
        SegmentTable[SegmentCount] = seg;
    }

    std::string listing;
    Symbol *last = nullptr;
};

TypeRec *T(uint8_t kind, uint16_t size, TypeRec *base = nullptr) { return NewType(kind, size, base); }

// An array is a TK_PTR record with isArray set, and its size field holds the element count, not
// bytes: `Array(10, ...)` stores 10.
TypeRec *Array(uint16_t count, TypeRec *element) {
    TypeRec *t = NewType(TK_PTR, count, element);
    t->isArray = 1;
    return t;
}

TEST_F(SymbolListingTest, EveryClassSpaceAndTypeKindIsListedAsWrittenByHand) {
    Add("counter", SC_PUBLIC, MS_DATA, T(TK_INT, 2), 0x0000);
    Add("table", SC_STATIC, MS_CODE, Array(10, T(TK_UCHAR, 1)), 0x0010);
    // Nested as 3 rows of 4 longs, so the size in bytes has to be worked out through both levels:
    // 3 * 4 * 4 = 48.
    Add("matrix", SC_PUBLIC, MS_XDATA, Array(3, Array(4, T(TK_LONG, 4))), 0x0100);
    // This symbol and the next differ, apart from the name, only in SU_REFERENCED, so the
    // comparison covers externals both with and without a reference. The SFR pair P1 and P3 does
    // the same.
    Add("ext_used", SC_EXTERN, MS_IDATA, T(TK_UINT, 2))->Set(SU_REFERENCED);
    Add("ext_unused", SC_EXTERN, MS_IDATA, T(TK_UINT, 2));
    Add("P1", SC_SFR, MS_DATA, T(TK_SFR, 1), 0x90)->Set(SU_REFERENCED);
    Add("P3", SC_SFR, MS_DATA, T(TK_SFR, 1), 0xB0);
    Add("LED", SC_ABSBIT, MS_DATA, T(TK_BIT, 1), 0x93)->Set(SU_REFERENCED);
    Symbol *plm = Add("plm_fn", SC_ALIEN, MS_CODE, T(TK_PROC, 0, T(TK_VOID, 0)));
    plm->Set(SU_REFERENCED);
    plm->type->members = Make(nullptr, SC_PARAM, 0, T(TK_INT, 2)); // shared no-prototype list
    Symbol *mainFn = Add("main", SC_PUBLIC, MS_CODE, T(TK_PROC2, 0, T(TK_VOID, 0)));
    Symbol *reg = Make("i", SC_AUTO, MS_DATA, T(TK_INT, 2), 1);
    reg->Set(SK_REGISTER_VAR);
    Symbol *madeStatic = Make("s_local", SC_STATIC, MS_PDATA, T(TK_FLOAT, 4), 3);
    madeStatic->Set(SF_AUTO);
    // Parameters, locals and labels share one chain under the function's type. The two label
    // entries have a null type, so listing code must not follow the type of every member.
    mainFn->type->members = Chain({
        Make("a", SC_PARAM, MS_DATA, T(TK_CHAR, 1), 0),
        reg,
        madeStatic,
        Make("r1", SC_AUTO, 11, T(TK_SHORT, 2), 2),
        Make("r2", SC_AUTO, 10, T(TK_USHORT, 2), 4),
        Make("r3", SC_AUTO, 9, T(TK_ULONG, 4), 6),
        Make("done", SC_LABEL, 0, nullptr),
        Make("later", SC_LABELREF, 0, nullptr),
        Make("a_local_variable_with_a_long_long_name1", SC_AUTO, MS_EDATA, T(TK_DOUBLE, 4), 0x10),
    });
    // T has no argument for the memory space, so the space pointed to is set on the finished
    // record.
    TypeRec *xdataPtr = T(TK_PTR, 2, T(TK_CHAR, 1));
    xdataPtr->space = MS_XDATA;
    Add("T_ptr", SC_TYPEDEF, MS_GENERIC, xdataPtr);
    Add("V", SC_TYPEDEF, MS_GENERIC, T(TK_VOID, 0));
    Symbol *tag = Add("point", SC_TAG, MS_GENERIC, T(TK_STRUCT, 3));
    // A field packs its layout into the size: the low five bits are the width, the position stands
    // above them. 0x106D is 0x1000 + (3 << 5) + 13, so the filler takes the 13 bits from position
    // 3 to the end of the 16-bit unit.
    tag->type->members = Chain({
        Make("x", SC_MEMBER, 0, T(TK_CHAR, 1), 0),
        Make("f", SC_MEMBER, 0, T(TK_FIELD, 0x1003), 1),     // int unit, position 0, width 3
        Make(nullptr, SC_MEMBER, 0, T(TK_FIELD, 0x106D), 1), // filler: position 3, width 13
    });
    Add("u", SC_STATIC, MS_HDATA, T(TK_UNION, 4), 0x20);
    Add("RED", SC_ECONST, MS_GENERIC, T(TK_INT, 2), 1);
    Add("colour", SC_STATIC, MS_DATA, T(TK_ENUM, 1), 0x21);
    Add("vp", SC_STATIC, MS_IDATA, T(TK_VOIDPTR, 3), 0x22);
    Add("msg", SC_STATIC, MS_CODE, T(TK_STRING, 3), 0x25);
    Add("raw", SC_NONE, MS_GENERIC, T(TK_CHAR, 1), 0x27);
    Add("uc", SC_STATIC, MS_DATA, T(TK_UCHAR, 1), 0x28);
    Add("total", SC_PUBLIC, MS_XDATA, T(TK_LONG, 4), 0x104);
    // The name column is 40 characters wide, so this name just fills it and the next is one
    // character too long.
    Add("a_public_name_of_exactly_forty_chars_xxx", SC_PUBLIC, MS_DATA, T(TK_INT, 2), 0x29);
    Add("a_public_name_of_forty_one_characters_xyz", SC_PUBLIC, MS_DATA, T(TK_INT, 2), 0x2B);

    AddSegment(0x00, 1, 291); // code segments count through the module's code total only
    AddSegment(0x02, 1, 10);  // DATA
    AddSegment(0x22, 1, 5);   // DATA, overlayable
    // Type 0x01 serves both PDATA and XDATA; the relocation value tells them apart, 3 here against
    // 1 for the 300-byte segment. The bit 0x20 marks a segment as overlayable: 0x21 is 0x01 with
    // that bit.
    AddSegment(0x01, 3, 3);   // PDATA
    AddSegment(0x21, 3, 7);   // PDATA, overlayable
    AddSegment(0x01, 1, 300); // XDATA
    AddSegment(0x23, 1, 1);   // IDATA, overlayable
    AddSegment(0x04, 1, 2);   // BIT
    AddSegment(0x0E, 1, 4);   // EDATA: listed only under the extended object format
    ModuleCodeSize = 291;
    // Constants are counted in this total alone; no segment is added for them.
    ModuleConstSize = 17;

    ListSymbols();
    ListModuleInfo();
    EXPECT_EQ(Sections(), ReadFile(std::string(TEST_DATA_DIR) + "/symbol_listing.lst"));
}

TEST_F(SymbolListingTest, WithoutSymbolsControlOnlyTheModuleInformationIsListed) {
    Opt.symbols = 0;
    // A symbol is present, so an absent table is due to the option and not to an empty list.
    Add("counter", SC_PUBLIC, MS_DATA, T(TK_INT, 2));
    ListSymbols();
    ListModuleInfo();
    // No segments were added and both totals are 0, and a size of 0 is printed as dashes.
    EXPECT_EQ(Sections(), "\n\nMODULE INFORMATION:   STATIC OVERLAYABLE\n"
                          "   CODE SIZE        =   ----    ----\n"
                          "   CONSTANT SIZE    =   ----    ----\n"
                          "   XDATA SIZE       =   ----    ----\n"
                          "   PDATA SIZE       =   ----    ----\n"
                          "   DATA SIZE        =   ----    ----\n"
                          "   IDATA SIZE       =   ----    ----\n"
                          "   BIT SIZE         =   ----    ----\n"
                          "END OF MODULE INFORMATION.\n\n");
}

TEST_F(SymbolListingTest, ExtendedObjectFormatListsXdataConstantsAndTheExtendedClasses) {
    Opt.extObject = 1;
    // The flag alone changes the space column: the symbol lies in MS_XDATA but is listed as XCONS.
    // Its offset 4 appears as 0004H.
    Add("xc", SC_PUBLIC, MS_XDATA, T(TK_INT, 2), 4)->Set(SF_XCROM_CONST);
    AddSegment(0x0E, 1, 4);     // EDATA
    // 0x2F is 0x0F with the overlayable bit 0x20. Its 6 bytes must still appear in the static
    // column.
    AddSegment(0x2F, 1, 6);     // HDATA marked overlayable: HDATA has a static column only
    AddSegment(0x10, 1, 8);     // XDATA CONST
    AddSegment(0x11, 1, 9);     // FAR CONST
    // Above 65535 on purpose: a total kept in 16 bits would show 70000 - 65536 = 4464.
    AddSegment(0x01, 1, 70000); // a large XDATA segment
    ListSymbols();
    ListModuleInfo();
    EXPECT_EQ(Sections(), "NAME                                    CLASS   MSPACE  TYPE    OFFSET  SIZE\n"
                          "====                                    =====   ======  ====    ======  ====\n\n\n"
                          "xc . . . . . . . . . . . . . . . . . .  PUBLIC   XCONS  INT      0004H  2\n"
                          "\n\nMODULE INFORMATION:   STATIC OVERLAYABLE\n"
                          "   CODE SIZE        =   ----    ----\n"
                          "   CONSTANT SIZE    =   ----    ----\n"
                          "   XDATA SIZE       =  70000    ----\n"
                          "   PDATA SIZE       =   ----    ----\n"
                          "   DATA SIZE        =   ----    ----\n"
                          "   IDATA SIZE       =   ----    ----\n"
                          "   BIT SIZE         =   ----    ----\n"
                          "   EDATA SIZE       =      4    ----\n"
                          "   HDATA SIZE       =      6    ----\n"
                          "   XDATA CONST SIZE =      8    ----\n"
                          "   FAR CONST SIZE   =      9    ----\n"
                          "END OF MODULE INFORMATION.\n\n");
}

TEST_F(SymbolListingTest, AFullPageRepeatsTheSymbolHeadings) {
    // The option holds one more than the number given in the control.
    Opt.pageLength = 19; // PAGELENGTH(18)
    // Fourteen symbols are more than the 11 that fit on the first page, so v11 to v13 are left for
    // the second.
    for (int i = 0; i < 14; ++i) {
        std::string name = "v" + std::to_string(i);
        Add(InternName(name.c_str(), name.size()), SC_STATIC, MS_DATA, T(TK_CHAR, 1), static_cast<uint16_t>(i));
    }
    ListSymbols();
    std::string text = Sections();
    // A page of 19 lines: heading, 2 blank, 2 symbol headings, 2 blank, then 11 symbols; the
    // 12th would end the page, so it starts the next one behind the headings.
    size_t second = text.find("\f");
    ASSERT_NE(second, std::string::npos);
    // Dots fill every second column, and for a three-character name the first one follows
    // directly, so "v10." matches where a two-character name would have a blank.
    EXPECT_LT(text.find("v10."), second);
    EXPECT_GT(text.find("v11."), second);
    // Searching from the form feed on skips the headings of the first page.
    EXPECT_NE(text.find("NAME    ", second), std::string::npos);
}

} // namespace
