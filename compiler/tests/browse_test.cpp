// Browse database: file registration, merging of references, call relations, struct members
// and the numbering of nodes for the object writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/records.h"

namespace {

// One expected reference, compared field by field in ExpectRefs. The symbol and linkNode of a
// reference are not part of it, so tests that care about them check these separately.
struct RefWant {
    uint16_t kind;
    uint32_t file;
    uint32_t line;
    uint32_t flags;
};

// Gives each test an empty browse database, a cleared error count and a directory of real files,
// with main.c already registered as file 1. References recorded without a further file change
// therefore carry file id 1.
class BrowseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must run before anything is recorded: one test sets ErrorCount to 1 and leaves it so,
        // and a nonzero count stops all recording.
        ResetDiagnostics();
        ResetBrowse();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("browse_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The files must exist on disk, because a registered source is expected to have a nonzero
        // time stamp.
        for (const char *name : {"main.c", "defs.h", "other.h"}) std::ofstream(dir / name) << "\n";
        RegisterBrowseFile(Path("main.c").c_str(), 1); // file 1: the main source
    }
    void TearDown() override {
        ResetBrowse();
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char *name) { return (dir / name).string(); }

    // Makes a new symbol on each call, even for a name used before, so two symbols can stand for
    // two declarations of one object. A null name gives an unnamed symbol, and space 0 means that
    // the memory space is not yet known.
    static Symbol *Sym(const char *name, uint8_t sclass, TypeRec *type, uint8_t mspace = 0) {
        Symbol *s = NewSymbol();
        s->name = name ? InternName(name, std::strlen(name)) : nullptr;
        s->sclass = sclass;
        s->type = type;
        s->mspace = mspace;
        return s;
    }
    // Checks the references in the order they were recorded. The null and count checks come first
    // so that the loop never reads past the node's entries; when one fails it ends this helper,
    // not the calling test.
    static void ExpectRefs(const BrowseNode *node, const std::vector<RefWant> &want) {
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->count, want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(node->refs[i].kind, want[i].kind);
            EXPECT_EQ(node->refs[i].fileId, want[i].file);
            EXPECT_EQ(node->refs[i].line, want[i].line);
            EXPECT_EQ(node->refs[i].flags, want[i].flags);
        }
    }
    std::filesystem::path dir;
};

TypeRec *IntType() { return NewType(TK_INT, 2, nullptr); }

// The flags matter for the recorded name: 0x40 marks register parameters and 0x80 a reentrant
// function, so 0xC0 is both.
TypeRec *FunctionType(uint8_t protoFlags = 0) {
    TypeRec *t = NewType(TK_PROC, 0, IntType());
    t->protoFlags = protoFlags;
    return t;
}

TEST_F(BrowseTest, FilesAreNumberedAsSourcesAndFoundAgainWithoutRegardToCase) {
    EXPECT_EQ(BrowseCurrentFile, 1u);
    RegisterBrowseFile(Path("defs.h").c_str(), 1);
    EXPECT_EQ(BrowseCurrentFile, 2u);
    RegisterBrowseFile(Path("other.h").c_str(), 0); // not a source: no id, stays not current
    EXPECT_EQ(BrowseCurrentFile, 2u);
    SetBrowseFile(Path("main.c").c_str());
    EXPECT_EQ(BrowseCurrentFile, 1u);
    // Only the file name changes case; the directory part stays as it was. The lookup has to match
    // the registered path, since a file of this spelling need not exist on disk.
    std::string upper = dir.string() + "/DEFS.H";
    RegisterBrowseFile(upper.c_str(), 1);
    EXPECT_EQ(BrowseCurrentFile, 2u);

    std::vector<std::pair<uint32_t, uint8_t>> files;
    for (BrowseFile *f = BrowseFiles; f; f = f->next) files.push_back({f->id, f->kind});
    // The list keeps the order of registration. It has three entries after four registrations in
    // this test and the fixture, which proves that DEFS.H reused the record of defs.h. The file
    // that is not a source stays in the list with id 0.
    EXPECT_EQ(files, (std::vector<std::pair<uint32_t, uint8_t>>{{1, 1}, {2, 1}, {0, 0}}));
    EXPECT_NE(BrowseFiles->timeStamp, 0u);
    // other.h does exist on disk, so the zero comes from its being registered as no source, not
    // from a missing file.
    EXPECT_EQ(BrowseFiles->next->next->timeStamp, 0u);
}

