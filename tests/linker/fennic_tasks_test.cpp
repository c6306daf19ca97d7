// Real-time kernel programs, end to end: a program module with task functions (task records) and a
// kernel module with template segments, made by omfmake from the descriptions below and linked by
// fennic (and a program whose task functions tamsk compiles); the task table of the map, the template
// segments as sized or copied, the tables in the absolute module, and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "absolute_image.h"
#include "driver/main_program.h"
#include "kernel/tasks.h"
#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

struct Task {
    int number, priority, bank;
};

// MAIN: one code segment ?PR?T<n>?MAIN (?PR?T<n>X?MAIN for a number given again) and one task record
// per task (segment `segOverride` instead of the task's own when it is not negative).
std::string Program(const std::vector<Task> &tasks, int segOverride = -1) {
    std::string t = "MODHDR name=\"MAIN\" trn=0xFE model=1\nSEGDEFS.W\n";
    std::vector<int> seen;
    for (size_t i = 0; i < tasks.size(); ++i) {
        bool again = std::find(seen.begin(), seen.end(), tasks[i].number) != seen.end();
        seen.push_back(tasks[i].number);
        t += "  id=" + std::to_string(i + 1) + " type=0x00 reloc=UNIT size=4 name=\"?PR?T" +
             std::to_string(tasks[i].number) + (again ? "X" : "") + "?MAIN\"\n";
    }
    for (size_t i = 0; i < tasks.size(); ++i)
        t += "TASK.W seg=" + std::to_string(segOverride >= 0 ? segOverride : int(i + 1)) +
             " entry=0 task=" + std::to_string(tasks[i].number) + " prio=" + std::to_string(tasks[i].priority) +
             " bank=" + std::to_string(tasks[i].bank) + "\n";
    return t + "MODEND name=\"MAIN\" banks=1\n";
}

// The kernel's template segments (DATA, 2 bytes each unless given).
std::string Kernel(const std::vector<std::string> &templates) {
    std::string t = "MODHDR name=\"KERNEL\" trn=0xFD model=0\nSEGDEFS.W\n";
    for (size_t i = 0; i < templates.size(); ++i)
        t += "  id=" + std::to_string(i + 1) + " type=0x02 reloc=UNIT size=2 name=\"" + templates[i] + "\"\n";
    return t + "MODEND name=\"KERNEL\" banks=1\n";
}

struct KernelCase {
    const char *name;
    std::vector<Task> tasks;
    int segOverride;
    std::vector<std::string> templates;
    std::vector<std::string> controls;
    int exitCode;
    std::vector<std::string> present; // in the map, or on the console after a fatal error
};
void PrintTo(const KernelCase &c, std::ostream *os) { *os << c.name; }

class KernelPrograms : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelPrograms, TaskTablesAndMessages) {
    const KernelCase &c = GetParam();
    TempDir dir;
    dir.Write("main.desc", Program(c.tasks, c.segOverride));
    dir.Write("kernel.desc", Kernel(c.templates));
    for (const char *m : {"main", "kernel"}) {
        ToolResult r =
            RunTool(ToolRun{OMFMAKE_PATH, {std::string(m) + ".desc", std::string(m) + ".obj"}, "", dir.path(), {}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::vector<std::string> args{"main.obj,kernel.obj", "TO",        "prog",
                                  "NODEFAULTLIBRARY",    "NOOVERLAY", "PAGELENGTH(1000)"};
    args.insert(args.end(), c.controls.begin(), c.controls.end());
    ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir.path(), {}, {}});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    std::string shown = dir.Exists("prog.M51") ? dir.Read("prog.M51") : r.output;
    for (size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at)) shown.erase(at, 1);
    for (const std::string &text : c.present)
        EXPECT_NE(shown.find(text), std::string::npos) << "missing: " << text << "\n" << shown;
}

