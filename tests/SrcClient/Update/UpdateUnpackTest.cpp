#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "UpdateTestSupport.h"

namespace {

namespace fs = boost::filesystem;

// Packages unpacked by ExtractPackage into the writable folder, as the patch chain does.
class UpdateUnpack : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        WriteStartupFiles(" ServerList = 127.0.0.1:9\n");
        WriteRecord("1.0.0.0", "ETC1", "1.0.0.0");
        ASSERT_TRUE(u.LoadGameCfg());
        ASSERT_TRUE(u.Create());
    }
    std::string Package(const std::string& name, const std::string& itemJson) {
        const std::string path = writable + "Update/Download/" + name;
        MakeZips("[{\"path\":\"" + path + "\"," + itemJson + "}]");
        return path;
    }
    void SetBounds(uint64_t ratio, uint64_t cap) {
        UpdateSettings s = GetUpdateSettings();
        s.unpackRatio = ratio;
        s.unpackCapBytes = cap;
        SetUpdateSettings(s);
    }
    // The error line that refused the package, or "".
    std::string Refusal() {
        for (auto& l : trace.Lines())
            if (l.first == TL_ERROR && l.second.find(" refused: with entry ") != std::string::npos) return l.second;
        return "";
    }
    // Nothing of a refused package in the writable folder: no data, no stage.
    void ExpectNothingLeft() {
        EXPECT_FALSE(fs::exists(writable + "Data"));
        EXPECT_FALSE(fs::exists(writable + ".patch_stage"));
    }

    UpdateUtility u;
};

// The entries' sizes, summed, are held against the ratio to the package's size, the cap
// and the free space before anything is written; the refusal names the entry that passed.
TEST_F(UpdateUnpack, PackagesThatUnpackTooMuchAreRefusedBeforeTheFirstByte) {
    const uint64_t kAll = UINT64_MAX;
    const uint64_t free = fs::space(writable).available;
    // Enough entries declaring almost 4 GiB each to pass the free space.
    const uint64_t bigEntries = std::min<uint64_t>(free / 0xFFFFFFF0u + 2, 4000);
    std::string big = "\"declare\":4294967280,\"entries\":[";
    for (uint64_t i = 0; i < bigEntries; ++i) big += (i ? "," : "") + std::string("[\"Data/d") + std::to_string(i) + "\",\"x\"]";
    big += "]";
    struct Case {
        const char* what;
        std::string item;
        uint64_t ratio, cap;
        std::string entry;  // the entry (or its start) named in the refusal; empty: accepted
        const char* reason;
    };
    const Case cases[] = {
        {"30 MB of zeros in a small package (default bounds)",
         "\"entries\":[[\"Data/first.txt\",\"first\"],[\"Data/bomb.bin\",{\"zeros\":31457280}]]", 100, uint64_t(2) << 30,
         "Data/bomb.bin", "allowed"},
        {"over the cap", "\"entries\":[[\"Data/a.bin\",{\"size\":600000}],[\"Data/b.bin\",{\"size\":600000}]]", kAll,
         1000000, "Data/b.bin", "allowed"},
        {"within the cap", "\"entries\":[[\"Data/a.bin\",{\"size\":600000}],[\"Data/b.bin\",{\"size\":600000}]]", kAll,
         2000000, "", ""},
        {"over the free space", big, kAll, kAll, "Data/d", "free in"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(writable + "Data");
        trace.Clear();
        SetBounds(c.ratio, c.cap);
        const std::string path = Package("p" + std::to_string(n++) + ".zip", c.item);
        const bool ok = u.ExtractPackage(path, "");
        if (c.entry.empty()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(fs::file_size(writable + "Data/b.bin"), 600000u);
            EXPECT_FALSE(fs::exists(writable + ".patch_stage"));
            continue;
        }
        EXPECT_FALSE(ok);
        const std::string refusal = Refusal();
        EXPECT_NE(refusal.find("with entry " + c.entry), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
        const tagUpdateStatus s = u.GetUpdateStatusContext();
        EXPECT_EQ(s.curStatus, UpdateStatus_Error);
        EXPECT_EQ(s.statusText, "T:ExtractPackageFail " + path);
        ExpectNothingLeft();
    }
}

// A package whose last entry is refused (leaving the folder, absolute, a link) leaves
// none of the good entries before it; a whole package after it unpacks as usual.
TEST_F(UpdateUnpack, ARefusedPackageLeavesNothingOfItsGoodEntries) {
    const std::string good = "[\"Data/good1.txt\",\"one\"],[\"Data/sub/good2.txt\",\"two\"],";
    std::vector<std::pair<std::string, std::string>> packages = {
        {"parent", Package("parent.zip", "\"entries\":[" + good + "[\"../escaped.txt\",\"evil\"]]")},
        {"absolute", Package("absolute.zip", "\"entries\":[" + good + "[\"" + root + "/escaped.txt\",\"evil\"]]")},
        {"link", Package("link.zip", "\"entries\":[" + good + "[\"Data/link\",{\"link\":\"/etc/passwd\"}]]")},
    };
    {   // a link stored by Info-ZIP
        const std::string dir = root + "/infozip";
        fs::create_directories(dir + "/Data/sub");
        WriteFile(dir + "/Data/good1.txt", "one");
        WriteFile(dir + "/Data/sub/good2.txt", "two");
        fs::create_symlink("/etc/passwd", dir + "/Data/link");
        const std::string zip = writable + "Update/Download/infozip.zip";
        RunCommand("cd '" + dir + "' && zip -qy '" + zip + "' Data/good1.txt Data/sub/good2.txt Data/link");
        ASSERT_TRUE(fs::exists(zip));
        packages.emplace_back("Info-ZIP link", zip);
    }
    for (const auto& p : packages) {
        SCOPED_TRACE(p.first);
        EXPECT_FALSE(u.ExtractPackage(p.second, ""));
        EXPECT_EQ(u.GetUpdateStatusContext().curStatus, UpdateStatus_Error);
        ExpectNothingLeft();
        EXPECT_FALSE(fs::exists(root + "/escaped.txt"));
        EXPECT_FALSE(fs::exists(writable + "../escaped.txt"));
    }
    const std::string whole = Package("whole.zip", "\"entries\":[" + good + "[\"Data/last.txt\",\"last\"]]");
    ASSERT_TRUE(u.ExtractPackage(whole, ""));
    EXPECT_EQ(ReadFile(writable + "Data/sub/good2.txt"), "two");
    EXPECT_EQ(ReadFile(writable + "Data/last.txt"), "last");
    EXPECT_FALSE(fs::exists(writable + ".patch_stage"));
}

}  // namespace
