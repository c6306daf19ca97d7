// Pass 1 on small object files: segment ids and interrupt vectors, code banks, the kernel's
// renamed externals, register-bank segments, fixup references and the library folder join.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "pass1/pass1.h"
#include "tables/symbol_dictionary.h"
#include "tests/linker_test_support.h"
#include "tests/omf_bytes.h"

using namespace omfbytes;

namespace {

// Builds tiny object files record by record, writes them to a temporary folder, runs the
// command-line parser and pass 1 on them, and then inspects the linker's tables. The helpers here
// add segment, external and fixup records to those of omfbytes, with 16-bit fields stored low byte
// first. Pass1Files::Run joins the two stages into one fatal number, 0 meaning success, after
// which tests look at FindSegment, FindSymbol and P1. Several tests call Run repeatedly and expect
// each call to start from fresh tables.
Bytes Word(uint16_t w) { return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}; }
// One wide segment definition.
Bytes Segment(uint16_t id, uint8_t type, uint8_t relocation, uint16_t base, uint16_t size, const std::string &name) {
    // The fields must keep this order and width: id, type, relocation, a zero byte, base, size,
    // name. Relocation 0 is used with a fixed base, 1 for a relocatable segment.
    return Record(0x0F, Cat({Word(id), {type, relocation, 0x00}, Word(base), Word(size), Name(name)}));
}
// The id is what a fixup of kind 2 refers to.
Bytes External(uint16_t id, const std::string &name) {
    return Record(0x19, Cat({{0x00}, Word(id), {0x00, 0x00}, Name(name)}));
}
// Only the kind and the id vary; the other fields are the same for each test.
Bytes Fixup(uint8_t kind, uint16_t id) { return Record(0x09, Cat({Word(0), {0x04, kind}, Word(id), Word(0)})); }

class Pass1Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be a writable array, because mkdtemp replaces the X characters in place.
        char dir[] = "/tmp/fennic_pass1_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        folder_ = dir;
    }
    void TearDown() override {
        // The files go first, since rmdir removes only an empty folder. A path written several
        // times is listed several times; the later unlink calls just fail, and their result is
        // ignored.
        for (const std::string &f : files_) ::unlink(f.c_str());
        ::rmdir(folder_.c_str());
    }
    std::string Write(const std::string &name, const Bytes &content) {
        std::string path = folder_ + "/" + name;
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the linker opens the file. Writing the same name again replaces the earlier
        // content.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(content.data()), static_cast<std::streamsize>(content.size()));
        files_.push_back(path);
        return path;
    }
    // Parses "<files> <controls>" and runs pass 1 without default libraries; returns the fatal
    // error number or 0.
    int Run(const std::string &files, const std::string &controls = "") {
        int fatal = lt::Parse(files + " NODEFAULTLIBRARY " + controls);
        // A parse error skips pass 1, so a nonzero result can come from either stage.
        if (fatal) return fatal;
        return lt::FatalOf(Pass1);
    }
    std::string folder_;
    std::vector<std::string> files_;
};

TEST_F(Pass1Files, SegmentIdLimit) {
    // 8191 is the highest segment id accepted; 8192 below is refused as an invalid module.
    std::string ok = Write("ok.obj", Cat({Header("OK"), Segment(8191, 0x00, 1, 0, 4, "?PR?OK"), End("OK")}));
    EXPECT_EQ(Run(ok), 0);
    EXPECT_NE(FindSegment("?PR?OK", 6), nullptr);
    std::string bad = Write("bad.obj", Cat({Header("BAD"), Segment(8192, 0x00, 1, 0, 4, "?PR?BAD"), End("BAD")}));
    EXPECT_EQ(Run(bad), kFatalInvalidModule);
}

TEST_F(Pass1Files, InterruptVectorsOfAbsoluteCode) {
    struct Case {
        uint16_t base;
        const char *controls;
        uint32_t vectors;
    };
    // Vector n lies at the interrupt base + 8n + 3. So 0BH is vector 1, and 0FBH is (251 - 3) / 8
    // = 31, the top bit of the mask. 0CH falls on no vector, and 0103H is vector 0 only when the
    // base is moved to 100H.
    const Case cases[] = {{0x0B, "", 1u << 1},  {0x0C, "", 0},
                          {0x03, "", 1u << 0},  {0x0103, "RDOINTBASE(100H)", 1u << 0},
                          {0xFB, "", 1u << 31}, {0x0103, "", 0}};
    for (const Case &c : cases) {
        std::string f = Write("v.obj", Cat({Header("V"), Segment(0, 0x00, 0, c.base, 3, "?CO?V"), End("V")}));
        ASSERT_EQ(Run(f, c.controls), 0) << c.base;
        EXPECT_EQ(P1.vectorFlags, c.vectors) << std::hex << c.base << " " << c.controls;
    }
}

