// The functions of c251_run.c compiled in both 80C251 modes and run by the test suite's 80C251
// machine from the module's content (omfdump's text of it): each function's segment placed in
// the code space, its data segments in the on-chip data space with their 8-bit direct fixups
// applied, the arguments in the registers the calling convention gives them, and the result
// compared with the same C computed on the host (int 16 bits, char signed). The functions of
// c251_store_run.c alike, its near (EDATA) segments placed in the data space above the stack and
// its far (HDATA) ones in XDATA, each stored generic pointer compared with the value given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "c251_machine.h"
#include "tool_runner.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

constexpr uint16_t kCodeBase = 0x1000;  // the code segments one after the other from here
constexpr uint8_t kDataBase = 0x30;     // the module's DATA segments from here
constexpr unsigned kCodeEnd = 0xFF00;   // below the return address a call pushes (FFFFH)
constexpr unsigned kDataEnd = 0x80;     // up to the SFRs (the machine's stack above)
constexpr uint16_t kXdataBase = 0x0100; // its XDATA and far (HDATA) segments from here
constexpr uint16_t kEdataBase = 0x0200; // its near (EDATA) segments from here, above the stack
constexpr uint8_t kXdataRegion = 0x01;  // the memory type of XDATA, the far segments' region
constexpr unsigned kClassXdata = 0x0001, kClassData = 0x0002, kClassEdata = 0x0007, kClassHdata = 0x0008;
constexpr unsigned kFixupLow8 = 0, kFixupImm16 = 4, kFixupDir8 = 9, kFixupDir16 = 10, kFixupMbyte = 12,
                   kFixupWord0 = 13, kFixupCode16 = 19;

bool IsVariableClass(unsigned cls) {
    return cls == kClassData || cls == kClassXdata || cls == kClassEdata || cls == kClassHdata;
}

// One number written after `key=` in an omfdump line (hex with 0x, else decimal).
unsigned long Field(const std::string &line, const std::string &key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return 0;
    return std::stoul(line.substr(at + key.size() + 2), nullptr, 0);
}

std::string Text(const std::string &line, const std::string &key) {
    const size_t at = line.find(key + "=\"");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find('"', from) - from);
}

// The module loaded into a machine: the address of every public (a function's entry, a DATA
// variable's place).
struct Loaded {
    std::map<std::string, uint16_t> entries;
    std::string fault; // a record the loader does not handle
};

// A function's own DATA segment (?DT?FUNCTION?MODULE: its parameters and locals), which the
// functions, calling none, may share as the linker's overlaying would; else the module's.
bool IsFunctionData(const std::string &line) {
    const std::string name = Text(line, "name");
    return name.rfind("?DT?", 0) == 0 && name.find('?', 4) != std::string::npos;
}

