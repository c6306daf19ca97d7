// The production order form without windows: a burn file read back and checked against the chip,
// the template's and the copy's names, and the filled .docx read back cell by cell with unzip.
#include <minizip/zip.h>
#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "dialogs/core/docx_form.h"
#include "dialogs/core/qtp_form.h"
#include "tests/driver_test_support.h"

namespace {

// A driver context on RQ36F16 of data/driver (16 KB flash, options at 3FFE, 64-byte information area).
struct F16Fixture {
    F16Fixture() {
        std::string error;
        EXPECT_EQ(f.ctx.LoadDriverFolder(DataDriverFolder(), error), LoadStatus::Loaded) << error;
        EXPECT_EQ(f.ctx.LoadChip("RQ36F16", error), LoadStatus::Loaded) << error;
    }
    IC_INFO &chip() { return *f.ctx.Selection().chip; }
    ContextFixture f;
};

// A burn file's text: the flash in 16-byte records, the information area, the end record and an
// identification block (which the read-back never reaches).
std::string BurnText(const std::vector<uint8_t> &flash, const std::vector<uint8_t> &info) {
    std::string out;
    for (size_t a = 0; a < flash.size(); a += 16)
        out += HexLine(static_cast<uint32_t>(a), std::vector<uint8_t>(flash.begin() + static_cast<long>(a),
                                                                      flash.begin() + static_cast<long>(a + 16)));
    for (size_t a = 0; a < info.size(); a += 16)
        out +=
            HexLine(static_cast<uint32_t>(0x4000 + a), std::vector<uint8_t>(info.begin() + static_cast<long>(a),
                                                                            info.begin() + static_cast<long>(a + 16)));
    return out + ":00000001FF\n" + HexLine(0, std::vector<uint8_t>(16, 0x77));
}

TEST(QtpReadBack, CharactersPairUpAndTheLastSixteenBytesGo) {
    testsupport::TempDir dir;
    // A short record adds its checksum byte; a lowercase letter counts as its own code ("a1" is
    // 0x61 << 4 + 1, kept to a byte); an odd last character is dropped; the end record stops the
    // reading; the last 16 bytes read are no part of the image.
    // An extended address record gives no bytes.
    dir.Write("a.jorv", ":020000040001F9\n"
                        ":03001000AABBCCDD\r\n"
                        ":01001300a1X\n"
                        ":10002000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n"
                        ":00000001FF\n"
                        ":10000000EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE00\n");
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(ReadBurnFileBack(dir.File("a.jorv"), image, error));
    EXPECT_EQ(image, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 0x11}));
    EXPECT_FALSE(ReadBurnFileBack(dir.File("missing.jorv"), image, error));
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(error, dir.File("missing.jorv") + ":0: cannot be opened");
}

// A burn file cut short at a record boundary has no end record: its last bytes would be taken for
// the identification block and its checksum, so it is refused, naming the line the end record
// belongs on.
TEST(QtpReadBack, ABurnFileWithoutItsEndRecordIsRefused) {
    testsupport::TempDir dir;
    dir.Write("cut.jorv", ":03001000AABBCCDD\r\n:10002000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n");
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(ReadBurnFileBack(dir.File("cut.jorv"), image, error));
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(error,
              dir.File("cut.jorv") + ":3: the end-of-file record (:00000001FF) is missing: the file is cut short");
}

struct CheckCase {
    const char *what;
    size_t flashBytes; // 0: the image is the information area alone
    uint32_t id;       // the first three bytes of the information area
    bool matches;
};

