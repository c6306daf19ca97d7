// Diagnostics of declarations: redeclarations, prototypes against definitions, scopes, tags,
// declarator checks, absolute placement, 8051 attributes, sfr and sbit, and syntax errors.
// Each case lists the diagnostics it must give, in order, as C<number>@<line> (W for warnings).
#include <gtest/gtest.h>

#include <string>

#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "tests/parser_test_support.h"

namespace {

// One source text with the diagnostics it must produce. An empty expected string means that the
// text must parse without any diagnostic.
struct RuleCase {
    // Also serves as the test's name, so it must be unique within the table and keep to characters
    // that GoogleTest accepts in names.
    const char *name;
    std::string source;
    const char *expected;
    // Passed to ParseText to set options the case depends on, such as the memory model. It is a
    // plain function pointer, so a lambda given here cannot capture anything; rows that need no
    // options leave it out.
    void (*setup)() = nullptr;
};

class DeclarationRules : public testing::TestWithParam<RuleCase> {};

// Compares the whole summary at once, so a missing, additional or reordered diagnostic fails just
// as a wrong number or line does. Two diagnostics are separated by a space, as in C279@2 C231@2.
TEST_P(DeclarationRules, GiveTheExpectedDiagnostics) {
    const RuleCase &c = GetParam();
    ParseResult r = ParseText(c.source, c.setup);
    EXPECT_EQ(r.Summary(), c.expected) << c.source << "\n" << r.output;
}

std::string Nested(int depth) {
    std::string s = "void f(void) {\n";
    for (int i = 0; i < depth; ++i) s += "{";
    s += "\n";
    for (int i = 0; i < depth; ++i) s += "}";
    return s + "\n}\n";
}

// Nests function pointers in one another's parameter lists. A depth of 1 gives void f0(void
// (*p1)(void)); and each further level adds one open parameter group.
std::string ParamNest(int depth) {
    std::string s = "void f0(";
    for (int i = 1; i <= depth; ++i) s += "void (*p" + std::to_string(i) + ")(";
    s += "void";
    // Runs once more than the opening loop, because the parenthesis of f0 itself has to be closed
    // as well.
    for (int i = 0; i <= depth; ++i) s += ")";
    return s + ";\n";
}

// Structures nested `depth` deep, each declaring a member of the next.
std::string StructNest(int depth) {
    // A depth of 2 gives struct s0 { struct s1 { int x; } m0; } m1; so tags and declarators are
    // numbered in opposite directions. m0 belongs to the innermost structure, and the highest m is
    // a variable at module level, not a member.
    std::string s;
    for (int i = 0; i < depth; ++i) s += "struct s" + std::to_string(i) + " { ";
    s += "int x; ";
    for (int i = 0; i < depth; ++i) s += "} m" + std::to_string(i) + "; ";
    return s + "\n";
}

std::string Params(int count) {
    std::string s = "void f(";
    for (int i = 0; i < count; ++i) s += (i ? ", int a" : "int a") + std::to_string(i);
    return s + ");\n";
}

// Limits are mostly tried from both sides, so a changed bound shows in one row of the pair. An int
// at data address 126 covers bytes 126 and 127 and is accepted; at 127 it would need byte 128 and
// gives C274. In xdata, 16 bytes at 0xFFF0 end exactly at 0xFFFF, while the same array at 0xFFF8
// runs past the end. Lines after the @ are counted from 1 within the row's own source, so adding a
// newline to a source shifts its expected numbers.
const RuleCase kRules[] = {
    {"ExternThenDefinition", "extern int x;\nint x = 5;\n", ""},
    {"TentativeDefinitions", "int x;\nint x;\n", ""},
    {"DifferentType", "int x;\nchar x;\n", "C231@2"},
    {"StaticInitialisedTwice", "static int s = 1;\nstatic int s = 2;\n", "C279@2 C231@2"},
    {"PublicInitialisedTwice", "int x = 1;\nint x = 2;\n", "C279@2"},
    {"ObjectThenFunction", "int v;\nint v(void);\n", "C231@2"},
    {"TypedefTwice", "typedef int T;\ntypedef int T;\n", "C231@2"},
    {"TypedefNameRedeclared", "typedef int T;\nT x;\nint T;\n", "C231@3"},
    {"TypedefAfterEmptyDeclaration", "typedef int T;\nint;\nT g;\nvoid f(void) {\n int;\n T x;\n x = 1;\n}\n", ""},
    {"TypedefShadowedInBlock", "typedef int T;\nvoid f(void) { int T; T = 1; }\n", ""},
    {"ParameterTypeDiffers", "int f(int a);\nint f(char a) { return a; }\n", "W235@2"},
    {"VoidListThenDefinition", "int f(void);\nint f(int a) { return a; }\n", "C236@2"},
    {"VoidListThenPrototype", "int f(void);\nint f(int a);\n", "W236@2"},
    {"VoidListThenEmptyDefinition", "void f(void);\nvoid f() {}\nint g(void);\nint g() { return 1; }\n", ""},
    {"VoidListThenEmptyDeclaration", "int f(void);\nint f();\n", ""},
    {"NoPrototypeMatchesAny", "int f();\nint f(int a, int b) { return a + b; }\n", ""},
    {"VariadicPrototype", "int f(int a, ...);\nint f(int a, int b);\n", ""},
    {"TwoBodies", "int f(void) { return 0; }\nint f(void) { return 1; }\n", "C237@2"},
    {"ReturnTypeDiffers", "int f(void);\nlong f(void);\n", "C231@2"},
    {"ModelDiffers", "void f(void) small;\nvoid f(void) large;\n", "C256@2"},
    {"ReentrantDiffers", "void f(void);\nvoid f(void) reentrant;\n", "C231@2"},
    {"DuplicateTag", "struct s { int a; };\nstruct s { int b; };\n", "C226@2"},
    {"NotAnEnumTag", "struct s { int a; };\nenum s v;\n", "C229@2"},
    {"UnknownEnumTag", "enum q v;\n", "C230@1"},
    {"ScopesWithin31", Nested(30), ""},
    {"ScopeOverflowOnce", Nested(31), "C234@2"},
    {"ParameterGroupsWithinLimit", ParamNest(17), ""},
    {"ParameterGroupsTooDeep", ParamNest(18), "C125@1"},
    {"StructuresWithinLimit", StructNest(20), ""},
    // The 21st level finds both the saved declarators and the member lists full.
    {"StructuresTooDeep", StructNest(21), "C125@1 C125@1"},
    {"ThirtyOneParameters", Params(31), ""},
    {"ThirtyTwoParameters", Params(32), "C137@1"},
    {"VoidVariable", "void v;\n", "C136@1"},
    {"ZeroDimension", "int z[0];\n", "C136@1"},
    {"NegativeDimension", "int n[-1];\n", "C136@1"},
    {"NonConstantDimension", "int k;\nint n[k];\n", "C221@2"},
    {"UnknownSizeAtModuleLevel", "int u[];\n", ""},
    {"UnknownSizeInBlock", "void f(void) {\n int u[];\n}\n", "C163@2"},
    {"ObjectTooLarge", "char big[300][300];\n", "C147@1"},
    {"ArrayOfVoid", "void a[3];\n", "C160@1"},
    {"ArrayOfBit", "bit ba[2];\n", "C168@1"},
    {"ArrayOfFunctions", "int fa[2](void);\n", "C166@1"},
    {"FunctionReturnsArray", "int fr(void)[3];\n", "C170@1"},
    {"FunctionReturnsFunction", "int ff(void)(void);\n", "C169@1"},
    {"PointerToBit", "bit *pb;\n", "C165@1"},
    {"FunctionPointerIntoXdata", "int (xdata *fp)(void);\nint (code *cf)(void);\n", "C259@1"},
    // A body for a function named as an intrinsic, whatever name decoration its parameters or
    // reentrancy give it, warns once; a declaration alone does not.
    {"IntrinsicRedefined",
     "unsigned char _crol_(unsigned char a, unsigned char b) { return a + b; }\nvoid _nop_(void) { }\n"
     "char _cror_(char a, char b) reentrant { return a - b; }\nvoid _testbit_(void);\n",
     "W231@1 W231@2 W231@3"},
    {"FunctionInCodeSpaceOnly", "xdata int f(void);\n", "C134@1"},
    {"FieldTooWide", "struct b { int a:17; };\n", "C152@1"},
    {"CharFieldTooWide", "struct b { char a:9; };\n", "C152@1"},
    {"FieldOfPointer", "struct b { char *p:3; };\n", "C154@1"},
    {"FieldOfLong", "struct b { long l:3; };\n", "C155@1"},
    {"NamedZeroWidth", "struct b { int a:0; };\n", "C153@1"},
    {"SelfContainedStruct", "struct r { int a; struct r x; };\n", "C151@1"},
    {"FunctionMember", "struct fm { int f(void); };\n", "C149@1"},
    {"BitMember", "struct bm { bit b; };\n", "C150@1"},
    {"MspaceOnMember", "struct m { int xdata a; };\n", "C258@1"},
    {"DifferentSpaces", "int xdata a, data b;\n", "C185@1"},
    {"ExternAbsolute", "extern int e _at_ 0x20;\n", "W293@1"},
    {"DataAbsoluteInRange", "char data c _at_ 127;\nint data d _at_ 126;\n", ""},
    {"DataAbsoluteOutOfRange", "int data x _at_ 127;\n", "C274@1"},
    {"IdataAbsolute", "char idata i[2] _at_ 0xFF;\n", "C274@1"},
    {"PdataCrossesPage", "char pdata p[2] _at_ 0x1FF;\npdata char q[256] _at_ 0x200;\n", "C274@1"},
    {"XdataAbsolute", "char xdata b[16] _at_ 0xFFF0;\nchar xdata c[16] _at_ 0xFFF8;\n", "C274@2"},
    {"BdataAbsolute", "char bdata b _at_ 0x2F;\nint bdata c _at_ 0x2F;\nchar bdata d _at_ 0x30;\n", "C274@2 C274@3"},
    {"AbsoluteFunction", "int f(void) _at_ 5;\n", "W293@1"},
    {"AbsoluteLocal", "void f(void) {\n int data x _at_ 0x30;\n}\n", "C274@2"},
    {"InterruptAndUsingEitherOrder", "void a(void) interrupt 3 using 1 { }\nvoid b(void) using 1 interrupt 4 { }\n",
     ""},
    {"InterruptNumberIsSingleConstant", "void isr(void) interrupt 3+1 { }\n", "C141@1"},
    {"UsingOutOfRange", "void f(void) using 4 { }\n", "C130@1"},
    {"InterruptOutOfRange", "void f(void) interrupt 32 { }\n", "C130@1"},
    {"InterruptWithParameter", "void isr(int a) interrupt 1 { }\n", "C138@1"},
    {"InterruptReturningLong", "long isr(void) interrupt 1 { return 0; }\n", "C138@1"},
    {"BitReturnWithUsing", "bit f(void) using 1 { return 1; }\n", "C262@1"},
    // A bit parameter lies in the bit segment whatever the model; a written space is ignored.
    {"BitParameterInCompact", "bit g;\nvoid f(bit b) { g = b; }\n", "", [] { Opt.memoryModel = 1; }},
    {"BitParameterInLarge", "bit f(bit b, char c);\nbit f(bit b, char c) { return b && c; }\n", "",
     [] { Opt.memoryModel = 2; }},
    {"BitParameterWithSpace", "void f(bit xdata b);\n", "W258@1", [] { Opt.memoryModel = 2; }},
    {"AlienReentrant", "alien void g(void) reentrant;\n", "C257@1"},
    {"AlienModel", "alien void g(void) large;\n", "C256@1"},
    {"AlienObject", "alien int a;\n", "C156@1"},
    {"AlienVariadic", "alien void g(char a, ...);\n", "C157@1"},
    {"TypeFollowsVoid", "void f(void, int);\n", "C159@1"},
    {"VoidAfterParameters", "void f(int, void);\n", "C160@1"},
    {"UnnamedParameterInDefinition", "void f(int) { }\n", "C158@1"},
    {"OldStyleDefinition", "int f(a, b)\n int a;\n char b;\n{ return a + b; }\n", ""},
    {"OldStyleUnknownParameter", "int f(a)\n int c;\n{ return a; }\n", "C132@2"},
    {"OldStyleDuplicate", "int f(a, a) { return a; }\n", "C131@1"},
    {"TaskDefinition", "void t(void) _task_ 3 _priority_ 2 { }\n", ""},
    {"BadTask", "void t(void) _task_ 300 { }\nvoid u(void) _task_ 1 _priority_ 8 { }\n", "C268@1 C268@2"},
    {"SyscallVectorBeyond255", "void s(void) _syscall_ 300;\n", "C129@1", [] { Opt.mode2 = 1; }},
    {"SyscallTakenTwice", "void s(void) _syscall_ 3 { }\nvoid t(void) _syscall_ 3 { }\n", "C129@2",
     [] { Opt.mode2 = 1; }},
    {"UndefinedLabel", "void f(void) {\n goto out;\n}\n", "C233@3"},
    {"DefinedLabel", "void f(void) {\n goto out;\n out: ;\n}\n", ""},
    {"MissingSemicolon", "int x\nint y;\nint z z;\n", "C129@2"},
    {"UnexpectedToken", "int a b;\nint c;\n", "C141@1"},
    {"MissingInitialiser", "int x = ;\n", "C141@1"},
    {"RecoversAtNextDeclaration", "int a = 1 +;\nint b;\nint c c;\n", "C141@1 C141@3"},
    {"StatementRecovery", "void f(void) {\n int a;\n a = = 1;\n a = 2;\n}\n", "C141@3"},
    {"UndefinedIdentifier", "void f(void) {\n y = 1;\n}\n", "C202@2"},
    {"DanglingElse", "void f(int a, int b) {\n int x;\n if (a) if (b) x = 1; else x = 2;\n}\n", ""},
    {"ImplicitInt", "x;\nf() { return 1; }\n", ""},
    // Where a memory space may stand (README's differences): after a qualifier only behind the
    // type, never first in a parameter or before a parenthesised declarator; interrupt and using
    // belong to a definition, not a prototype. Each refused spelling beside the accepted one.
    {"SpaceAfterQualifiedType",
     "const unsigned char code t1[2];\ncode const unsigned char t2[2];\n"
     "extern volatile unsigned char xdata c1;\n",
     ""},
    {"SpaceBetweenQualifierAndType", "const code unsigned char t[2];\n", "C141@1"},
    {"VolatileSpaceBeforeType", "extern volatile xdata unsigned char c;\n", "C141@1"},
    {"ParameterTypeFirst", "void f(unsigned char xdata *p);\n", ""},
    {"ParameterSpaceFirst", "void f(xdata unsigned char *p);\n", "C141@1"},
    {"SpaceBeforeParenthesisedDeclarator", "int xdata (*p)[3];\n", "C141@1"},
    {"SpaceThroughTypedef", "typedef int xdata xrow[3];\nxrow *p;\n", ""},
    {"InterruptPrototype", "void t0(void) interrupt 1;\n", "C141@1"},
    {"UsingPrototype", "void g(void) using 1;\n", "C141@1"},
    {"InterruptOnDefinition", "void t0(void);\nvoid t0(void) interrupt 1 { }\n", ""},
    {"MspaceOnFunction", "int xdata f(void) { return 1; }\n", "C134@1"},
    {"ShortAndLongFloat", "short s;\nlong double d;\nlong float e;\nunsigned short int u;\nlong unsigned int l;\n", ""},
};

// The generator names the tests after their rows instead of numbering them, so inserting a row
// does not rename the others.
INSTANTIATE_TEST_SUITE_P(Parser, DeclarationRules, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase> &p) { return std::string(p.param.name); });