Loaded Load(const std::string &dump, c251::Machine &m) {
    Loaded out;
    std::vector<unsigned> classes(1);
    std::vector<uint16_t> bases(1);
    // The module's DATA segments from kDataBase, every function's own at one place after them.
    unsigned moduleData = 0, functionData = 0;
    std::istringstream scan(dump);
    for (std::string line; std::getline(scan, line);) {
        if (line.find("X2SEGDEF") == std::string::npos || Field(line, "class") != kClassData) continue;
        const unsigned size = static_cast<unsigned>(Field(line, "size"));
        if (IsFunctionData(line))
            functionData = std::max(functionData, size);
        else
            moduleData += size;
    }
    if (kDataBase + moduleData + functionData > kDataEnd) out.fault = "DATA beyond the direct addresses";
    uint8_t nextData = kDataBase;
    const auto functionBase = static_cast<uint8_t>(kDataBase + moduleData);
    uint16_t nextXdata = kXdataBase, nextEdata = kEdataBase;
    unsigned nextCode = kCodeBase;
    std::istringstream in(dump);
    std::vector<uint8_t> content;
    unsigned contentSeg = 0, contentOff = 0; // the content's segment and offset in it
    bool inPublics = false;
    auto flush = [&] {
        if (contentSeg) m.LoadCode(static_cast<uint16_t>(bases[contentSeg] + contentOff), content);
        contentSeg = 0;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.find("X2SEGDEF") != std::string::npos) {
            const unsigned cls = static_cast<unsigned>(Field(line, "class")),
                           size = static_cast<unsigned>(Field(line, "size"));
            classes.push_back(cls);
            if (cls == kClassData && IsFunctionData(line)) {
                bases.push_back(functionBase);
            } else if (cls == kClassData) {
                bases.push_back(nextData);
                nextData = static_cast<uint8_t>(nextData + size);
            } else if (cls == kClassXdata || cls == kClassHdata) {
                bases.push_back(nextXdata);
                nextXdata = static_cast<uint16_t>(nextXdata + size);
            } else if (cls == kClassEdata) {
                bases.push_back(nextEdata);
                nextEdata = static_cast<uint16_t>(nextEdata + size);
            } else {
                if (nextCode + size > kCodeEnd) out.fault = "code beyond 64K: " + line;
                bases.push_back(static_cast<uint16_t>(nextCode));
                nextCode += size;
            }
            continue;
        }
        if (line.rfind("  seg=", 0) == 0 && inPublics) {
            const unsigned seg = static_cast<unsigned>(Field(line, "seg"));
            out.entries[Text(line, "name")] = static_cast<uint16_t>(bases.at(seg) + Field(line, "off"));
            continue;
        }
        inPublics = line.find("X2PUBDEFS") != std::string::npos;
        if (line.find("X2CONTENT") != std::string::npos) {
            flush();
            contentSeg = static_cast<unsigned>(Field(line, "seg"));
            const std::string hex = line.substr(line.find("data=") + 5);
            content.clear();
            for (size_t k = 0; k + 1 < hex.size(); k += 2)
                content.push_back(static_cast<uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
            contentOff = static_cast<unsigned>(Field(line, "off"));
            continue;
        }
        if (line.find("loc=") != std::string::npos) {
            const unsigned target = static_cast<unsigned>(Field(line, "id"));
            const bool segment = line.find("ref=SEGMENT") != std::string::npos;
            const unsigned long fix = Field(line, "fix"), loc = Field(line, "loc");
            const uint16_t address = static_cast<uint16_t>(segment ? bases.at(target) + Field(line, "value") : 0);
            const bool variable = segment && IsVariableClass(classes.at(target));
            if (segment && fix == kFixupDir8 && classes.at(target) == kClassData) {
                content.at(loc) = static_cast<uint8_t>(address);
            } else if (variable && fix == kFixupLow8) { // #LOW var
                content.at(loc) = static_cast<uint8_t>(address);
            } else if (variable && fix == kFixupWord0) { // #WORD0 var, high byte first
                content.at(loc) = static_cast<uint8_t>(address >> 8);
                content.at(loc + 1) = static_cast<uint8_t>(address);
            } else if (segment && fix == kFixupDir16 && classes.at(target) == kClassEdata) {
                content.at(loc) = static_cast<uint8_t>(address >> 8); // high byte first
                content.at(loc + 1) = static_cast<uint8_t>(address);
            } else if (segment && fix == kFixupMbyte && classes.at(target) == kClassHdata) {
                content.at(loc) = kXdataRegion;
            } else if (segment && fix == kFixupCode16 && !variable) { // a call or jump into common code
                content.at(loc) = static_cast<uint8_t>(address >> 8);
                content.at(loc + 1) = static_cast<uint8_t>(address);
            } else if (segment && fix == kFixupImm16 && classes.at(target) == kClassXdata) {
                content.at(loc) = static_cast<uint8_t>(address >> 8); // high byte first
                content.at(loc + 1) = static_cast<uint8_t>(address);
            } else {
                out.fault = "fixup: " + line;
            }
        }
    }
    flush();
    return out;
}

// The argument and result registers of the calling convention; IntGlobal: the second input in
// the int variables g and ug; Xdata: the input in the XDATA variables xi and xl, the second in
// the first argument register pair; Pointer: the input written at a variable, whose address is passed
// as a generic pointer (R1 the memory type, 00H for the on-chip data, WR2 the address); Chain: the
// same, with a generic pointer at `link` in the variable that points at the input; XdataStore: the
// argument (an int in WR6, a long in DR4) stored through xwp or xlp, which point at the XDATA
// arrays xiw and xlw.
enum class Sig { IntInt, Int, Char, Long, IntChar, IntGlobal, Pointer, Xdata, Chain, XdataStore };
enum class Ret { Int, Char, Long };