// With RONDO a kernel module's segment at a vector a program module already owns is dropped.
TEST_F(Pass1Files, KernelVectorSegmentGivesWayToTheProgram) {
    std::string prog = Write("p.obj", Cat({Header("P"), Segment(0, 0x00, 0, 0x0B, 3, "?PR?VEC1"), End("P")}));
    std::string kernel =
        Write("k.obj", Cat({Header("?RDOK"), Segment(0, 0x00, 0, 0x0B, 3, "?KERNEL?VEC1"), End("?RDOK")}));
    // The program is listed first so that it already owns the vector at 0BH when the kernel's
    // segment arrives.
    ASSERT_EQ(Run(prog + "," + kernel, "RONDO"), 0);
    EXPECT_NE(FindSegment("?PR?VEC1", 8), nullptr);
    EXPECT_EQ(FindSegment("?KERNEL?VEC1", 12), nullptr);
    // The same two files without RONDO: the kernel's segment is kept.
    ASSERT_EQ(Run(prog + "," + kernel), 0);
    EXPECT_NE(FindSegment("?KERNEL?VEC1", 12), nullptr);
}

TEST_F(Pass1Files, KernelRenamesRunTimeExternals) {
    std::string f = Write("r.obj", Cat({Header("R"), External(0, "?C_LPUSH"), External(1, "?C_LPUSHX"), End("R")}));
    ASSERT_EQ(Run(f, "RONDO"), 0);
    EXPECT_NE(FindSymbol("?X_LPUSH", 8), nullptr);
    EXPECT_EQ(FindSymbol("?C_LPUSH", 8), nullptr);
    // The whole name has to match: ?C_LPUSHX merely begins like a renamed one and stays as it is.
    EXPECT_NE(FindSymbol("?C_LPUSHX", 9), nullptr);
    ASSERT_EQ(Run(f), 0);
    EXPECT_NE(FindSymbol("?C_LPUSH", 8), nullptr);
}

TEST_F(Pass1Files, RegisterBankSegmentsFromModuleEnds) {
    // The end record's bank byte is a bit mask: 01H marks bank 0 and 04H marks bank 2.
    std::string a = Write("a.obj", Cat({Header("A"), End("A", 0x01)}));
    std::string b = Write("b.obj", Cat({Header("B"), End("B", 0x04)}));
    ASSERT_EQ(Run(a + "," + b), 0);
    // The quotes are part of the segment name, which makes it 12 characters long.
    const SegmentRec *bank0 = FindSegment("\"REG BANK 0\"", 12);
    const SegmentRec *bank2 = FindSegment("\"REG BANK 2\"", 12);
    ASSERT_NE(bank0, nullptr);
    ASSERT_NE(bank2, nullptr);
    EXPECT_EQ(bank0->base, 0x00);
    // Eight bytes per bank: bank 2 starts at 2 * 8 = 10H.
    EXPECT_EQ(bank2->base, 0x10);
    EXPECT_EQ(bank2->length, 8);
    EXPECT_EQ(bank2->type & kTypeSpaceMask, kSpaceData);
    EXPECT_EQ(FindSegment("\"REG BANK 1\"", 12), nullptr);
}

TEST_F(Pass1Files, FunctionsTakeTheBankOfTheirBraceGroup) {
    std::string f =
        Write("b.obj", Cat({Header("B"), Segment(1, 0x00, 1, 0, 4, "?PR?F?B"), Segment(2, 0x00, 1, 0, 4, "?CO?B"),
                            Segment(3, 0x00, 1, 0, 4, "G?PR"), Segment(4, 0x00, 1, 0, 4, "?H?PR"), End("B")}));
    // The stored bank is one above the number in the control, so BANK2 gives 3 and 0 is left for
    // segments outside the banks.
    ASSERT_EQ(Run("BANK2{" + f + "}"), 0);
    EXPECT_EQ(FindSegment("?PR?F?B", 7)->bank, 3);
    EXPECT_EQ(FindSegment("?CO?B", 5)->bank, 0);
    EXPECT_EQ(FindSegment("G?PR", 4)->bank, 0);
    EXPECT_EQ(FindSegment("?H?PR", 5)->bank, 3);
    // IBANKING brings G?PR into the bank as well, while ?CO?B still stays out.
    ASSERT_EQ(Run("BANK2{" + f + "}", "IBANKING"), 0);
    EXPECT_EQ(FindSegment("G?PR", 4)->bank, 3);
    EXPECT_EQ(FindSegment("?CO?B", 5)->bank, 0);
}