TEST(QtpCheck, TheImageMustBelongToTheChipAndHoldEveryByteTheFormReads) {
    F16Fixture fx;
    testsupport::TempDir dir;
    const CheckCase cases[] = {
        {"whole image of the chip", 0x4000, 0x3616A0, true},
        {"ID of a chip of the list but not the chosen one", 0x4000, 0x3664A0, false},
        {"ID of no chip", 0x4000, 0x123456, false},
        // Below 4 KB the ID comes from bytes 0 to 2; the options at 3FFE lie outside the image.
        {"image too short for its option bytes", 0, 0x3616A0, false},
    };
    for (const CheckCase &c : cases) {
        std::vector<uint8_t> flash(c.flashBytes, 0);
        if (c.flashBytes) {
            flash[0x3FFE] = 0x16;
            flash[0x3FFF] = 0x82;
        }
        std::vector<uint8_t> info(64, 0);
        info[0] = static_cast<uint8_t>(c.id >> 16);
        info[1] = static_cast<uint8_t>(c.id >> 8);
        info[2] = static_cast<uint8_t>(c.id);
        info[5] = 0x12;
        info[6] = 0x34;
        dir.Write("c.jorv", BurnText(flash, info));
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(ReadBurnFileBack(dir.File("c.jorv"), image, error)) << error;
        QTP_IMAGE out;
        EXPECT_EQ(CheckQtpImage(image, fx.chip().chipList, "RQ36F16", fx.chip(), out), c.matches) << c.what;
        if (!c.matches) continue;
        EXPECT_EQ(out.checksum, 0x1234);
        // Byte 0 = 16: IRC bits 2 (Crystal), LVR bits 1 (2.7V), watchdog on; byte 1 = 82: port pin,
        // protect on. The captions carry the numbers the option table gives its rows.
        const std::vector<std::string> lines = {"01. Oscillator:Crystal", "02. LVR level:LVR 2.7V",
                                                "03. Watchdog:Enabled", "04. Reset pin:Port pin P1.7",
                                                "05. Code protect:On"};
        EXPECT_EQ(out.optionLines, lines);
    }
}

TEST(QtpCheck, AnImageTooShortForItsIdOrChecksumFails) {
    F16Fixture fx;
    for (size_t size : {0u, 3u, 6u}) {
        std::vector<uint8_t> image = {0x36, 0x16, 0xA0, 0, 0, 0x12};
        image.resize(size);
        QTP_IMAGE out;
        EXPECT_FALSE(CheckQtpImage(image, fx.chip().chipList, "RQ36F16", fx.chip(), out)) << size;
    }
}

// An option row is listed when the digit before its first ':' names one of the n option bytes
// (n: [IAPADDR] here), or when it mentions IAP; byte n comes from the ninth byte before the end.
TEST(QtpCheck, OptionLinesOfTheImagesOptionBytesAndTheIapRow) {
    testsupport::TempDir dir;
    std::vector<uint8_t> flash(0x4000, 0), info(64, 0);
    flash[0x3FFE] = 0x01; // Crystal
    info[0] = 0x36, info[1] = 0x16, info[2] = 0xA0;
    info[0x27] = 0x08; // IAP range 1K (the image ends 16 bytes before the information area's end)
    dir.Write("c.jorv", BurnText(flash, info));
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(ReadBurnFileBack(dir.File("c.jorv"), image, error)) << error;
    CHIP_ENTRY entry;
    entry.strName = "T";
    entry.unDefaultInsideId = 0x3616A0;
    struct {
        const char *iapAddress;
        std::vector<std::string> lines;
    } cases[] = {
        {"01", {"01. Osc (0:1-0):Crystal", "03. IAP range (1:3-2):1K"}},
        {"00", {"03. IAP range (1:3-2):1K"}},
    };
    for (const auto &c : cases) {
        ContextFixture f;
        ChipText t;
        t.Set("[MENU]", "Osc (0:1-0)\nMode (1:1-0)\nIAP range (1:3-2)\n.")
            .Set("[ITEM]", "IRC\x01"
                           "Crystal\nM0\x01M1\nnone\x01"
                           "512\x01"
                           "1K\x01"
                           "2K")
            .Set("[DIPSWITCH]", "00 03 00 01\n01 03 00 01\n01 0C 00 04 08 0C")
            .Set("[IAPADDR]", c.iapAddress);
        dir.Write("chip.tin", t.Text());
        ASSERT_TRUE(f.global.LoadOptionFile(dir.File("chip.tin"))) << f.global.loadError;
        f.global.byCfg[1] = 0x08; // with n 0 the IAP byte keeps the record's value
        QTP_IMAGE out;
        ASSERT_TRUE(CheckQtpImage(image, {entry}, "T", f.global, out)) << c.iapAddress;
        EXPECT_EQ(out.optionLines, c.lines) << c.iapAddress;
    }
}

