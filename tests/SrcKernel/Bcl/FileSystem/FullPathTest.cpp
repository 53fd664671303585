/*
 * Checks how game paths turn into device paths: packaged ones go under assets/, unpackaged ones
 * under the writable directory. Most cases are pure string mappings and need no file on disk. A
 * path that climbs above its folder resolves to an empty string and traces an error. Resolving is
 * expected to be repeatable, so an already resolved path must come back unchanged.
 */
#include "FileTestFixture.h"

namespace {

struct PathCase {
    const char* path;
    bool packaged;
    const char* expected;  // "W" stands for the writable directory; "" is a refusal
};

std::string Expand(const std::string& expected, const std::string& writable) {
    // The writable directory already ends in a slash, so both characters of "W/" are dropped:
    // "W/Log/a" becomes the directory followed by "Log/a".
    return expected.compare(0, 2, "W/") == 0 ? writable + expected.substr(2) : expected;
}

}  // namespace

class FullPathTest : public FileTest {};

TEST_F(FullPathTest, MapsGamePathsToDevicePaths) {
    const std::string upperWritable = [&] {
        std::string s = writable;
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }();
    // One leading slash is dropped, but a leading backslash is converted and kept, hence the
    // double slash in "assets//Data/x". A ".." that stays inside is left in the text, as in
    // "Data/Effect/../tex.png". In "assets/../etc/passwd" one step up already leaves the package
    // folder.
    const PathCase cases[] = {
        {"Data/Map/a.map", true, "assets/Data/Map/a.map"},
        {"/Data/Map/a.map", true, "assets/Data/Map/a.map"},
        {"Assets/x.png", true, "Assets/x.png"},
        {"/data/data/pkg/files/x", true, "/data/data/pkg/files/x"},
        {"/DATA/DATA/pkg/x", true, "/DATA/DATA/pkg/x"},
        {"Data\\Forms\\main.scp", true, "assets/Data/Forms/main.scp"},
        {"\\Data\\x", true, "assets//Data/x"},
        {"//Data/x", true, "assets//Data/x"},
        {"Log/trace.log", false, "W/Log/trace.log"},
        {"Log\\trace.log", false, "W/Log/trace.log"},
        {"", false, "W/"},
        {"Data/Effect/../tex.png", false, "W/Data/Effect/../tex.png"},
        // Paths that would climb out of their folder are refused.
        {"../secret", false, ""},
        {"Data/../../secret", false, ""},
        {"..\\secret", false, ""},
        {"assets/../etc/passwd", true, ""},
        {"Data/../../x", true, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.packaged ? " packaged" : " unpackaged"));
        EXPECT_EQ(Expand(c.expected, writable), XGetFullPath(c.path, c.packaged));
    }
    // Already inside the writable directory, in any letter case or slash: not prefixed twice.
    EXPECT_EQ(writable + "Log/a.txt", XGetFullPath(writable + "Log/a.txt", false));
    // The prefix is recognised regardless of case, but the result keeps the caller's letters; only
    // the backslash changes.
    EXPECT_EQ(upperWritable + "Log/a.txt", XGetFullPath(upperWritable + "Log\\a.txt", false));
    EXPECT_EQ("", XGetFullPath(writable + "x/../../up", false));
    EXPECT_TRUE(Traced(TL_ERROR, "path leaves its folder: ../secret"));
}

TEST_F(FullPathTest, ResolvingTwiceGivesTheSamePath) {
    for (const char* p : {"Data/a.txt", "Log\\trace.log", "/Data/b"}) {
        for (bool packaged : {true, false}) {
            const std::string once = XGetFullPath(p, packaged);
            EXPECT_EQ(once, XGetFullPath(once, packaged)) << p;
        }
    }
}

TEST_F(FullPathTest, WithoutSimulateDirectoryUnpackagedResolvesLikePackaged) {
    // With the switch off, the unpackaged flag no longer leads to the writable directory. TearDown
    // turns the switch back on.
    g_useSimulateDirectory = false;
    EXPECT_EQ("assets/Data/x.txt", XGetFullPath("Data/x.txt", false));
    WriteFile(assets + "Data/x.txt", "packaged");
    IFileStreamPtr s = GetIOServer()->OpenFile("Data/x.txt", FILE_FLAG_READ, false);
    ASSERT_TRUE(s);
    // Zero filling terminates the 8 bytes read, so the buffer can be compared as a string.
    char buf[16] = {};
    EXPECT_EQ(8u, s->Read(buf, sizeof(buf)));
    EXPECT_EQ("packaged", std::string(buf));
}

TEST_F(FullPathTest, PathRelativeToAReferenceFile) {
    EXPECT_EQ("Data/Effect/tex.png", XFullPathFromRelativeFile("tex.png", "Data/Effect/a.plist"));
    // Either slash ends the folder part, which is kept as written; the name is then joined with a
    // forward slash. With no folder at all, only that slash precedes the name.
    EXPECT_EQ("Data\\Effect/tex.png", XFullPathFromRelativeFile("tex.png", "Data\\Effect\\a.plist"));
    EXPECT_EQ("/tex.png", XFullPathFromRelativeFile("tex.png", "a.plist"));
}
