/*
 * Tests XPackArchive both through its interface and against the bytes of its file: a 32-byte
 * header, the data area, then the table of entries. PackHeader and Record build such files by
 * hand, to compare with what the class writes and to feed it tables it should refuse. The fixture
 * gives a test its own folder and archive path. Contents go in through Source and come back
 * through ReadEntry, while RecordingTrace catches the messages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "FileSystem/XPackArchive.h"
#include "MemoryStream.h"
#include "support/RecordingTrace.h"

namespace {

// Writes the lowest byte first whatever the machine's own order: a uint32_t of 258 becomes 02 01
// 00 00. Negative values come out in two's complement, which the broken records use.
template <class T>
std::string Le(T v) {
    std::string s(sizeof(T), '\0');
    for (size_t i = 0; i < sizeof(T); ++i) s[i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// The fields add up to 4 + 8 + 4 + 4 + 8 + 4 = 32 bytes. dataEnd is counted from the start of the
// file and is also where the table begins, so an empty archive has 32.
std::string PackHeader(uint32_t count, uint32_t tableSize, uint64_t dataEnd) {
    return "KCPX" + Le<uint64_t>(1) + Le(count) + Le(tableSize) + Le(dataEnd) + Le<uint32_t>(0);
}

// The fixed part takes 24 bytes, followed by the name and a zero byte, so "/x" makes 27. The
// stored length includes that zero, 3 for "/x", but is 0 for an empty name. A nameLength of 0 or
// more replaces it, to make records that lie about their name.
std::string Record(int64_t offset, int32_t size, const std::string& name, int nameLength = -1) {
    const uint16_t len = nameLength >= 0 ? static_cast<uint16_t>(nameLength)
                                         : name.empty() ? 0 : static_cast<uint16_t>(name.size() + 1);
    return Le<uint32_t>(0) + Le(offset) + Le(size) + Le(len) + Le<uint16_t>(0) + Le<uint32_t>(0) + name +
           std::string(1, '\0');
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

IFileStreamPtr Source(const std::string& bytes) { return std::make_shared<MemoryStream>(bytes, "src"); }

std::string ReadEntry(XPackArchive& pack, const std::string& path) {
    IFileStreamPtr s = pack.OpenFile(path, 0);
    if (!s) return "<none>";
    std::string out(static_cast<size_t>(s->GetLength()), '\0');
    if (!out.empty()) out.resize(s->Read(&out[0], static_cast<unsigned long>(out.size())));
    return out;
}

class PackArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so the tests do not meet each other's files.
        dir = FreshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dir + "/test.kcpx";
    }
    std::string dir, path;
};

TEST_F(PackArchiveTest, NewArchiveAndFirstFileAreByteExact) {
    {
        XPackArchive pack;
        ASSERT_TRUE(pack.Create(path));
    }
    EXPECT_EQ(ReadWhole(path), PackHeader(0, 0, 32));
    EXPECT_EQ(ReadWhole(path).size(), 32u);

    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    ASSERT_TRUE(pack.CopyFileX("a\\b.txt", Source("0123456789")));
    // The name gains a leading slash and forward slashes, and its folder gets an entry of its own
    // with no bytes. The data ends at 32 + 10 = 42. The records take 28 and 33 bytes, so the table
    // is 61 bytes long and the file 103.
    const std::string table = Record(32, 0, "/a/") + Record(32, 10, "/a/b.txt");
    EXPECT_EQ(ReadWhole(path), PackHeader(2, uint32_t(table.size()), 42) + "0123456789" + table);

    XPkStat stat = pack.GetXpkState();
    EXPECT_EQ(stat.entryCount, 2u);
    EXPECT_EQ(stat.fileCount, 1u);
    EXPECT_EQ(stat.directoryCount, 1u);
    EXPECT_EQ(stat.freeCount, 0u);
    EXPECT_EQ(stat.tableSize, table.size());
    EXPECT_EQ(stat.archiveLength, int64_t(42 + table.size()));
    EXPECT_EQ(stat.fileBytes, 10);
    // Everything that is not file content counts as overhead: 103 - 10 = 93.
    EXPECT_EQ(stat.overhead, stat.archiveLength - 10);
    EXPECT_EQ(pack.GetLength(), int32_t(42 + table.size()));

    // Reopened, the tree is the same.
    XPackArchive again;
    // On a path that already holds an archive, Create loads it instead of starting anew.
    ASSERT_TRUE(again.Create(path));
    EXPECT_EQ(ReadEntry(again, "/a/b.txt"), "0123456789");
}

TEST_F(PackArchiveTest, NamesMatchWithoutCaseAndDeleteTakesThePathAsGiven) {
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    ASSERT_TRUE(pack.CopyFileX("a\\b.txt", Source("0123456789")));
    EXPECT_TRUE(pack.ExistFileX("/A/B.TXT"));
    EXPECT_TRUE(pack.ExistFileX("a/b.txt"));
    EXPECT_TRUE(pack.ExistDirectory("a"));
    EXPECT_FALSE(pack.ExistDirectory("a/b.txt"));
    EXPECT_FALSE(pack.ExistFileX("a/"));

    XFileInfo info = pack.GetFileInfo("/a/B.txt");
    EXPECT_FALSE(info.isDirectory);
    EXPECT_EQ(info.size, 10);
    // GetFileInfo needs the leading slash, though it ignores case; a name it does not find gives
    // size -1. ExistFileX adds the slash itself.
    EXPECT_EQ(pack.GetFileInfo("a/b.txt").size, -1);  // not normalised
    EXPECT_TRUE(pack.GetFileInfo("/a/").isDirectory);

    // True means here that nothing of that name is left to delete. Without the leading slash the
    // file is not found and stays.
    EXPECT_TRUE(pack.DeleteFileX("a/b.txt"));  // finds nothing
    EXPECT_TRUE(pack.ExistFileX("a/b.txt"));
    EXPECT_FALSE(pack.DeleteFileX("/a/"));
    EXPECT_TRUE(pack.DeleteFileX("/A/b.TXT"));
    EXPECT_FALSE(pack.ExistFileX("a/b.txt"));
    EXPECT_FALSE(pack.CreateFile("/new"));
}

TEST_F(PackArchiveTest, FreedSpaceIsReusedFirstFitAndMerged) {
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    // The three files lie side by side from the end of the header, so the offsets below can be
    // followed by hand.
    ASSERT_TRUE(pack.CopyFileX("/x", Source("xxxxxxxxxx")));  // 32..42
    ASSERT_TRUE(pack.CopyFileX("/y", Source("yyyyy")));       // 42..47
    ASSERT_TRUE(pack.CopyFileX("/z", Source("zzz")));         // 47..50

    ASSERT_TRUE(pack.DeleteFileX("/x"));
    // The free block is 32..42; four bytes take 32..36 and the remaining 36..42 stays free.
    ASSERT_TRUE(pack.CopyFileX("/w", Source("wwww")));  // reuses the front of x's block
    XPkStat s = pack.GetXpkState();
    EXPECT_EQ(s.freeCount, 1u);
    EXPECT_EQ(s.entryCount, 4u);  // w, free 6, y, z
    // Freeing does not wipe the bytes, so six x's are still in the hole.
    EXPECT_EQ(ReadWhole(path).substr(32, 18), "wwwwxxxxxxyyyyyzzz");

    // Deleting two neighbours leaves one free block covering both and the hole before.
    ASSERT_TRUE(pack.DeleteFileX("/y"));
    ASSERT_TRUE(pack.DeleteFileX("/w"));
    s = pack.GetXpkState();
    EXPECT_EQ(s.freeCount, 1u);
    EXPECT_EQ(s.entryCount, 2u);  // free 15, z
    ASSERT_TRUE(pack.CopyFileX("/big", Source(std::string(15, 'b'))));  // fits the merged hole exactly
    // An exact fit uses the block up and must not leave an empty free entry behind.
    EXPECT_EQ(pack.GetXpkState().freeCount, 0u);
    EXPECT_EQ(ReadWhole(path).substr(32, 18), std::string(15, 'b') + "zzz");
    EXPECT_EQ(ReadEntry(pack, "/z"), "zzz");
}

TEST_F(PackArchiveTest, ReplacingGrowsInPlaceOrMoves) {
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    ASSERT_TRUE(pack.CopyFileX("/a", Source("aaaa")));    // 32..36
    ASSERT_TRUE(pack.CopyFileX("/b", Source("bbbbbb")));  // 36..42
    ASSERT_TRUE(pack.CopyFileX("/c", Source("cc")));      // 42..44
    ASSERT_TRUE(pack.DeleteFileX("/b"));                  // free 36..42

    // Seven bytes need 32..39, so three are taken from the block behind and 39..42 stays free.
    ASSERT_TRUE(pack.CopyFileX("/a", Source("AAAAAAA")));  // grows into the free block
    EXPECT_EQ(ReadWhole(path).substr(32, 7), "AAAAAAA");
    EXPECT_EQ(pack.GetXpkState().freeCount, 1u);

    // No room behind: freed and placed at the data end.
    ASSERT_TRUE(pack.CopyFileX("/c", Source("CCCCCCCCCC")));
    EXPECT_EQ(ReadEntry(pack, "/c"), "CCCCCCCCCC");
    EXPECT_EQ(ReadEntry(pack, "/a"), "AAAAAAA");
    EXPECT_EQ(ReadWhole(path).substr(44, 10), "CCCCCCCCCC");

    // Shrinking leaves a free tail.
    ASSERT_TRUE(pack.CopyFileX("/a", Source("s")));
    EXPECT_EQ(ReadEntry(pack, "/a"), "s");
    // The bytes 33..44 are now free as at least two blocks, so the tail left by shrinking is not
    // required to merge with the hole behind it.
    EXPECT_GE(pack.GetXpkState().freeCount, 2u);
}

TEST_F(PackArchiveTest, ListingsAndDirectories) {
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    ASSERT_TRUE(pack.CopyFileX("/top.txt", Source("t")));
    ASSERT_TRUE(pack.CopyFileX("/Data/map.bin", Source("m")));
    ASSERT_TRUE(pack.CopyFileX("/Data/sub/deep.bin", Source("d")));
    // Missing parents are made along the way, here Empty and then Dir inside it.
    ASSERT_TRUE(pack.CreateDirectoryX("Empty\\Dir"));

    // Listings show direct children only and return the names as stored, whatever case the query
    // uses. Folder names carry a trailing slash.
    EXPECT_EQ(pack.ListFiles("/", ""), (std::vector<std::string>{"/top.txt"}));
    EXPECT_EQ(pack.ListDirectories("/"), (std::vector<std::string>{"/Data/", "/Empty/"}));
    EXPECT_EQ(pack.ListFiles("data", ""), (std::vector<std::string>{"/Data/map.bin"}));
    EXPECT_EQ(pack.ListDirectories("/DATA/"), (std::vector<std::string>{"/Data/sub/"}));
    EXPECT_TRUE(pack.ListFiles("/nothing", "").empty());
    EXPECT_TRUE(pack.ListDirectories("/nothing").empty());

    EXPECT_TRUE(pack.CreateDirectoryX("/Data"));          // exists
    EXPECT_FALSE(pack.CreateDirectoryX(""));
    EXPECT_FALSE(pack.CreateDirectoryX("/top.txt/x"));    // a parent is a file
    EXPECT_FALSE(pack.CopyFileX("/top.txt/y", Source("y")));
    EXPECT_FALSE(pack.CopyFileX("/Data/", Source("y")));  // names a directory
    EXPECT_FALSE(pack.OpenFile("/Data/", 0));
    EXPECT_FALSE(pack.OpenFile("/missing", 0));

    EXPECT_TRUE(pack.DeleteDirectory("/nothing"));
    EXPECT_TRUE(pack.DeleteDirectory("/top.txt"));  // no directory of that name: nothing to do
    // Takes the whole tree below the folder with it, including sub and the file inside, and leaves
    // its neighbours.
    EXPECT_TRUE(pack.DeleteDirectory("data"));
    EXPECT_FALSE(pack.ExistFileX("/Data/sub/deep.bin"));
    EXPECT_FALSE(pack.ExistDirectory("/Data/sub"));
    EXPECT_FALSE(pack.ExistDirectory("/Data"));
    EXPECT_TRUE(pack.ExistFileX("/top.txt"));

    // The leading slash makes this name one byte longer than kMaxNameBytes.
    const std::string tooLong = "/" + std::string(XPackArchive::kMaxNameBytes, 'n');
    EXPECT_FALSE(pack.CopyFileX(tooLong, Source("x")));
    // AddFile accepts new names only, whereas CopyFileX replaces the content of an existing entry.
    EXPECT_TRUE(pack.AddFile("/fresh", Source("f")));
    EXPECT_FALSE(pack.AddFile("/fresh", Source("g")));
}

TEST_F(PackArchiveTest, StreamsStayInsideTheirEntry) {
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    ASSERT_TRUE(pack.CopyFileX("/a", Source("0123456789")));
    // /b starts right behind /a at 42, so a write that ran over the end would damage it. The last
    // check reads it for that reason.
    ASSERT_TRUE(pack.CopyFileX("/b", Source("BBBB")));
    IFileStreamPtr s = pack.OpenFile("/a", 0);
    ASSERT_TRUE(s);
    XPackStream* ps = static_cast<XPackStream*>(s.get());
    EXPECT_EQ(s->GetLength(), 10);
    EXPECT_EQ(s->GetFileName(), "/a");
    char buf[16];
    EXPECT_TRUE(s->SeekToEnd());
    EXPECT_EQ(s->Read(buf, 4), 0u);
    EXPECT_TRUE(ps->Eof());
    EXPECT_TRUE(s->SeekTo(10));
    EXPECT_FALSE(s->SeekTo(11));
    EXPECT_FALSE(s->SeekTo(-1));
    EXPECT_TRUE(s->SeekTo(7));
    // 7 + 5 = 12 passes the end at 10, so nothing is written and the position stays, instead of
    // the write being cut to three bytes.
    EXPECT_FALSE(s->Write("WWWWW", 5));  // would pass the end
    EXPECT_EQ(s->GetPosition(), 7);
    EXPECT_TRUE(s->Write("ZZ", 2));
    // A relative Seek stops at the nearer end instead of failing: 9 - 100 gives 0, and 0 + 100
    // gives 10. SeekTo refuses such targets, as do both seeks of XMemFile.
    EXPECT_TRUE(s->Seek(-100));
    EXPECT_EQ(s->GetPosition(), 0);
    EXPECT_TRUE(s->Seek(100));
    EXPECT_EQ(s->GetPosition(), 10);
    EXPECT_FALSE(s->Write("x", 1));
    s->SeekToBegin();
    EXPECT_EQ(s->Read(buf, sizeof(buf)), 10u);
    EXPECT_EQ(std::string(buf, 10), "0123456ZZ9");
    EXPECT_EQ(ReadEntry(pack, "/b"), "BBBB");
}

TEST_F(PackArchiveTest, EmptyCountOpensEmptyWhateverFollows) {
    // With a count of zero the claimed table size of 999 must not matter, although the file is far
    // too short for it.
    WriteFile(path, PackHeader(0, 999, 32) + "garbage that is no table");
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    EXPECT_TRUE(pack.ListFiles("/", "").empty());
    EXPECT_EQ(pack.GetXpkState().entryCount, 0u);
}

TEST_F(PackArchiveTest, TablesThatDoNotFitTheFileAreRefused) {
    // A correct record for the four bytes at 32..36. The broken files below are mostly built from
    // it with one thing wrong, so that a refusal points to one check.
    const std::string one = Record(32, 4, "/x");
    // Some cases need their numbers. "entries sharing bytes" puts 34..36 inside 32..36, and the
    // free block, a record without a name, covers 35..36. INT64_MAX - 2 plus 4 passes the largest
    // int64_t, so offset and size cannot simply be added before comparing. Fifty records need at
    // least 1200 bytes, but the table has 27.
    struct Bad {
        const char* what;
        std::string file;
    } cases[] = {
        {"short header", std::string("KCPX") + std::string(10, '\0')},
        {"table beyond the file", PackHeader(1, 1000, 36) + "xxxx" + one},
        {"data end beyond the file", PackHeader(1, uint32_t(one.size()), 5000) + "xxxx" + one},
        {"data end inside the header", PackHeader(1, uint32_t(one.size()), 8) + "xxxx" + one},
        {"more records than bytes", PackHeader(50, uint32_t(one.size()), 36) + "xxxx" + one},
        {"entry past the data end", PackHeader(1, uint32_t(Record(32, 400, "/x").size()), 36) + "xxxx" +
                                        Record(32, 400, "/x")},
        {"negative size", PackHeader(1, uint32_t(one.size()), 36) + "xxxx" + Record(32, -4, "/x")},
        {"offset in the header", PackHeader(1, uint32_t(one.size()), 36) + "xxxx" + Record(0, 4, "/x")},
        {"offset whose end overflows", PackHeader(1, uint32_t(one.size()), 36) + "xxxx" +
                                           Record(INT64_MAX - 2, 4, "/x")},
        {"name without its end", PackHeader(1, uint32_t(one.size() - 1), 36) + "xxxx" +
                                     one.substr(0, one.size() - 1)},
        {"entries sharing bytes", PackHeader(2, uint32_t(2 * one.size()), 36) + "xxxx" + one + Record(34, 2, "/y")},
        {"free block over a file", PackHeader(2, uint32_t(one.size() + Record(35, 1, "").size()), 36) + "xxxx" + one +
                                       Record(35, 1, "")},
        {"name length beyond the name", PackHeader(1, uint32_t(one.size()), 36) + "xxxx" + Record(32, 4, "/x", 40000)},
        {"record cut short", PackHeader(2, uint32_t(one.size() + 30), 36) + "xxxx" + one +
                                 std::string(30, '\x01')},
    };
    for (const Bad& c : cases) {
        // A new trace for each file, so that a message from an earlier case cannot satisfy the
        // check.
        RecordingTrace trace;
        WriteFile(path, c.file);
        XPackArchive pack;
        EXPECT_FALSE(pack.Create(path)) << c.what;
        // The trace message is required only of files that at least have a whole header.
        if (std::string(c.what) != "short header") {
            EXPECT_TRUE(trace.Has(TL_ERROR, "READ DATA ERROR!")) << c.what;
        }
    }
    // The same pieces without a fault must open, which shows that the refusals above come from the
    // faults and not from the way the files are built.
    WriteFile(path, PackHeader(1, uint32_t(one.size()), 36) + "xxxx" + one);
    XPackArchive good;
    ASSERT_TRUE(good.Create(path));
    EXPECT_EQ(ReadEntry(good, "/x"), "xxxx");
}

TEST_F(PackArchiveTest, ATableNameTooLongToRewriteLeavesTheRestReadable) {
    // Another writer stored a name longer than one table record holds.
    const std::string longName = "/" + std::string(1100, 'n');
    const std::string table = Record(32, 4, "/a") + Record(36, 0, longName);
    WriteFile(path, PackHeader(2, uint32_t(table.size()), 36) + "aaaa" + table);
    {
        XPackArchive pack;
        ASSERT_TRUE(pack.Create(path));
        RecordingTrace trace;
        // Adding a file makes the archive write its table again, and that is when the long name is
        // left out with a message.
        pack.CopyFileX("/b", Source("bb"));
        EXPECT_TRUE(trace.Has(TL_ERROR, "XPackArchive: name too long for the table, entry left out: " + longName));
    }
    // A second object reads the table back from the file, so it shows what was really written and
    // not what the first one held in memory.
    XPackArchive again;
    ASSERT_TRUE(again.Create(path));
    EXPECT_EQ(ReadEntry(again, "/a"), "aaaa");
    EXPECT_EQ(ReadEntry(again, "/b"), "bb");
    EXPECT_FALSE(again.ExistFileX(longName));
}

TEST_F(PackArchiveTest, ExtractionRebuildsPathsAndRefusesEscapes) {
    {
        XPackArchive pack;
        ASSERT_TRUE(pack.Create(path));
        ASSERT_TRUE(pack.CopyFileX("/DATA/MAP.BIN", Source("map")));
        ASSERT_TRUE(pack.CopyFileX("/top", Source("top")));
        const std::string out = dir + "/out";
        ASSERT_TRUE(pack.ExtractAll(out));
        // The doubled slash is harmless, since POSIX paths treat it as one.
        EXPECT_EQ(ReadWhole(out + "//DATA/MAP.BIN"), "map");
        EXPECT_EQ(ReadWhole(out + "/top"), "top");
        ASSERT_TRUE(pack.ExtractFile("/top", dir + "/single"));
        EXPECT_EQ(ReadWhole(dir + "/single"), "top");
        // A missing entry makes the extraction fail.
        EXPECT_FALSE(pack.ExtractFile("/none", dir + "/none"));
    }
    // A table written by someone else with names that climb out.
    for (const char* evil : {"/../x", "/a/../../x", "/..\\x"}) {
        RecordingTrace trace;
        // Every parent folder has its entry, so that the listings reach the name.
        const std::string name = evil;
        std::string table;
        uint32_t count = 0;
        // Starts behind the root slash and adds a record for the name up to each further slash.
        // "/a/../../x" yields "/a/", "/a/../" and "/a/../../", and with the file itself the count
        // becomes 4. "/..\\x" has no further slash and yields the file alone.
        for (size_t i = name.find('/', 1); i != std::string::npos; i = name.find('/', i + 1), ++count)
            table += Record(32, 0, name.substr(0, i + 1));
        table += Record(32, 4, name);
        ++count;
        WriteFile(path, PackHeader(count, uint32_t(table.size()), 36) + "evil" + table);
        XPackArchive pack;
        // Opening accepts such names; they are refused when they are extracted.
        ASSERT_TRUE(pack.Create(path)) << evil;
        // Two levels below the test folder, so that a name climbing one or two levels would still
        // land where the checks look for it.
        const std::string out = dir + "/in/out";
        EXPECT_FALSE(pack.ExtractAll(out)) << evil;
        EXPECT_FALSE(PathExists(dir + "/in/x")) << evil;
        EXPECT_FALSE(PathExists(dir + "/x")) << evil;
        EXPECT_TRUE(trace.Has(TL_ERROR, "leaves the folder")) << evil;
    }
}

TEST_F(PackArchiveTest, RefusedAndFailedEntriesAreTracedAndLeaveNothing) {
    {
        // A name that resolves to the folder itself.
        const std::string table = Record(32, 0, "/a/") + Record(32, 1, "/a/..");
        WriteFile(path, PackHeader(2, uint32_t(table.size()), 33) + "x" + table);
        XPackArchive pack;
        ASSERT_TRUE(pack.Create(path));
        RecordingTrace trace;
        EXPECT_FALSE(pack.ExtractAll(dir + "/dots"));
        EXPECT_TRUE(trace.Has(TL_ERROR, "XPackArchive: entry '/a/..' names no file in the folder, refused"))
            << (trace.Texts().empty() ? "" : trace.Texts().back());
    }
    {
        // The place to write to is taken by a file.
        std::remove(path.c_str());
        XPackArchive pack;
        ASSERT_TRUE(pack.Create(path));
        ASSERT_TRUE(pack.CopyFileX("/d/f.txt", Source("data")));
        // The target folder is made by hand so that the blocking file can be placed in it before
        // the extraction.
        ASSERT_EQ(::mkdir((dir + "/blocked").c_str(), 0755), 0);
        // A plain file named d stands where the folder d is needed, so d/f.txt cannot be created.
        // The message must name both the entry and the full target path.
        WriteFile(dir + "/blocked/d", "a file where the folder goes");
        RecordingTrace trace;
        EXPECT_FALSE(pack.ExtractAll(dir + "/blocked"));
        EXPECT_TRUE(trace.Has(TL_ERROR, "XPackArchive: entry /d/f.txt could not be extracted to " + dir + "/blocked/d/f.txt"))
            << (trace.Texts().empty() ? "" : trace.Texts().back());
    }
}

TEST_F(PackArchiveTest, EntriesTheListingsCannotReachFailTheExtraction) {
    // No entry for the folder /a/, and a name outside the tree.
    const std::string table = Record(32, 1, "/top") + Record(33, 1, "/a/lost") + Record(34, 1, "bare");
    WriteFile(path, PackHeader(3, uint32_t(table.size()), 35) + "tlb" + table);
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    RecordingTrace trace;
    const std::string out = dir + "/out";
    // The result is false, yet what can be reached is still written. The entries left behind are
    // traced by name.
    EXPECT_FALSE(pack.ExtractAll(out));
    EXPECT_EQ(ReadWhole(out + "//top"), "t");
    EXPECT_TRUE(trace.Has(TL_ERROR, "XPackArchive: entry /a/lost was not extracted"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "XPackArchive: entry bare was not extracted"));
    EXPECT_TRUE(pack.ExtractDir("/", out) == false);
    // This adds the folder entry as well, so the listing reaches the file. The unreachable entries
    // lie outside /b and do not count against extracting it.
    ASSERT_TRUE(pack.CopyFileX("/b/in", Source("i")));  // makes /b/
    EXPECT_TRUE(pack.ExtractDir("/b", out));
}

TEST_F(PackArchiveTest, CopiesDeviceFilesAndFolders) {
    const std::string src = dir + "/src";
    // Creates src on the way to src/b, which is needed because WriteFile makes no folders.
    FreshTempDir(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/src/b");
    WriteFile(src + "/x", "xx");
    WriteFile(src + "/b/y", "yyy");
    XPackArchive pack;
    ASSERT_TRUE(pack.Create(path));
    // The source is a folder on the device and the target a name in the pack, which gains its
    // leading slash as with CopyFileX.
    ASSERT_TRUE(pack.CopyDir(src, "c"));
    EXPECT_EQ(ReadEntry(pack, "/c/x"), "xx");
    EXPECT_EQ(ReadEntry(pack, "/c/b/y"), "yyy");
    // Between two names the device path comes first and the pack name second, while the overload
    // with a stream takes the pack name first.
    ASSERT_TRUE(pack.CopyFileX(src + "/x", "/one"));
    EXPECT_EQ(ReadEntry(pack, "/one"), "xx");
    EXPECT_FALSE(pack.CopyFileX(src + "/missing", "/two"));
}

}  // namespace