struct QtpNameCase {
    const char *input, *folder, *expected;
};

TEST(QtpNames, TemplateCopyAndOtherChipsBurnFiles) {
    const QtpNameCase templates[] = {
        {"/opt/tool/bin/host", "ChipData", "/opt/tool/ChipData/QTP form1.docx"},
        {"/opt/tool/bin/host", "\\Data", "/opt/tool/Data/QTP form1.docx"},
        {"/opt/tool/bin/host", "Data/", "/opt/tool/Data/QTP form1.docx"},
    };
    for (const QtpNameCase &c : templates) EXPECT_EQ(QtpTemplatePath(c.input, c.folder), c.expected) << c.folder;
    EXPECT_EQ(QtpCopyPath("/p/proj_Empty.jorv"), "/p/proj_Empty_QTP.docx");
    EXPECT_EQ(QtpCopyPath("/p/proj.v2.jorv"), "/p/proj.v2_QTP.docx");
    EXPECT_EQ(QtpCopyPath("proj_Empty"), "_QTP.docx");
    EXPECT_EQ(QtpEmptyBurnFile("/p/", "RQ36F64", ".jorv"), "/p/QTP_Form/RQ36F64_Empty.jorv");
    EXPECT_EQ(QtpEmptyBurnFile("/p", "RQ36F64", ".bin"), "/p/QTP_Form/RQ36F64_Empty.bin");
}

// The body of a .docx as unzip prints it.
std::string BodyOf(const std::string &docx) {
    std::string command = "unzip -p '" + docx + "' word/document.xml";
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, got);
        pclose(p);
    }
    return out;
}

void Texts(const tinyxml2::XMLElement *e, std::string &out) {
    for (const tinyxml2::XMLElement *c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::string(c->Name()) == "w:t" && c->GetText()) out += c->GetText();
        Texts(c, out);
    }
}

// Every cell of the first table, "row,column" (from 1) to its paragraphs joined by '\n', and the
// body's first paragraph.
std::map<std::string, std::string> CellsOf(const std::string &docx, std::string &firstParagraph) {
    std::map<std::string, std::string> cells;
    tinyxml2::XMLDocument doc;
    std::string body = BodyOf(docx);
    if (doc.Parse(body.data(), body.size()) != tinyxml2::XML_SUCCESS) return cells;
    const tinyxml2::XMLElement *content = doc.RootElement()->FirstChildElement("w:body");
    Texts(content->FirstChildElement("w:p"), firstParagraph);
    int r = 0;
    for (auto *tr = content->FirstChildElement("w:tbl")->FirstChildElement("w:tr"); tr;
         tr = tr->NextSiblingElement("w:tr")) {
        ++r;
        int c = 0;
        for (auto *tc = tr->FirstChildElement("w:tc"); tc; tc = tc->NextSiblingElement("w:tc")) {
            std::string text;
            bool first = true;
            for (auto *p = tc->FirstChildElement("w:p"); p; p = p->NextSiblingElement("w:p")) {
                if (!first) text += '\n';
                first = false;
                Texts(p, text);
            }
            cells[std::to_string(r) + "," + std::to_string(++c)] = text;
        }
    }
    return cells;
}