struct RunCase {
    const char *function;
    Sig sig;
    Ret ret;
    std::function<int32_t(int32_t, int32_t)> host;
    const char *pointee = nullptr; // Pointer, Chain: the variable pointed at
    uint16_t at = 0;               // and where in it the input lies
    int readBack = -1;             // the result read from the variable at this offset, not returned
    uint16_t link = 0;             // Chain: where the generic pointer to the input lies
};

int32_t I(int32_t v) { return static_cast<int16_t>(v); }
int32_t U(int32_t v) { return static_cast<uint16_t>(v); }
int32_t L(long long v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); } // wrapped to 32 bits

const RunCase kCases[] = {
    {"add", Sig::IntInt, Ret::Int, [](int32_t a, int32_t b) { return I(a + b); }},
    {"sub", Sig::IntInt, Ret::Int, [](int32_t a, int32_t b) { return I(a - b); }},
    {"ors", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(U(a) | 0x1234); }},
    {"lt", Sig::IntInt, Ret::Char, [](int32_t a, int32_t b) { return I(a) < I(b) ? 1 : 2; }},
    {"ult", Sig::IntInt, Ret::Char, [](int32_t a, int32_t b) { return U(a) < U(b) ? 5 : 6; }},
    {"widen", Sig::Int, Ret::Long, [](int32_t a, int32_t) { return I(a); }},
    {"cwiden", Sig::Char, Ret::Long, [](int32_t a, int32_t) { return static_cast<int8_t>(a); }},
    {"cw", Sig::Char, Ret::Int, [](int32_t a, int32_t) { return static_cast<int8_t>(a); }},
    {"shl3", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(U(a) << 3); }},
    {"shr9", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(U(a) >> 9); }},
    {"sar8", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(a) >> 8; }},
    {"shl8", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(U(a) << 8); }},
    {"neg", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(-a); }},
    {"cpl", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(~a); }},
    {"addk", Sig::Long, Ret::Long,
     [](int32_t a, int32_t) { return static_cast<int32_t>(static_cast<uint32_t>(a) + 0x12345u); }},
    {"subk", Sig::Long, Ret::Long,
     [](int32_t a, int32_t) { return static_cast<int32_t>(static_cast<uint32_t>(a) - 16u); }},
    {"zl", Sig::Long, Ret::Char, [](int32_t a, int32_t) { return a == 0 ? 1 : 2; }},
    {"ze", Sig::Int, Ret::Char, [](int32_t a, int32_t) { return I(a) == 0 ? 3 : 4; }},
    {"zk", Sig::Int, Ret::Char, [](int32_t a, int32_t) { return I(a) != 200 ? 5 : 6; }},
    {"gsub", Sig::IntGlobal, Ret::Int, [](int32_t a, int32_t g) { return I(g - a); }},
    {"subg", Sig::IntGlobal, Ret::Int, [](int32_t a, int32_t g) { return I(a - g); }},
    {"ugsub", Sig::IntGlobal, Ret::Int, [](int32_t a, int32_t g) { return I(U(g) - U(a)); }},
    {"addg", Sig::IntGlobal, Ret::Int, [](int32_t a, int32_t g) { return I(a + g); }},
    {"ltg", Sig::IntGlobal, Ret::Char, [](int32_t a, int32_t g) { return I(a) < I(g) ? 1 : 2; }},
    {"ultg", Sig::IntGlobal, Ret::Char, [](int32_t a, int32_t g) { return U(a) >= U(g) ? 3 : 4; }},
    {"derefi", Sig::Pointer, Ret::Int, [](int32_t a, int32_t) { return I(a); }, "g"},
    {"derefl", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return a; }, "gl"},
    {"lidx", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return a; }, "la", 4},
    {"lxi", Sig::Xdata, Ret::Int, [](int32_t a, int32_t) { return I(a); }},
    {"lxl", Sig::Xdata, Ret::Long, [](int32_t a, int32_t) { return a; }},
    {"axi", Sig::Xdata, Ret::Int, [](int32_t a, int32_t b) { return I(a + b); }},
    {"shl6", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(U(a) << 6); }},
    {"sarn", Sig::IntChar, Ret::Int, [](int32_t a, int32_t n) { return I(a) >> (n & 0xFF); }},
    {"shr13", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(U(a) >> 13); }},
    {"sar11", Sig::Int, Ret::Int, [](int32_t a, int32_t) { return I(a) >> 11; }},
    // struct rec: c at 0, i at 1, l at 3, q at 7, w at 10, m at 12.
    {"memi", Sig::Pointer, Ret::Int, [](int32_t a, int32_t) { return I(a); }, "gr", 1},
    {"meml", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return a; }, "gr", 3},
    {"memq", Sig::Chain, Ret::Int, [](int32_t a, int32_t) { return I(a); }, "gr", 10, -1, 7},
    {"addw", Sig::Pointer, Ret::Int, [](int32_t a, int32_t) { return I(a + 300); }, "gr", 1, 1},
    {"movl", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return a; }, "gr", 3, 12},
    {"movw", Sig::Pointer, Ret::Int, [](int32_t a, int32_t) { return I(a - 7); }, "gr", 1, 10},
    {"twice", Sig::Pointer, Ret::Int, [](int32_t a, int32_t) { return I(2 * a); }, "gr", 1},
    {"lpost", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return a; }, "gl"},
    {"lpost", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return L(a + 1LL); }, "gl", 0, 0},
    {"lpre", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return L(a - 1LL); }, "gl"},
    {"lpre", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return L(a - 1LL); }, "gl", 0, 0},
    {"gpre", Sig::Long, Ret::Long, [](int32_t a, int32_t) { return L(a + 1LL); }},
    {"mpost", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return a; }, "gr", 3},
    {"mpost", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return L(a - 1LL); }, "gr", 3, 3},
    {"xpost", Sig::Xdata, Ret::Long, [](int32_t a, int32_t) { return a; }},
    {"mpre4", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return L(a - 4LL); }, "gr", 3},
    {"mpre4", Sig::Pointer, Ret::Long, [](int32_t a, int32_t) { return L(a - 4LL); }, "gr", 3, 3},
    {"andk", Sig::Long, Ret::Long, [](int32_t a, int32_t) { return a & 0xFF00FF; }},
    {"ork", Sig::Long, Ret::Long, [](int32_t a, int32_t) { return a | 0x10000; }},
    {"xork", Sig::Long, Ret::Long, [](int32_t a, int32_t) { return L(static_cast<uint32_t>(a) ^ 0x8000FFFFu); }},
    {"ksub", Sig::Long, Ret::Long, [](int32_t a, int32_t) { return L(100LL - a); }},
    {"ltk", Sig::Long, Ret::Char, [](int32_t a, int32_t) { return a < 1000 ? 1 : 2; }},
    {"eqk", Sig::Long, Ret::Char, [](int32_t a, int32_t) { return static_cast<uint32_t>(a) == 0x12345u ? 3 : 4; }},
    {"gez", Sig::Long, Ret::Char, [](int32_t a, int32_t) { return a >= 0 ? 5 : 6; }},
    {"nzl", Sig::Long, Ret::Char, [](int32_t a, int32_t) { return a != 0 ? 7 : 8; }},
    // The steps stay inside ia[4]: ia[0..3] = 100, 7, -5, 40 as the functions set them.
    {"ipost", Sig::Char, Ret::Int, [](int32_t a, int32_t) { return (a & 1) ? 7 - 5 - 5 : 100 + 7 + 7; }},
    {"sxw", Sig::XdataStore, Ret::Int, [](int32_t a, int32_t) { return I(a); }},
    {"sxl", Sig::XdataStore, Ret::Long, [](int32_t a, int32_t) { return a; }},
};

