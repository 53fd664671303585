#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "FileSystem/Unzipper.h"
#include "FileSystem/XZip.h"
#include "support/RecordingTrace.h"

namespace {

struct Progress {
    std::vector<std::string> paths;
    std::vector<int> totals, counts;
};

uint32_t OnProgress(void* user, int total, int count, const char* path) {
    Progress* p = static_cast<Progress*>(user);
    p->totals.push_back(total);
    p->counts.push_back(count);
    p->paths.push_back(path);
    return 0;
}

TEST(ZipExtract, FoldersAndFilesWithProgressOncePerFile) {
    const std::string dir = FreshTempDir("zip_progress");
    MakeZip(dir + "/p.zip", {{"a/", ""}, {"a/b.txt", "hello"}});
    Progress progress;
    ASSERT_TRUE(XZip::Unzip((dir + "/p.zip").c_str(), nullptr, false, nullptr, OnProgress, &progress));
    // Without a folder the archive's own directory and base name.
    EXPECT_EQ(ReadWhole(dir + "/p/a/b.txt"), "hello");
    ASSERT_EQ(progress.counts.size(), 1u);
    EXPECT_EQ(progress.totals[0], 2);
    EXPECT_EQ(progress.counts[0], 1);
    EXPECT_EQ(progress.paths[0], dir + "/p/a/b.txt");

    // A given folder is standardised.
    const std::string folder = dir + "\\out\\x";
    ASSERT_TRUE(XZip::Unzip((dir + "/p.zip").c_str(), nullptr, false, folder.c_str(), nullptr, nullptr));
    EXPECT_EQ(ReadWhole(dir + "/out/x/a/b.txt"), "hello");
}

TEST(ZipExtract, FilterSelectsByPrefixAndKeepsTheLastFolder) {
    const std::string dir = FreshTempDir("zip_filter");
    MakeZip(dir + "/py.zip", {{"Python/lib/os.py", "os"},
                              {"Python/Lib/x.py", "skipped"},
                              {"Other/y.py", "skipped"},
                              {"Python/lib/sub/z.py", "z"}});
    const std::vector<std::string> filter = {"Python/lib/"};
    Progress progress;
    ASSERT_TRUE(XZip::Unzip((dir + "/py.zip").c_str(), &filter, false, (dir + "/out").c_str(),
                            OnProgress, &progress));
    EXPECT_EQ(ReadWhole(dir + "/out/lib/os.py"), "os");
    EXPECT_EQ(ReadWhole(dir + "/out/lib/sub/z.py"), "z");
    EXPECT_FALSE(PathExists(dir + "/out/Python"));
    EXPECT_FALSE(PathExists(dir + "/out/Lib"));
    EXPECT_EQ(progress.counts, (std::vector<int>{1, 2}));  // skipped entries are not counted
    EXPECT_EQ(progress.totals, (std::vector<int>{4, 4}));
}

TEST(ZipExtract, IgnorePathPutsFilesDirectlyInTheFolder) {
    const std::string dir = FreshTempDir("zip_ignore");
    MakeZip(dir + "/f.zip", {{"a/b/c.txt", "c"}, {"d.txt", "d"}});
    Unzipper zip((dir + "/f.zip").c_str());
    ASSERT_TRUE(zip.UnzipTo((dir + "/out").c_str(), nullptr, nullptr, true, nullptr, false));
    EXPECT_EQ(ReadWhole(dir + "/out/c.txt"), "c");
    EXPECT_EQ(ReadWhole(dir + "/out/d.txt"), "d");
    EXPECT_FALSE(PathExists(dir + "/out/a"));
}

TEST(ZipExtract, WalkingAndLookingUpEntries) {
    const std::string dir = FreshTempDir("zip_walk");
    MakeZip(dir + "/w.zip", {{"x.txt", "1"}, {"img/A.PNG", "22"}, {"sub/x.TXT", "333"}, {"b.png", "4444"}});
    Unzipper zip((dir + "/w.zip").c_str());
    EXPECT_EQ(zip.GetFileCount(), 4);

    UZ_FileInfo info;
    ASSERT_TRUE(zip.GotoFirstFile(".png"));
    ASSERT_TRUE(zip.GetFileInfo(info));
    EXPECT_STREQ(info.name, "img/A.PNG");
    EXPECT_EQ(info.uncompressedSize, 2u);
    ASSERT_TRUE(zip.GotoNextFile(".png"));
    ASSERT_TRUE(zip.GetFileInfo(info));
    EXPECT_STREQ(info.name, "b.png");
    EXPECT_FALSE(zip.GotoNextFile(".png"));

    EXPECT_TRUE(zip.GotoFile("SUB/X.txt", false));
    EXPECT_FALSE(zip.GotoFile("nothing.txt", true));
    ASSERT_TRUE(zip.GotoFile("X.TXT", true));  // the full name wins first
    ASSERT_TRUE(zip.GetFileInfo(info));
    EXPECT_STREQ(info.name, "x.txt");

    ASSERT_TRUE(zip.GetFileInfo(2, info));
    EXPECT_STREQ(info.name, "sub/x.TXT");
    EXPECT_FALSE(info.isFolder);
    EXPECT_FALSE(zip.GotoFile(4));
    EXPECT_FALSE(zip.GotoFile(-1));

    ASSERT_TRUE(zip.UnzipFile(3, (dir + "/one").c_str(), false));
    EXPECT_EQ(ReadWhole(dir + "/one/b.png"), "4444");

    EXPECT_TRUE(zip.CloseZip());
    EXPECT_EQ(zip.GetFileCount(), 0);
    EXPECT_FALSE(zip.GotoFirstFile(""));
    EXPECT_FALSE(zip.OpenZip(""));
    EXPECT_FALSE(zip.OpenZip((dir + "/missing.zip").c_str()));
}

TEST(ZipExtract, DefaultFolderIsThePathWithoutItsExtension) {
    const std::string dir = FreshTempDir("zip_default");
    MakeZip(dir + "/pkg.zip", {{"k.txt", "k"}});
    Unzipper zip((dir + "/pkg.zip").c_str());
    ASSERT_TRUE(zip.Unzip(false));
    EXPECT_EQ(ReadWhole(dir + "/pkg/k.txt"), "k");

    const std::string longPath = dir + "/" + std::string(300, 'n') + ".zip";
    EXPECT_FALSE(zip.OpenZip(longPath.c_str()));
}

TEST(ZipExtract, ArchivesThatDoNotOpenFail) {
    const std::string dir = FreshTempDir("zip_bad");
    MakeZip(dir + "/e.zip", {});  // minizip refuses an archive without entries
    EXPECT_FALSE(XZip::Unzip((dir + "/e.zip").c_str(), nullptr, false, (dir + "/out").c_str(), nullptr, nullptr));
    EXPECT_FALSE(XZip::Unzip((dir + "/none.zip").c_str(), nullptr, false, nullptr, nullptr, nullptr));
    EXPECT_FALSE(XZip::Unzip(nullptr, nullptr, false, nullptr, nullptr, nullptr));
    Unzipper zip((dir + "/none.zip").c_str());
    EXPECT_FALSE(zip.UnzipTo((dir + "/out").c_str(), nullptr, nullptr, false, nullptr, false));
    EXPECT_FALSE(zip.UnzipFile(nullptr, nullptr, nullptr, false, nullptr, false));
}

TEST(ZipExtract, EntriesThatWouldLeaveTheFolderAreRefused) {
    for (const char* evil : {"../x", "/abs", "a/../../x", "..\\x", "..\\..\\x", "c:/x"}) {
        RecordingTrace trace;
        const std::string dir = FreshTempDir("zip_slip");
        MakeZip(dir + "/s.zip", {{"ok.txt", "fine"}, {evil, "evil"}, {"later.txt", "later"}});
        EXPECT_FALSE(XZip::Unzip((dir + "/s.zip").c_str(), nullptr, false, (dir + "/in/out").c_str(),
                                 nullptr, nullptr))
            << evil;
        EXPECT_EQ(ReadWhole(dir + "/in/out/ok.txt"), "fine");
        EXPECT_FALSE(PathExists(dir + "/in/x")) << evil;
        EXPECT_FALSE(PathExists(dir + "/x")) << evil;
        EXPECT_FALSE(PathExists("/abs"));
        EXPECT_FALSE(PathExists(dir + "/in/out/later.txt")) << evil;  // the walk stops
        EXPECT_TRUE(trace.Has(TL_ERROR, "leaves the folder")) << evil;
    }
}

}  // namespace
