// Listing geometry: the page header, CR LF line ends, wrapping at PAGEWIDTH with ">> ", page breaks
// after PAGELENGTH lines, and the fill and bit-address primitives.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "base/listing.h"
#include "base/output_files.h"
#include "tests/linker_test_support.h"

namespace {

class ListingFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/fennic_listing_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        folder_ = dir;
        ResetRun();
        BannerText = "FENNIC BANKED LINKER/LOCATER V1.00";
        Ctl.listingName = folder_ + "/t.M51";
    }
    void TearDown() override {
        std::remove((folder_ + "/t.M51").c_str());
        ::rmdir(folder_.c_str());
    }
    // Opens the listing, runs `body`, closes it and returns the file's text.
    std::string Write(const std::string &invocation, const std::function<void()> &body) {
        OpenListing(invocation);
        body();
        CloseListing();
        CommitAllOutputs();
        std::ifstream in(Ctl.listingName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder_;
};

// "BANNER<blanks>MM/DD/YYYY  HH:MM:SS  PAGE n" with the blanks that bring the line to
// PAGEWIDTH - 32 before the date (on later pages the form feed counts as the line's first
// column), then two empty lines.
std::string HeaderPattern(int pageWidth, int page) {
    int blanks = pageWidth - 34 - 32 - (page > 1 ? 1 : 0);
    return "FENNIC BANKED LINKER/LOCATER V1\\.00 {" + std::to_string(blanks) +
           "}[0-9]{2}/[0-9]{2}/[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}  PAGE " + std::to_string(page) + "\r\n\r\n\r\n";
}

TEST_F(ListingFile, FirstPageHeaderAndInvocation) {
    std::string text = Write("FENNIC A.OBJ", [] {});
    std::regex expected(HeaderPattern(120, 1) +
                        "FENNIC BANKED LINKER/LOCATER V1\\.00, INVOKED BY:\r\nFENNIC A\\.OBJ\r\n\r\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(ListingFile, LinesWrapAtPageWidthWithContinuationMark) {
    Ctl.pageWidth = 72;
    std::string invocation(72 + 72 - 3 + 5, 'X');
    std::string text = Write(invocation, [] {});
    std::string body = text.substr(text.find("INVOKED BY:\r\n") + 13);
    std::string expected =
        std::string(72, 'X') + "\r\n>> " + std::string(69, 'X') + "\r\n>> " + std::string(5, 'X') + "\r\n\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(std::regex_search(text, std::regex("^" + HeaderPattern(72, 1))));
}

TEST_F(ListingFile, NewPageAfterPageLengthLines) {
    Ctl.pageLength = 10;
    // Page 1: the header (3 lines), INVOKED BY, the invocation and an empty line, then L1 to L5;
    // the line count then passes 10. Page 2 starts with a form feed and counts its header too.
    std::string text = Write("INV", [] {
        for (int i = 1; i <= 13; ++i) ListPrint("L%d\n", i);
    });
    std::regex pages("^" + HeaderPattern(120, 1) + "[^\f]*\r\nL5\r\n\f" + HeaderPattern(120, 2) +
                     "L6\r\n[^\f]*L12\r\n\f" + HeaderPattern(120, 3) + "L13\r\n$");
    EXPECT_TRUE(std::regex_search(text, pages)) << text;
}

TEST_F(ListingFile, EchoReachesConsoleWithLineFeedsOnly) {
    testing::internal::CaptureStdout();
    std::string text = Write("INV", [] {
        ListPrint("quiet\n");
        SetListingEcho(true);
        ListPrint("loud\n");
        SetListingEcho(false);
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loud\n");
    EXPECT_NE(text.find("\r\nquiet\r\nloud\r\n"), std::string::npos);
}

TEST_F(ListingFile, ConsoleListingHasNoHeaderAndNoFile) {
    Ctl.listingName = "con";
    testing::internal::CaptureStdout();
    OpenListing("INV");
    ListPrint("line\n");
    CloseListing();
    CommitAllOutputs();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line\n");
    EXPECT_NE(::access((folder_ + "/con").c_str(), F_OK), 0);
}

TEST(ListingPrimitives, FillsAndBitAddresses) {
    ResetRun();
    SetListingEcho(true);
    struct Case {
        std::function<void()> print;
        std::string expected;
    };
    const Case cases[] = {
        {[] { ListSpaces(0); }, ""},
        {[] { ListSpaces(3); }, "   "},
        {[] { ListDashes(141); }, std::string(141, '-')},
        {[] { ListBitAddress(0x100); }, "0020H.0"},
        {[] { ListBitAddress(0x17F); }, "002FH.7"},
        {[] { ListBitAddress(0x30); }, "0006H.0"},
        {[] { ListBitAddress(0x188); }, "0088H.0"},
        {[] { ListBitAddress(0x1FB); }, "00F8H.3"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        c.print();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
    SetListingEcho(false);
}

} // namespace