const std::string kHead = "TASK TABLE OF MODULE:  prog (MAIN)\n\n"
                          "TASKID   PRIORITY   REG-BANK   SEGMENT NAME\n"
                          "-------------------------------------------\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelPrograms,
    ::testing::Values(
        KernelCase{"FullKernelTasksAtTheLimits",
                   {{255, 2, 0}, {0, 0, 0}, {3, 3, 1}},
                   -1,
                   {},
                   {"RONDO"},
                   0,
                   {kHead + "0        0          0          ?PR?T0?MAIN\n"
                            "3        3          1          ?PR?T3?MAIN\n"
                            "255      2          0          ?PR?T255?MAIN\n\n\n\n"}},
        KernelCase{
            "SmallKernelWithoutPriorities",
            {{0, 0, 0}, {15, 0, 0}},
            -1,
            {},
            {"RONDOTINY"},
            0,
            {kHead + "0        0          0          ?PR?T0?MAIN\n15       0          0          ?PR?T15?MAIN\n"}},
        KernelCase{"SmallKernelLimits",
                   {{1, 1, 0}, {16, 0, 0}},
                   -1,
                   {},
                   {"RONDOTINY"},
                   2,
                   {"*** ERROR L131: ILLEGAL PRIORITY FOR TASK\n    TASK:    ?PR?T1?MAIN\n    TASKID:  1\n",
                    "*** ERROR L132: ILLEGAL TASKID: RONDO TINY SUPPORTS ONLY 16 TASKS\n    TASK:    ?PR?T16?MAIN\n"
                    "    TASKID:  16\n"}},
        KernelCase{"FullKernelPriorityAndBankRules",
                   {{1, 3, 0}, {2, 2, 1}, {4, 4, 2}},
                   -1,
                   {},
                   {"RONDO"},
                   2,
                   {"*** ERROR L126: TASK WITH PRIORITY 3 CANNOT WORK WITH REGISTERBANK 0\n    TASK:    ?PR?T1?MAIN\n",
                    "*** ERROR L127: TASK REQUIRES REGISTERBANK 0\n    TASK:    ?PR?T2?MAIN\n    TASKID:  2\n",
                    "*** ERROR L131: ILLEGAL PRIORITY FOR TASK\n    TASK:    ?PR?T4?MAIN\n    TASKID:  4\n"}},
        KernelCase{"TaskNumberUsedTwice",
                   {{5, 0, 0}, {5, 1, 0}},
                   -1,
                   {},
                   {"RONDO"},
                   2,
                   {"*** ERROR L125: DUPLICATE TASK NUMBER\n    TASK1:   ?PR?T5?MAIN\n    TASK2:   ?PR?T5X?MAIN\n"
                    "    TASKID:  5\n",
                    kHead + "5        0          0          ?PR?T5?MAIN\n\n"}},
        KernelCase{
            "TasksWithoutAKernelControl", {{0, 0, 0}}, -1, {}, {}, 3, {"*** FATAL ERROR L234: USE RONDO CONTROL"}},
        KernelCase{"TaskRecordWithoutItsSegment",
                   {{0, 0, 0}},
                   0,
                   {},
                   {"RONDO"},
                   3,
                   {"*** FATAL ERROR L220: INVALID INPUT MODULE\n    MODULE:  main.obj"}},
        // Tasks 0, 3 and 7: a ?S template of 2 bytes takes (7 + 1) * 2, a ?L template 3 * 2; a ?N
        // template is copied per task of register bank 0 (task 3 uses bank 1), a ?U template per
        // register bank 1-3 in use.
        KernelCase{"TemplatesSizedAndCopied",
                   {{0, 0, 0}, {3, 3, 1}, {7, 1, 0}},
                   -1,
                   {"?RDO?TAB?S", "?RDO?LIST?L", "?RDO?STK?N", "?RDO?BANK?U"},
                   {"RONDO"},
                   0,
                   {"     0010H     UNIT         ?RDO?TAB?S\n", "     0006H     UNIT         ?RDO?LIST?L\n",
                    "     0002H     UNIT         ?RDO?STK?0\n", "     0002H     UNIT         ?RDO?STK?7\n",
                    "     0002H     UNIT         ?RDO?BANK?1\n"}},
        KernelCase{"TemplateNameThatDoesNotParse",
                   {{0, 0, 0}},
                   -1,
                   {"?RDO?TAB?Q"},
                   {"RONDO"},
                   3,
                   {"*** FATAL ERROR L220: INVALID INPUT MODULE\n    MODULE:  ?RDO?TAB?Q IN KERNEL"}}));

