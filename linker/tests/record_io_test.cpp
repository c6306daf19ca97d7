// The record reader and the absolute-module writer primitives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "base/output_files.h"
#include "objio/record_reader.h"
#include "objio/record_writer.h"
#include "tests/linker_test_support.h"
#include "tests/omf_bytes.h"

using namespace omfbytes;

namespace {

// Reader, writer and options live in the globals Rdr, Wtr and Ctl, so every test starts with
// ResetRun and a private directory. Input feeds the reader; OpenOutput and FinishOutput bracket
// whatever a test writes.
class RecordFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char dir[] = "/tmp/fennic_records_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        folder_ = dir;
        ResetRun();
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        // An output a test leaves unfinished stays under its temporary name: everything goes.
        DiscardAllOutputs();
        std::filesystem::remove_all(folder_);
    }
    // Opens a file of `bytes` for the reader.
    void Input(const Bytes &bytes) {
        // The same name is truncated on each call. The temporary stream closes at the end of its
        // statement, so the bytes are on disk before open() runs.
        std::string name = folder_ + "/in.obj";
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        fd_ = ::open(name.c_str(), O_RDONLY);
        ASSERT_GE(fd_, 0);
        ASSERT_TRUE(ResetReader(fd_));
    }
    void OpenOutput() {
        Ctl.outputName = folder_ + "/out.abs";
        OpenAbsoluteOutput();
    }
    Bytes FinishOutput() {
        // The output must be closed before it is committed, and only after the commit is it read
        // under its final name. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        CloseAbsoluteOutput();
        EXPECT_EQ(CommitAllOutputs(), std::nullopt);
        std::ifstream in(Ctl.outputName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        return Bytes(s.begin(), s.end());
    }
    std::string folder_;
    int fd_ = -1;
};

TEST_F(RecordFiles, EmptyContentRecord) {
    Input(Record(0x10, {}));
    ReadRecordHeader();
    EXPECT_EQ(Rdr.recordType, 0x10);
    EXPECT_EQ(Rdr.remaining, 0);
    EXPECT_EQ(lt::FatalOf(EndInputRecord), 0);
    // The length counts the checksum byte, so an empty record has length 1. The bytes then sum to
    // zero modulo 256: 0x10 + 0x01 + 0x00 + 0xEF = 0x100.
    EXPECT_EQ(Record(0x10, {}).back(), static_cast<uint8_t>(-(0x10 + 1)));
}

TEST_F(RecordFiles, SkippedRecordIsNotChecked) {
    Bytes bad = Record(0x12, {1, 2, 3});
    bad.back() ^= 0x55;
    Input(Cat({bad, bad}));
    ReadRecordHeader();
    SkipRecord();
    EXPECT_EQ(lt::FatalOf(EndInputRecord), 0);
    // Cleared by hand so that the second copy of the same bad record is held to its checksum.
    Rdr.unchecked = false;
    ReadRecordHeader();
    EXPECT_EQ(lt::FatalOf([] {
                  while (Rdr.remaining) ReadRecordByte();
                  EndInputRecord();
              }),
              kFatalChecksum);
}

TEST_F(RecordFiles, MalformedFraming) {
    struct Case {
        Bytes bytes;
        int fatal;
    };
    // The length includes the checksum, so 0 can't occur in a valid record. The header takes three
    // bytes, and a length of 5 promises five more after it, where the last case has one.
    const Case cases[] = {
        {{0x02, 0x00, 0x00, 0x00}, kFatalInvalidModule}, // length 0
        {{0x02, 0x05}, kFatalInvalidModule},             // ends inside the header
        {{0x02, 0x05, 0x00, 0x01}, kFatalInvalidModule}, // ends inside the content
    };
    for (const Case &c : cases) {
        Input(c.bytes);
        EXPECT_EQ(lt::FatalOf([] {
                      ReadRecordHeader();
                      while (Rdr.remaining) ReadRecordByte();
                      EndInputRecord();
                  }),
                  c.fatal);
        ::close(fd_);
        // Marks the descriptor as closed, or TearDown would close it again after the last case.
        fd_ = -1;
    }
}

TEST_F(RecordFiles, FieldsOfARecord) {
    // Words are stored low byte first, so 34 12 reads as 0x1234. A type index led by 0x1F
    // continues with its high and low bytes: 01 2C is 300. The plain byte 07 is its own value.
    Input(Record(0x20, {0x34, 0x12, 0x1F, 0x01, 0x2C, 0x07, 0x03, 'A', 'B', 'C', 0x00, 0x05}));
    ReadRecordHeader();
    EXPECT_EQ(ReadWord(), 0x1234);
    EXPECT_EQ(ReadTypeIndex(), 300);
    EXPECT_EQ(ReadTypeIndex(), 7);
    // Room for the count byte, 255 characters and the terminating zero.
    uint8_t name[257];
    ReadName(name, 255);
    EXPECT_EQ(name[0], 3);
    EXPECT_STREQ(reinterpret_cast<char *>(name + 1), "ABC");
    EXPECT_EQ(lt::FatalOf(ReadZeroByte), 0);
    // The refused 0x05 is consumed all the same, which is why the next read finds the content used
    // up.
    EXPECT_EQ(lt::FatalOf(ReadZeroByte), kFatalInvalidModule);
    EXPECT_EQ(lt::FatalOf(ReadRecordByte), kFatalInvalidModule) << "reading past the content";
}

TEST_F(RecordFiles, NameLongerThanItsLimit) {
    // The limit counts characters without the count byte: six against five.
    Input(Record(0x20, Cat({Name("ABCDEF")})));
    ReadRecordHeader();
    uint8_t name[8];
    EXPECT_EQ(lt::FatalOf([&] { ReadName(name, 5); }), kFatalInvalidModule);
}

