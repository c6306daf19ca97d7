// The OMF-51 object module through the real tamsk: fixtures compared record by record with
// expected modules written by hand, the framing of every record, the make information, long
// names, list records split at the content limit, and the failure paths of the object file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "omf_records.h"
#include "tool_runner.h"

namespace {

const std::string kFixtures = OBJECT_FIXTURES;

using Record = testsupport::OmfRecord;

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

testing::AssertionResult ReadRecords(const std::string &module, std::vector<Record> *records) {
    return testsupport::ReadOmfRecords(module, records);
}

struct Compiled {
    testsupport::ToolResult result;
    std::string module;
    bool exists = false;
};

Compiled Compile(const testsupport::TempDir &dir, const std::vector<std::string> &args) {
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = args;
    run.workDir = dir.path();
    Compiled c;
    c.result = testsupport::RunTool(run);
    c.exists = dir.Exists("t.OBJ");
    if (c.exists) c.module = dir.Read("t.OBJ");
    // A module this run wrote passes the dumper's checks (framing, record order, ids).
    if (c.exists && c.result.exitCode <= 1) {
        testsupport::ToolRun dump;
        dump.program = OMFDUMP_BINARY;
        dump.args = {dir.File("t.OBJ")};
        testsupport::ToolResult checked = testsupport::RunTool(dump);
        EXPECT_EQ(checked.exitCode, 0) << checked.output;
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Modules of small fixtures against modules written by hand.
// ---------------------------------------------------------------------------------------------
struct FixtureCase {
    const char *name;
    const char *controls; // besides NOPRINT ORDER (and NOAMAKE unless AMAKE is given)
};

class ObjectModule : public testing::TestWithParam<FixtureCase> {};

TEST_P(ObjectModule, MatchesTheExpectedRecords) {
    const FixtureCase &c = GetParam();
    testsupport::TempDir dir;
    const std::string base = kFixtures + "/" + c.name;
    dir.Write("t.c", ReadAll(base + ".c"));
    std::ifstream regFile(base + ".reg");
    if (regFile) dir.Write("t.reg", ReadAll(base + ".reg"));
    std::vector<std::string> args = {"t.c", "NOPRINT", "ORDER"};
    std::istringstream controls(c.controls);
    for (std::string control; controls >> control;) args.push_back(control);
    const bool amake = std::string(c.controls).find("AMAKE") != std::string::npos;
    if (!amake) args.push_back("NOAMAKE");
    Compiled out = Compile(dir, args);
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    ASSERT_TRUE(out.exists);
    std::vector<Record> got;
    ASSERT_TRUE(ReadRecords(out.module, &got));
    // The make information, with its paths and times, is checked on its own below.
    if (amake) {
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().type, 0x70);
        got.erase(got.begin());
    }
    std::vector<Record> want = testsupport::ParseExpectedRecords(ReadAll(base + ".expected"));
    EXPECT_EQ(testsupport::OmfRecordLines(got), testsupport::OmfRecordLines(want));
}

const FixtureCase kFixtureCases[] = {
    {"const_table", ""},
    {"ram_init", ""},
    {"bit_vars", ""},
    {"absolute", ""},
    {"externals", ""},
    {"param_blocks", ""},
    {"strings", ""},
    {"debug_scopes", "DEBUG"},
    {"reg_masks", "AMAKE REGFILE(t.reg)"},
    {"source_name", "DEBUG OBJECTEXTEND"},
    {"debug_publics", "DEBUGPUBLICS"},
    {"debug_statics", "DEBUG"},
    {"interrupt", ""},
    {"interrupt_small", "ROM(SMALL) INTVECTOR(32768) INTERVAL(3)"},
    {"debug_function", "DEBUG"},
    {"psoc", "PSOC"},
    {"task", "RONDO"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, ObjectModule, testing::ValuesIn(kFixtureCases),
                         [](const testing::TestParamInfo<FixtureCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Debug information as the dumper shows it, against dumps written by hand.
// ---------------------------------------------------------------------------------------------
std::vector<std::string> Lines(const std::string &text, bool dropComments) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (dropComments && !line.empty() && line[0] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

// omfdump's lines without their record offsets.
std::vector<std::string> DumpLines(const std::string &module) {
    testsupport::ToolRun dump;
    dump.program = OMFDUMP_BINARY;
    dump.args = {module};
    testsupport::ToolResult result = testsupport::RunTool(dump);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> lines = Lines(result.output, false);
    for (std::string &line : lines)
        if (line.size() > 8 && line[6] == ':' && line[7] == ' ') line.erase(0, 8);
    return lines;
}

class ObjectDump : public testing::TestWithParam<FixtureCase> {};

TEST_P(ObjectDump, MatchesTheExpectedDump) {
    const FixtureCase &c = GetParam();
    testsupport::TempDir dir;
    const std::string base = kFixtures + "/" + c.name;
    dir.Write("t.c", ReadAll(base + ".c"));
    std::vector<std::string> args = {"t.c", "NOPRINT", "ORDER", "NOAMAKE"};
    std::istringstream controls(c.controls);
    for (std::string control; controls >> control;) args.push_back(control);
    Compiled out = Compile(dir, args);
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    ASSERT_TRUE(out.exists);
    EXPECT_EQ(DumpLines(dir.File("t.OBJ")), Lines(ReadAll(base + ".dump"), true));
}

const FixtureCase kDumpCases[] = {
    {"debug_types", "DEBUG OBJECTEXTEND"},
    {"debug_function", "DEBUG OBJECTEXTEND"},
    {"debug_blocks", "DEBUG OBJECTEXTEND"},
    {"debug_labels", "DEBUG OBJECTEXTEND"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, ObjectDump, testing::ValuesIn(kDumpCases),
                         [](const testing::TestParamInfo<FixtureCase> &i) { return std::string(i.param.name); });

// With DEBUG the common-code function that factoring made has a debug item of its own, a CODE
// item at the start of its segment, ahead of its scope; its code leads the module's functions.
TEST(ObjectDebugItems, CommonCodeFunctionHasItsItem) {
    testsupport::TempDir dir;
    dir.Write("t.c", ReadAll(kFixtures + "/common_code.c"));
    Compiled out = Compile(dir, {"t.c", "NOPRINT", "NOAMAKE", "DEBUG", "OBJECTEXTEND"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    const std::vector<std::string> lines = DumpLines(dir.File("t.OBJ"));
    const std::vector<std::string> expected = {
        "XDEBUG.W kind=LOCALS",
        "  seg=4 mtype=CODE off=0x0000 tidx=0 name=\"Com0003\"",
        "SCOPE block=BEGFUN name=\"COM0003\"",
        "CONTENT.W seg=4 off=0x0000 data=75000275000375000422",
    };
    const auto item = std::find(lines.begin(), lines.end(), expected[1]);
    ASSERT_NE(item, lines.end());
    ASSERT_LT(item + 2, lines.end());
    EXPECT_EQ((std::vector<std::string>{*(item - 1), *item, *(item + 1), *(item + 2)}), expected);
}

// A register parameter's note in the listing and its debug item name the register the code reads
// it from: `a` arrives in R7 and is bound to R6, but every use reads R7 and the move into R6 goes,
// so both name R7 (address 7 of bank 0). Where the move stays (the loop writes R7), R6. An int
// alike: it arrives in R6/R7 and is bound to R2/R3; both moves go, so R6/R7 (address 6), unless
// the loop updates it in R2/R3.
TEST(ObjectDebugItems, RegisterParameterNamesTheRegisterTheCodeReads) {
    struct Case {
        const char *what;
        const char *source;
        const char *level;
        const char *note;
        const char *item;
    };
    const char *added = "unsigned char f(unsigned char a, unsigned char b) { return a + b; }\n";
    const char *looped = "unsigned char f(unsigned char a, unsigned char b)\n"
                         "{ unsigned char i; for (i = 0; i < b; i++) a += i; return a; }\n";
    const char *addedPair = "int f(int a, int b) { return a + b; }\n";
    const char *loopedPair = "int f(int a, int b) { int i; for (i = 0; i < b; i++) a += i; return a; }\n";
    const Case cases[] = {
        {"read from R7 only, level 8 (the default)", added, "OPTIMIZE(8)", "R7", "off=0x0007"},
        {"read from R7 only, level 4", added, "OPTIMIZE(4)", "R7", "off=0x0007"},
        {"read from R7 only, level 11", added, "OPTIMIZE(11)", "R7", "off=0x0007"},
        {"moved into R6, which the loop updates", looped, "OPTIMIZE(8)", "R6", "off=0x0006"},
        {"an int read from R6/R7 only, level 8", addedPair, "OPTIMIZE(8)", "R6/R7", "off=0x0006"},
        {"an int read from R6/R7 only, level 6", addedPair, "OPTIMIZE(6)", "R6/R7", "off=0x0006"},
        {"an int moved into R2/R3, which the loop updates", loopedPair, "OPTIMIZE(6)", "R2/R3", "off=0x0002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        dir.Write("t.c", c.source);
        Compiled out = Compile(dir, {"t.c", "NOAMAKE", "DEBUG", "CODE", c.level});
        ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
        const std::string listing = dir.Read("t.LST");
        EXPECT_NE(listing.find(std::string(";---- Variable 'a' assigned to Register '") + c.note + "' ----"),
                  std::string::npos)
            << listing;
        const std::vector<std::string> lines = DumpLines(dir.File("t.OBJ"));
        const std::string item = std::string("  seg=0 mtype=DATA ") + c.item + " tidx=0 name=\"A\"";
        EXPECT_NE(std::find(lines.begin(), lines.end(), item), lines.end()) << item;
    }
}

// ---------------------------------------------------------------------------------------------
// The generated-code listing (CODE) against listings written by hand: NAME.lst holds the lines
// between the section's heading (and the two empty lines after it) and the module information; a
// case with controls has NAME.CONTROL.lst, named by its first control's keyword.
// ---------------------------------------------------------------------------------------------
std::vector<std::string> CodeSection(const std::string &listing) {
    std::vector<std::string> lines = Lines(listing, false);
    auto start = std::find(lines.begin(), lines.end(), "ASSEMBLY LISTING OF GENERATED OBJECT CODE");
    auto end = std::find(lines.begin(), lines.end(), "MODULE INFORMATION:   STATIC OVERLAYABLE");
    if (start == lines.end() || end == lines.end() || end - start < 5) {
        ADD_FAILURE() << "no code section in\n" << listing;
        return {};
    }
    // The heading's two empty lines, and the two the module information begins with.
    return std::vector<std::string>(start + 3, end - 2);
}

class CodeListing : public testing::TestWithParam<FixtureCase> {};

TEST_P(CodeListing, MatchesTheExpectedListing) {
    const FixtureCase &c = GetParam();
    testsupport::TempDir dir;
    const std::string base = kFixtures + "/" + c.name;
    dir.Write("t.c", ReadAll(base + ".c"));
    std::vector<std::string> args = {"t.c", "ORDER", "NOAMAKE", "CODE", "PAGELENGTH(500)"};
    std::istringstream controls(c.controls);
    for (std::string control; controls >> control;) args.push_back(control);
    Compiled out = Compile(dir, args);
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    const std::string control = std::string(c.controls).substr(0, std::string(c.controls).find_first_of(" ("));
    EXPECT_EQ(CodeSection(dir.Read("t.LST")),
              Lines(ReadAll(base + (control.empty() ? "" : "." + control) + ".lst"), true));
}

const FixtureCase kListingCases[] = {
    {"code_listing", ""},
    {"endless_loop", ""},
    {"goto_label", ""},
    {"interrupt_saves", ""},
    {"interrupt_saves_level4", ""},
    {"branch_arms", ""},
    {"branch_arms", "OPTIMIZE(7)"},
    {"return_stack", "OPTIMIZE(7)"},
    {"c251_code", "MODSRC PAGELENGTH(9000)"},
    {"c251_code", "MODBIN PAGELENGTH(9000)"},
    {"c251_names", "MODSRC"},
    {"c251_names", "MODBIN"},
    {"c251_far", "MODSRC OMF2"},
    {"c251_far", "MODBIN OMF2"},
    {"c251_store_ptr", "MODSRC LARGE"},
    {"c251_store_ptr", "MODBIN LARGE"},
    {"c251_store_ptr_at", "MODSRC LARGE"},
    {"c251_store_ptr_at", "MODBIN LARGE"},
    {"c251_store_ptr_far", "MODSRC OMF2 HOLD(0,4,0)"},
    {"c251_store_ptr_far", "MODBIN OMF2 HOLD(0,4,0)"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, CodeListing, testing::ValuesIn(kListingCases),
                         [](const testing::TestParamInfo<FixtureCase> &i) {
                             std::string name = i.param.name;
                             const std::string controls = i.param.controls;
                             if (!controls.empty()) name += "_" + controls.substr(0, controls.find_first_of(" ("));
                             return name;
                         });

// The module information counts the functions' code and the jumps at interrupt vectors.
TEST(ModuleInformation, CodeSizeCountsFunctionsAndVectorJumps) {
    struct Case {
        const char *fixture;
        const char *control;
        const char *line;
    };
    const Case cases[] = {
        {"code_listing", "ROM(LARGE)", "   CODE SIZE        =    148    ----"},    // 94H bytes
        {"interrupt", "ROM(LARGE)", "   CODE SIZE        =     11    ----"},       // 8 and an LJMP
        {"interrupt_small", "ROM(SMALL)", "   CODE SIZE        =     10    ----"}, // 8 and an AJMP
    };
    for (const Case &c : cases) {
        testsupport::TempDir dir;
        dir.Write("t.c", ReadAll(kFixtures + "/" + c.fixture + ".c"));
        Compiled out = Compile(dir, {"t.c", "ORDER", "NOAMAKE", c.control});
        ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
        const std::vector<std::string> lines = Lines(dir.Read("t.LST"), false);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.fixture << "\n" << dir.Read("t.LST");
    }
}

TEST(CodeListing, NoCodeSectionWithoutTheControl) {
    testsupport::TempDir dir;
    dir.Write("t.c", ReadAll(kFixtures + "/code_listing.c"));
    Compiled out = Compile(dir, {"t.c", "ORDER", "NOAMAKE"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    EXPECT_EQ(dir.Read("t.LST").find("ASSEMBLY LISTING"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Debug information end to end: compiled with DEBUG and linked, the map's symbol table lists the
// module's scopes, symbols and line numbers (NAME.map: its rows from MODULE to ENDMOD).
// ---------------------------------------------------------------------------------------------
TEST(MapListing, ListsTheFunctionsScopesSymbolsAndLines) {
    testsupport::TempDir dir;
    dir.Write("t.c", ReadAll(kFixtures + "/map_debug.c"));
    Compiled out = Compile(dir, {"t.c", "NOPRINT", "NOAMAKE", "DEBUG", "OBJECTEXTEND"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    testsupport::ToolRun link;
    link.program = FENNIC_BINARY;
    link.args = {"t.OBJ", "TO", "prog", "NODEFAULTLIBRARY", "PAGELENGTH(500)"};
    link.workDir = dir.path();
    link.env = {{"TAMSKTMP", dir.path()}};
    testsupport::ToolResult linked = testsupport::RunTool(link);
    // Warnings only: the start-up module is not linked, so nothing calls main.
    ASSERT_LE(linked.exitCode, 1) << linked.output;
    std::vector<std::string> rows;
    bool inside = false;
    for (std::string line : Lines(dir.Read("prog.M51"), false)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("         MODULE        ") != std::string::npos) inside = true;
        if (inside && !line.empty()) rows.push_back(line);
        if (line.find("         ENDMOD        ") != std::string::npos) break;
    }
    EXPECT_EQ(rows, Lines(ReadAll(kFixtures + "/map_debug.map"), true));
}

// The type index of the first item of the first debug-items record behind record `from`.
uint16_t FirstItemTypeIndex(const std::vector<Record> &records, size_t from) {
    for (size_t i = from; i < records.size(); ++i) {
        if (records[i].type != 0x23) continue;
        const std::vector<uint8_t> &c = records[i].content;
        const size_t at = 1 + 2 + 1 + 2; // kind, segment, memory type, offset
        return c.at(at) == 0x1F ? static_cast<uint16_t>(c.at(at + 1) << 8 | c.at(at + 2)) : c.at(at);
    }
    ADD_FAILURE() << "no debug items behind record " << from;
    return 0;
}

TEST(ObjectDebugLimits, TypesPast4096RememberedAreDescribedAgain) {
    testsupport::TempDir dir;
    // 2048 pointers to arrays of different lengths: an array and a pointer descriptor each fill
    // the 4096 remembered types. A pointer of a type described before still takes its index; a
    // type first described after that gets a new descriptor on every use.
    std::string source;
    for (int n = 1; n <= 2048; ++n) source += "char (*p" + std::to_string(n) + ")[" + std::to_string(n) + "];\n";
    source += "char (*again)[1];\nchar late1[3000];\nchar late2[3000];\n";
    dir.Write("t.c", source);
    Compiled out = Compile(dir, {"t.c", "LARGE", "DEBUG", "OBJECTEXTEND", "NOAMAKE", "NOPRINT", "ORDER"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<std::string> dump = DumpLines(dir.File("t.OBJ"));
    std::vector<std::string> items;
    int arrays = 0;
    for (const std::string &line : dump) {
        if (line.rfind("  ARRAY ", 0) == 0) ++arrays;
        if (line.find(" name=\"again\"") != std::string::npos || line.find(" name=\"late") != std::string::npos ||
            line.find(" name=\"p1\"") != std::string::npos)
            items.push_back(line.substr(line.find("tidx=")));
    }
    EXPECT_EQ(arrays, 2048 + 2);
    // p1: array 32, pointer 33; 4096 descriptors later the late arrays are 4128 and 4129.
    const std::vector<std::string> want = {"tidx=33 name=\"p1\"", "tidx=33 name=\"again\"", "tidx=4128 name=\"late1\"",
                                           "tidx=4129 name=\"late2\""};
    EXPECT_EQ(items, want);
}

// A structure with one member of a 200-character name: member list 7 + 200 bytes, structure 5.
std::string LongMemberStructs(int count, const std::string &prefix) {
    std::string source;
    for (int i = 0; i < count; ++i)
        source += "struct { char m" + std::to_string(1000 + i) + std::string(195, 'x') + "; } " + prefix +
                  std::to_string(i) + ";\n";
    return source;
}

TEST(ObjectDebugLimits, TypeDefinitionsPastTheLimitStartANewRecordAndNumbering) {
    testsupport::TempDir dir;
    const int count = 320;
    dir.Write("t.c", LongMemberStructs(count, "v"));
    Compiled out = Compile(dir, {"t.c", "LARGE", "DEBUG", "OBJECTEXTEND", "NOAMAKE", "NOPRINT", "ORDER"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    std::vector<size_t> typeRecords;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].type == 0x20) typeRecords.push_back(i);
    ASSERT_EQ(typeRecords.size(), 2u);
    // Per structure 212 bytes, 2 more once its member list's index needs the escaped form.
    auto length = [](size_t structs) {
        size_t bytes = 0;
        for (size_t k = 0; k < structs; ++k) bytes += 212 + (0x20 + 2 * k > 0xFF ? 2 : 0);
        return bytes;
    };
    size_t first = 0;
    while (length(first) <= 65023) ++first; // the structure whose descriptors pass 65023
    EXPECT_EQ(records[typeRecords[0]].content.size(), length(first));
    EXPECT_EQ(records[typeRecords[1]].content.size(), length(count - first));
    // Each record's items name the descriptors of the record just before them.
    EXPECT_EQ(FirstItemTypeIndex(records, typeRecords[0]), 0x21);
    EXPECT_EQ(FirstItemTypeIndex(records, typeRecords[1]), 0x21);
}

TEST(ObjectDebugLimits, OneTypeTooLargeForARecordEndsTheRunWithoutAModule) {
    testsupport::TempDir dir;
    std::string members;
    for (int i = 0; i < 330; ++i) members += "  char m" + std::to_string(1000 + i) + std::string(195, 'x') + ";\n";
    dir.Write("t.c", "struct {\n" + members + "} big;\n");
    Compiled out = Compile(dir, {"t.c", "LARGE", "DEBUG", "OBJECTEXTEND", "NOAMAKE", "NOPRINT"});
    EXPECT_EQ(out.result.exitCode, 3);
    EXPECT_NE(out.result.output.find("GENOMF FATAL-ERROR: TYPE-RECORD TOO LARGE (65023)\n"), std::string::npos)
        << out.result.output;
    EXPECT_FALSE(out.exists);
    EXPECT_EQ(dir.List().size(), 1u) << "only the source is left";
}

// ---------------------------------------------------------------------------------------------
// Make information, long names and records split at the content limit.
// ---------------------------------------------------------------------------------------------
struct NameField {
    size_t next; // position after the name
    std::string text;
};

NameField ReadName(const std::vector<uint8_t> &c, size_t at) {
    size_t n = c.at(at);
    return NameField{at + 1 + n, std::string(c.begin() + at + 1, c.begin() + at + 1 + n)};
}

uint32_t Get32(const std::vector<uint8_t> &c, size_t at) {
    return c.at(at) | (c.at(at + 1) << 8) | (c.at(at + 2) << 16) | (uint32_t(c.at(at + 3)) << 24);
}

struct MakeFile {
    uint8_t kind;
    uint32_t time;
    std::string path;
};

std::vector<MakeFile> MakeFiles(const std::vector<uint8_t> &c, std::string *text) {
    EXPECT_EQ(c.at(0), 0xFF);
    NameField invocation = ReadName(c, 1);
    *text = invocation.text;
    std::vector<MakeFile> files;
    for (size_t at = invocation.next; at < c.size();) {
        EXPECT_EQ(c.at(at + 1), 0);
        NameField name = ReadName(c, at + 6);
        files.push_back(MakeFile{c[at], Get32(c, at + 2), name.text});
        at = name.next;
    }
    return files;
}

TEST(ObjectModuleMake, FirstRecordNamesTheInvocationAndTheFilesWithTheirTimes) {
    testsupport::TempDir dir;
    dir.Write("t.h", "#define VALUE 3\n");
    dir.Write("t.c", "#include \"t.h\"\ncode char v = VALUE;\n");
    struct stat st;
    ASSERT_EQ(::stat(dir.File("t.c").c_str(), &st), 0);
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    Compiled out = Compile(dir, {"t.c", "NOPRINT", "ORDER"});
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    ASSERT_GE(records.size(), 3u);
    ASSERT_EQ(records[0].type, 0x70);
    EXPECT_EQ(records[1].type, 0x02);
    std::string text;
    std::vector<MakeFile> files = MakeFiles(records[0].content, &text);
    EXPECT_EQ(text, "tamsk \"t.c\" NOPRINT ORDER");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].kind, 0);
    EXPECT_EQ(files[0].path, dir.path() + "/t.OBJ");
    EXPECT_GE(files[0].time, before);
    EXPECT_LE(files[0].time, after);
    EXPECT_EQ(files[1].kind, 1);
    EXPECT_EQ(files[1].path, dir.path() + "/t.c");
    EXPECT_EQ(files[1].time, static_cast<uint32_t>(st.st_mtime));
    EXPECT_EQ(files[2].kind, 2);
    EXPECT_EQ(files[2].path.substr(files[2].path.size() - 4), "/t.h");
    // With AMAKE the register masks come before the module end: none without functions.
    EXPECT_EQ(records.back().type, 0x04);
}

TEST(ObjectModuleMake, LongInvocationTextUsesTheLongFormCutAt4080) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char c;\n");
    // Two long DEFINE controls and an object name through "./" make the invocation text long.
    std::vector<std::string> args = {"t.c", "NOPRINT"};
    for (int i = 0; i < 2; ++i) args.push_back("DEFINE(N" + std::to_string(i) + "=" + std::string(500, '1') + ")");
    std::string object;
    for (int i = 0; i < 1900; ++i) object += "./";
    args.push_back("OBJECT(" + object + "t.OBJ)");
    Compiled out = Compile(dir, args);
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    const std::vector<uint8_t> &c = records.at(0).content;
    ASSERT_EQ(c.at(1), 0) << "long form";
    size_t length = c.at(2) | (c.at(3) << 8);
    EXPECT_EQ(length, 4080u);
    EXPECT_EQ(std::string(c.begin() + 4, c.begin() + 4 + 17), "tamsk \"t.c\" NOPRI");
}

TEST(ObjectModuleNames, PathsLongerThan255AreCutTo255InTheirLengthByte) {
    testsupport::TempDir dir;
    std::string folder = dir.path();
    while (folder.size() < 300) {
        folder += "/" + std::string(60, 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    std::ofstream(folder + "/t.c") << "char c = 1;\n";
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"t.c", "NOPRINT"};
    run.workDir = folder;
    run.env = {{"TMP", dir.path()}};
    testsupport::ToolResult result = testsupport::RunTool(run);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(ReadAll(folder + "/t.OBJ"), &records));
    std::string text;
    std::vector<MakeFile> files = MakeFiles(records.at(0).content, &text);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, (folder + "/t.OBJ").substr(0, 255));
    EXPECT_EQ(files[1].path, (folder + "/t.c").substr(0, 255));
}

TEST(ObjectModuleLimits, PublicRecordsAreSplitAfterTheEntryThatPassesTheLimit) {
    testsupport::TempDir dir;
    std::string source;
    const int count = 330; // 330 entries of 7 + 200 bytes pass 65023 once
    for (int i = 0; i < count; ++i) source += "xdata char v" + std::to_string(100 + i) + std::string(196, 'x') + ";\n";
    dir.Write("t.c", source);
    Compiled out = Compile(dir, {"t.c", "NOAMAKE", "NOPRINT"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    std::vector<size_t> sizes;
    int entries = 0;
    for (const Record &r : records) {
        if (r.type != 0x17) continue;
        sizes.push_back(r.content.size());
        for (size_t at = 0; at < r.content.size(); at = ReadName(r.content, at + 6).next) ++entries;
    }
    EXPECT_EQ(entries, count);
    ASSERT_EQ(sizes.size(), 2u);
    const size_t entry = 2 + 1 + 2 + 1 + 1 + 200;
    EXPECT_EQ(sizes[0], (65023 / entry + 1) * entry); // closed after passing 65023
    EXPECT_EQ(sizes[0] + sizes[1], count * entry);
}

TEST(ObjectModuleLimits, MakeInformationStopsListingFilesAtTheContentLimit) {
    testsupport::TempDir dir;
    std::string source;
    const int headers = 330; // full paths of 200 characters and more: well past 65023 bytes
    for (int i = 0; i < headers; ++i) {
        std::string name = "h" + std::to_string(1000 + i) + std::string(195, 'x') + ".h";
        dir.Write(name, "\n");
        source += "#include \"" + name + "\"\n";
    }
    dir.Write("t.c", source + "char c;\n");
    Compiled out = Compile(dir, {"t.c", "NOPRINT"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    ASSERT_EQ(records.at(0).type, 0x70);
    std::string text;
    std::vector<MakeFile> files = MakeFiles(records[0].content, &text);
    EXPECT_GT(files.size(), 200u);
    EXPECT_LT(files.size(), headers + 2u);
    EXPECT_LE(records[0].content.size(), 65023u + 7 + 255);
}

TEST(ObjectModuleLimits, ContentPassingTheLimitContinuesInARecordAtTheNextOffset) {
    testsupport::TempDir dir;
    dir.Write("t.c", "code char big[65100] = {7};\n");
    Compiled out = Compile(dir, {"t.c", "NOAMAKE", "NOPRINT"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    std::vector<const Record *> content;
    for (const Record &r : records)
        if (r.type == 0x07) content.push_back(&r);
    ASSERT_EQ(content.size(), 2u);
    // The first record is closed once its content (segment id, offset, data) passes 65023 bytes.
    EXPECT_EQ(content[0]->content.size(), 65024u);
    const size_t firstData = 65024 - 4;
    const std::vector<uint8_t> &second = content[1]->content;
    EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 4),
              (std::vector<uint8_t>{0x01, 0x00, uint8_t(firstData & 0xFF), uint8_t(firstData >> 8)}));
    EXPECT_EQ(second.size() - 4, 65100 - firstData);
    EXPECT_EQ(content[0]->content[4], 7);
}

// The browse records of a macro with `uses` uses besides its definition: the counts of references
// in its 0x64 records.
std::vector<uint32_t> BrowseReferenceCounts(int uses) {
    testsupport::TempDir dir;
    std::string source = "#define v 1\n";
    for (int i = 0; i < uses; ++i) source += "xdata char c" + std::to_string(i) + " = v;\n";
    dir.Write("t.c", source);
    Compiled out = Compile(dir, {"t.c", "NOAMAKE", "NOPRINT", "BROWSE"});
    EXPECT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    std::vector<uint32_t> counts;
    if (!ReadRecords(out.module, &records) || records.empty()) {
        ADD_FAILURE() << "no module";
        return counts;
    }
    EXPECT_EQ(records.back().type, 0x04);
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<uint8_t> &c = records[i].content;
        if (records[i].type != 0x62 || ReadName(c, 4).text != "v") continue;
        EXPECT_EQ(Get32(c, 0), 1u) << "one node";
        const Record &node = records.at(i + 1);
        EXPECT_EQ(node.type, 0x63);
        uint32_t following = Get32(node.content, 8);
        for (uint32_t r = 0; r < following; ++r) {
            const Record &refs = records.at(i + 2 + r);
            EXPECT_EQ(refs.type, 0x64);
            counts.push_back(Get32(refs.content, 0));
            EXPECT_EQ(refs.content.size(), 4 + 16 * counts.back());
        }
    }
    return counts;
}

TEST(ObjectModuleBrowse, ReferencesGoInGroupsOfAHundredWithATrailingGroup) {
    EXPECT_EQ(BrowseReferenceCounts(99), (std::vector<uint32_t>{100, 0}));
    EXPECT_EQ(BrowseReferenceCounts(100), (std::vector<uint32_t>{100, 1}));
    EXPECT_EQ(BrowseReferenceCounts(3), (std::vector<uint32_t>{4}));
}

// A name's browse references as "node kind/reference kind@line" (node kinds: 0x20 tag, 0x80 enum
// constant, 0x100 parameter; reference kinds: 1 use, 2 definition).
std::vector<std::string> BrowseRefsOf(const std::vector<Record> &records, const std::string &name) {
    std::vector<std::string> refs;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].type != 0x62 || ReadName(records[i].content, 4).text != name) continue;
        size_t at = i + 1;
        for (uint32_t node = 0; node < Get32(records[i].content, 0); ++node) {
            const Record &n = records.at(at++);
            const unsigned kind = n.content.at(0) | n.content.at(1) << 8;
            for (uint32_t r = 0; r < Get32(n.content, 8); ++r) {
                const std::vector<uint8_t> &c = records.at(at++).content;
                for (uint32_t e = 0; e < Get32(c, 0); ++e) {
                    const size_t ref = 4 + 16 * e;
                    char text[40];
                    std::snprintf(text, sizeof text, "%#x/%u@%u", kind, c.at(ref) | c.at(ref + 1) << 8,
                                  Get32(c, ref + 4));
                    refs.push_back(text);
                }
            }
        }
    }
    return refs;
}

TEST(ObjectModuleBrowse, ParametersEnumConstantsAndTagsHaveTheirDefinitionsAndUses) {
    testsupport::TempDir dir;
    dir.Write("t.c", "enum color { RED, GREEN = 5,\n"
                     "  BLUE };\n"
                     "int add(int a,\n"
                     "        int b)\n"
                     "{\n"
                     "    return a + b + GREEN;\n"
                     "}\n"
                     "int main(void) { enum color c = BLUE; return add(RED, c); }\n");
    Compiled out = Compile(dir, {"t.c", "NOAMAKE", "NOPRINT", "BROWSE"});
    ASSERT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    const struct {
        const char *name;
        std::vector<std::string> refs;
    } cases[] = {
        {"a", {"0x100/2@3", "0x100/1@6"}},  {"b", {"0x100/2@4", "0x100/1@6"}}, {"GREEN", {"0x80/2@1", "0x80/1@6"}},
        {"BLUE", {"0x80/2@2", "0x80/1@8"}}, {"RED", {"0x80/2@1", "0x80/1@8"}}, {"color", {"0x20/2@1", "0x20/1@8"}},
    };
    for (const auto &c : cases) EXPECT_EQ(BrowseRefsOf(records, c.name), c.refs) << c.name;
}

// ---------------------------------------------------------------------------------------------
// When no module is written, and failures of the object file.
// ---------------------------------------------------------------------------------------------
const char kOldModule[] = "an earlier module";

// The folder holds exactly the given files.
void ExpectFiles(const testsupport::TempDir &dir, std::vector<std::string> names) {
    std::vector<std::string> listed = dir.List();
    std::sort(listed.begin(), listed.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listed, names);
}

TEST(ObjectModuleOutput, NoObjectControlWritesNoFile) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char c = 1;\n");
    Compiled out = Compile(dir, {"t.c", "NOPRINT", "NOOBJECT"});
    EXPECT_EQ(out.result.exitCode, 0) << out.result.output;
    ExpectFiles(dir, {"t.c"});
}

TEST(ObjectModuleOutput, ErrorsLeaveNoModule) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char c = 1;\nint x = ;\n");
    dir.Write("t.OBJ", kOldModule);
    Compiled out = Compile(dir, {"t.c", "NOPRINT"});
    EXPECT_EQ(out.result.exitCode, 2) << out.result.output;
    ExpectFiles(dir, {"t.c"});
}

TEST(ObjectModuleOutput, ReplacesAnEarlierModuleWithTheUsualFileMode) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char c = 1;\n");
    dir.Write("t.OBJ", kOldModule);
    Compiled out = Compile(dir, {"t.c", "NOPRINT"});
    EXPECT_EQ(out.result.exitCode, 0) << out.result.output;
    std::vector<Record> records;
    ASSERT_TRUE(ReadRecords(out.module, &records));
    EXPECT_EQ(records.back().type, 0x04);
    struct stat st;
    ASSERT_EQ(::stat(dir.File("t.OBJ").c_str(), &st), 0);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    ExpectFiles(dir, {"t.c", "t.OBJ"});
}

// A fatal report of the object file names its action, the file and the error, and ends with 3.
void ExpectObjectFatal(const Compiled &out, const std::string &action, const std::string &file,
                       const std::string &error) {
    EXPECT_EQ(out.result.exitCode, 3) << out.result.output;
    EXPECT_NE(out.result.output.find("  ACTION:  " + action + "\n  FILE:    " + file + "\n  ERROR:   " + error),
              std::string::npos)
        << out.result.output;
}

TEST(ObjectModuleFailures, ReadOnlyEarlierModuleIsKept) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char c = 1;\n");
    dir.Write("t.OBJ", kOldModule);
    ASSERT_EQ(::chmod(dir.File("t.OBJ").c_str(), 0444), 0);
    Compiled out = Compile(dir, {"t.c", "NOPRINT"});
    ExpectObjectFatal(out, "CREATING OBJECT-FILE", "t.OBJ", "CAN'T CREATE FILE");
    EXPECT_EQ(out.module, kOldModule);
    ExpectFiles(dir, {"t.c", "t.OBJ"});
}

TEST(ObjectModuleFailures, FolderThatTakesNoNewFile) {
    testsupport::TempDir dir;
    dir.Write("t.c", "char c = 1;\n");
    // As root every ordinary folder is writable; /proc takes no new file from anyone.
    std::string folder = "/proc";
    if (::geteuid() != 0) {
        folder = dir.File("locked");
        ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    }
    Compiled out = Compile(dir, {"t.c", "NOPRINT", "OBJECT(" + folder + "/t.OBJ)"});
    ExpectObjectFatal(out, "CREATING OBJECT-FILE", folder + "/t.OBJ", "CAN'T CREATE FILE");
    if (folder != "/proc") ::chmod(folder.c_str(), 0755);
}

TEST(ObjectModuleFailures, FullDiskKeepsTheEarlierModuleAndLeavesNoPart) {
    testsupport::TempDir dir;
    // 20000 bytes of constants in the module, far more than the file-size limit of 8 KB; the
    // source and the work files stay small.
    dir.Write("t.c", "code char big[20000] = {1};\n");
    dir.Write("t.OBJ", kOldModule);
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = {"t.c", "NOPRINT"};
    run.workDir = dir.path();
    Compiled out;
    out.result = testsupport::RunToolWithFileLimit(run, testsupport::kFullDiskBytes);
    out.module = dir.Read("t.OBJ");
    ExpectObjectFatal(out, "WRITING TO FILE", "t.OBJ", "FILE WRITE-ERROR");
    EXPECT_EQ(out.module, kOldModule);
    ExpectFiles(dir, {"t.c", "t.OBJ"});
}

// A source of many declarations: its listing, preprocessor listing and SRC file each grow far
// beyond the file-size limit of 8 KB.
std::string ManyDeclarations() {
    std::string text;
    for (int i = 0; i < 800; ++i) text += "int variable_with_a_long_name_" + std::to_string(i) + ";\n";
    return text;
}

// Every output of a run that fails on a full disk: the earlier file of that name stays whole and
// no temporary file is left beside it.
struct FullDiskCase {
    const char *output;
    std::vector<std::string> args;
};
void PrintTo(const FullDiskCase &c, std::ostream *os) { *os << c.output; }

class OutputOnFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(OutputOnFullDisk, KeepsTheEarlierFileWhole) {
    const FullDiskCase &c = GetParam();
    testsupport::TempDir dir;
    dir.Write("t.c", ManyDeclarations());
    const std::string earlier = std::string("the earlier ") + c.output + "\n";
    dir.Write(c.output, earlier);
    testsupport::ToolRun run;
    run.program = TAMSK_BINARY;
    run.args = c.args;
    run.workDir = dir.path();
    testsupport::ToolResult result = testsupport::RunToolWithFileLimit(run, testsupport::kFullDiskBytes);
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("  ACTION:  WRITING TO FILE\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("  ERROR:   FILE WRITE-ERROR\nTAMSK TERMINATED."), std::string::npos) << result.output;
    EXPECT_EQ(dir.Read(c.output), earlier);
    ExpectFiles(dir, {"t.c", c.output});
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputOnFullDisk,
                         ::testing::Values(FullDiskCase{"t.LST", {"t.c", "NOOBJECT"}},
                                           FullDiskCase{"t.I", {"t.c", "NOPRINT", "NOOBJECT", "PREPRINT"}},
                                           FullDiskCase{"t.SRC", {"t.c", "NOPRINT", "SRC"}}));

// A fatal error of the source (not of a file) still completes the listing: it ends with the report
// and replaces the earlier listing.
TEST(ObjectModuleFailures, SourceFatalEndsTheListingWithTheReport) {
    testsupport::TempDir dir;
    std::string source = "void f(void) {\n";
    for (int i = 0; i < 120; ++i) source += "    undeclared_" + std::to_string(i) + " = 1;\n";
    dir.Write("t.c", source + "}\n");
    dir.Write("t.LST", "the earlier listing\n");
    Compiled out = Compile(dir, {"t.c"});
    EXPECT_EQ(out.result.exitCode, 3) << out.result.output;
    std::string listing = dir.Read("t.LST");
    const std::string end = "MORE THAN 100 ERRORS IN SOURCE-FILE\nTAMSK TERMINATED.\n";
    ASSERT_GE(listing.size(), end.size());
    EXPECT_EQ(listing.substr(listing.size() - end.size()), end);
    EXPECT_NE(listing.find("undeclared_0"), std::string::npos);
    ExpectFiles(dir, {"t.c", "t.LST"});
}

} // namespace