// The cases run in order on one database and build on each other: the expected list of the third
// case starts with the entries left by the second.
TEST_F(BrowseTest, ReferencesMergeByKindFileAndLine) {
    struct Case {
        const char *what;
        void (*record)();
        const char *name;
        uint16_t kind;
        std::vector<RefWant> refs;
    };
    // Static because the recorders are plain function pointers. Only a lambda without captures
    // converts to one, and such a lambda can still reach a static variable.
    static Symbol *var;
    var = Sym("v", SC_STATIC, IntType(), MS_DATA);
    const Case cases[] = {
        {"macro defined, used twice on one line",
         [] {
             BrowseMacro("M", 1, true);
             BrowseMacro("M", 3, false);
             BrowseMacro("M", 3, false);
         },
         "M",
         BK_MACRO,
         {{BR_DEFINITION, 1, 1, 0}, {BR_USE, 1, 3, 0}}},
        {"uses on one line OR their flags, another line is a new entry",
         [] {
             BrowseSymbol(var, 5, false, 1);
             BrowseSymbol(var, 5, false, 4);
             BrowseSymbol(var, 6, false, 2);
         },
         "v",
         BK_VARIABLE,
         {{BR_DEFINITION, 1, 2, 0}, {BR_USE, 1, 5, 5}, {BR_USE, 1, 6, 2}}},
        {"a definition turns a use of the same line into a definition",
         [] {
             BrowseSymbol(var, 9, false, 1);
             BrowseSymbol(var, 9, true, 0);
         },
         "v",
         BK_VARIABLE,
         {{BR_DEFINITION, 1, 2, 0}, {BR_USE, 1, 5, 5}, {BR_USE, 1, 6, 2}, {BR_DEFINITION, 1, 9, 1}}},
    };
    BrowseSymbol(var, 2, true, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.record();
        ExpectRefs(FindBrowseNode(c.name, c.kind, 0), c.refs);
    }
}

TEST_F(BrowseTest, ReferencesGrowBeyondTheFirstCapacity) {
    Symbol *v = Sym("many", SC_STATIC, IntType(), MS_DATA);
    // Each line differs, so nothing merges and 25 calls must give 25 entries. Reading index 24
    // then shows that the entry added last is in place after the array has grown.
    for (uint32_t line = 1; line <= 25; ++line) BrowseSymbol(v, line, false, 0);
    BrowseNode *node = FindBrowseNode("many", BK_VARIABLE, MS_DATA);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->count, 25u);
    EXPECT_EQ(node->refs[24].line, 25u);
}

TEST_F(BrowseTest, SymbolKindScopeSpaceAndTypeCodeFollowTheStorageClass) {
    TypeRec *ptr2 = NewType(TK_PTR, 2, IntType());
    // Has the same kind, TK_PTR, as the pointer above; isArray is what turns its type code from 11
    // into 14. The size of 4 stands for two ints of 2 bytes.
    TypeRec *arr = NewType(TK_PTR, 4, IntType());
    arr->isArray = 1;
    struct Case {
        Symbol *symbol;
        uint16_t kind; // 0: nothing recorded
        uint16_t scope;
        uint16_t space;
        uint16_t code;
    };
    // An SFR counts as absolute, and a bit without a space is filed under DATA, while an enum
    // constant keeps space 0. Typedefs, members and alien functions leave no node through
    // BrowseSymbol.
    const Case cases[] = {
        {Sym("pub", SC_PUBLIC, IntType(), MS_XDATA), BK_GLOBAL_VAR, BS_PUBLIC, MS_XDATA, 4},
        {Sym("ext", SC_EXTERN, NewType(TK_ULONG, 4, nullptr), MS_DATA), BK_GLOBAL_VAR, BS_EXTERN, MS_DATA, 7},
        {Sym("P1", SC_SFR, NewType(TK_SFR, 1, nullptr), MS_DATA), BK_VARIABLE, BS_ABSOLUTE, MS_DATA, 0},
        {Sym("flag", SC_STATIC, NewType(TK_BIT, 1, nullptr), 0), BK_VARIABLE, BS_NONE, MS_DATA, 1},
        {Sym("p", SC_AUTO, ptr2, MS_IDATA), BK_VARIABLE, BS_NONE, MS_IDATA, 11},
        {Sym("tab", SC_STATIC, arr, MS_CODE), BK_VARIABLE, BS_NONE, MS_CODE, 14},
        {Sym("arg", SC_PARAM, NewType(TK_CHAR, 1, nullptr), MS_DATA), BK_PARAM, BS_NONE, MS_DATA, 2},
        {Sym("RED", SC_ECONST, IntType(), 0), BK_ENUM_CONST, BS_NONE, 0, 4},
        {Sym("T", SC_TYPEDEF, IntType(), 0), 0, 0, 0, 4},
        {Sym("m", SC_MEMBER, IntType(), 0), 0, 0, 0, 4},
        {Sym("plm", SC_ALIEN, FunctionType(), 0), 0, 0, 0, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol->name);
        // The type code is returned even for symbols that are not recorded, so this check comes
        // before the branch on kind 0.
        EXPECT_EQ(BrowseSymbol(c.symbol, 7, true, 0), c.code);
        // Walks the bucket directly instead of calling FindBrowseNode, which needs a kind. For the
        // kind 0 cases the name itself must be absent, under whatever kind.
        BrowseName *name = nullptr;
        for (BrowseName *n = BrowseTable[BrowseHash(c.symbol->name)]; n; n = n->next)
            if (std::string(n->text) == c.symbol->name) name = n;
        if (c.kind == 0) {
            EXPECT_EQ(name, nullptr);
            continue;
        }
        ASSERT_NE(name, nullptr);
        // Each name occurs once in the table of cases, so its first node is the one just recorded.
        BrowseNode *node = name->nodes;
        EXPECT_EQ(node->kind, c.kind);
        EXPECT_EQ(node->scope, c.scope);
        EXPECT_EQ(node->mspace, c.space);
        EXPECT_EQ(node->typeCode, c.code);
    }
}

