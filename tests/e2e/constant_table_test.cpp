// Constant folding against a hand-written table (tests/fixtures/expressions/constants.table).
// tamsk folds each expression as a switch selector, whose SWITCH triple carries the folded constant
// with its column, and once more cast to long. When sdcc, a C compiler for the same 16-bit-int
// target, is installed, it compiles every row as `const long k = (long)(expression);` and its
// stored bytes must give the table's long value, or the value the row names for sdcc where the
// two differ. Each compiler runs once over all rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

struct Row {
    std::string expression;
    std::string type;  // column of the folded constant
    uint32_t constant; // its value as held
    int32_t asLong;    // converted to long
    int32_t sdccValue; // what sdcc stores; asLong unless the row names another
};

std::string Trim(const std::string &s) {
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<Row> ReadTable() {
    std::vector<Row> rows;
    std::ifstream in(std::string(EXPRESSION_FIXTURES) + "/constants.table");
    for (std::string line; std::getline(in, line);) {
        if (Trim(line).empty() || line[0] == '#') continue;
        // Fields are separated by " | ", so that an expression may hold "||".
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            const size_t bar = line.find(" | ", start);
            fields.push_back(Trim(line.substr(start, bar == std::string::npos ? bar : bar - start)));
            if (bar == std::string::npos) break;
            start = bar + 3;
        }
        if (fields.size() < 4) {
            ADD_FAILURE() << "bad table line: " << line;
            continue;
        }
        Row r{fields[0], fields[1], static_cast<uint32_t>(std::stoul(fields[2], nullptr, 16)),
              static_cast<int32_t>(std::stoll(fields[3])), 0};
        r.sdccValue = fields.size() > 4 ? static_cast<int32_t>(std::stoll(fields[4])) : r.asLong;
        rows.push_back(r);
    }
    return rows;
}

struct Folded {
    std::string column;
    uint32_t value;
};

// The constants of the SWITCH triples of a tripdump listing, in order: SWITCH L=x, x a VALUE whose
// L is a CONST leaf.
std::vector<Folded> SwitchConstants(const std::string &dump) {
    static const std::regex line(R"(^\s*([0-9A-F]{4}) (\w+)\s+(\w+)\s*(.*)$)");
    static const std::regex operand(R"(L=([0-9A-F]{4}))");
    struct Triple {
        std::string op, column, rest;
    };
    std::map<std::string, Triple> byIndex;
    std::vector<std::string> switches;
    std::istringstream in(dump);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        byIndex[m[1]] = {m[2], m[3], m[4]};
        if (m[2] == "SWITCH") switches.push_back(m[1]);
    }
    auto follow = [&](const Triple &t) -> const Triple * {
        std::smatch m;
        if (!std::regex_search(t.rest, m, operand)) return nullptr;
        auto it = byIndex.find(m[1]);
        return it == byIndex.end() ? nullptr : &it->second;
    };
    std::vector<Folded> out;
    for (const std::string &index : switches) {
        const Triple *t = follow(byIndex[index]);
        if (t && t->op == "VALUE") t = follow(*t);
        if (t && t->op == "CONST")
            out.push_back({t->column, static_cast<uint32_t>(std::stoul(t->rest, nullptr, 16))});
        else
            out.push_back({"?", 0});
    }
    return out;
}

TEST(ConstantTable, TamskFoldsEachRowToTheListedTypeAndValue) {
    const std::vector<Row> rows = ReadTable();
    ASSERT_FALSE(rows.empty());
    std::string source = "void constants(void) {\n";
    for (const Row &r : rows)
        source += "switch (" + r.expression + ") { }\nswitch ((long)(" + r.expression + ")) { }\n";
    source += "}\n";
    TempDir dir;
    TempDir tmp;
    dir.Write("t.c", source);
    ToolRun run{TRIPKEEP_PATH, {"t.dump", "t.c"}, "", dir.path(), {{"TMP", tmp.path()}}, {}};
    ToolResult result = RunTool(run);
    ASSERT_EQ(result.output.find("*** ERROR"), std::string::npos) << result.output;
    const std::vector<Folded> folded = SwitchConstants(dir.Read("t.dump"));
    ASSERT_EQ(folded.size(), 2 * rows.size()) << dir.Read("t.dump");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        const Folded &own = folded[2 * i], &wide = folded[2 * i + 1];
        EXPECT_EQ(own.column, r.type) << r.expression;
        EXPECT_EQ(own.value, r.constant) << r.expression;
        EXPECT_EQ(wide.column, "LONG") << r.expression;
        EXPECT_EQ(wide.value, static_cast<uint32_t>(r.asLong)) << "(long)(" << r.expression << ")";
    }
}

std::string FindOnPath(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');) {
        const std::string candidate = (d.empty() ? "." : d) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// The four bytes (least significant first) that sdcc's assembler listing gives each `_k<n>:`.
std::map<int, int32_t> StoredLongs(const std::string &assembly) {
    static const std::regex label(R"(^_k(\d+):)");
    static const std::regex byte(R"(#0x([0-9a-fA-F]{2}))");
    std::map<int, int32_t> values;
    std::istringstream in(assembly);
    int pending = -1;
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_search(text, m, label)) {
            pending = std::stoi(m[1]);
            continue;
        }
        if (pending < 0 || text.find(".byte") == std::string::npos) continue;
        uint32_t v = 0;
        int shift = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), byte), end; it != end && shift < 32; ++it) {
            v |= static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16)) << shift;
            shift += 8;
        }
        if (shift == 32) values[pending] = static_cast<int32_t>(v);
        pending = -1;
    }
    return values;
}

TEST(ConstantTable, LongValuesAgreeWithSdcc) {
    const std::string sdcc = FindOnPath("sdcc");
    if (sdcc.empty()) GTEST_SKIP() << "sdcc not installed";
    const std::vector<Row> rows = ReadTable();
    ASSERT_FALSE(rows.empty());
    std::string source;
    for (size_t i = 0; i < rows.size(); ++i)
        source += "const long k" + std::to_string(i) + " = (long)(" + rows[i].expression + ");\n";
    TempDir dir;
    dir.Write("k.c", source);
    ToolRun run{sdcc, {"-mmcs51", "--std-c89", "--fsigned-char", "-c", "k.c"}, "", dir.path(), {}, {}};
    ToolResult result = RunTool(run);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::map<int, int32_t> stored = StoredLongs(dir.Read("k.asm"));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto it = stored.find(static_cast<int>(i));
        ASSERT_NE(it, stored.end()) << "no bytes for " << rows[i].expression;
        EXPECT_EQ(it->second, rows[i].sdccValue) << rows[i].expression;
    }
}

} // namespace