TEST(QtpDocument, TheFilledCopyReadsBackCellByCell) {
    testsupport::TempDir dir;
    QTP_FORM_DATA data;
    data.chipName = "RQ36F16";
    data.customer = "Sample & Co <east>";
    data.phone = "+49 30 1234";
    data.codeNumber = "C-17";
    data.dicePackage = "SOP16";
    data.trayLabel = "tray A\nlot 7";
    data.burnFile = "/p/proj_Empty.jorv";
    data.voltage = "5V";
    data.frequency = "Default";
    data.application = "Kettle";
    data.rollNumber = "R9";
    data.checksum = "1234";
    data.protect = true;
    data.optionLines = {"Oscillator:Crystal", "Watchdog:Enabled"};
    data.tableVersion = "1.2";
    data.apNoteVersion = "0.9";
    data.others = "寄送兩盒";
    std::string fault;
    ASSERT_TRUE(FillQtpForm(RQ36_QTP_TEMPLATE, dir.File("proj_Empty_QTP.docx"), data, fault)) << fault;
    std::string first;
    std::map<std::string, std::string> cells = CellsOf(dir.File("proj_Empty_QTP.docx"), first);
    EXPECT_EQ(first, "RQ36F16 QTP production order form");
    const std::map<std::string, std::string> expected = {
        {"2,2", "Sample & Co <east>"},
        {"2,4", "+49 30 1234"},
        {"3,2", "C-17"},
        {"3,4", "SOP16"},
        {"4,1", "Label on dice tray:\ntray A\nlot 7"},
        {"5,2", "/p/proj_Empty.jorv"},
        {"6,2", "5V"},
        {"6,4", "Default"},
        {"6,6", "Kettle"},
        {"7,2", "R9"},
        {"7,4", "1234"},
        {"7,5", "V"},
        {"9,1", "Oscillator:Crystal\nWatchdog:Enabled"},
        {"10,2", "1.2"},
        {"10,4", "0.9"},
        {"11,1", "Other:\n寄送兩盒"},
    };
    for (const auto &[cell, text] : expected) EXPECT_EQ(cells[cell], text) << cell;
    // The template's labels stay.
    EXPECT_EQ(cells["2,1"], "Customer");
    EXPECT_EQ(cells["7,6"], "Protection");
    // Unchecked protection leaves its cell empty.
    data.protect = false;
    ASSERT_TRUE(FillQtpForm(RQ36_QTP_TEMPLATE, dir.File("again.docx"), data, fault)) << fault;
    EXPECT_EQ(CellsOf(dir.File("again.docx"), first)["7,5"], "");
}

// A zip archive of the given parts.
void WriteZip(const std::string &path, const std::vector<std::pair<std::string, std::string>> &parts) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, data] : parts) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

const char *kBodyHead = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";

TEST(QtpDocument, EachFaultNamesTheFileAndWritesNothing) {
    testsupport::TempDir dir;
    dir.Write("text.docx", "just text\n");
    WriteZip(dir.File("nobody.docx"), {{"word/other.xml", "<a/>"}});
    WriteZip(dir.File("notable.docx"),
             {{"word/document.xml", std::string(kBodyHead) + "<w:p/></w:body></w:document>"}});
    WriteZip(dir.File("small.docx"),
             {{"word/document.xml",
               std::string(kBodyHead) + "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:body></w:document>"}});
    struct FaultCase {
        const char *file, *expected;
    } cases[] = {
        {"missing.docx", "Can't find the document:\n"},
        {"text.docx", "Not a Word document (.docx):\n"},
        {"nobody.docx", "Not a Word document (.docx):\n"},
        {"notable.docx", "The document has no table:\n"},
        {"small.docx", "The document's first table has no cell (2,2):\n"},
    };
    QTP_FORM_DATA data;
    data.chipName = "RQ36F16";
    for (const FaultCase &c : cases) {
        std::string fault;
        EXPECT_FALSE(FillQtpForm(dir.File(c.file), dir.File("out.docx"), data, fault)) << c.file;
        EXPECT_EQ(fault, c.expected + dir.File(c.file));
        EXPECT_FALSE(dir.Exists("out.docx")) << c.file;
    }
}

} // namespace