// Both symbols have the same name, kind and space and so share one node. The later extern sighting
// must not lower the scope that the public definition set.
TEST_F(BrowseTest, ExternAfterPublicKeepsThePublicScope) {
    Symbol *pub = Sym("shared", SC_PUBLIC, IntType(), MS_DATA);
    Symbol *ext = Sym("shared", SC_EXTERN, IntType(), MS_DATA);
    BrowseSymbol(pub, 1, true, 0);
    BrowseSymbol(ext, 2, false, 0);
    EXPECT_EQ(FindBrowseNode("shared", BK_GLOBAL_VAR, MS_DATA)->scope, BS_PUBLIC);
}

TEST_F(BrowseTest, VariablesOfDifferentSpacesHaveTheirOwnNodesAndAnUnknownSpaceIsFilledLater) {
    Symbol *later = Sym("x", SC_STATIC, IntType(), 0);
    BrowseSymbol(later, 1, true, 0);
    later->mspace = MS_XDATA;
    // The node was made while the space was still 0. This call carries the space now known into
    // it, so that the second x, in IDATA, gets a node of its own.
    BrowseSetSpace(later);
    Symbol *other = Sym("x", SC_STATIC, IntType(), MS_IDATA);
    BrowseSymbol(other, 2, true, 0);
    BrowseNode *xd = FindBrowseNode("x", BK_VARIABLE, MS_XDATA);
    BrowseNode *id = FindBrowseNode("x", BK_VARIABLE, MS_IDATA);
    ASSERT_NE(xd, nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_NE(xd, id);
    EXPECT_EQ(xd->mspace, MS_XDATA);
}

TEST_F(BrowseTest, FunctionsAreRecordedUnderTheirDisplayNameWithTheirParameters) {
    struct Case {
        const char *stored;
        uint8_t protoFlags;
        uint8_t sclass;
        bool definition;
        const char *display;
        uint16_t scope;
    };
    // The prefix is dropped only when the flags account for it: "_" with 0x40 and "_?" with 0xC0.
    // With flags 0, "_under" keeps its underscore. An extern symbol becomes public once it is
    // defined, whereas a static one has no scope in either sense.
    const Case cases[] = {
        {"_regf", 0x40, SC_PUBLIC, true, "regf", BS_PUBLIC},
        {"_?reent", 0xC0, SC_STATIC, true, "reent", BS_NONE},
        {"plain", 0x00, SC_EXTERN, false, "plain", BS_EXTERN},
        {"_under", 0x00, SC_EXTERN, true, "_under", BS_PUBLIC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Symbol *f = Sym(c.stored, c.sclass, FunctionType(c.protoFlags), MS_CODE);
        BrowseFunction(f, 10, c.definition);
        BrowseNode *node = FindBrowseNode(c.display, BK_FUNCTION, MS_CODE);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->scope, c.scope);
        EXPECT_EQ(node->typeCode, 17);
        ASSERT_EQ(node->count, 1u);
        // A mere declaration, as in the "plain" case, is entered as BR_DEFINITION too; the
        // difference between the two shows in the scope.
        EXPECT_EQ(node->refs[0].kind, BR_DEFINITION);
        EXPECT_EQ(node->refs[0].symbol, f);
    }

    // Named parameters are recorded once, at their own line.
    Symbol *f = Sym("g", SC_PUBLIC, FunctionType(), MS_CODE);
    Symbol *a = Sym("a", SC_PARAM, IntType(), MS_DATA);
    Symbol *unnamed = Sym(nullptr, SC_PARAM, IntType(), MS_DATA);
    a->declLine = 4;
    a->next = unnamed;
    f->type->members = a;
    BrowseFunction(f, 4, false);
    BrowseFunction(f, 20, true);
    // Space 0 in a lookup does not narrow it: g lies in CODE and is found all the same.
    ExpectRefs(FindBrowseNode("a", BK_PARAM, 0), {{BR_DEFINITION, 1, 4, 0}});
    ExpectRefs(FindBrowseNode("g", BK_FUNCTION, 0), {{BR_DEFINITION, 1, 4, 0}, {BR_DEFINITION, 1, 20, 0}});
}

TEST_F(BrowseTest, CallsAreRecordedOncePerLineAndPartner) {
    Symbol *main = Sym("main", SC_PUBLIC, FunctionType(), MS_CODE);
    Symbol *f = Sym("_f", SC_PUBLIC, FunctionType(0x40), MS_CODE);
    Symbol *g = Sym("g", SC_EXTERN, FunctionType(), MS_CODE);
    BrowseFunction(main, 1, true);
    // Neither f nor g was passed to BrowseFunction, so BrowseCall has to create their nodes. That
    // is why their lists hold no definition, only the BR_CALLED_BY side of each call.
    BrowseCall(main, f, 3);
    BrowseCall(main, f, 3);
    BrowseCall(main, g, 3);
    BrowseCall(main, f, 4);
    BrowseNode *nMain = FindBrowseNode("main", BK_FUNCTION, 0);
    BrowseNode *nF = FindBrowseNode("f", BK_FUNCTION, 0);
    BrowseNode *nG = FindBrowseNode("g", BK_FUNCTION, 0);
    ExpectRefs(nMain, {{BR_DEFINITION, 1, 1, 0}, {BR_CALLS, 1, 3, 0}, {BR_CALLS, 1, 3, 0}, {BR_CALLS, 1, 4, 0}});
    EXPECT_EQ(nMain->refs[1].linkNode, nF);
    EXPECT_EQ(nMain->refs[2].linkNode, nG);
    EXPECT_EQ(nMain->refs[3].linkNode, nF);
    ExpectRefs(nF, {{BR_CALLED_BY, 1, 3, 0}, {BR_CALLED_BY, 1, 4, 0}});
    EXPECT_EQ(nF->refs[0].linkNode, nMain);
    ExpectRefs(nG, {{BR_CALLED_BY, 1, 3, 0}});
}

TEST_F(BrowseTest, StructMembersAreLinkedToTheirTag) {
    TypeRec *st = NewType(TK_STRUCT, 3, nullptr);
    st->tagName = InternName("point", 5);
    Symbol *x = Sym("x", SC_MEMBER, NewType(TK_CHAR, 1, nullptr));
    // A member with this placeholder name must be passed over, though it stands in the member list
    // like the others.
    Symbol *hidden = Sym("<unnamed>", SC_MEMBER, IntType());
    x->declLine = 2;
    x->next = hidden;
    st->members = x;
    BrowseStruct(st);
    BrowseMemberUse(x->name, st, 8, 1);
    BrowseMemberUse(x->name, st, 8, 2);
    BrowseNode *tag = FindBrowseNode("point", BK_TAG, 0);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->typeCode, 15);
    BrowseNode *member = FindBrowseNode("x", BK_MEMBER, 0);
    ExpectRefs(member, {{BR_MEMBER_OF, 1, 2, 0}, {BR_MEMBER_USE, 1, 8, 3}});
    EXPECT_EQ(member->refs[0].linkNode, tag);
    EXPECT_EQ(member->refs[1].linkNode, tag);
    EXPECT_EQ(member->typeCode, 2);
    EXPECT_EQ(FindBrowseNode("<unnamed>", BK_MEMBER, 0), nullptr);
}

