/*
 * Checks how paths are resolved: names under assets/ are read from the chosen folder and cannot
 * leave it, other paths are read as given, and the writable path ends in one slash. The folders
 * are set on a singleton, so each test sets those it depends on.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Engine/FileUtils.h"

namespace fs = std::filesystem;

TEST(FileUtilsTest, AssetsReadFromTheAssetsFolderOnly) {
    const char* tmp = std::getenv("BRISK_TEST_TMP");
    const fs::path root = fs::path(tmp ? tmp : "/tmp") / ("fileutils-" + std::to_string(getpid()));
    fs::create_directories(root / "pkg" / "Data");
    std::ofstream(root / "pkg" / "Data" / "a.txt", std::ios::binary) << "abc";
    std::ofstream(root / "outside.txt", std::ios::binary) << "secret";
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->setAssetsRoot((root / "pkg").string());

    // Starts at a wrong value so that a call which forgets to write the size is noticed.
    unsigned long size = 99;
    std::unique_ptr<unsigned char[]> data(fu->getFileData("assets/Data/a.txt", "r", &size));
    ASSERT_TRUE(data);
    EXPECT_EQ(3u, size);
    EXPECT_EQ("abc", std::string(reinterpret_cast<char*>(data.get()), size));
    EXPECT_TRUE(fu->isFileExist("assets/Data/./a.txt"));

    // outside.txt really exists beside the assets folder, so the forward-slash climbs would find
    // it if the parent steps were followed. The rest are a backslash form, directories and a
    // missing file.
    for (const char* bad : {"assets/../outside.txt", "assets/Data/../../outside.txt", "assets/..\\outside.txt",
                            "assets/", "assets/Data", "assets/Data/missing"}) {
        size = 99;
        EXPECT_EQ(nullptr, fu->getFileData(bad, "r", &size)) << bad;
        EXPECT_EQ(0u, size) << bad;
        EXPECT_FALSE(fu->isFileExist(bad)) << bad;
    }
    // Other paths are device paths, read as given.
    std::unique_ptr<unsigned char[]> plain(fu->getFileData((root / "outside.txt").c_str(), "r", &size));
    EXPECT_TRUE(plain);
    fs::remove_all(root);
}

TEST(FileUtilsTest, WritablePathEndsWithASlash) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    fu->setWritablePath("");
    const std::string perRun = fu->getWritablePath();
    ASSERT_FALSE(perRun.empty());
    EXPECT_EQ('/', perRun.back());
    EXPECT_TRUE(fs::is_directory(perRun));
    EXPECT_EQ(perRun, fu->getWritablePath());
    fu->setWritablePath("/some/where");
    EXPECT_EQ("/some/where/", fu->getWritablePath());
    fu->setWritablePath("/some/where/");
    EXPECT_EQ("/some/where/", fu->getWritablePath());
    EXPECT_EQ("x/y.png", fu->fullPathForFilename("x/y.png"));
    // Removes a directory only while it is empty, so nothing may have been written there.
    fs::remove(perRun);
}