TEST_F(Pass1Files, FixupReferenceKinds) {
    // The fixups in the files below come after this content record, whose bytes they refer to.
    Bytes head = Cat({Header("X"), Segment(1, 0x00, 1, 0, 4, "?PR?X"), External(0, "E"),
                      Record(0x07, Cat({Word(1), Word(0), {0x12, 0, 0, 0}}))});
    // Kinds 0 and 1 are given segment id 1, kind 2 external id 0. Kind 3 is refused next, and so
    // is an external id of 8192.
    EXPECT_EQ(Run(Write("ok.obj", Cat({head, Fixup(0, 1), Fixup(1, 1), Fixup(2, 0), End("X")}))), 0);
    EXPECT_EQ(Run(Write("kind.obj", Cat({head, Fixup(3, 0), End("X")}))), kFatalInvalidModule);
    EXPECT_EQ(Run(Write("ext.obj", Cat({head, Fixup(2, 8192), End("X")}))), kFatalInvalidModule);
}

TEST_F(Pass1Files, StartCodePublicIsRemembered) {
    std::string f = Write(
        "s.obj",
        Cat({Header("S"), Record(0x17, Cat({Word(0), {0x00}, Word(0x40), {0x00}, Name("?C_PSCO_ISR")})), End("S")}));
    ASSERT_EQ(Run(f), 0);
    ASSERT_NE(P1.startCodePublic, nullptr);
    EXPECT_EQ(P1.startCodePublic->Value(), 0x40);
}

// Make information, before the module header or inside the module, is copied to the absolute
// module unless NOAMAKE is given; its checksum is checked either way (fatal error 215).
TEST_F(Pass1Files, MakeInformationChecksumIsCheckedWithNoAmakeToo) {
    const Bytes good = Record(0x70, {0x01, 0x02, 0x03});
    Bytes bad = good;
    // Changes only the last byte, the checksum, so the content stays equal to the good record's.
    bad.back() ^= 0x55;
    struct Case {
        // A reference, because the failure text below tells good from bad by comparing addresses;
        // a copy would be reported as bad each time.
        const Bytes &info;
        bool insideModule;
        const char *controls;
        int fatal;
    };
    const Case cases[] = {{good, false, "", 0},
                          {good, false, "NOAMAKE", 0},
                          {bad, false, "", kFatalChecksum},
                          {bad, false, "NOAMAKE", kFatalChecksum},
                          {good, true, "", 0},
                          {good, true, "NOAMAKE", 0},
                          {bad, true, "", kFatalChecksum},
                          {bad, true, "NOAMAKE", kFatalChecksum}};
    for (const Case &c : cases) {
        const Bytes module =
            c.insideModule ? Cat({Header("M"), c.info, CodeSegment("?PR?M"), End("M")}) : Cat({c.info, Module("M")});
        EXPECT_EQ(Run(Write("m.obj", module), c.controls), c.fatal)
            << (&c.info == &good ? "good" : "bad") << (c.insideModule ? " inside " : " before ") << c.controls;
    }
}

TEST(JoinLibraryPath, FolderAndFileName) {
    struct Case {
        const char *folder, *joined;
    };
    // A slash is added unless the folder ends in a slash, backslash or colon; the single letter L
    // gets none either. A null or empty folder leaves the bare file name.
    const Case cases[] = {{nullptr, "TAMSKS.LIB"},     {"", "TAMSKS.LIB"},
                          {"/lib", "/lib/TAMSKS.LIB"}, {"/lib/", "/lib/TAMSKS.LIB"},
                          {"C:", "C:TAMSKS.LIB"},      {"C:\\LIB\\", "C:\\LIB\\TAMSKS.LIB"},
                          {"L", "LTAMSKS.LIB"},        {"Lib/Mixed", "Lib/Mixed/TAMSKS.LIB"}};
    for (const Case &c : cases) {
        std::string joined;
        EXPECT_TRUE(JoinLibraryPath(c.folder, "TAMSKS.LIB", joined)) << c.joined;
        EXPECT_EQ(joined, c.joined);
    }
    std::string joined;
    EXPECT_TRUE(JoinLibraryPath(std::string(247, 'a').c_str(), "X.LIB", joined)); // 248 with the separator
    // 248 characters and a separator make 249, over the folder limit, although the full path of
    // 254 would still fit in 255. In the last check the folder passes, but 248 + 12 = 260 does
    // not.
    EXPECT_FALSE(JoinLibraryPath(std::string(248, 'a').c_str(), "X.LIB", joined));
    // A folder that fits but leaves no room for the name within 255 characters.
    EXPECT_FALSE(JoinLibraryPath(std::string(247, 'a').c_str(), "TAMSKFPS.LIB", joined));
}

} // namespace