TEST_F(BrowseTest, NothingIsRecordedOnceAnErrorWasCounted) {
    ErrorCount = 1;
    BrowseMacro("M", 1, true);
    BrowseSymbol(Sym("v", SC_STATIC, IntType(), MS_DATA), 1, true, 0);
    BrowseTag("t", 1, true);
    // Looks at all buckets rather than at the three names, so an entry under an unexpected name
    // would be noticed too.
    for (BrowseName *bucket : BrowseTable) EXPECT_EQ(bucket, nullptr);
}

TEST_F(BrowseTest, NamesThatHashAlikeStaySeparateInOneBucket) {
    // "a" and "QC" both hash to bucket 97; "abcdefghij" passes the 2^28 fold.
    EXPECT_EQ(BrowseHash("a"), 97u);
    // The values fit a hash that shifts by four bits per character and takes the remainder by 211:
    // 'Q' is 81 and 'C' is 67, so 81 * 16 + 67 = 1363, and 1363 - 6 * 211 = 97.
    EXPECT_EQ(BrowseHash("QC"), 97u);
    EXPECT_EQ(BrowseHash("abcdefghij"), 147u);
    EXPECT_EQ(BrowseHash("counter_value_long_name"), 193u);
    BrowseMacro("a", 1, true);
    BrowseMacro("QC", 2, true);
    BrowseName *first = BrowseTable[97];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    // New names go to the end of the bucket's chain. The order counts, because nodes are numbered
    // along these chains.
    EXPECT_STREQ(first->text, "a");
    EXPECT_STREQ(first->next->text, "QC");
}

