// The driver log and text files held as lines.
#include <gtest/gtest.h>

#include "emulink/driver_log.h"
#include "tool_runner.h"

namespace {

using testsupport::TempDir;

TEST(DriverLog, HexDumpAndLineEnds) {
    TempDir dir;
    {
        // The inner block destroys the log before the file is read back, so the check sees what is
        // on disk once the log is gone.
        CDriverLog log;
        ASSERT_TRUE(log.Open(dir.File("d.log"), "w"));
        log.Enable(true);
        uint8_t bytes[18];
        for (int i = 0; i < 18; ++i) bytes[i] = static_cast<uint8_t>(i);
        // A row holds 16 bytes, so 18 bytes give a second row at 0010 with two. The CR LF before
        // n=5 comes from the dump, as the Printf text only ends in a line feed, which is written
        // as CR LF.
        log.HexDump(bytes, 18);
        log.Printf("n=%d\n", 5);
    }
    EXPECT_EQ(dir.Read("d.log"),
              "\r\n0000: 0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 0x0A 0x0B 0x0C 0x0D 0x0E 0x0F"
              "\r\n0010: 0x10 0x11\r\nn=5\r\n");
}

TEST(DriverLog, DisabledOrClosedLogsWriteNothing) {
    TempDir dir;
    {
        CDriverLog log;
        ASSERT_TRUE(log.Open(dir.File("d.log"), "w"));
        log.Printf("x\n");
        log.Write("y");
        log.Close();
        // Enabling after Close must not bring the file back: z is dropped just as x and y were
        // while the log was still disabled.
        log.Enable(true);
        log.Write("z");
    }
    EXPECT_EQ(dir.Read("d.log"), "");
    CDriverLog none;
    EXPECT_FALSE(none.Open(dir.File("no/such/folder/d.log"), "w"));
}

TEST(DriverLog, LongTextsAreCut) {
    TempDir dir;
    {
        CDriverLog log;
        ASSERT_TRUE(log.Open(dir.File("d.log"), "w"));
        log.Enable(true);
        log.Printf("%s", std::string(3000, 'a').c_str());
    }
    // Of the 3000 characters 2047 remain, and nothing is added to mark the cut.
    EXPECT_EQ(dir.Read("d.log").size(), 2047u);
}

TEST(TextFileLines, LoadedAndSavedUnchanged) {
    TempDir dir;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\r\nb", {"a", "b"}},
        {"", {""}},
    };
    // Lines are what stands between CR LFs, so a closing CR LF yields a last empty line and an
    // empty file yields one empty line. Joining them again restores the text.
    for (const Case &c : cases) {
        dir.Write("in.xml", c.text);
        CTextFileLines file;
        ASSERT_TRUE(file.Load(dir.File("in.xml")));
        EXPECT_EQ(file.lines, c.lines);
        ASSERT_TRUE(file.Save(dir.File("out.xml")));
        EXPECT_EQ(dir.Read("out.xml"), c.text);
    }
    CTextFileLines missing;
    EXPECT_FALSE(missing.Load(dir.File("none.xml")));
    EXPECT_TRUE(missing.lines.empty());
}

} // namespace