const int32_t kWords[] = {0, 1, -1, 5, 200, -300, 0x1234, 0x7FFF, -32768, 0x00FF};
const int32_t kLongs[] = {0, 1, -1, 16, 0xFFFF, 0x10000, 0x12345678, -16, 0x7FFFFFFF, -0x12345, 999, 1000, 0x12345};
const int32_t kCounts[] = {0, 1, 3, 8, 15};

std::string ModuleDump(const char *mode, const char *level, const char *fixture = "c251_run.c",
                       const std::vector<std::string> &controls = {}) {
    TempDir dir;
    dir.Write("t.c", ReadFile(std::string(OBJECT_FIXTURES) + "/" + fixture));
    ToolRun compile;
    compile.program = TAMSK_BINARY;
    compile.args = {"t.c", mode, "NOPRINT"};
    compile.args.insert(compile.args.end(), controls.begin(), controls.end());
    if (*level) compile.args.push_back(level);
    compile.workDir = dir.path();
    const ToolResult compiled = RunTool(compile);
    EXPECT_EQ(compiled.exitCode, 0) << compiled.output;
    ToolRun dump;
    dump.program = OMFDUMP_BINARY;
    dump.args = {"t.OBJ"};
    dump.workDir = dir.path();
    const ToolResult dumped = RunTool(dump);
    EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
    return dumped.output;
}

