/*
 * Runs MakeSafeEntryPath over a table of archive entry names and compares both the verdict and the
 * rewritten path. Accepted names come out with forward slashes, with "." and ".." resolved and a
 * trailing slash kept. Absolute names, drive letters and names that climb above their start are
 * refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileSystem/ArchiveEntryPath.h"

namespace {

struct Case {
    const char* name;
    bool safe;
    const char* path;
};

TEST(EntryPath, KeepsNamesInsideTheFolderAndRefusesEscapes) {
    const Case cases[] = {
        {"a/b.txt", true, "a/b.txt"},
        {"a\\b\\c.txt", true, "a/b/c.txt"},
        {"a/", true, "a/"},
        {"./a//b", true, "a/b"},
        {"a/../x", true, "x"},
        {"a/b/../../c/", true, "c/"},
        {"..x/y..", true, "..x/y.."},
        {"../x", false, ""},
        {"..\\x", false, ""},
        {"/abs", false, ""},
        {"\\abs", false, ""},
        {"\\\\host\\share\\x", false, ""},
        {"a/../../x", false, ""},
        {"a\\..\\..\\x", false, ""},
        {"..", false, ""},
        {"C:/x", false, ""},
        {"c:x", false, ""},
    };
    for (const Case& c : cases) {
        // A refusal must leave the output parameter as it was, which this start value makes
        // visible.
        std::string out = "untouched";
        EXPECT_EQ(MakeSafeEntryPath(c.name, out), c.safe) << c.name;
        EXPECT_EQ(out, c.safe ? std::string(c.path) : std::string("untouched")) << c.name;
    }
}

}  // namespace
