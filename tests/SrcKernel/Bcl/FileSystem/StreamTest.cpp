/*
 * Exercises two streams, XMemFile over a fixed heap block and StdFileObject over files on disk,
 * through the same operations: open, read, write, seek, position and length. The memory tests
 * mostly start from a block whose digits equal their own offsets, so the text that comes back
 * shows where a read began. The file tests pass relative names to Open and check the outcome
 * through full paths below the fixture's writable directory. The last two cover line splitting and
 * offsets too large for a signed 32-bit integer.
 */
#include <cstring>

#include "FileSystem/StdFileObject.h"
#include "FileSystem/XMemFile.h"
#include "FileTestFixture.h"

class StreamTest : public FileTest {};

namespace {

// Hands the heap block to the new stream and does not free it here. The caller owns the returned
// stream, which the tests keep in a unique_ptr.
XMemFile* TenBytes(enFileFlag flag) {
    unsigned char* data = new unsigned char[10];
    std::memcpy(data, "0123456789", 10);
    return new XMemFile(data, 10, "ten", flag);
}

}  // namespace

TEST_F(StreamTest, MemFileKeepsReadsAndSeeksInsideTheBlock) {
    std::unique_ptr<XMemFile> f(TenBytes(FILE_FLAG_READ));
    char buf[20];
    ASSERT_TRUE(f->SeekTo(4));
    // From offset 4 only 10 - 4 = 6 bytes remain, so a request for 20 is cut to 6. At the end a
    // further read gives 0.
    EXPECT_EQ(6u, f->Read(buf, 20));
    EXPECT_EQ("456789", std::string(buf, 6));
    EXPECT_EQ(10, f->GetPosition());
    EXPECT_EQ(0u, f->Read(buf, 20));

    // From 10, a move of -11 would land on -1. A refused seek must leave the position alone, while
    // -10 lands exactly on 0.
    EXPECT_FALSE(f->Seek(-11));
    EXPECT_EQ(10, f->GetPosition());
    EXPECT_TRUE(f->Seek(-10));
    EXPECT_EQ(0, f->GetPosition());
    // Valid targets run from 0 to 10 inclusive: the length itself is a position, one past it is
    // not.
    EXPECT_FALSE(f->Seek(11));
    EXPECT_FALSE(f->SeekTo(-1));
    EXPECT_FALSE(f->SeekTo(11));
    EXPECT_TRUE(f->SeekTo(10));
    EXPECT_TRUE(f->SeekToBegin());
    EXPECT_TRUE(f->SeekToEnd());
    EXPECT_EQ(10, f->GetPosition());
    EXPECT_EQ(10, f->GetLength());
    EXPECT_EQ("ten", f->GetFileName());
    EXPECT_FALSE(f->Write("x", 1));  // no write bit
}

TEST_F(StreamTest, MemFileWritesOnlyInsideTheBlock) {
    std::unique_ptr<XMemFile> f(TenBytes(FILE_FLAG_READWRITE));
    ASSERT_TRUE(f->SeekTo(8));
    // Three bytes at 8 would end at 11, so the write is refused whole instead of being cut to two.
    // Two bytes fill the block exactly.
    EXPECT_FALSE(f->Write("abc", 3));
    EXPECT_EQ(8, f->GetPosition());
    EXPECT_TRUE(f->Write("ab", 2));
    EXPECT_EQ(10, f->GetPosition());
    char buf[10];
    f->SeekToBegin();
    ASSERT_EQ(10u, f->Read(buf, 10));
    EXPECT_EQ("01234567ab", std::string(buf, 10));
}

TEST_F(StreamTest, MemFileWithoutDataAnswersEmpty) {
    // Without data the given length 5 and name count for nothing, and even a seek to 0 fails.
    XMemFile f(nullptr, 5, "none", FILE_FLAG_READ);
    char buf[4];
    EXPECT_EQ(0u, f.Read(buf, 4));
    EXPECT_EQ(0, f.GetLength());
    EXPECT_FALSE(f.SeekTo(0));
    EXPECT_FALSE(f.SeekToBegin());
    EXPECT_FALSE(f.SeekToEnd());
    EXPECT_FALSE(f.Flush());
    EXPECT_EQ("", f.GetFileName());
    EXPECT_TRUE(Traced(TL_NORMAL, "XMemFile pData is null!"));
    XMemFile empty(new unsigned char[1], 0, "empty", FILE_FLAG_APPEND);
    EXPECT_TRUE(Traced(TL_NORMAL, "XMemFile len <= 0!"));
    EXPECT_TRUE(Traced(TL_NORMAL, "XMemFile flag has APPEND tag, ignore it!"));
}