// The tables pass 2 writes, from a link run in this process: tasks 0, 3 (register bank 1) and 7; the
// kernel's ?S template of 2 bytes per task number holds ?RDO_TASKNUMBER, its ?L template of 2 bytes per
// task ?RDO_REGBANK; its interrupt descriptor has 4 bytes and the program owns vectors 0 and 2.
TEST(KernelTables, ElementsByTaskNumberAndByCount) {
    TempDir dir;
    dir.Write("main.desc", "MODHDR name=\"MAIN\" trn=0xFE model=1\nSEGDEFS.W\n"
                           "  id=0 type=0x00 reloc=ABS base=0x03 size=3 name=\"?CO?MAIN?V0\"\n"
                           "  id=0 type=0x00 reloc=ABS base=0x13 size=3 name=\"?CO?MAIN?V2\"\n"
                           "  id=1 type=0x00 reloc=UNIT size=4 name=\"?PR?T0?MAIN\"\n"
                           "  id=2 type=0x00 reloc=UNIT size=4 name=\"?PR?T3?MAIN\"\n"
                           "  id=3 type=0x00 reloc=UNIT size=4 name=\"?PR?T7?MAIN\"\n"
                           "TASK.W seg=1 entry=0 task=0 prio=0 bank=0\nTASK.W seg=2 entry=0 task=3 prio=3 bank=1\n"
                           "TASK.W seg=3 entry=0 task=7 prio=1 bank=0\nMODEND name=\"MAIN\" banks=1\n");
    dir.Write("kernel.desc", "MODHDR name=\"KERNEL\" trn=0xFD model=0\nSEGDEFS.W\n"
                             "  id=1 type=0x02 reloc=UNIT size=2 name=\"?RDO?TAB?S\"\n"
                             "  id=2 type=0x02 reloc=UNIT size=2 name=\"?RDO?LIST?L\"\n"
                             "  id=3 type=0x00 reloc=UNIT size=4 name=\"?RDO?ISRDESCR\"\n"
                             "PUBDEFS.W\n  seg=1 mtype=DATA off=0 name=\"?RDO_TASKNUMBER\"\n"
                             "  seg=2 mtype=DATA off=0 name=\"?RDO_REGBANK\"\nMODEND name=\"KERNEL\" banks=1\n");
    for (const char *m : {"main", "kernel"}) {
        ToolResult r =
            RunTool(ToolRun{OMFMAKE_PATH, {std::string(m) + ".desc", std::string(m) + ".obj"}, "", dir.path(), {}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    std::vector<std::string> args{"fennic",
                                  dir.File("main.obj") + "," + dir.File("kernel.obj"),
                                  "TO",
                                  dir.File("prog"),
                                  "NODEFAULTLIBRARY",
                                  "NOOVERLAY",
                                  "RONDO"};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    int code = FennicMain(static_cast<int>(argv.size()), argv.data());
    std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << console;
    // DATA: register bank 0 at 0, then the largest first: ?RDO?TAB?S (16 bytes) at 08H, ?RDO?LIST?L
    // (6 bytes) at 18H.
    std::vector<TaskTableWrite> w = TaskTableWrites();
    ASSERT_EQ(w.size(), 3u + 3u + 4u);
    std::vector<std::pair<uint16_t, uint8_t>> elements;
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(w[i].bytes.size(), 1u);
        elements.emplace_back(w[i].address, w[i].bytes[0]);
    }
    // In the order of the table symbols: ?RDO_REGBANK (stride 6 / 3 tasks, by count), then
    // ?RDO_TASKNUMBER (stride 16 / 8 task numbers, by number).
    std::vector<std::pair<uint16_t, uint8_t>> expected = {{0x18, 0}, {0x1A, 1}, {0x1C, 0},
                                                          {0x08, 0}, {0x0E, 3}, {0x16, 7}};
    EXPECT_EQ(elements, expected);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w[6 + i].address, w[6].address + i);
        EXPECT_EQ(w[6 + i].bytes, std::vector<uint8_t>{uint8_t(i == 0 || i == 2)}) << i;
    }
}

// The address the map gives a segment ("CODE    0123H     0004H     UNIT         NAME").
uint32_t MapAddress(const std::string &map, const std::string &space, const std::string &name) {
    size_t at = map.find("UNIT         " + name + "\r\n");
    if (at == std::string::npos) at = map.find("INBLOCK      " + name + "\r\n");
    size_t line = map.rfind('\n', at);
    if (at == std::string::npos || line == std::string::npos) return ~0u;
    std::string row = map.substr(line + 1, at - line - 1);
    size_t s = row.find(space + "    ");
    return s == std::string::npos ? ~0u
                                  : static_cast<uint32_t>(std::stoul(row.substr(s + space.size() + 4, 4), nullptr, 16));
}

