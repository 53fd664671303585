/*
 * Checks 7z unpacking end to end: Make7z builds a small archive in a temp folder, Extract7zPack
 * unpacks it, and the tests compare the files on disk, the 1 or 0 result, the progress callbacks
 * and the trace lines. Progress reaches a test through OnEntry, which fills the Seen object passed
 * as the user pointer. Tests that look at error text create a RecordingTrace before the call,
 * because it collects lines only while it stands in for g_pTrace. The last test needs no archive
 * and calls the callback adapter and XZeroMemory directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "Engine/FileUtils.h"
#include "FileSystem/Extract7zPack.h"
#include "support/RecordingTrace.h"

namespace {

// Names and progress numbers are kept for every call, so a skipped, repeated or reordered step
// shows up; total keeps just the value from the latest call.
struct Seen {
    std::vector<std::string> names;
    std::vector<int> done;
    int total = 0;
    int folders = 0;
};

// The user pointer must be a Seen that outlives the extraction. The name is copied into a
// std::string, so nothing here relies on the pointer after the call returns.
void OnEntry(const char* name, bool isFolder, int done, int total, void* user) {
    Seen* s = static_cast<Seen*>(user);
    s->names.push_back(name);
    s->done.push_back(done);
    s->total = total;
    s->folders += isFolder ? 1 : 0;
}

TEST(SevenZipExtract, ExtractsFoldersFilesAndEmptyFiles) {
    const std::string dir = FreshTempDir("7z_main");
    const std::string big(100000, 'q');
    // "d/e/empty" has no entry for its parent "d/e", so extraction has to create that folder
    // itself. The missing entry is also why just one folder is counted below.
    Make7z(dir + "/a.7z", {{"d/", ""}, {"d/x.txt", "xx"}, {"d/e/empty", ""}, {"big.bin", big}});
    Seen seen;
    // The destination is spelled with a backslash while the checks read from "/out", so both
    // separators must lead to the same folder.
    ASSERT_EQ(Extract7zPack((dir + "/a.7z").c_str(), (dir + "\\out").c_str(), OnEntry, &seen), 1);
    EXPECT_EQ(ReadWhole(dir + "/out/d/x.txt"), "xx");
    EXPECT_TRUE(PathExists(dir + "/out/d/e/empty"));
    EXPECT_EQ(ReadWhole(dir + "/out/d/e/empty"), "");
    EXPECT_EQ(ReadWhole(dir + "/out/big.bin"), big);
    // Progress counts from 1 and includes the folder and the empty file: four entries give 1, 2,
    // 3, 4.
    EXPECT_EQ(seen.done, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(seen.total, 4);
    EXPECT_EQ(seen.folders, 1);
}

TEST(SevenZipExtract, NonAsciiNamesSurviveTheCLocale) {
    ASSERT_STREQ("C", std::setlocale(LC_CTYPE, nullptr));  // the test process never sets one
    const std::string dir = FreshTempDir("7z_names");
    const std::string folder = "\xE5\x9C\xB0\xE5\x9B\xBE/";                 // CJK
    const std::string file = folder + "caf\xC3\xA9 \xF0\x9F\x8E\xAE.txt";  // accent and emoji (a surrogate pair)
    Make7z(dir + "/n.7z", {{folder, ""}, {file, "u"}});
    Seen seen;
    ASSERT_EQ(Extract7zPack((dir + "/n.7z").c_str(), (dir + "/out").c_str(), OnEntry, &seen), 1);
    EXPECT_EQ(ReadWhole(dir + "/out/" + file), "u");
    // Sorting keeps the check independent of the order in which the archive lists its entries. The
    // folder is a prefix of the file name, so it sorts first, and it is reported with its trailing
    // slash.
    std::sort(seen.names.begin(), seen.names.end());
    EXPECT_EQ(seen.names, (std::vector<std::string>{folder, file}));
    // Extraction must not switch the process locale to get the names through.
    EXPECT_STREQ("C", std::setlocale(LC_CTYPE, nullptr));
}

TEST(SevenZipExtract, WithoutADestinationNamesAreGamePaths) {
    const std::string dir = FreshTempDir("7z_game_paths");
    // With a null destination, "Data/n.txt" lands under the writable path. That path is set on the
    // shared FileUtils instance and is not restored here, so later code in the process sees it
    // too.
    engine::FileUtils::getInstance()->setWritablePath(dir + "/");
    Make7z(dir + "/g.7z", {{"Data/n.txt", "n"}});
    ASSERT_EQ(Extract7zPack((dir + "/g.7z").c_str(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ReadWhole(dir + "/Data/n.txt"), "n");
}

TEST(SevenZipExtract, FailuresAnswerZeroWithTheirTrace) {
    RecordingTrace trace;
    const std::string dir = FreshTempDir("7z_fail");
    EXPECT_EQ(Extract7zPack(nullptr, dir.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(Extract7zPack("", dir.c_str(), nullptr, nullptr), 0);
    EXPECT_TRUE(trace.Has(TL_ERROR, "Extract7zPack: file path error"));

    EXPECT_EQ(Extract7zPack((dir + "/none.7z").c_str(), dir.c_str(), nullptr, nullptr), 0);
    EXPECT_TRUE(trace.Has(TL_ERROR, "Extract7zPack: Open " + dir + "/none.7z failed"));

    const std::string junk = dir + "/junk.7z";
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("this is not an archive", f);
    std::fclose(f);
    EXPECT_EQ(Extract7zPack(junk.c_str(), dir.c_str(), nullptr, nullptr), 0);
    EXPECT_TRUE(trace.Has(TL_ERROR, "Extract7zPack: Open archive " + junk + " failed, error code: -30"));

    // Names are held to 511 UTF-16 units.
    std::string deep;
    // Five folders of 99 letters plus a slash make 500 units, so 11 more letters reach exactly 511
    // and 12 more make 512. Splitting the name into folders keeps each component below the usual
    // 255-byte file name limit.
    for (int i = 0; i < 5; ++i) deep += std::string(99, 'd') + "/";
    Make7z(dir + "/long.7z", {{deep + std::string(11, 'n'), "fits"}, {deep + std::string(12, 'm'), "too long"}});
    EXPECT_EQ(Extract7zPack((dir + "/long.7z").c_str(), (dir + "/long").c_str(), nullptr, nullptr), 0);
    // The result is 0 for the whole archive, yet the entry that fits is on disk: a failure does
    // not undo files already written.
    EXPECT_EQ(ReadWhole(dir + "/long/" + deep + std::string(11, 'n')), "fits");
    EXPECT_TRUE(trace.Has(TL_ERROR, "entry name too long"));
}

TEST(SevenZipExtract, AnEntryThatFailsToExtractLeavesNoFile) {
    RecordingTrace trace;
    const std::string dir = FreshTempDir("7z_corrupt");
    std::string text;
    // Numbered lines keep the text from packing down to almost nothing, so the archive stays
    // longer than the range damaged below.
    for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + "\n";
    Make7z(dir + "/c.7z", {{"c.txt", text}});
    std::string bytes = ReadWhole(dir + "/c.7z");
    // Guards the loop below, which writes up to index 139.
    ASSERT_GT(bytes.size(), 200u);
    // XOR with a nonzero value changes every byte it touches. The start of the file stays intact,
    // so the archive still opens and the failure comes while the entry is being extracted.
    for (size_t i = 40; i < 140; ++i) bytes[i] = char(bytes[i] ^ 0x5A);  // the packed stream follows the 32-byte start
    {
        FILE* f = std::fopen((dir + "/c.7z").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(Extract7zPack((dir + "/c.7z").c_str(), (dir + "/out").c_str(), nullptr, nullptr), 0);
    EXPECT_TRUE(trace.Has(TL_ERROR, "Extract7zPack: Extract " + dir + "/out/c.txt failed"))
        << (trace.Texts().empty() ? "" : trace.Texts().back());
    EXPECT_FALSE(PathExists(dir + "/out/c.txt"));

    // An entry that names no file is refused with its trace.
    Make7z(dir + "/n.7z", {{"ok.txt", "ok"}, {"sub/..", "x"}});
    trace.Clear();
    EXPECT_EQ(Extract7zPack((dir + "/n.7z").c_str(), (dir + "/n").c_str(), nullptr, nullptr), 0);
    EXPECT_TRUE(trace.Has(TL_ERROR, "Extract7zPack: entry 'sub/..' names no file in the folder, refused"))
        << (trace.Texts().empty() ? "" : trace.Texts().back());
}

TEST(SevenZipExtract, EntriesThatWouldLeaveTheFolderAreRefused) {
    // The list covers a direct climb, an absolute path, a climb hidden behind a folder and a
    // backslash climb. "a/../../x" enters a, returns to the destination and then goes one level
    // above it.
    for (const char* evil : {"../x", "/abs", "a/../../x", "..\\x"}) {
        // A new trace for each name, so a line from an earlier round cannot satisfy the check.
        RecordingTrace trace;
        const std::string dir = FreshTempDir("7z_slip");
        Make7z(dir + "/s.7z", {{"ok.txt", "fine"}, {evil, "evil"}});
        // The destination sits two levels down, so a climb of one level would give "/in/x" and a
        // climb of two "/x", both still inside the temp folder where the checks can find them.
        EXPECT_EQ(Extract7zPack((dir + "/s.7z").c_str(), (dir + "/in/out").c_str(), nullptr, nullptr), 0)
            << evil;
        EXPECT_FALSE(PathExists(dir + "/in/x")) << evil;
        EXPECT_FALSE(PathExists(dir + "/x")) << evil;
        EXPECT_FALSE(PathExists("/abs"));
        EXPECT_TRUE(trace.Has(TL_ERROR, "leaves the folder")) << evil;
    }
}

TEST(SevenZipExtract, AdapterForwardsToTheZipStyleCallback) {
    struct Got {
        int total = 0, count = 0;
        std::string name;
    } got;
    // The adapter receives name, count, total, while this callback takes user, total, count, name.
    // The different values 2 and 5 make a swapped pair visible.
    SExtract7zContext ctx{&got, [](void* user, int total, int count, const char* name) -> uint32_t {
                              Got* g = static_cast<Got*>(user);
                              g->total = total;
                              g->count = count;
                              g->name = name;
                              return 0;
                          }};
    // The callback returns 0 but the adapter answers 1, so that 0 is not passed on as the result.
    EXPECT_EQ(Extrac7zCallback("n", 2, 5, &ctx), 1);
    EXPECT_EQ(got.total, 5);
    EXPECT_EQ(got.count, 2);
    EXPECT_EQ(got.name, "n");
    // A context without a callback is accepted and still answers 1.
    SExtract7zContext empty{nullptr, nullptr};
    EXPECT_EQ(Extrac7zCallback("n", 1, 1, &empty), 1);

    unsigned char bytes[4] = {1, 2, 3, 4};
    // Clearing three of four bytes shows that the length is respected: the last byte keeps its 4.
    XZeroMemory(bytes, 3);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 4);
}

}  // namespace