// A mode and an OPTIMIZE level ("" the default) the module is compiled at (the functions after
// the fixture's own OPTIMIZE pragma keep theirs).
using ModeLevel = std::tuple<const char *, const char *>;
class C251Run : public testing::TestWithParam<ModeLevel> {};

TEST_P(C251Run, FunctionsComputeWhatTheirCDoes) {
    const auto [mode, level] = GetParam();
    const bool binary = std::string(mode) == "MODBIN";
    const std::string dump = ModuleDump(mode, level);
    for (const RunCase &c : kCases) {
        SCOPED_TRACE(c.function);
        std::vector<std::pair<int32_t, int32_t>> inputs;
        const bool addressed = c.sig == Sig::Pointer || c.sig == Sig::Xdata || c.sig == Sig::XdataStore;
        if (c.sig == Sig::Long || (addressed && c.ret == Ret::Long)) {
            for (int32_t a : kLongs) inputs.push_back({a, 0});
        } else if (c.sig == Sig::IntInt || c.sig == Sig::IntGlobal || c.sig == Sig::Xdata) {
            for (int32_t a : kWords)
                for (int32_t b : {0, 1, -1, 200, 0x1234, -32768}) inputs.push_back({a, b});
        } else if (c.sig == Sig::IntChar) {
            for (int32_t a : kWords)
                for (int32_t n : kCounts) inputs.push_back({a, n});
        } else {
            for (int32_t a : kWords) inputs.push_back({a, 0});
        }
        for (const auto &[a, b] : inputs) {
            c251::Machine m(binary);
            const Loaded loaded = Load(dump, m);
            ASSERT_EQ(loaded.fault, "");
            ASSERT_EQ(loaded.entries.count(c.function), 1u);
            switch (c.sig) {
            case Sig::IntInt:
                m.SetWr(6, static_cast<uint16_t>(a));
                m.SetWr(4, static_cast<uint16_t>(b));
                break;
            case Sig::Int: m.SetWr(6, static_cast<uint16_t>(a)); break;
            case Sig::Char: m.R(7) = static_cast<uint8_t>(a); break;
            case Sig::Long: m.SetDr(4, static_cast<uint32_t>(a)); break;
            case Sig::IntChar:
                m.SetWr(6, static_cast<uint16_t>(a));
                m.R(5) = static_cast<uint8_t>(b);
                break;
            case Sig::Pointer:
            case Sig::Chain: {
                ASSERT_EQ(loaded.entries.count(c.pointee), 1u) << c.pointee;
                const uint16_t base = loaded.entries.at(c.pointee);
                const int bytes = c.ret == Ret::Long ? 4 : 2;
                for (int k = 0; k < bytes; ++k) // high byte first
                    m.Data(static_cast<uint16_t>(base + c.at + k)) = static_cast<uint8_t>(a >> (8 * (bytes - 1 - k)));
                if (c.sig == Sig::Chain) { // memory type 00H, then the address, high byte first
                    const uint16_t input = static_cast<uint16_t>(base + c.at);
                    m.Data(static_cast<uint16_t>(base + c.link)) = 0;
                    m.Data(static_cast<uint16_t>(base + c.link + 1)) = static_cast<uint8_t>(input >> 8);
                    m.Data(static_cast<uint16_t>(base + c.link + 2)) = static_cast<uint8_t>(input);
                }
                m.R(1) = 0;
                m.SetWr(2, base);
                break;
            }
            case Sig::Xdata: {
                // xi holds the input's low word, xl all of it; the second input is the argument.
                for (const char *name : {"xi", "xl"}) ASSERT_EQ(loaded.entries.count(name), 1u) << name;
                const uint16_t xi = loaded.entries.at("xi"), xl = loaded.entries.at("xl");
                m.XData(xi) = static_cast<uint8_t>(a >> 8);
                m.XData(static_cast<uint16_t>(xi + 1)) = static_cast<uint8_t>(a);
                for (int k = 0; k < 4; ++k)
                    m.XData(static_cast<uint16_t>(xl + k)) = static_cast<uint8_t>(a >> (8 * (3 - k)));
                m.SetWr(6, static_cast<uint16_t>(b));
                break;
            }
            case Sig::XdataStore:
                for (const char *name : {"xwp", "xlp", "xiw", "xlw"}) ASSERT_EQ(loaded.entries.count(name), 1u) << name;
                for (const auto &[pointer, array] : {std::pair{"xwp", "xiw"}, std::pair{"xlp", "xlw"}}) {
                    const uint16_t target = loaded.entries.at(array), at = loaded.entries.at(pointer);
                    m.Data(at) = static_cast<uint8_t>(target >> 8); // high byte first
                    m.Data(static_cast<uint16_t>(at + 1)) = static_cast<uint8_t>(target);
                }
                if (c.ret == Ret::Long)
                    m.SetDr(4, static_cast<uint32_t>(a));
                else
                    m.SetWr(6, static_cast<uint16_t>(a));
                break;
            case Sig::IntGlobal:
                m.SetWr(6, static_cast<uint16_t>(a));
                for (const char *name : {"g", "ug"}) {
                    ASSERT_EQ(loaded.entries.count(name), 1u) << name;
                    m.Data(loaded.entries.at(name)) = static_cast<uint8_t>(b >> 8); // high byte first
                    m.Data(static_cast<uint16_t>(loaded.entries.at(name) + 1)) = static_cast<uint8_t>(b);
                }
                break;
            }
            try {
                m.Call(loaded.entries.at(c.function));
            } catch (const c251::Unmodelled &e) {
                FAIL() << e.what();
            }
            int32_t got = c.ret == Ret::Int ? I(m.Wr(6)) : c.ret == Ret::Char ? m.R(7) : static_cast<int32_t>(m.Dr(4));
            if (c.readBack >= 0) {
                const uint16_t from = static_cast<uint16_t>(loaded.entries.at(c.pointee) + c.readBack);
                const int bytes = c.ret == Ret::Long ? 4 : 2;
                uint32_t v = 0;
                for (int k = 0; k < bytes; ++k) v = v << 8 | m.Data(static_cast<uint16_t>(from + k));
                got = c.ret == Ret::Long ? static_cast<int32_t>(v) : I(static_cast<int32_t>(v));
            }
            EXPECT_EQ(got, c.host(a, b)) << "arguments " << a << ", " << b;
        }
    }
}

