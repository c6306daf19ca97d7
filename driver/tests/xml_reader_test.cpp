// CXmlReader: loading, path walks and value queries.
#include <gtest/gtest.h>

#include "chipdb/xml_reader.h"
#include "tool_runner.h"

namespace {

class XmlReaderTest : public ::testing::Test {
  protected:
    // A failed load is a non-fatal failure here: the test is marked as failed, but the reader
    // still comes back and the caller's own checks run on.
    CXmlReader Loaded(const std::string &text) {
        dir.Write("doc.xml", text);
        CXmlReader r;
        EXPECT_EQ(r.Load(dir.File("doc.xml")), XML_LOADED) << r.ErrorText();
        return r;
    }
    testsupport::TempDir dir;
};

TEST_F(XmlReaderTest, LoadResults) {
    struct Case {
        const char *name;
        const char *text; // nullptr: no file
        int result;
        const char *error; // the end of "FILE:LINE: what"
    } cases[] = {
        {"missing", nullptr, XML_NOT_LOADED, ":0: cannot be opened"},
        {"mismatched", "<?xml version=\"1.0\"?>\n<a>\n<b></a>\n", XML_NOT_LOADED,
         ":3: not well-formed XML (mismatched element)"},
        {"declaration only", "<?xml version=\"1.0\"?>\n", XML_NO_ROOT, ":1: no root element"},
        {"empty", "", XML_NO_ROOT, ":1: no root element"},
    };
    for (const Case &c : cases) {
        std::string file = dir.File(std::string(c.name) + ".xml");
        // Only a null text leaves the file out; the empty text is not null, so that case does
        // write its file and tells an empty document from a missing one.
        if (c.text) dir.Write(std::string(c.name) + ".xml", c.text);
        CXmlReader r;
        EXPECT_EQ(r.Load(file), c.result) << c.name;
        EXPECT_EQ(r.ErrorText(), file + c.error) << c.name;
        EXPECT_FALSE(r.IsLoaded()) << c.name;
    }
}

// An endless input (a device, a file far larger than any chip file) is refused at the driver's
// read limit instead of read on.
TEST_F(XmlReaderTest, EndlessInputIsRefusedAtTheReadLimit) {
    CXmlReader r;
    EXPECT_EQ(r.Load("/dev/zero"), XML_NOT_LOADED);
    // The limit is 8 MiB: 8 * 1024 * 1024 = 8388608.
    EXPECT_EQ(r.ErrorText(), "/dev/zero:0: holds more than 8388608 bytes");
}

TEST_F(XmlReaderTest, FailedLoadKeepsTheDocumentLoadedBefore) {
    CXmlReader r = Loaded("<R><A>1</A></R>");
    dir.Write("bad.xml", "<R><A>");
    EXPECT_EQ(r.Load(dir.File("bad.xml")), XML_NOT_LOADED);
    // The path is walked after the failed load, so "1" can only come from doc.xml: the A in
    // bad.xml holds no text.
    r.PushPath("A");
    std::string text;
    r.GetText(text);
    EXPECT_EQ(text, "1");
}

TEST_F(XmlReaderTest, PathsStartBelowTheRootAndCompareNamesExactly) {
    CXmlReader r = Loaded("<Anything><Item>x</Item><A><C>direct</C></A></Anything>");
    // The start value shows that GetText leaves its argument alone when nothing matches: "item"
    // differs from "Item" only in case.
    std::string text = "unchanged";
    r.PushPath("item");
    r.GetText(text);
    EXPECT_EQ(text, "unchanged");
    r.SetPathAt(0, "Item");
    r.GetText(text);
    EXPECT_EQ(text, "x");
    // A missing intermediate element: the last name is looked for below the deepest one found.
    r.ClearPath();
    r.PushPath("A");
    r.PushPath("B");
    r.PushPath("C");
    r.GetText(text);
    EXPECT_EQ(text, "direct");
    // The path holds three names at 0 to 2, so 3 is one past its end; SetPathAt replaces a name
    // and does not append one.
    EXPECT_FALSE(r.SetPathAt(3, "D"));
}

TEST_F(XmlReaderTest, TwoSiblingsOfOneName) {
    CXmlReader r = Loaded("<R><S a=\"1\">first</S><S a=\"2\" b=\"3\">second</S></R>");
    r.PushPath("S");
    std::string text;
    r.GetText(text);
    EXPECT_EQ(text, "second");
    CXmlValue v;
    EXPECT_TRUE(r.GetValue(v));
    EXPECT_EQ(v.text, "second");
    // The attributes of both S elements are gathered: a=1, a=2 and b=3 make three. Looking up "a"
    // gives the first element's value, although the text is the last element's.
    ASSERT_EQ(v.attributes.size(), 3u);
    EXPECT_EQ(v.GetAttribute("a"), "1");
    EXPECT_EQ(v.GetAttribute("b"), "3");
    EXPECT_EQ(v.GetAttribute("c"), "");
}

TEST_F(XmlReaderTest, GetValueAtOutOfRange) {
    CXmlReader r = Loaded("<R><S>0</S><S>1</S></R>");
    r.PushPath("S");
    // The argument matches the number of names on the path: 1 for S here, 2 for M and Item in the
    // next test.
    EXPECT_EQ(r.CountElements(1), 2);
    CXmlValue v;
    EXPECT_TRUE(r.GetValueAt(1, v));
    EXPECT_EQ(v.text, "1");
    // Emptied first, so that the check below does not depend on GetValueAt resetting the value
    // itself.
    v.Clear();
    EXPECT_TRUE(r.GetValueAt(2, v)); // siblings exist: TRUE with the value left empty
    EXPECT_EQ(v.text, "");
    // With no T element at all the result is FALSE, unlike an index past the last of existing
    // siblings.
    r.SetPathAt(0, "T");
    EXPECT_FALSE(r.GetValueAt(2, v));
}

TEST_F(XmlReaderTest, ChildValueOfTheNthElement) {
    CXmlReader r = Loaded("<R><M><Item Index=\"0\"><FontSize>9</FontSize></Item>"
                          "<Item Index=\"1\"><FontSize>14</FontSize></Item></M></R>");
    r.PushPath("M");
    r.PushPath("Item");
    ASSERT_EQ(r.CountElements(2), 2);
    r.PushPath("FontSize");
    CXmlValue v;
    // The index picks the Item, the last name but one, and FontSize is then read below it: index 1
    // gives 14. An index without an Item gives FALSE.
    EXPECT_TRUE(r.GetChildValueAt(1, v));
    EXPECT_EQ(v.text, "14");
    v.Clear();
    EXPECT_FALSE(r.GetChildValueAt(2, v));
}

TEST_F(XmlReaderTest, ChildrenCountCommentsButNotWhitespace) {
    CXmlReader r = Loaded("<R>\n  <L>\n    <!-- note -->\n    <A/>\n    <B/>\n  </L>\n</R>\n");
    EXPECT_EQ(r.CountChildren(), 0); // empty path
    r.PushPath("L");
    ASSERT_EQ(r.CountChildren(), 3);
    std::string names;
    for (int i = 0; i < 3; ++i) {
        std::string n;
        r.GetChildName(i, n);
        names += n + " ";
    }
    EXPECT_EQ(names, "#comment A B ");
    EXPECT_EQ(r.GetChildLine(1), 4);
    r.PushPath("Nothing");
    // A path whose last name is missing counts 0 and does not fall back on the children of L.
    EXPECT_EQ(r.CountChildren(), 0);
}

TEST_F(XmlReaderTest, CopiesShareTheDocumentButNotThePath) {
    CXmlReader r = Loaded("<R><A>a</A><B>b</B></R>");
    r.PushPath("A");
    CXmlReader copy = r;
    copy.SetPathAt(0, "B");
    std::string a, b;
    r.GetText(a);
    copy.GetText(b);
    EXPECT_EQ(a, "a");
    EXPECT_EQ(b, "b");
}

TEST_F(XmlReaderTest, QueriesOnAReaderThatIsNotLoaded) {
    CXmlReader r;
    r.PushPath("A");
    std::string text = "kept";
    CXmlValue v;
    // GetText gives TRUE even with no document and leaves the text alone, so its result does not
    // tell whether something was found; GetValue's does.
    EXPECT_TRUE(r.GetText(text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(r.GetValue(v));
    EXPECT_EQ(r.CountElements(1), 0);
    EXPECT_EQ(r.CountChildren(), 0);
}

} // namespace
