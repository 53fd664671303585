/*
 * Tests ConfigParser on files of "key = value" lines: opening, reading with a fallback, and
 * changing values so that the file follows. A missing file or a line without that form makes Open
 * fail. The fixture brings up the resource manager after the file fixture and releases the load
 * thread before that fixture is torn down.
 */
#include <string>

#include "ConfigParser.h"
#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

class ConfigParserTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        ResourceMgr::GetInstance();  // the script manager loads through it
    }
    void TearDown() override {
        ResourceLoadThread::GetInstance()->Release();
        FileTest::TearDown();
    }
};

TEST_F(ConfigParserTest, ReadsAndSavesRootProperties) {
    // The text begins with the UTF-8 byte order mark, and Open has to accept it in front of the
    // first key.
    WriteFile(writable + "Data/setting.res", "\xEF\xBB\xBFMaxID = 0\nVolume = 7\n");
    ConfigParser config;
    ASSERT_TRUE(config.Open("Data/setting.res"));
    const Variant volume = config.GetProperty("Volume", "0");
    EXPECT_EQ(Variant::enType_StringPointer, volume.GetType());
    EXPECT_EQ("7", volume.GetString());
    const std::string fallback = "none";
    EXPECT_EQ("none", config.GetProperty("Missing", fallback).GetString());

    EXPECT_TRUE(config.SetProperty("Volume", 9L));
    EXPECT_TRUE(config.SetProperty("Name", std::string("bob")));
    // The file is read before Save is called, so SetProperty must already have written the changes
    // itself.
    const std::string saved = ReadFile(writable + "Data/setting.res");
    EXPECT_NE(std::string::npos, saved.find("Volume = 9\n"));
    EXPECT_NE(std::string::npos, saved.find("Name = bob\n"));
    EXPECT_TRUE(config.Save());
}

TEST_F(ConfigParserTest, MissingOrBrokenFileDoesNotOpen) {
    ConfigParser missing;
    EXPECT_FALSE(missing.Open("Data/none.res"));
    // Without an opened file a set is refused, while a read still answers with the fallback.
    EXPECT_FALSE(missing.SetProperty("x", 1L));
    EXPECT_EQ("d", missing.GetProperty("x", "d").GetString());

    WriteFile(writable + "Data/broken.res", "not a line\n");
    ConfigParser broken;
    EXPECT_FALSE(broken.Open("Data/broken.res"));
}