// A kernel program linked with banking: tasks 0 and 7 in the common area, task 3 in BANK0 (module
// BT); the kernel's tables lie in CODE: ?RDO_TASKENTRY (2 bytes per task, by count), ?RDO_PRIORITY (1
// byte per task number), ?RDO_TASKNUMBER (1 byte per task, by count) and the interrupt descriptor of 4
// bytes; the program owns vectors 0 and 2. The absolute module, read back by srec_cat, holds every
// element at the address the map gives its table; task 3's entry is its interbank table entry.
TEST(KernelTables, WrittenIntoTheAbsoluteModule) {
    TempDir dir;
    dir.Write("main.desc", "MODHDR name=\"MAIN\" trn=0xFE model=1\nSEGDEFS.W\n"
                           "  id=0 type=0x00 reloc=ABS base=0x03 size=3 name=\"?CO?MAIN?V0\"\n"
                           "  id=0 type=0x00 reloc=ABS base=0x13 size=3 name=\"?CO?MAIN?V2\"\n"
                           "  id=1 type=0x00 reloc=UNIT size=4 name=\"?PR?T0?MAIN\"\n"
                           "  id=2 type=0x00 reloc=UNIT size=4 name=\"?PR?T7?MAIN\"\n"
                           "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"T0\"\n  seg=2 mtype=CODE off=0 name=\"T7\"\n"
                           "TASK.W seg=1 entry=0 task=0 prio=0 bank=0\nTASK.W seg=2 entry=0 task=7 prio=1 bank=0\n"
                           "MODEND name=\"MAIN\" banks=1\n");
    dir.Write("bt.desc", "MODHDR name=\"BT\" trn=0xFE model=1\nSEGDEFS.W\n"
                         "  id=1 type=0x00 reloc=UNIT size=4 name=\"?PR?T3?BT\"\n"
                         "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"T3\"\n"
                         "TASK.W seg=1 entry=0 task=3 prio=3 bank=1\nMODEND name=\"BT\" banks=1\n");
    dir.Write("kernel.desc", "MODHDR name=\"KERNEL\" trn=0xFD model=0\nSEGDEFS.W\n"
                             "  id=1 type=0x00 reloc=UNIT size=2 name=\"?RDO?ENTRY?L\"\n"
                             "  id=2 type=0x00 reloc=UNIT size=1 name=\"?RDO?PRIO?S\"\n"
                             "  id=3 type=0x00 reloc=UNIT size=1 name=\"?RDO?NUM?L\"\n"
                             "  id=4 type=0x00 reloc=UNIT size=4 name=\"?RDO?ISRDESCR\"\n"
                             "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"?RDO_TASKENTRY\"\n"
                             "  seg=2 mtype=CODE off=0 name=\"?RDO_PRIORITY\"\n"
                             "  seg=3 mtype=CODE off=0 name=\"?RDO_TASKNUMBER\"\nMODEND name=\"KERNEL\" banks=1\n");
    dir.Write("bankswitch.desc", testsupport::ReadFile(std::string(BANKING_FIXTURES) + "/bankswitch.desc"));
    for (const char *m : {"main", "bt", "kernel", "bankswitch"}) {
        ToolResult r =
            RunTool(ToolRun{OMFMAKE_PATH, {std::string(m) + ".desc", std::string(m) + ".obj"}, "", dir.path(), {}, {}});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    ToolResult r = RunTool(ToolRun{FENNIC_PATH,
                                   {"main.obj,kernel.obj,bankswitch.obj,BANK0{bt.obj}", "TO", "prog",
                                    "NODEFAULTLIBRARY", "NOOVERLAY", "RONDO", "BANKAREA(8000H,0FFFFH)"},
                                   "",
                                   dir.path(),
                                   {},
                                   {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string map = dir.Read("prog.M51");
    uint32_t select = MapAddress(map, "CODE", "?BANK?SELECT"), t0 = MapAddress(map, "CODE", "?PR?T0?MAIN"),
             t7 = MapAddress(map, "CODE", "?PR?T7?MAIN"), entry = MapAddress(map, "CODE", "?RDO?ENTRY?L"),
             prio = MapAddress(map, "CODE", "?RDO?PRIO?S"), num = MapAddress(map, "CODE", "?RDO?NUM?L"),
             descr = MapAddress(map, "CODE", "?RDO?ISRDESCR");
    for (uint32_t a : {select, t0, t7, entry, prio, num, descr}) ASSERT_NE(a, ~0u) << map;
    ASSERT_EQ(absimage::ToHex(dir.path(), "prog").exitCode, 0);
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir.Read("prog.hex"), ok);
    ASSERT_TRUE(ok);
    auto word = [](uint32_t v) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", v);
        return std::string(text);
    };
    // The one interbank entry lies behind the switch module's 20H bytes and jumps to ?B_BANK0 (its
    // first byte): MOV DPTR,#8000H ; AJMP select.
    uint32_t t3Entry = select + 0x20;
    char ajmp[16];
    std::snprintf(ajmp, sizeof ajmp, "908000%02X%02X00", ((select >> 8) & 7) << 5 | 1, select & 0xFF);
    EXPECT_EQ(absimage::BytesAt(image, t3Entry, 6), ajmp);
    EXPECT_EQ(absimage::BytesAt(image, entry, 6), word(t0) + word(t3Entry) + word(t7)) << "?RDO_TASKENTRY";
    EXPECT_EQ(absimage::BytesAt(image, prio, 8), "00----03------01") << "?RDO_PRIORITY by task number";
    EXPECT_EQ(absimage::BytesAt(image, num, 3), "000307") << "?RDO_TASKNUMBER";
    EXPECT_EQ(absimage::BytesAt(image, descr, 4), "01000100") << "vectors 0 and 2 owned";
}

// Task functions compiled by tamsk (_task_, _priority_): its task records reach the map's task table
// and the kernel's tables in the absolute module, each element at the address of its task's code.
TEST(KernelTables, TasksCompiledByTamsk) {
    TempDir dir;
    dir.Write("tasks.c", "unsigned char xdata ticks _at_ 0x0200;\n"
                         "void idle(void) _task_ 0 {\n    while (1)\n        ticks = 1;\n}\n"
                         "void worker(void) _task_ 3 _priority_ 1 {\n    while (1)\n        ticks = 2;\n}\n"
                         "void last(void) _task_ 7 _priority_ 2 {\n    while (1)\n        ticks = 3;\n}\n");
    dir.Write("kernel.desc", "MODHDR name=\"KERNEL\" trn=0xFD model=0\nSEGDEFS.W\n"
                             "  id=1 type=0x00 reloc=UNIT size=2 name=\"?RDO?ENTRY?L\"\n"
                             "  id=2 type=0x00 reloc=UNIT size=1 name=\"?RDO?PRIO?S\"\n"
                             "PUBDEFS.W\n  seg=1 mtype=CODE off=0 name=\"?RDO_TASKENTRY\"\n"
                             "  seg=2 mtype=CODE off=0 name=\"?RDO_PRIORITY\"\nMODEND name=\"KERNEL\" banks=1\n");
    ToolResult c = RunTool(ToolRun{TAMSK_PATH, {"tasks.c"}, "", dir.path(), {{"TAMSKTMP", dir.path()}}, {}});
    ASSERT_EQ(c.exitCode, 0) << c.output;
    ToolResult k = RunTool(ToolRun{OMFMAKE_PATH, {"kernel.desc", "kernel.obj"}, "", dir.path(), {}, {}});
    ASSERT_EQ(k.exitCode, 0) << k.output;
    ToolResult r = RunTool(ToolRun{FENNIC_PATH,
                                   {"tasks.OBJ,kernel.obj", "TO", "prog", "NODEFAULTLIBRARY", "NOOVERLAY", "RONDO"},
                                   "",
                                   dir.path(),
                                   {{"TAMSKTMP", dir.path()}},
                                   {}});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string map = dir.Read("prog.M51");
    EXPECT_NE(map.find("TASKID   PRIORITY   REG-BANK   SEGMENT NAME\r\n"
                       "-------------------------------------------\r\n"
                       "0        0          0          ?PR?IDLE?TASKS\r\n"
                       "3        1          0          ?PR?WORKER?TASKS\r\n"
                       "7        2          0          ?PR?LAST?TASKS\r\n"),
              std::string::npos)
        << map;
    uint32_t idle = MapAddress(map, "CODE", "?PR?IDLE?TASKS"), worker = MapAddress(map, "CODE", "?PR?WORKER?TASKS"),
             last = MapAddress(map, "CODE", "?PR?LAST?TASKS"), entry = MapAddress(map, "CODE", "?RDO?ENTRY?L"),
             prio = MapAddress(map, "CODE", "?RDO?PRIO?S");
    for (uint32_t a : {idle, worker, last, entry, prio}) ASSERT_NE(a, ~0u) << map;
    ASSERT_EQ(absimage::ToHex(dir.path(), "prog").exitCode, 0);
    bool ok;
    absimage::Image image = absimage::ParseIntelHex(dir.Read("prog.hex"), ok);
    ASSERT_TRUE(ok);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04X%04X%04X", idle, worker, last);
    EXPECT_EQ(absimage::BytesAt(image, entry, 6), expected) << "?RDO_TASKENTRY";
    EXPECT_EQ(absimage::BytesAt(image, prio, 8), "00----01------02") << "?RDO_PRIORITY by task number";
}

} // namespace
