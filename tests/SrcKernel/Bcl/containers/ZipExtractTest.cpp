/*
 * Builds zip archives in temporary folders, unpacks them through XZip::Unzip or an Unzipper
 * object, and compares the return value, the traced error lines and the files on disk. Plain
 * archives come from MakeZip; odd ones are written by Python scripts held here as strings or by
 * the zip tool, so /usr/bin/python3, zip and unzip must be installed. A refused entry makes the
 * whole call fail, yet files unpacked before it stay. Unzipper also keeps a current entry, which
 * the Goto calls move and GetFileInfo reads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "FileSystem/Unzipper.h"
#include "FileSystem/XZip.h"
#include "support/RecordingTrace.h"

namespace {

// The vectors run in parallel: index i in each belongs to the same progress call.
struct Progress {
    std::vector<std::string> paths;
    std::vector<int> totals, counts;
};

// The user pointer is the last argument given to Unzip and must point to a Progress that outlives
// the call. The path is copied into a string, so nothing depends on how long the caller's buffer
// lives. After a return of 0 the extraction goes on, as the filter test shows by receiving a
// second call.
uint32_t OnProgress(void* user, int total, int count, const char* path) {
    Progress* p = static_cast<Progress*>(user);
    p->totals.push_back(total);
    p->counts.push_back(count);
    p->paths.push_back(path);
    return 0;
}

// Zips that the zip library reads without complaint but cannot give back right, written
// by Python's zipfile and patched where it would not write them itself.
const char kHostileZips[] = R"(
import os, struct, sys, zipfile
d = sys.argv[1]
data = bytes(range(100))
def make(name, method=zipfile.ZIP_DEFLATED, flags=0, size=None, crc=None, names=('e.txt',)):
    path = os.path.join(d, name)
    with zipfile.ZipFile(path, 'w') as z:
        for n in names:
            info = zipfile.ZipInfo(n)
            info.compress_type = method
            z.writestr(info, data)
    b = bytearray(open(path, 'rb').read())
    local, central = 0, b.find(b'PK\x01\x02')
    if size is not None:
        struct.pack_into('<I', b, local + 22, size)
        struct.pack_into('<I', b, central + 24, size)
    if flags:
        struct.pack_into('<H', b, local + 6, flags)
        struct.pack_into('<H', b, central + 8, flags)
    if crc is not None:
        struct.pack_into('<I', b, local + 14, crc)
        struct.pack_into('<I', b, central + 16, crc)
    open(path, 'wb').write(b)
make('bzip2.zip', zipfile.ZIP_BZIP2)
make('lzma.zip', zipfile.ZIP_LZMA)
make('encrypted.zip', flags=1)
make('short.zip', size=110)
make('long.zip', size=90)
make('crc.zip', crc=0x12345678)
make('names.zip', names=('n' * 299 + 'a', 'n' * 299 + 'b'))
)";

// For length and checksum the order of the checks matters. The data is 100 bytes: with 110
// declared the count is short and is reported as such, while with 90 declared exactly 90 bytes
// arrive, so the count agrees and the checksum over the cut data gives it away. The two names of
// 300 bytes differ in their last byte alone, so any shortened form of them would be the same file.
TEST(ZipExtract, EntriesThatCannotBeGivenBackRightFailAndLeaveNoFile) {
    const std::string dir = FreshTempDir("zip_hostile");
    {
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before python3 opens it.
        std::ofstream(dir + "/make.py") << kHostileZips;
    }
    // A fatal check, since without the archives every case below would fail for the wrong reason.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir + "/make.py' '" + dir + "'").c_str()), 0);
    const struct {
        const char* zip;
        const char* trace;
    } cases[] = {
        {"bzip2", "Unzip: entry e.txt uses compression method 12, which cannot be read"},
        {"lzma", "Unzip: entry e.txt uses compression method 14, which cannot be read"},
        {"encrypted", "Unzip: entry e.txt uses compression method 8 with encryption, which cannot be read"},
        {"short", "Unzip: entry e.txt gave 100 bytes of the 110 it declares"},
        {"long", "Unzip: entry e.txt does not match its checksum"},  // the library stops at the declared size
        {"crc", "Unzip: entry e.txt does not match its checksum"},
        {"names", "Unzip: entry name of 300 bytes is too long, refused"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so an error line from one archive cannot satisfy the check for
        // the next.
        RecordingTrace trace;
        const std::string out = dir + "/" + c.zip;
        EXPECT_FALSE(XZip::Unzip((out + ".zip").c_str(), nullptr, false, out.c_str(), nullptr, nullptr)) << c.zip;
        EXPECT_TRUE(trace.Has(TL_ERROR, c.trace)) << c.zip;
        EXPECT_FALSE(PathExists(out + "/e.txt")) << c.zip;
        EXPECT_FALSE(PathExists(out + "/" + std::string(256, 'n'))) << c.zip;
    }
}

// Zip64 entries as Info-ZIP (zip -fz) and Python's zipfile write them: the 32-bit sizes
// hold 0xFFFFFFFF and the zip64 extra field the real ones.
const char kZip64Python[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    with z.open('big.txt', 'w', force_zip64=True) as f:
        f.write(bytes(range(256)) * 20)
    z.writestr('small.txt', b'small')
# With its limit lowered, zipfile marks both sizes of the central entry and puts both,
# and the offset of the next entry, in the zip64 field.
zipfile.ZIP64_LIMIT = 64
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('big.txt', bytes(range(256)) * 20)
    z.writestr('later.txt', bytes(range(256)) * 2)
)";

// Checks both sides of zip64 support: the bytes on disk must be right, and the size reported for
// an entry must be the real one from the extra field, not the 0xFFFFFFFF marker.
TEST(ZipExtract, Zip64EntriesFromInfoZipAndPythonAreAccepted) {
    const std::string dir = FreshTempDir("zip64");
    std::string big;
    // Gives 20 * 256 = 5120 bytes, the same content the Python script writes as big.txt. Values
    // above 127 may turn negative as char, but the byte stored is the same.
    for (int i = 0; i < 20; ++i)
        for (int b = 0; b < 256; ++b) big += char(b);
    {
        std::ofstream(dir + "/a.txt") << "hello\n";
        std::ofstream(dir + "/big.txt", std::ios::binary) << big;
        std::ofstream(dir + "/make.py") << kZip64Python;
    }
    // Stored and deflated entries, each with a zip64 extra field.
    ASSERT_EQ(std::system(("cd '" + dir + "' && zip -q -fz -0 stored.zip a.txt && zip -q -fz deflated.zip a.txt big.txt").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir + "/make.py' '" + dir + "/py.zip' '" + dir + "/both.zip'").c_str()), 0);
    // Has an independent reader confirm the archive made with the lowered limit, so that a failure
    // below points at Unzip and not at the input.
    ASSERT_EQ(std::system(("unzip -tq '" + dir + "/both.zip' >/dev/null").c_str()), 0) << "Info-ZIP reads it";
    // The first file listed must be entry 0 of its archive, because the size check below asks for
    // index 0 and compares with files[0].
    const struct {
        const char* zip;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"stored", {{"a.txt", "hello\n"}}},
        {"deflated", {{"a.txt", "hello\n"}, {"big.txt", big}}},
        {"py", {{"big.txt", big}, {"small.txt", "small"}}},
        {"both", {{"big.txt", big}, {"later.txt", big.substr(0, 512)}}},
    };
    for (const auto& c : cases) {
        RecordingTrace trace;
        const std::string out = dir + "/out_" + c.zip;
        EXPECT_TRUE(XZip::Unzip((dir + "/" + c.zip + ".zip").c_str(), nullptr, false, out.c_str(), nullptr, nullptr))
            << c.zip << (trace.Texts().empty() ? "" : ": " + trace.Texts().back());
        for (const auto& f : c.files)
            EXPECT_TRUE(ReadWhole(out + "/" + f.first) == f.second) << c.zip << " " << f.first;
        // Opens the archive a second time, apart from the extraction above, to read the directory
        // information alone.
        Unzipper zip((dir + "/" + c.zip + ".zip").c_str());
        UZ_FileInfo info;
        ASSERT_TRUE(zip.GetFileInfo(0, info)) << c.zip;
        EXPECT_EQ(info.uncompressedSize, c.files[0].second.size()) << c.zip;
    }

    // A zip64 entry whose bytes do not match its checksum still fails and leaves nothing,
    // whether the zip library reads it or the zip64 reader (both sizes in the field).
    std::string bad = ReadWhole(dir + "/stored.zip");
    // Finds the file content itself, which is readable here because the entry is stored without
    // compression.
    const size_t at = bad.find("hello");
    ASSERT_NE(at, std::string::npos);
    bad[at] = 'j';
    std::string badBoth = ReadWhole(dir + "/both.zip");
    // The first match is the name in the local header of the first entry. Adding 7 steps over the
    // name and the rest goes past the extra field into the data. The exclusive or flips one bit,
    // so the byte surely changes while the file length and all offsets stay as they were.
    badBoth[badBoth.find("big.txt") + 7 + 20 + 40] ^= 0x10;  // in the deflated bytes
    for (const auto& c : {std::make_pair(bad, "a.txt"), std::make_pair(badBoth, "big.txt")}) {
        {
            // The same file name serves both rounds, so the old content is cut off, and the block
            // ends the stream before Unzip reads the file.
            std::ofstream(dir + "/bad.zip", std::ios::binary | std::ios::trunc) << c.first;
        }
        RecordingTrace trace;
        EXPECT_FALSE(
            XZip::Unzip((dir + "/bad.zip").c_str(), nullptr, false, (dir + "/out_bad").c_str(), nullptr, nullptr));
        // Compares just the start of the message up to the entry name, because damaged deflate
        // data may be noticed before the checksum is reached.
        EXPECT_TRUE(trace.Has(TL_ERROR, std::string("Unzip: entry ") + c.second))
            << (trace.Texts().empty() ? "" : trace.Texts().back());
        EXPECT_FALSE(PathExists(dir + "/out_bad/" + c.second));
    }
}

// Entries that are refused: each leaves a trace line and nothing on disk.
const char kRefusedZips[] = R"(
import sys, os, zipfile
d = sys.argv[1]
def make(name, entry, attr=None):
    with zipfile.ZipFile(os.path.join(d, name + '.zip'), 'w') as z:
        z.writestr('first.txt', b'first')
        info = zipfile.ZipInfo(entry)
        if attr is not None:
            info.create_system = 3
            info.external_attr = attr << 16
        z.writestr(info, b'/etc/passwd')
make('symlink', 'link', 0o120777)
make('dotdot', 'sub/..')
make('empty', '')
make('long', 'n' * 5000)
)";

// Every archive starts with a good entry, first.txt, followed by the one to be refused. The
// symlink case sets Unix as the creating system and a link mode in the upper 16 bits of the
// attributes, which is how a zip marks a link; its content would be the link target.
TEST(ZipExtract, RefusedEntriesAreTracedAndLeaveNothing) {
    const std::string dir = FreshTempDir("zip_refused");
    {
        std::ofstream(dir + "/make.py") << kRefusedZips;
    }
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir + "/make.py' '" + dir + "'").c_str()), 0);
    const struct {
        const char* zip;
        const char* trace;
    } cases[] = {
        {"symlink", "Unzip: entry link is a symbolic link, refused"},
        {"dotdot", "Unzip: entry 'sub/..' names no file in the folder, refused"},
        {"empty", "Unzip: entry '' names no file in the folder, refused"},
        {"long", "Unzip: entry name of 5000 bytes is too long, refused"},
    };
    for (const auto& c : cases) {
        RecordingTrace trace;
        const std::string out = dir + "/out_" + c.zip;
        EXPECT_FALSE(XZip::Unzip((dir + "/" + c.zip + ".zip").c_str(), nullptr, false, out.c_str(), nullptr, nullptr))
            << c.zip;
        EXPECT_TRUE(trace.Has(TL_ERROR, c.trace)) << c.zip << (trace.Texts().empty() ? "" : ": " + trace.Texts().back());
        // Nothing is rolled back on failure: what came before the refused entry remains, so a
        // caller that gets false may still find files in the folder.
        EXPECT_EQ(ReadWhole(out + "/first.txt"), "first") << c.zip;
        EXPECT_FALSE(PathExists(out + "/link")) << c.zip;
        // For the entry sub/.. not even the folder named in front of the dots may be created.
        EXPECT_FALSE(PathExists(out + "/sub")) << c.zip;
    }
}

// The archive holds a folder entry and a file. The total counts both, but the folder brings no
// call and does not raise the count, so the single call reports 1 of 2.
TEST(ZipExtract, FoldersAndFilesWithProgressOncePerFile) {
    const std::string dir = FreshTempDir("zip_progress");
    MakeZip(dir + "/p.zip", {{"a/", ""}, {"a/b.txt", "hello"}});
    Progress progress;
    ASSERT_TRUE(XZip::Unzip((dir + "/p.zip").c_str(), nullptr, false, nullptr, OnProgress, &progress));
    // Without a folder the archive's own directory and base name.
    EXPECT_EQ(ReadWhole(dir + "/p/a/b.txt"), "hello");
    // Must be fatal, since the lines after it index element 0.
    ASSERT_EQ(progress.counts.size(), 1u);
    EXPECT_EQ(progress.totals[0], 2);
    EXPECT_EQ(progress.counts[0], 1);
    EXPECT_EQ(progress.paths[0], dir + "/p/a/b.txt");

    // A given folder is standardised.
    const std::string folder = dir + "\\out\\x";
    ASSERT_TRUE(XZip::Unzip((dir + "/p.zip").c_str(), nullptr, false, folder.c_str(), nullptr, nullptr));
    EXPECT_EQ(ReadWhole(dir + "/out/x/a/b.txt"), "hello");
}

// The filter Python/lib/ matches the start of the entry name with regard to case, so
// Python/Lib/x.py is left out. What precedes the last folder of the prefix is cut off:
// Python/lib/sub/z.py becomes lib/sub/z.py.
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
    // The total stays the number of entries in the archive, so a filtered run ends below it, here
    // at 2 of 4.
    EXPECT_EQ(progress.totals, (std::vector<int>{4, 4}));
}

TEST(ZipExtract, IgnorePathPutsFilesDirectlyInTheFolder) {
    const std::string dir = FreshTempDir("zip_ignore");
    MakeZip(dir + "/f.zip", {{"a/b/c.txt", "c"}, {"d.txt", "d"}});
    Unzipper zip((dir + "/f.zip").c_str());
    // The fourth argument drops the folders of the entry names: a/b/c.txt becomes c.txt, and
    // neither a nor a/b is made.
    ASSERT_TRUE(zip.UnzipTo((dir + "/out").c_str(), nullptr, nullptr, true, nullptr, false));
    EXPECT_EQ(ReadWhole(dir + "/out/c.txt"), "c");
    EXPECT_EQ(ReadWhole(dir + "/out/d.txt"), "d");
    EXPECT_FALSE(PathExists(dir + "/out/a"));
}

// The entries have the indices 0 to 3 in the order given here, and the expectations on walking and
// on lookup by number depend on that order.
TEST(ZipExtract, WalkingAndLookingUpEntries) {
    const std::string dir = FreshTempDir("zip_walk");
    MakeZip(dir + "/w.zip", {{"x.txt", "1"}, {"img/A.PNG", "22"}, {"sub/x.TXT", "333"}, {"b.png", "4444"}});
    Unzipper zip((dir + "/w.zip").c_str());
    EXPECT_EQ(zip.GetFileCount(), 4);

    UZ_FileInfo info;
    // The extension is compared without regard to case, so .png finds img/A.PNG. This also sets
    // the current entry, from which GotoNextFile carries on and which GetFileInfo(info) describes.
    ASSERT_TRUE(zip.GotoFirstFile(".png"));
    ASSERT_TRUE(zip.GetFileInfo(info));
    EXPECT_STREQ(info.name, "img/A.PNG");
    EXPECT_EQ(info.uncompressedSize, 2u);
    ASSERT_TRUE(zip.GotoNextFile(".png"));
    ASSERT_TRUE(zip.GetFileInfo(info));
    EXPECT_STREQ(info.name, "b.png");
    EXPECT_FALSE(zip.GotoNextFile(".png"));

    // With false the whole name including its folder has to match, though not its case.
    EXPECT_TRUE(zip.GotoFile("SUB/X.txt", false));
    EXPECT_FALSE(zip.GotoFile("nothing.txt", true));
    // Ignoring case and folders, both x.txt and sub/x.TXT would fit this name.
    ASSERT_TRUE(zip.GotoFile("X.TXT", true));  // the full name wins first
    ASSERT_TRUE(zip.GetFileInfo(info));
    EXPECT_STREQ(info.name, "x.txt");

    ASSERT_TRUE(zip.GetFileInfo(2, info));
    EXPECT_STREQ(info.name, "sub/x.TXT");
    EXPECT_FALSE(info.isFolder);
    // Four entries make 3 the last valid index, so 4 is just past the end.
    EXPECT_FALSE(zip.GotoFile(4));
    EXPECT_FALSE(zip.GotoFile(-1));

    ASSERT_TRUE(zip.UnzipFile(3, (dir + "/one").c_str(), false));
    EXPECT_EQ(ReadWhole(dir + "/one/b.png"), "4444");

    // After closing, the object stays usable: it reports no entries, finds nothing, and OpenZip
    // may be called again on it.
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

    // The file name alone has 304 characters, and no such file is made. A path of this length must
    // end in a plain false.
    const std::string longPath = dir + "/" + std::string(300, 'n') + ".zip";
    EXPECT_FALSE(zip.OpenZip(longPath.c_str()));
}

TEST(ZipExtract, ArchivesThatDoNotOpenFail) {
    const std::string dir = FreshTempDir("zip_bad");
    MakeZip(dir + "/e.zip", {});  // minizip refuses an archive without entries
    EXPECT_FALSE(XZip::Unzip((dir + "/e.zip").c_str(), nullptr, false, (dir + "/out").c_str(), nullptr, nullptr));
    EXPECT_FALSE(XZip::Unzip((dir + "/none.zip").c_str(), nullptr, false, nullptr, nullptr, nullptr));
    EXPECT_FALSE(XZip::Unzip(nullptr, nullptr, false, nullptr, nullptr, nullptr));
    // The constructor has no result to report that the file is missing, so the failure shows in
    // the calls that follow.
    Unzipper zip((dir + "/none.zip").c_str());
    EXPECT_FALSE(zip.UnzipTo((dir + "/out").c_str(), nullptr, nullptr, false, nullptr, false));
    // Null for the target is answered with false as well when no archive is open.
    EXPECT_FALSE(zip.UnzipFile(nullptr, nullptr, nullptr, false, nullptr, false));
}

// Unpacks into in/out, two levels below the temporary folder, so that names that climb would land
// where the test can look: ../x and a/../../x at in/x, and ..\..\x at x. Backslashes count as
// separators, and an absolute path or a drive letter is refused too.
TEST(ZipExtract, EntriesThatWouldLeaveTheFolderAreRefused) {
    for (const char* evil : {"../x", "/abs", "a/../../x", "..\\x", "..\\..\\x", "c:/x"}) {
        RecordingTrace trace;
        const std::string dir = FreshTempDir("zip_slip");
        MakeZip(dir + "/s.zip", {{"ok.txt", "fine"}, {evil, "evil"}, {"later.txt", "later"}});
        EXPECT_FALSE(XZip::Unzip((dir + "/s.zip").c_str(), nullptr, false, (dir + "/in/out").c_str(),
                                 nullptr, nullptr))
            << evil;
        // The good entry in front of the refused one is kept.
        EXPECT_EQ(ReadWhole(dir + "/in/out/ok.txt"), "fine");
        EXPECT_FALSE(PathExists(dir + "/in/x")) << evil;
        EXPECT_FALSE(PathExists(dir + "/x")) << evil;
        EXPECT_FALSE(PathExists("/abs"));
        EXPECT_FALSE(PathExists(dir + "/in/out/later.txt")) << evil;  // the walk stops
        EXPECT_TRUE(trace.Has(TL_ERROR, "leaves the folder")) << evil;
    }
}

}  // namespace