TEST_F(RecordFiles, SeekInsideTheBufferLeavesTheFile) {
    Input(Cat({Record(0x10, {1, 2}), Record(0x12, {3})}));
    off_t filePosition = ::lseek(fd_, 0, SEEK_CUR);
    // The first record takes 3 header bytes, 2 of content and 1 checksum, so the second starts at
    // 6.
    SeekInput(6);
    EXPECT_EQ(::lseek(fd_, 0, SEEK_CUR), filePosition);
    ReadRecordHeader();
    EXPECT_EQ(Rdr.recordType, 0x12);
    // The offset counts bytes consumed, 6 + 3 for the header, and not how far the file was read
    // ahead.
    EXPECT_EQ(InputOffset(), 9u);
}

TEST_F(RecordFiles, SeekPastTheBufferReadsAnotherBlock) {
    Bytes big = Record(0x12, Bytes(70000 % 65000, 0x11));
    Bytes all;
    while (all.size() < kInputBufferSize + 2 * big.size()) all = Cat({all, big});
    Input(all);
    // The first multiple of the record size beyond the buffer, so the seek lands on a header. The
    // loop above made the file long enough for a whole record to follow.
    uint32_t offset = static_cast<uint32_t>(big.size() * (kInputBufferSize / big.size() + 1));
    SeekInput(offset);
    EXPECT_EQ(Rdr.bufferOffset, offset);
    ReadRecordHeader();
    EXPECT_EQ(Rdr.recordType, 0x12);
}

TEST_F(RecordFiles, CopyRecordWritesItUnchanged) {
    Bytes rec = Record(0x70, {0xFF, 0x03, 'A', 'B', 'C'});
    Input(rec);
    OpenOutput();
    ReadRecordHeader();
    CopyRecord();
    EndInputRecord();
    EXPECT_EQ(FinishOutput(), rec);
}

TEST_F(RecordFiles, DirectRecordsCarryTheirChecksum) {
    OpenOutput();
    PutByte(0x02);
    // In a direct record the caller writes type and length itself: six content bytes plus the
    // checksum make 7. EndOutputRecord adds the checksum, and the second record shows that the sum
    // starts afresh.
    PutWord(7);
    const uint8_t name[] = {3, 'A', 'B', 'S'};
    PutName(name);
    PutByte(0xFF);
    PutByte(0x00);
    EndOutputRecord();
    PutByte(0x10);
    PutWord(1);
    EndOutputRecord();
    EXPECT_EQ(FinishOutput(), Cat({Record(0x02, {3, 'A', 'B', 'S', 0xFF, 0x00}), Record(0x10, {})}));
}

TEST_F(RecordFiles, TypeIndexForms) {
    OpenOutput();
    // An assembled record is given only its type here; its length is filled in by the writer. 300
    // is 0x012C and is written as 1F 01 2C.
    StartAssembledRecord(0x22);
    PutTypeIndex(300);
    PutTypeIndex(31);
    PutTypeIndex(256);
    EndOutputRecord();
    EXPECT_EQ(FinishOutput(), Record(0x22, {0x1F, 0x01, 0x2C, 0x1F, 0x1F, 0x01, 0x00}));
}

TEST_F(RecordFiles, FullOutputBufferIsWritten) {
    OpenOutput();
    for (size_t i = 0; i < kOutputBufferSize; ++i) PutByte(static_cast<uint8_t>(i));
    // The buffer is written out by the byte that fills it, not by the one after. The output
    // position is therefore bytesWritten plus fill.
    EXPECT_EQ(Wtr.bytesWritten, kOutputBufferSize);
    EXPECT_EQ(Wtr.fill, 0u);
    PutByte(0);
    EXPECT_EQ(Wtr.fill, 1u);
    EXPECT_EQ(OutputPosition(), kOutputBufferSize + 1);
}

TEST_F(RecordFiles, LongAssembledRecordIsSplitBetweenEntries) {
    OpenOutput();
    StartAssembledRecord(0x17);
    const size_t kEntry = 7;
    for (size_t i = 0; i < 10000; ++i) {
        // Announces that the next seven bytes belong together. If they no longer fit, the current
        // record is ended and another of the same type begun, so no entry straddles two records.
        ReserveAssembly(kEntry);
        for (size_t k = 0; k < kEntry; ++k) PutByte(static_cast<uint8_t>(i + k));
    }
    EndOutputRecord();
    Bytes out = FinishOutput();
    // The content limit rounded down to whole entries.
    size_t perRecord = (kRecordContentLimit / kEntry) * kEntry;
    // 10000 entries of 7 bytes, plus 3 header bytes and a checksum for each of the two records.
    ASSERT_EQ(out.size(), 70000u + 2 * 4);
    Bytes first(out.begin() + 3, out.begin() + 3 + perRecord);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4 + perRecord), Record(0x17, first));
    Bytes second(out.begin() + 4 + perRecord + 3, out.end() - 1);
    EXPECT_EQ(second.size(), 70000 - perRecord);
    EXPECT_EQ(Bytes(out.begin() + 4 + perRecord, out.end()), Record(0x17, second));
}

TEST_F(RecordFiles, NullOutputWritesNoFile) {
    // Set directly, since OpenOutput would put a path in the test folder here.
    Ctl.outputName = "NUL";
    OpenAbsoluteOutput();
    PutByte(0x02);
    PutWord(1);
    EndOutputRecord();
    CloseAbsoluteOutput();
    EXPECT_EQ(CommitAllOutputs(), std::nullopt);
    EXPECT_NE(::access("NUL", F_OK), 0);
}

} // namespace
