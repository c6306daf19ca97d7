// The initialiser work files as the parse pass leaves them for real C declarations: each object's
// block (header, records, end record) in the constant or the RAM file, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/initialiser.h"

#include "base/record_store.h"
#include "base/work_files.h"
#include "module/segments.h"
#include "storage/allocation.h"
#include "symbols/symbol_table.h"
#include "tests/parser_test_support.h"

namespace {

// One record: its 13 bytes, with the store index of a kind-1 or kind-2 record zeroed and named in
// `ref` ("str:" and the string's text, "sym:" and the symbol's name).
struct Record {
    // All 13 bytes are kept, so unused fields that are not zero also fail a comparison.
    std::vector<uint8_t> bytes;
    std::string ref;
    // The defaulted comparison covers bytes and ref, which lets whole vectors of blocks be
    // compared at once.
    bool operator==(const Record &) const = default;
};

// The records include the end record, so an expected block must list kEnd too.
struct Block {
    std::string object;
    std::vector<Record> records;
    bool operator==(const Block &) const = default;
};

// GoogleTest finds this function by argument lookup and uses it for failure messages. The cast
// prints each byte as a number instead of a character.
void PrintTo(const Block &b, std::ostream *os) {
    *os << b.object << ":";
    for (const Record &r : b.records) {
        *os << "\n  ";
        for (uint8_t byte : r.bytes) *os << static_cast<int>(byte) << ' ';
        *os << r.ref;
    }
}

// The top byte is widened to unsigned before its shift, since a value of 0x80 or more shifted by
// 24 would not fit a signed int. Bytes 34 12 00 00 give 0x1234.
uint32_t Little32(const uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// Reads blocks until no full header is left. The rewind also serves as the positioning call that C
// requires between writing and reading the same stream. The file is left at its end.
std::vector<Block> ReadBlocks(FILE *file) {
    std::vector<Block> blocks;
    std::rewind(file);
    uint8_t header[kInitHeaderSize];
    while (std::fread(header, 1, sizeof header, file) == sizeof header) {
        // The header is the store index of the object's symbol. An index without a symbol, or a
        // symbol without a name, shows up as "?" and so makes the comparison fail readably.
        Symbol *object = SymbolFromIndex(Little32(header));
        Block block{object && object->name ? object->name : "?", {}};
        uint8_t bytes[kInitRecSize];
        while (std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes) {
            Record r{std::vector<uint8_t>(bytes, bytes + kInitRecSize), ""};
            // Store indices depend on the order in which symbols and strings were first used. The
            // index is replaced by the text or name it leads to, and bytes 4 to 7 are cleared, so
            // expectations need not know it.
            if (bytes[0] == IR_STRING || bytes[0] == IR_ADDRESS) {
                uint32_t index = Little32(bytes + 4);
                if (bytes[0] == IR_STRING) {
                    const StringLit *s = StringFromIndex(index);
                    r.ref = "str:" + (s ? std::string(s->text, s->length) : "?");
                } else {
                    const Symbol *s = SymbolFromIndex(index);
                    r.ref = "sym:" + std::string(s && s->name ? s->name : "?");
                }
                std::fill(r.bytes.begin() + 4, r.bytes.begin() + 8, 0);
            }
            block.records.push_back(r);
            // The end record is stored before the loop stops, and the next read then starts at the
            // following header.
            if (bytes[0] == IR_END) break;
        }
        blocks.push_back(block);
    }
    return blocks;
}

using B = std::vector<uint8_t>;
// Kind 4 with 3 in the column byte and zeros elsewhere closes a block.
const Record kEnd{{4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""};

// In the expected bytes, byte 0 is the record kind, byte 1 the value's type column, bytes 4 to 7
// the value and bytes 8 and 9 a byte count or addend, low byte first. Declarations cover scalars,
// a partly filled array, strings, bit-fields, a float and address arithmetic.
TEST(InitialiserRecords, ConstantObjectsAreWrittenLittleEndianInDeclarationOrder) {
    ParseResult r = ParseText("int code ci = 0x1234;\n"
                              "int code arr[4] = {1, 2};\n"
                              "char code s[] = \"abc\";\n"
                              "struct bf { unsigned char a : 3; unsigned char b : 5; long n; };\n"
                              "struct bf code sb = {9, 1, 0x10203};\n"
                              "float code fl = 1.5;\n"
                              "char code t[3] = \"abc\";\n"
                              "int code d = &arr[3] - &arr[1];\n"
                              "int code *code pe = &arr[1] + 1;\n"
                              "int code *code pp = arr;\n"
                              "int code d3 = pp - pp;\n");
    EXPECT_EQ(r.Summary(), "C247@11") << r.output; // a pointer variable's value is no constant
    // Addends are in bytes: &arr[1] + 1 is element 2 of an int array, hence 4. The string for s
    // counts 4 bytes with its zero. The float 1.5 is the single 0x3FC00000. d3 keeps its header
    // and end record although its value was refused.
    const std::vector<Block> want = {
        {"ci", {{B{0, 4, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0}, ""}, kEnd}},
        {"arr",
         {{B{0, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
          {B{0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
          {B{3, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}, ""}, // 4 bytes of zeros
          kEnd}},
        {"s", {{B{1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}, "str:abc"}, kEnd}},
        {"sb",
         {{B{0, 2, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}, ""}, // 9 & 7 = 1, plus 1 << 3
          {B{0, 6, 0, 0, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0}, ""},
          kEnd}},
        {"fl", {{B{0, 8, 0, 0, 0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0}, ""}, kEnd}},
        {"t", {{B{1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, "str:abc"}, kEnd}},   // no room for the zero
        {"d", {{B{0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, ""}, kEnd}},          // elements apart
        {"pe", {{B{2, 13, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}, "sym:arr"}, kEnd}}, // &arr[1] + 1
        {"pp", {{B{2, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "sym:arr"}, kEnd}},
        {"d3", {kEnd}}, // stopped by the error
    };
    EXPECT_EQ(ReadBlocks(ConstInitFile), want);
    // All objects above are in code space, so nothing may reach the RAM file.
    EXPECT_TRUE(ReadBlocks(RamInitFile).empty());
}

// The column byte follows the pointer's size: 12 for idata, pdata and data pointers, 13 for xdata
// and code, 9 for generic ones. The variables without an initialiser get no block, so the list
// starts at cc. For p7 the string record has a column and a count of 0, which sets a pointer to a
// string apart from a string that fills an array.
TEST(InitialiserRecords, PointersIntoEachSpaceRecordTheSymbolAndAddend) {
    ParseResult r = ParseText("char idata ia;\n"
                              "char xdata xa[4];\n"
                              "char pdata pa;\n"
                              "char data da;\n"
                              "char code cc[2] = {1, 2};\n"
                              "char idata *code p1 = &ia;\n"
                              "char xdata *code p2 = &xa[2];\n"
                              "char pdata *code p3 = &pa;\n"
                              "char data *code p4 = &da;\n"
                              "char code *code p5 = cc + 1;\n"
                              "char *code p6 = &xa[1];\n"
                              "char *code p7 = \"hi\";\n");
    ASSERT_EQ(r.Summary(), "") << r.output;
    const std::vector<Block> want = {
        {"cc", {{B{0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, ""}, {B{0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, ""}, kEnd}},
        {"p1", {{B{2, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "sym:ia"}, kEnd}},
        {"p2", {{B{2, 13, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}, "sym:xa"}, kEnd}},
        {"p3", {{B{2, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "sym:pa"}, kEnd}},
        {"p4", {{B{2, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "sym:da"}, kEnd}},
        {"p5", {{B{2, 13, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "sym:cc"}, kEnd}},
        {"p6", {{B{2, 9, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "sym:xa"}, kEnd}},
        {"p7", {{B{1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "str:hi"}, kEnd}},
    };
    EXPECT_EQ(ReadBlocks(ConstInitFile), want);
}

// Objects in data and xdata both go to the RAM file. xb gets one value and a fill of 2 bytes for
// its other elements.
TEST(InitialiserRecords, RamObjectsGoToTheRamFile) {
    ParseResult r = ParseText("long la = 0x12345678;\n"
                              "unsigned char xdata xb[3] = {0xAB};\n");
    ASSERT_EQ(r.Summary(), "") << r.output;
    const std::vector<Block> want = {
        {"la", {{B{0, 6, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0}, ""}, kEnd}},
        {"xb",
         {{B{0, 3, 0, 0, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0}, ""}, {B{3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}, ""}, kEnd}},
    };
    EXPECT_EQ(ReadBlocks(RamInitFile), want);
    EXPECT_TRUE(ReadBlocks(ConstInitFile).empty());
}

// The automatic array gets no block under its own name; the values are stored under a generated
// one in the constant file. The third int is covered by the 2-byte fill, and the later assignment
// to a[0] leaves no record.
TEST(InitialiserRecords, AnAutomaticAggregateIsCopiedFromAHiddenCodeObject) {
    ParseResult r = ParseText("void f(void) {\n"
                              "    int a[3] = {5, 6};\n"
                              "    a[0] = 1;\n"
                              "}\n");
    ASSERT_EQ(r.Summary(), "") << r.output;
    const std::vector<Block> want = {
        {"_?ix1000",
         {{B{0, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
          {B{0, 4, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
          {B{3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0}, ""},
          kEnd}},
    };
    EXPECT_EQ(ReadBlocks(ConstInitFile), want);
    EXPECT_TRUE(ReadBlocks(RamInitFile).empty());
}

// Pointers get a shared copy of their literal, placed when the segments are allocated; a literal
// that fills a char array has no copy of its own.
TEST(InitialiserRecords, PointerLiteralsShareOnePlacedCopyAndArrayLiteralsHaveNone) {
    ParseResult r = ParseText("char code s[] = \"zz\";\n"
                              "char *code a = \"zz\";\n"
                              "char *code p = \"hi\";\n"
                              "char *code q = \"hi\";\n");
    ASSERT_EQ(r.Summary(), "") << r.output;
    // AllocateSegments takes no arguments, so the symbol list has to be in GlobalSymbols before
    // the call.
    GlobalSymbols = GlobalSymbolList();
    AllocateSegments();
    std::vector<const StringLit *> strings;
    std::rewind(ConstInitFile);
    std::vector<Block> blocks = ReadBlocks(ConstInitFile);
    ASSERT_EQ(blocks.size(), 4u);
    // A second pass over the file is needed because ReadBlocks clears the string indices. The
    // inner loop consumes the end record when it stops, which leaves the stream at the next
    // header.
    std::rewind(ConstInitFile);
    uint8_t header[kInitHeaderSize], bytes[kInitRecSize];
    while (std::fread(header, 1, sizeof header, ConstInitFile) == sizeof header)
        while (std::fread(bytes, 1, sizeof bytes, ConstInitFile) == sizeof bytes && bytes[0] != IR_END)
            if (bytes[0] == IR_STRING) strings.push_back(StringFromIndex(Little32(bytes + 4)));
    // One string record per object, in declaration order; strings[0] belongs to the array s, so
    // the offset checks start at 1.
    ASSERT_EQ(strings.size(), 4u);
    EXPECT_EQ(strings[1]->offset, 0);              // "zz": the first copy
    EXPECT_EQ(strings[2]->offset, 3);              // "hi" after it
    EXPECT_EQ(strings[3]->offset, 3);              // the same copy of "hi"
    // The sum is 18: "zz" and "hi" with their zeros take 6, s takes 3, and the generic pointers
    // take 3 each.
    EXPECT_EQ(ModuleConstSize, 6u + 3u + 3u * 3u); // two literals, s, and three pointers
}

} // namespace