// The expected token is named only when there is a single candidate. After int a a comma, an
// equals sign or a semicolon could follow, so the first text stops at 'b'; after sfr P1 only '='
// can follow, and the second text says so.
TEST(DeclarationRules, SyntaxErrorNamesTheTokenAndTheOnlyExpectedOne) {
    ParseResult r = ParseText("int a b;\nsfr P1 0x90;\n");
    // The size is asserted before the entries are indexed, so a parse that reports less ends the
    // test here instead of reading past the vector.
    ASSERT_EQ(r.diagnostics.size(), 2u) << r.output;
    EXPECT_EQ(r.diagnostics[0].text, "syntax error near 'b'");
    EXPECT_EQ(r.diagnostics[1].text, "syntax error near '0x90', expected '='");
}

// The table covers only numbers and lines; here the same faulty declaration is checked for its
// message text, which must carry the name fp found inside the parentheses.
TEST(DeclarationRules, DeclaratorChecksNameTheDeclarator) {
    ParseResult r = ParseText("int (xdata *fp)(void);\n");
    ASSERT_EQ(r.diagnostics.size(), 1u) << r.output;
    EXPECT_EQ(r.diagnostics[0].text, "'fp': pointer: different mspace");
}

// The definition completes the symbol made by the extern declaration: its storage class must move
// to public, and the initialiser's size of 2 bytes is that of an int.
TEST(DeclarationRules, ExternDefinitionBecomesPublicWithItsInitialiser) {
    ParseResult r = ParseText("extern int x;\nint x = 5;\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *x = Global("x");
    EXPECT_EQ(x->sclass, SC_PUBLIC);
    EXPECT_TRUE(x->HasDefinition());
    EXPECT_EQ(x->initSize, 2);
}

// The address is kept in two fields, and SA_AT tells that one was written. 0x8000 would turn
// negative in a signed 16-bit field, so the comparison also guards the width or sign of both.
TEST(DeclarationRules, AbsoluteAddressIsKept) {
    ParseResult r = ParseText("char xdata port _at_ 0x8000;\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *p = Global("port");
    EXPECT_TRUE(p->Has(SA_AT));
    EXPECT_EQ(p->offset, 0x8000);
    EXPECT_EQ(p->absAddr, 0x8000);
}

TEST(DeclarationRules, FunctionHeadAttributes) {
    // The default bank is set to 1 so that g, which has no using clause, can be told apart from
    // isr, which asks for bank 2.
    ParseResult r =
        ParseText("void isr(void) interrupt 3 using 2 { }\nvoid g(void) { }\n", [] { Opt.registerBank = 1; });
    ASSERT_EQ(r.errors(), 0) << r.output;
    Symbol *isr = Global("isr");
    EXPECT_EQ(isr->intOrArgs, 3);
    // In the low five bits, 0x10 accompanies a bank written with using: using 2 gives 0x10 + 2 =
    // 0x12. g takes its bank from the option and holds a plain 1, without that bit.
    EXPECT_EQ(isr->usingOrIndex & 0x1F, 0x12);
    EXPECT_TRUE(isr->Has(SATTR_INTERRUPT));
    EXPECT_TRUE(isr->HasDefinition());
    Symbol *g = Global("g");
    // 0xFF stands for no interrupt number. It cannot collide with a real one, since the rules
    // above already refuse 32.
    EXPECT_EQ(g->intOrArgs, 0xFF);
    EXPECT_EQ(g->usingOrIndex & 0x1F, 1);
}

// A source whose sbit under test is called B, because the test looks that name up when no
// diagnostic is expected.
struct SbitCase {
    const char *name;
    const char *source;
    const char *expected;
    uint16_t address; // of the last sbit when no error is expected
};

class SfrAndSbit : public testing::TestWithParam<SbitCase> {};

TEST_P(SfrAndSbit, AddressesAndChecks) {
    const SbitCase &c = GetParam();
    ParseResult r = ParseText(c.source);
    EXPECT_EQ(r.Summary(), c.expected) << c.source << "\n" << r.output;
    // The symbol is examined only for accepted sources. In the refused ones B may be missing or,
    // as in the Redefinition row, be another kind of object.
    if (*c.expected == '\0') {
        Symbol *b = Global("B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->sclass, SC_ABSBIT);
        EXPECT_EQ(b->type->kind, TK_BIT);
        // Over an sfr or a constant the offset is the bit address itself; over a bdata object it
        // is the bit's number counted from the start of that object.
        EXPECT_EQ(b->offset, c.address) << c.source;
    }
}

// For P1 at 0x90, position 3 gives 0x90 + 3 = 0x93. For a bdata char array, a[2] ^ 1 gives 2 * 8 +
// 1 = 17. The base must be a multiple of 8, so 0x91 is refused, and the position must fit the
// object: 15 is the highest for an int and 7 for a char. The sfr rows with 0x7F and 0x100 lie just
// outside the accepted range of 0x80 to 0xFF.
const SbitCase kSbits[] = {
    {"OverSfr", "sfr P1 = 0x90;\nsbit B = P1 ^ 3;\n", "", 0x93},
    {"OverSfrPositionZero", "sfr P1 = 0x90;\nsbit B = P1 ^ 0;\n", "", 0x90},
    {"OverConstant", "sbit B = 0x90 ^ 7;\n", "", 0x97},
    {"AbsoluteBit", "sbit B = 0x93;\n", "", 0x93},
    {"OverBdataInt", "int bdata w;\nsbit B = w ^ 12;\n", "", 12},
    {"OverBdataArrayByte", "char bdata a[4];\nsbit B = a[2] ^ 1;\n", "", 17},
    {"ConstantNotMultipleOf8", "sbit B = 0x91 ^ 0;\n", "C142@1", 0},
    {"SfrBeyond255", "sfr S = 0x100;\n", "C142@1", 0},
    {"SfrBelow128", "sfr S = 0x7F;\n", "C142@1", 0},
    {"PositionBeyondRegister", "sfr P1 = 0x90;\nsbit B = P1 ^ 9;\n", "C144@2", 0},
    {"PositionBeyond31", "sbit B = 0x90 ^ 32;\n", "C144@1", 0},
    {"PositionBeyondInt", "int bdata w;\nsbit B = w ^ 16;\n", "C143@2", 0},
    {"PositionBeyondChar", "char bdata c;\nsbit B = c ^ 8;\n", "C143@2", 0},
    {"NotBitAddressable", "int w;\nsbit B = w ^ 1;\n", "C142@2", 0},
    {"AbsoluteBitOutOfRange", "sbit B = 0x20;\n", "C143@1", 0},
    {"Redefinition", "int B;\nsbit B = 0x90 ^ 1;\n", "C231@2", 0},
    {"SfrNotMultipleOf8", "sfr Q = 0x91;\nsbit B = Q ^ 1;\n", "C146@2", 0},
};

INSTANTIATE_TEST_SUITE_P(Parser, SfrAndSbit, testing::ValuesIn(kSbits),
                         [](const testing::TestParamInfo<SbitCase> &p) { return std::string(p.param.name); });

// An sfr is an unsigned char in the data space, located by its offset, whereas an sfr16 has the
// type unsigned int.
TEST(SfrAndSbit, SfrSymbols) {
    ParseResult r = ParseText("sfr P1 = 0x90;\nsfr16 T2 = 0xCC;\n");
    ASSERT_EQ(r.errors(), 0) << r.output;
    EXPECT_EQ(Global("P1")->sclass, SC_SFR);
    EXPECT_EQ(Global("P1")->offset, 0x90);
    EXPECT_EQ(Global("P1")->type->kind, TK_UCHAR);
    EXPECT_EQ(Global("P1")->mspace, MS_DATA);
    EXPECT_EQ(Global("T2")->type->kind, TK_UINT);
}

} // namespace

namespace {

TEST(ParserLimits, StateStackOverflowIsFatal) {
    // The parser has to keep state for every parenthesis still open, so 5000 of them exhaust its
    // stack before the first one closes.
    std::string deep = "int x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";\n";
    // Runs in a child process, since the overflow ends the program. The empty pattern matches any
    // output, leaving the exit code 3 as the only condition.
    EXPECT_EXIT(ParseToFatalEnd(deep), testing::ExitedWithCode(3), "");
    // 200 levels must still fit, which keeps the limit from being lowered to a depth that ordinary
    // input could reach.
    std::string fine = "int x = " + std::string(200, '(') + "1" + std::string(200, ')') + ";\n";
    EXPECT_EQ(ParseText(fine).errors(), 0);
}

} // namespace

namespace {

// Storage class, kinds, sizes and qualifiers of a symbol's type chain.
std::string Describe(const Symbol *s) {
    // Gives a readable text for a missing symbol instead of following a null pointer.
    if (!s) return "absent";
    std::string d = "class " + std::to_string(s->sclass);
    // Walks from the outermost type to the innermost through base, so an array is described by its
    // own record followed by that of its element. Qualifiers are listed per level, which shows a
    // const attached to the wrong one.
    for (const TypeRec *t = s->type; t; t = t->base)
        d += " / kind " + std::to_string(t->kind) + " size " + std::to_string(t->size) + " qual " +
             std::to_string(t->qual);
    return d;
}

// Both texts must declare a symbol named x at module level, because that is the name whose
// description is compared.
struct OrderCase {
    const char *written;
    const char *printed; // the same declaration in the order of the grammar as printed
};

class SpecifierOrder : public testing::TestWithParam<OrderCase> {};

// C89 lets declaration specifiers stand in any order; each order means what the printed one does.
TEST_P(SpecifierOrder, AnyOrderMeansThePrintedOne) {
    ParseResult printed = ParseText(GetParam().printed);
    // The printed form is the yardstick, so the test stops if it does not parse without
    // diagnostics.
    ASSERT_EQ(printed.Summary(), "") << printed.output;
    // Turned into text before the second parse. Both sources declare the same names, even the same
    // struct tags, without a duplicate being reported, so ParseText starts afresh and the first x
    // must not be used after it.
    const std::string expected = Describe(Global("x"));
    ParseResult written = ParseText(GetParam().written);
    EXPECT_EQ(written.Summary(), "") << written.output;
    EXPECT_EQ(Describe(Global("x")), expected) << GetParam().written;
}

// Covers storage classes, qualifiers and the sign or length words placed behind the type, also
// behind a struct or enum body and a typedef name. Extern, typedef and a function definition are
// included because they use the same specifier list. int long x and long int x, for example, must
// give one and the same type chain.
const OrderCase kOrders[] = {
    {"int static x;", "static int x;"},
    {"const static char x[] = \"ab\";", "static const char x[] = \"ab\";"},
    {"volatile static int x;", "static volatile int x;"},
    {"char unsigned x;", "unsigned char x;"},
    {"char signed x;", "signed char x;"},
    {"int long x;", "long int x;"},
    {"int unsigned long x;", "unsigned long int x;"},
    {"int short unsigned x;", "unsigned short x;"},
    {"double long x;", "long double x;"},
    {"int const long x;", "const long x;"},
    {"unsigned static const char x;", "static const unsigned char x;"},
    {"int extern x;", "extern int x;"},
    {"int typedef x;", "typedef int x;"},
    {"struct S { int m; } static x;", "static struct S { int m; } x;"},
    {"struct S { int m; } volatile static const x;", "static const volatile struct S { int m; } x;"},
    {"enum E { A } static x;", "static enum E { A } x;"},
    {"typedef long T;\nT static const x;", "typedef long T;\nstatic const T x;"},
    {"void static x(void) { }", "static void x(void) { }"},
    {"struct { int m; } static x;", "static struct { int m; } x;"},
};

// Without a name generator these tests are numbered by their position in the table; the failure
// message prints the written form to identify the row.
INSTANTIATE_TEST_SUITE_P(Parser, SpecifierOrder, testing::ValuesIn(kOrders));

// Specifiers inside a function are tried separately from the module-level table: parameters, a
// static local, a const local with an initialiser, and the type name inside sizeof. Only the
// absence of diagnostics is checked here, not the resulting types.
TEST(SpecifierOrderInBlocks, LocalsAndParametersTakeAnyOrder) {
    ParseResult r = ParseText("int f(int register a, char unsigned b) {\n int static s;\n long unsigned const"
                              " u = 1;\n s = a + b;\n return s + (int)u + (int)sizeof(char unsigned);\n}\n");
    EXPECT_EQ(r.Summary(), "") << r.output;
}

} // namespace
