// The settings-file reader and writer.
#include <gtest/gtest.h>

#include "chipdb/ini_file.h"
#include "tool_runner.h"

namespace {

using testsupport::TempDir;

std::string Read(const TempDir &dir, const std::string &content, const std::string &section, const std::string &key,
                 bool *found = nullptr) {
    dir.Write("s.ini", content);
    std::string value = "old";
    bool ok = ReadIniValue(dir.File("s.ini"), section, key, value);
    if (found) *found = ok;
    return ok ? value : "<none>";
}

TEST(IniRead, Lookups) {
    TempDir dir;
    // Longer than the 249 characters a value is cut to, so the cut shows in the result.
    const std::string longValue(300, 'v');
    struct Case {
        const char *name;
        std::string content, section, key, expected;
    } cases[] = {
        {"case-blind, comment cut, blank dropped", "[setting]\r\npath = C:\\x // note\r\n", "SETTING", "Path", "C:\\x"},
        {"key without '='", "[S]\nFLAG\n", "S", "flag", ""},
        {"whole keys: PATH is not PATHNAME", "[S]\nPATHNAME = 1\nPATH = 2\n", "S", "PATH", "2"},
        {"indented key never found", "[S]\n PATH = 1\n", "S", "PATH", "<none>"},
        {"indented section never found", " [S]\nPATH = 1\n", "S", "PATH", "<none>"},
        {"comment lines", "[S]\n;PATH = 1\n*PATH = 2\nPATH = 3\n", "S", "PATH", "3"},
        {"next section ends the search", "[S]\nA = 1\n[T]\nPATH = 2\n", "S", "PATH", "<none>"},
        {"no section: every line", "[S]\nA = 1\n[T]\nPATH = 2\n", "", "PATH", "2"},
        {"first line wins", "[S]\nA = 1\na = 2\n", "S", "A", "1"},
        {"long value cut to 249", "[S]\nV = " + longValue + "\n", "S", "V", std::string(249, 'v')},
        {"long lines stay whole", "[S]\nNOTE = " + std::string(246, 'n') + "PATH = wrong\n", "S", "PATH", "<none>"},
        {"Ctrl-Z ends the file", "[S]\n\x1A\nPATH = 1\n", "S", "PATH", "<none>"},
        {"empty key", "[S]\nA = 1\n", "S", "", "<none>"},
    };
    // In the "long lines stay whole" case, "NOTE = " (7 characters) and 246 n's put "PATH = wrong"
    // at offset 253, so a reader that took lines in pieces of that size would find a false PATH
    // key.
    for (const Case &c : cases) EXPECT_EQ(Read(dir, c.content, c.section, c.key), c.expected) << c.name;
}

// `ReadIniValueEx` treats two failures differently: a file that cannot be read leaves the value
// alone, while a readable file without the key empties it. `value` is carried from call to call,
// so "old" must survive the first and be gone after the second.
TEST(IniRead, MissingFilesAndKeys) {
    TempDir dir;
    std::string value = "old";
    EXPECT_FALSE(ReadIniValue(dir.File("none.ini"), "S", "A", value));
    ReadIniValueEx(dir.File("none.ini"), "S", "A", value);
    EXPECT_EQ(value, "old");
    dir.Write("s.ini", "[S]\nB = 1\n");
    ReadIniValueEx(dir.File("s.ini"), "S", "A", value);
    EXPECT_EQ(value, "");
    ReadIniValueEx(dir.File("s.ini"), "S", "B", value);
    EXPECT_EQ(value, "1");
}

TEST(IniRead, MalformedFilesNameTheirLine) {
    TempDir dir;
    struct Case {
        std::string content, error;
    } cases[] = {
        {"[S]\nA = 1\n[T\nB = 2\n", ":3: section line without its closing bracket"},
        {std::string("[S]\nA = 1\0x\n", 11), ":2: NUL character in a line"},
    };
    for (const Case &c : cases) {
        dir.Write("bad.ini", c.content);
        std::string value = "kept", error;
        EXPECT_FALSE(ReadIniValue(dir.File("bad.ini"), "S", "A", value, &error));
        EXPECT_EQ(value, "kept");
        EXPECT_EQ(error, dir.File("bad.ini") + c.error);
        // A write must refuse the same file and leave its bytes as they were, rather than rewrite
        // what it could not parse.
        EXPECT_FALSE(WriteIniValue(dir.File("bad.ini"), "S", "A", "2", &error));
        EXPECT_EQ(dir.Read("bad.ini"), c.content);
    }
}

// Every expected text ends its lines in CRLF, even where the input has bare LF. Keys of the
// section written to come out in capitals, including ones not being set (`b = 2` becomes `B = 2`),
// while other sections keep their spelling. A new key goes before the blank line that closes its
// section.
TEST(IniWrite, Updates) {
    const std::string base = "[First]\r\na = 1\r\n\r\n[Second]\r\nb = 2\r\n\r\n[Third]\r\nc = 3 % kept\r\n";
    struct Case {
        const char *name;
        std::string content, section, key, value, expected;
    } cases[] = {
        {"new key closes its section", base, "Second", "new", "9",
         "[First]\r\na = 1\r\n\r\n[Second]\r\nB = 2\r\nNEW = 9\r\n\r\n[Third]\r\nc = 3 % kept\r\n"},
        {"existing key replaced in place", base, "Second", "b", "7",
         "[First]\r\na = 1\r\n\r\n[Second]\r\nB = 7\r\n\r\n[Third]\r\nc = 3 % kept\r\n"},
        {"missing section appended", base, "Fourth", "d", "4",
         "[First]\r\na = 1\r\n\r\n[Second]\r\nb = 2\r\n\r\n[Third]\r\nc = 3 % kept\r\n\r\n[Fourth]\r\nD = 4\r\n"},
        {"no section lines at all", "x = 1\n", "S", "k", "v", "x = 1\r\n[S]\r\nK = v\r\n"},
        {"empty lines before the key dropped", "[S]\n\n\nA = 1\n\nB = 2\n", "S", "a", "5",
         "[S]\r\nA = 5\r\n\r\nB = 2\r\n"},
        {"whole keys: PATHNAME stays", "[S]\nPATHNAME = 1\n", "S", "path", "x", "[S]\r\nPATHNAME = 1\r\nPATH = x\r\n"},
        {"long lines stay whole", "[S]\nNOTE = " + std::string(300, 'n') + "\n", "S", "K", "1",
         "[S]\r\nNOTE = " + std::string(300, 'n') + "\r\nK = 1\r\n"},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case lets the count below show that only the settings file
        // remains.
        TempDir dir;
        dir.Write("p_.tin", c.content);
        EXPECT_TRUE(WriteIniValue(dir.File("p_.tin"), c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(dir.Read("p_.tin"), c.expected) << c.name;
        EXPECT_EQ(dir.List().size(), 1u) << c.name << ": no work file is left";
    }
}

TEST(IniWrite, NeverCreatesAFile) {
    TempDir dir;
    EXPECT_FALSE(WriteIniValue(dir.File("none_.tin"), "S", "A", "1"));
    EXPECT_TRUE(dir.List().empty());
    EXPECT_FALSE(WriteIniValue(dir.File("none_.tin"), "S", "", "1"));
}

// The last argument keeps an existing target: with true the copy returns false and the target is
// untouched, with false it is replaced.
TEST(IniCopy, KeepExisting) {
    TempDir dir;
    dir.Write("a", "new");
    dir.Write("b", "old");
    EXPECT_FALSE(CopyWholeFile(dir.File("a"), dir.File("b"), true));
    EXPECT_EQ(dir.Read("b"), "old");
    EXPECT_TRUE(CopyWholeFile(dir.File("a"), dir.File("b"), false));
    EXPECT_EQ(dir.Read("b"), "new");
    EXPECT_FALSE(CopyWholeFile(dir.File("none"), dir.File("c"), false));
}

// A copy that cannot be completed (a full disk) leaves the target as it was, not truncated, and no
// temporary file beside it; the reason names the file.
TEST(IniCopy, AFailedCopyKeepsTheTarget) {
    TempDir dir;
    // Four times the 1024-byte limit set below, so the copy cannot be completed.
    dir.Write("a", std::string(4096, 'n'));
    dir.Write("b", "old");
    std::string reason;
    // Starts as true so that only the call itself can make it false.
    bool copied = true;
    {
        // The limit ends with this block, so the checks after it run without it.
        testsupport::InProcessFileLimit full(1024);
        copied = CopyWholeFile(dir.File("a"), dir.File("b"), false, &reason);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(dir.Read("b"), "old");
    EXPECT_EQ(reason, dir.File("b") + " cannot be written: File too large");
    // Two files are the source and the target.
    EXPECT_EQ(dir.List().size(), 2u) << "a temporary file is left";
    EXPECT_FALSE(CopyWholeFile(dir.File("none"), dir.File("b"), false, &reason));
    EXPECT_EQ(reason, dir.File("none") + " cannot be opened");
    // `/dev/zero` never reaches its end, so only the size limit can stop this copy.
    EXPECT_FALSE(CopyWholeFile("/dev/zero", dir.File("b"), false, &reason));
    EXPECT_EQ(reason, "/dev/zero holds more than " + std::to_string(kCopyMaxBytes) + " bytes");
    EXPECT_EQ(dir.Read("b"), "old");
}

} // namespace