TEST_F(StreamTest, StdFileReadWriteSeekAndLength) {
    StdFileObject f;
    // Open does not create parent folders; the same call succeeds once Data exists.
    ASSERT_TRUE(f.Open("Data/s.bin", FILE_FLAG_WRITE, false) == false);  // no folder yet
    boost::filesystem::create_directories(writable + "Data");
    ASSERT_TRUE(f.Open("Data/s.bin", FILE_FLAG_WRITE, false));
    EXPECT_EQ("Data/s.bin", f.GetFileName());
    EXPECT_TRUE(f.Write("hello world", 11));
    EXPECT_FALSE(f.Write("x", 0));
    EXPECT_FALSE(f.Write(nullptr, 3));
    EXPECT_TRUE(f.Flush());
    // Opens again on the same object without a Close in between. The earlier text must still be
    // there, so read-write mode does not empty the file.
    ASSERT_TRUE(f.Open("Data/s.bin", FILE_FLAG_READWRITE, false));
    ASSERT_TRUE(f.SeekTo(6));
    EXPECT_EQ(11, f.GetLength());
    EXPECT_EQ(6, f.GetPosition());  // the length leaves the position alone
    char buf[16];
    EXPECT_EQ(5u, f.Read(buf, sizeof(buf)));
    EXPECT_EQ("world", std::string(buf, 5));
    // The read stopped at 11, so -5 returns to 6, the first letter of "world". Writing one byte
    // there overwrites it and the length stays 11.
    EXPECT_TRUE(f.Seek(-5));
    EXPECT_TRUE(f.Write("W", 1));
    EXPECT_TRUE(f.SeekToEnd());
    EXPECT_EQ(11, f.GetPosition());
    // The stream is closed before the file is read by other means, since bytes still buffered
    // could be missing from it.
    f.Close();
    EXPECT_EQ("hello World", ReadFile(writable + "Data/s.bin"));

    ASSERT_TRUE(f.Open("Data/s.bin", FILE_FLAG_APPEND, false));
    EXPECT_TRUE(f.Write("!", 1));
    f.Close();
    EXPECT_EQ("hello World!", ReadFile(writable + "Data/s.bin"));
}

TEST_F(StreamTest, ReadLineSplitsAtLineFeedAndCarriageReturnLineFeed) {
    WriteFile(writable + "lines.txt", std::string("ab\r\ncd\ne\rf\n\ngh"));
    StdFileObject f;
    ASSERT_TRUE(f.Open("lines.txt", FILE_FLAG_READ, false));
    std::string line;
    // The flag tells whether a line feed ended the line, not whether text was read: the unfinished
    // "gh" comes with false. A loop on the result must still look at the last text. A carriage
    // return is dropped only directly before a line feed.
    const std::pair<bool, std::string> expected[] = {
        {true, "ab"}, {true, "cd"}, {true, "e\rf"}, {true, ""}, {false, "gh"}, {false, ""}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.first, f.ReadLine(line));
        EXPECT_EQ(e.second, line);
    }
}

// Offsets above 2 GiB on a sparse file.
TEST_F(StreamTest, StdFileSeeksBeyondTwoGigabytes) {
    // 2147483648 + 1000 = 2147484648, which a signed 32-bit offset cannot hold.
    const int64_t far = (int64_t(1) << 31) + 1000;
    const std::string path = writable + "big.bin";
    {
        // resize_file needs an existing file, so an empty one is made and closed first.
        FILE* raw = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(raw);
        std::fclose(raw);
    }
    boost::system::error_code ec;
    boost::filesystem::resize_file(path, static_cast<uintmax_t>(far + 10), ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    StdFileObject f;
    ASSERT_TRUE(f.Open("big.bin", FILE_FLAG_READWRITE, false));
    EXPECT_EQ(far + 10, f.GetLength());
    ASSERT_TRUE(f.SeekTo(far));
    EXPECT_EQ(far, f.GetPosition());
    EXPECT_TRUE(f.Write("z", 1));
    // The write moved the position to far + 1, so one step back reads the byte just written.
    ASSERT_TRUE(f.Seek(-1));
    char c = 0;
    EXPECT_EQ(1u, f.Read(&c, 1));
    EXPECT_EQ('z', c);
    EXPECT_EQ(far + 1, f.GetPosition());
}