TEST_F(BrowseTest, NumberingSkipsLoneIncludeDeclarationsOfExternalsAndAbsolutes) {
    struct Case {
        const char *name;
        bool inInclude;
        uint8_t sclass;
        bool isFunction;
        bool written;
    };
    const Case cases[] = {
        {"unusedExt", true, SC_EXTERN, true, false}, // external function declared in an include only
        {"mainExt", false, SC_EXTERN, true, true},   // the same declaration in the main source
        {"P2", true, SC_SFR, false, false},          // SFR declared in an include only
        {"localVar", true, SC_STATIC, false, true},  // an ordinary variable is always written
    };
    // The last case leaves defs.h as the current file, and the declaration of "called" below
    // relies on that. A case added at the end must be in the include too, or that check loses its
    // point.
    for (const Case &c : cases) {
        if (c.inInclude)
            RegisterBrowseFile(Path("defs.h").c_str(), 1);
        else
            SetBrowseFile(Path("main.c").c_str());
        Symbol *s = Sym(c.name, c.sclass, c.isFunction ? FunctionType() : IntType(), MS_DATA);
        if (c.isFunction)
            BrowseFunction(s, 3, false);
        else
            BrowseSymbol(s, 3, true, 0);
    }
    // A called external in an include has more than one reference and is written.
    Symbol *caller = Sym("caller", SC_PUBLIC, FunctionType(), MS_CODE);
    Symbol *called = Sym("called", SC_EXTERN, FunctionType(), MS_CODE);
    BrowseFunction(called, 4, false);
    SetBrowseFile(Path("main.c").c_str());
    // Recorded in main.c, this gives "called" its second reference. It also creates the node of
    // "caller", which was never declared to the database.
    BrowseCall(caller, called, 9);

    NumberBrowseRefs();
    // Numbers start at 1 and follow bucket, name and node order. A node that is not written keeps
    // number 0 and uses none up, so the sequence has no gaps.
    uint32_t expectNumber = 0;
    for (BrowseName *bucket : BrowseTable)
        for (BrowseName *n = bucket; n; n = n->next)
            for (BrowseNode *k = n->nodes; k; k = k->next) {
                SCOPED_TRACE(n->text);
                if (k->scope == BS_NOT_WRITTEN) {
                    EXPECT_EQ(k->number, 0u);
                } else {
                    EXPECT_EQ(k->number, ++expectNumber);
                }
            }
    EXPECT_EQ(BrowseNodeCount, expectNumber);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrowseNode *node = FindBrowseNode(
            c.name, c.isFunction ? BK_FUNCTION : (c.sclass == SC_EXTERN ? BK_GLOBAL_VAR : BK_VARIABLE), 0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->scope == BS_NOT_WRITTEN, !c.written);
    }
    EXPECT_NE(FindBrowseNode("called", BK_FUNCTION, 0)->scope, BS_NOT_WRITTEN);
    // Six nodes exist, four from the cases plus caller and called; unusedExt and P2 drop out.
    EXPECT_EQ(BrowseNodeCount, 4u); // mainExt, localVar, caller and called
}

} // namespace
