// The encoder's intake of released instruction records: copies linked in order, records that
// are dropped, and the NOP that FIXPOP puts behind a run of POPs.
#include <gtest/gtest.h>

#include <string>

#include "base/diagnostics.h"
#include "tests/encoder_test_support.h"

namespace {

// Builds a loose record as a caller would hand it to Append. Operands are parsed without a label
// table, so the texts must be registers, numbers or immediates, not label names.
AsmRec Work(uint8_t mnemonic, const char *a = nullptr, const char *b = nullptr) {
    AsmRec rec{};
    rec.mnemonic = mnemonic;
    if (a) rec.op[0] = AsmProgram::Operand(a, nullptr);
    if (b) rec.op[1] = AsmProgram::Operand(b, nullptr);
    return rec;
}

// Walks the next links and renders each record as name/size@address, so one string checks order,
// sizes and addresses together. A two-byte POP at 0 becomes POP/2@0; the blanks that pad the
// mnemonic names are cut off.
std::string Mnemonics(const CodeFunction51 &fn) {
    std::string text;
    for (const AsmRec *r = fn.first; r; r = r->next) {
        std::string name = MnemonicName(r->mnemonic);
        name.erase(name.find_last_not_of(' ') + 1);
        text += (text.empty() ? "" : " ") + name + "/" + std::to_string(r->size) + "@" + std::to_string(r->address);
    }
    return text;
}

// ErrorCount is global, so it is reset before and after each test.
class EncoderIntake : public ::testing::Test {
  protected:
    void SetUp() override { ResetDiagnostics(); }
    void TearDown() override { ResetDiagnostics(); }
};

TEST_F(EncoderIntake, RecordsAreSelectedCopiedAndLinkedInOrder) {
    for (bool fixPop : {false, true}) {
        EncodeTarget51 target;
        target.fixPop = fixPop;
        Omf51Encoder encoder(target);
        CodeFunction51 fn;
        const AsmRec records[] = {Work(MN_ENTER),          Work(MN_POP, "0xe0"), Work(MN_LINE), Work(MN_POP, "0xf0"),
                                  Work(MN_MOV, "a", "r7"), Work(MN_POP, "0xd0"), Work(MN_RET),  Work(MN_LEAVE)};
        for (const AsmRec &work : records) ASSERT_NE(encoder.Append(work, fn, 0), nullptr);
        // With fixPop the LINE record between two POPs does not end the run: the POPs at 0 and 2
        // share one NOP at 4, which moves MOV to 5. The single POP at 6 gets its own NOP at 8,
        // before RET.
        EXPECT_EQ(Mnemonics(fn), fixPop ? "ENTER/0@0 POP/2@0 LINE/0@2 POP/2@2 NOP/1@4 MOV/1@5 POP/2@6 NOP/1@8 "
                                          "RET/1@9 LEAVE/0@10"
                                        : "ENTER/0@0 POP/2@0 LINE/0@2 POP/2@2 MOV/1@4 POP/2@5 RET/1@7 LEAVE/0@8")
            << fixPop;
        EXPECT_EQ(fn.first->prev, nullptr);
        EXPECT_EQ(fn.last->mnemonic, MN_LEAVE);
        EXPECT_EQ(fn.last->prev->next, fn.last);
    }
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(EncoderIntake, DeletedRecordsAndInlineAssemblerWithoutSourceAreDropped) {
    Omf51Encoder encoder(EncodeTarget51{});
    CodeFunction51 fn;
    encoder.Append(Work(MN_ENTER), fn, 0);
    AsmRec deleted = Work(MN_NOP);
    MarkDeleted(deleted);
    // Dropping a deleted record is normal and leaves ErrorCount at 0.
    EXPECT_EQ(encoder.Append(deleted, fn, 0), nullptr);
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_EQ(encoder.Append(Work(MN_TASM), fn, 0), nullptr);
    EXPECT_EQ(ErrorCount, 1); // '__asm' requires src-control to be active
    EXPECT_EQ(Mnemonics(fn), "ENTER/0@0");

    EncodeTarget51 withSource;
    withSource.src = true;
    Omf51Encoder srcEncoder(withSource);
    CodeFunction51 kept;
    srcEncoder.Append(Work(MN_ENTER), kept, 0);
    ASSERT_NE(srcEncoder.Append(Work(MN_TASM), kept, 0), nullptr);
    // With src on, the same record is linked and counted as 3 bytes.
    EXPECT_EQ(Mnemonics(kept), "ENTER/0@0 TASM/3@0");
}

TEST_F(EncoderIntake, AnOperandWithoutStorageClassIsAnInternalError) {
    Omf51Encoder encoder(EncodeTarget51{});
    CodeFunction51 fn;
    encoder.Append(Work(MN_ENTER), fn, 0);
    AsmRec bad = Work(MN_MOV, "a");
    bad.op[1].kind = OK_WR0; // a word register has no storage class on this path
    const AsmRec *rec = encoder.Append(bad, fn, 0);
    // The record is still returned after the error, with the bad operand marked, rather than
    // dropped like a deleted one.
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->op[1].sclass, SCLASS_BAD);
    EXPECT_EQ(ErrorCount, 1); // INTERNAL ERROR (SCLASS - BAD OPERAND)
}

} // namespace