const auto kModesAndLevels = testing::Combine(testing::Values("MODBIN", "MODSRC"),
                                              testing::Values("OPTIMIZE(0)", "OPTIMIZE(3)", "", "OPTIMIZE(11)"));

std::string ModeLevelName(const testing::TestParamInfo<ModeLevel> &i) {
    std::string level = std::get<1>(i.param);
    for (const char *drop : {"OPTIMIZE(", ")"})
        if (level.find(drop) != std::string::npos) level.erase(level.find(drop), strlen(drop));
    return std::string(std::get<0>(i.param)) + "_" + (level.empty() ? "default" : "level" + level);
}

INSTANTIATE_TEST_SUITE_P(Modes, C251Run, kModesAndLevels, ModeLevelName);

// c251_store_run.c: a generic pointer (memory type, then the address word, high byte first)
// stored by the 80C251 forms through a generic pointer and into near and far variables. Each case
// names the variable that must hold the value afterwards and where in it; Through: the value is
// in gv and the function is handed a pointer to the target's variable (memory type 00H, the
// on-chip data space), else the value comes in R1:WR2.
struct StoreCase {
    const char *function;
    const char *target;
    uint16_t at;
    bool through;
    bool returnsValue;             // the stored value also returned in R1:WR2
    const char *pointer = nullptr; // a pointer variable the function stores through, set to the target
};

