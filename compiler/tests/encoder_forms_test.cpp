// Every 8051 instruction form encoded as SDCC's assembler and linker encode it
// (data/encoder/instructions.txt, made by capture_instructions.py beside it).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tests/encoder_test_support.h"

namespace {

// One fixture line after parsing: the text goes to the assembler under test, and the address and
// hex bytes are what its output is compared with.
struct Expected {
    uint32_t address;
    std::string bytes;
    std::string text;
};

TEST(EncoderForms, EveryOpcodeMatchesTheReferenceAssembler) {
    std::ifstream in(TEST_DATA_DIR "/encoder/instructions.txt");
    ASSERT_TRUE(in) << "fixture missing";
    AsmProgram program;
    std::vector<Expected> expected;
    std::map<uint16_t, uint32_t> bases;
    int block = -1;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("org ", 0) == 0) {
            program.Block();
            ++block;
            // Each org line starts a new block and gives its base in hex, so block stays the index
            // of the block that the next lines go into.
            bases[program.SegmentOf(block)] = std::stoul(line.substr(4), nullptr, 16);
        } else if (line.back() == ':') {
            program.Line(line);
        } else {
            const size_t tab = line.find('\t');
            std::istringstream fields(line.substr(0, tab));
            Expected e;
            fields >> std::hex >> e.address >> e.bytes;
            e.text = line.substr(tab + 1);
            expected.push_back(e);
            program.Line(e.text);
        }
    }
    // Guards against a truncated or misread fixture, which would otherwise just mean fewer
    // comparisons below.
    ASSERT_EQ(expected.size(), 263u);

    Omf51Encoder encoder(EncodeTarget51{});
    MemoryModule51 module;
    program.Encode(encoder, module);
    std::vector<std::string> errors;
    const std::map<uint32_t, uint8_t> image = module.Link(bases, errors);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();

    std::set<uint8_t> opcodes;
    for (const Expected &e : expected) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < e.bytes.size() / 2; ++i) {
            auto it = image.find(e.address + static_cast<uint32_t>(i));
            // An address missing from the image yields EE, which keeps the string at full length
            // for the comparison.
            bytes.push_back(it == image.end() ? 0xEE : it->second);
        }
        EXPECT_EQ(Hex(bytes), e.bytes) << e.text << " at " << std::hex << e.address;
        opcodes.insert(static_cast<uint8_t>(std::stoul(e.bytes.substr(0, 2), nullptr, 16)));
    }
    EXPECT_EQ(opcodes.size(), 255u); // every opcode but the undefined 0xA5
    EXPECT_EQ(opcodes.count(0xA5), 0u);
}

} // namespace
