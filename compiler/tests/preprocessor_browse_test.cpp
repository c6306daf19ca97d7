// The browse data collected while preprocessing (BROWSE control): the source and include files
// with their ids, and the definitions and uses of macros with file and line.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/browse.h"
#include "base/diagnostics.h"
#include "driver/invocation.h"
#include "parser/expanded_reader.h"

#include "base/records.h"
#include "base/work_files.h"
#include "preprocessor/preprocessor.h"

namespace {

namespace fs = std::filesystem;

struct RefWant {
    uint16_t kind;
    uint32_t file;
    uint32_t line;
};

// Line numbers are those of the references expected below.
const char kMainSource[] = "#define TWICE(x) ((x) + (x))\n" // 1
                           "#define N 3\n"                  // 2
                           "int a = N + N;\n"               // 3
                           "#include \"inc.h\"\n"           // 4
                           "#ifdef LIMIT\n"                 // 5
                           "int b = TWICE(LIMIT);\n"        // 6
                           "#endif\n"                       // 7
                           "#if defined(N) && N > 2\n"      // 8
                           "#endif\n"                       // 9
                           "#undef N\n"                     // 10
                           "#if 1\n"                        // 11
                           "#elif TWICE(1)\n"               // 12: not evaluated
                           "#endif\n"                       // 13
                           "#if 0\n"                        // 14
                           "int c = TWICE(1);\n"            // 15: inactive
                           "#if TWICE(2)\n"                 // 16: inactive
                           "#endif\n"                       // 17
                           "#elif LIMIT\n"                  // 18: evaluated
                           "#endif\n";                      // 19

const char kInclude[] = "#define LIMIT 10\n" // 1
                        "int d = LIMIT;\n";  // 2

constexpr uint32_t kMainTime = 1000000000;
constexpr uint32_t kIncludeTime = 1100000000;

class PreprocessorBrowse : public ::testing::Test {
  protected:
    void SetUp() override {
        Opt = OptionSettings{};
        ResetDiagnostics();
        ResetBrowse();
        ResetPreprocessor();
        ResetExpandedReader();
        dir = fs::temp_directory_path() / ("pp_browse_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Write("main.c", kMainSource, kMainTime);
        Write("inc.h", kInclude, kIncludeTime);
        SourceName = Path("main.c");
        std::snprintf(WorkFileNames[WF_EXPANDED], sizeof WorkFileNames[WF_EXPANDED], "%s", Path("work.i").c_str());
        CompilerPath = Path("tamsk"); // no reader plug-in beside it
    }
    void TearDown() override {
        if (ExpandedSourceFile) std::fclose(ExpandedSourceFile);
        ExpandedSourceFile = nullptr;
        ResetBrowse();
        ResetPreprocessor();
        ResetExpandedReader();
        Opt = OptionSettings{};
        fs::remove_all(dir);
    }

    std::string Path(const char *name) const { return (dir / name).string(); }
    void Write(const char *name, const char *text, uint32_t time) const {
        std::ofstream(dir / name) << text;
        struct utimbuf times {
            static_cast<time_t>(time), static_cast<time_t>(time)
        };
        ::utime(Path(name).c_str(), &times);
    }
    static void ExpectMacroRefs(const char *name, const std::vector<RefWant> &want) {
        SCOPED_TRACE(name);
        const BrowseNode *node = FindBrowseNode(name, BK_MACRO, 0);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->count, want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(node->refs[i].kind, want[i].kind);
            EXPECT_EQ(node->refs[i].fileId, want[i].file);
            EXPECT_EQ(node->refs[i].line, want[i].line);
        }
    }

    fs::path dir;
};

TEST_F(PreprocessorBrowse, SourceAndIncludeAreRegisteredInOrderOfOpening) {
    Opt.browse = 1;
    PreprocessPass();
    struct {
        const char *name;
        uint32_t id;
        uint32_t time;
    } want[] = {{"main.c", 1, kMainTime}, {"inc.h", 2, kIncludeTime}};
    const BrowseFile *f = BrowseFiles;
    for (const auto &w : want) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::string(f->fullPath), fs::canonical(dir / w.name).string());
        EXPECT_EQ(f->kind, 1);
        EXPECT_EQ(f->id, w.id);
        EXPECT_EQ(f->timeStamp, w.time);
        f = f->next;
    }
    EXPECT_EQ(f, nullptr);
}

TEST_F(PreprocessorBrowse, MacroDefinitionsAndUsesCarryFileAndLine) {
    Opt.browse = 1;
    PreprocessPass();
    // N is used twice on line 3: one use entry. The defined operator and the expanded N of line
    // 8 are one use too.
    ExpectMacroRefs("N", {{BR_DEFINITION, 1, 2}, {BR_USE, 1, 3}, {BR_USE, 1, 8}, {BR_USE, 1, 10}});
    // Neither the #elif that is not evaluated nor the inactive lines use TWICE.
    ExpectMacroRefs("TWICE", {{BR_DEFINITION, 1, 1}, {BR_USE, 1, 6}});
    // Back in the main source after the include, its id is current again; LIMIT inside the
    // argument of TWICE is a use, and so is the #elif that is evaluated.
    ExpectMacroRefs("LIMIT", {{BR_DEFINITION, 2, 1}, {BR_USE, 2, 2}, {BR_USE, 1, 5}, {BR_USE, 1, 6}, {BR_USE, 1, 18}});
    // Predefined macros and names that are no macros are not recorded.
    EXPECT_EQ(FindBrowseNode("__STDC__", BK_MACRO, 0), nullptr);
    EXPECT_EQ(FindBrowseNode("a", BK_MACRO, 0), nullptr);
}

TEST_F(PreprocessorBrowse, NothingIsRecordedWithoutBrowse) {
    PreprocessPass();
    EXPECT_EQ(BrowseFiles, nullptr);
    for (const BrowseName *bucket : BrowseTable) EXPECT_EQ(bucket, nullptr);
}

TEST_F(PreprocessorBrowse, UnpreprocessedSourceIsRegistered) {
    Opt.browse = 1;
    Opt.noPreprocess = 1;
    PreprocessPass();
    ASSERT_NE(BrowseFiles, nullptr);
    EXPECT_EQ(std::string(BrowseFiles->fullPath), fs::canonical(dir / "main.c").string());
    EXPECT_EQ(BrowseFiles->id, 1u);
    EXPECT_EQ(BrowseFiles->next, nullptr);
}

// The parse pass makes each file named by a line mark the current browse file.
TEST_F(PreprocessorBrowse, ReaderRegistrationMakesTheBrowseFileCurrent) {
    struct {
        uint8_t browse;
        int kind;
        uint32_t current;
    } rows[] = {{1, 1, 2}, {1, 0, 1}, {0, 1, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "browse " << int(row.browse) << " kind " << row.kind);
        ResetBrowse();
        ResetExpandedReader();
        RegisterBrowseFile(Path("main.c").c_str(), 1);
        RegisterBrowseFile(Path("inc.h").c_str(), 1);
        SetBrowseFile(Path("main.c").c_str());
        Opt.browse = row.browse;
        RegisterSourceFile(Path("inc.h").c_str(), row.kind);
        EXPECT_EQ(BrowseCurrentFile, row.current);
    }
}

} // namespace