const StoreCase kStoreCases[] = {
    {"putp", "np", 0, true, false},    {"putm", "gk", 1, true, false},   {"nearput", "np", 0, false, false},
    {"farput", "fp", 0, false, false}, {"farret", "fp", 0, false, true}, {"xput", "xpa", 0, false, false, "xpp"},
};

constexpr uint8_t kUntouched = 0x5A; // a target's bytes, and the member's before it, ahead of the store

class C251StoreRun : public testing::TestWithParam<ModeLevel> {};

TEST_P(C251StoreRun, GenericPointersLandWhereTheirStoreSays) {
    const auto [mode, level] = GetParam();
    const std::string dump = ModuleDump(mode, level, "c251_store_run.c", {"OMF2", "HOLD(0,4,0)"});
    const struct {
        uint8_t type;
        uint16_t address;
    } values[] = {{0x00, 0x0000}, {0x01, 0x1234}, {0xFE, 0x00FF}, {0xFF, 0xFFFF}, {0x00, 0x8001}};
    for (const StoreCase &c : kStoreCases) {
        SCOPED_TRACE(c.function);
        for (const auto &v : values) {
            c251::Machine m(std::string(mode) == "MODBIN");
            const Loaded loaded = Load(dump, m);
            ASSERT_EQ(loaded.fault, "");
            for (const char *name : {c.function, c.target, "gv"}) ASSERT_EQ(loaded.entries.count(name), 1u) << name;
            // The far variable and the XDATA array lie in XDATA.
            const bool far = std::string(c.target) == "fp" || std::string(c.target) == "xpa";
            auto target = [&](int k) -> uint8_t & {
                const uint16_t at = static_cast<uint16_t>(loaded.entries.at(c.target) + c.at + k);
                return far ? m.XData(at) : m.Data(at);
            };
            for (int k = c.at > 0 ? -1 : 0; k < 3; ++k) target(k) = kUntouched;
            const uint8_t bytes[3] = {v.type, static_cast<uint8_t>(v.address >> 8), static_cast<uint8_t>(v.address)};
            if (c.through) {
                const uint16_t gv = loaded.entries.at("gv");
                for (int k = 0; k < 3; ++k) m.Data(static_cast<uint16_t>(gv + k)) = bytes[k];
                m.R(1) = 0;
                m.SetWr(2, loaded.entries.at(c.target));
            } else {
                m.R(1) = v.type;
                m.SetWr(2, v.address);
            }
            if (c.pointer) {
                ASSERT_EQ(loaded.entries.count(c.pointer), 1u) << c.pointer;
                const uint16_t to = loaded.entries.at(c.target), at = loaded.entries.at(c.pointer);
                m.Data(at) = static_cast<uint8_t>(to >> 8); // high byte first
                m.Data(static_cast<uint16_t>(at + 1)) = static_cast<uint8_t>(to);
            }
            // The bytes just before and after the target, as they were before the call.
            const uint8_t before = c.at > 0 ? target(-1) : 0, after = target(3);
            try {
                m.Call(loaded.entries.at(c.function));
            } catch (const c251::Unmodelled &e) {
                FAIL() << e.what();
            }
            const std::string value = "value " + std::to_string(v.type) + ":" + std::to_string(v.address);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(target(k), bytes[k]) << value << ", byte " << k;
            if (c.at > 0) {
                EXPECT_EQ(target(-1), before) << value << ", the byte before";
            }
            EXPECT_EQ(target(3), after) << value << ", the byte after";
            if (c.returnsValue) {
                EXPECT_EQ(m.R(1), v.type) << value;
                EXPECT_EQ(m.Wr(2), v.address) << value;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, C251StoreRun, kModesAndLevels, ModeLevelName);

} // namespace
