/*
 * Runs the static functions of XFS and the StdFileArchive object against real folders. The tests
 * mostly hand relative names to the calls and prepare or check the files through full paths below
 * the writable directory, so the path resolution is tested along with the operation. Several cases
 * pin down what counts as success when there is nothing to do, and that names differing only in
 * case are treated as the same file by the copies.
 */
#include <algorithm>

#include "FileSystem/StdFileArchive.h"
#include "FileSystem/XFS.h"
#include "FileSystem/XMemFile.h"
#include "FileTestFixture.h"

class XFSTest : public FileTest {
protected:
    // Listings come in no fixed order, so both sides of a comparison are sorted. The parameter is
    // a copy, which leaves the caller's list as it was.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(XFSTest, FoldersAreMadeAndRemoved) {
    EXPECT_TRUE(XFS::CreateDirectoryX("a/b/c"));
    EXPECT_TRUE(XFS::ExistDirectory("a/b/c"));
    WriteFile(writable + "a/b/c/keep.txt", "k");
    EXPECT_TRUE(XFS::CreateDirectoryX("a/b/c"));  // existing: left alone
    EXPECT_TRUE(XFS::ExistFileX("a/b/c/keep.txt"));
    EXPECT_FALSE(XFS::CreateDirectoryX("a/b/c/keep.txt"));  // a file in the way

    EXPECT_FALSE(XFS::DeleteFileX("a/missing"));
    EXPECT_FALSE(XFS::DeleteFileX("a/b"));  // a non-empty folder is not a file to remove
    EXPECT_TRUE(XFS::DeleteFileX("a/b/c/keep.txt"));
    EXPECT_TRUE(XFS::DeleteDirectory("a"));
    EXPECT_FALSE(XFS::ExistDirectory("a"));
    // Removing a folder that is already gone counts as success, whereas DeleteFileX reports a
    // missing file as a failure.
    EXPECT_TRUE(XFS::DeleteDirectory("a"));
}

TEST_F(XFSTest, ListingsGiveFullDevicePaths) {
    WriteFile(writable + "Data/Language/X.TXT", "1");
    WriteFile(writable + "Data/Language/y.txt", "2");
    WriteFile(writable + "Data/Language/z.csv", "3");
    WriteFile(writable + "Data/Language/Sub/w.txt", "4");
    const std::string dir = writable + "Data/Language/";

    // The filter ".txt" also finds X.TXT, but ".TXT" finds nothing, not even X.TXT. Callers must
    // therefore pass the extension in lower case.
    EXPECT_EQ(Sorted({dir + "X.TXT", dir + "y.txt"}), Sorted(XFS::ListFiles("Data/Language", ".txt")));
    EXPECT_TRUE(XFS::ListFiles("Data/Language", ".TXT").empty());
    // The third argument adds folders to the result, and an empty extension lets every name
    // through. The backslash in the path works as a separator.
    EXPECT_EQ(Sorted({dir + "Sub", dir + "X.TXT", dir + "y.txt", dir + "z.csv"}),
              Sorted(XFS::ListFiles("Data\\Language", "", true)));
    EXPECT_EQ(std::vector<std::string>{dir + "Sub"}, XFS::ListDirectories("Data/Language"));
    // ListAllFiles goes down into Sub, where ListFiles stays on one level.
    EXPECT_EQ(Sorted({dir + "Sub/w.txt", dir + "X.TXT", dir + "y.txt"}),
              Sorted(XFS::ListAllFiles("Data/Language", ".txt")));
    // The six are the folders Language and Language/Sub plus the four files.
    EXPECT_EQ(6u, XFS::ListAllFiles("Data", "").size());  // folders and files alike
    // The spelled-out return type matters because the unary plus below turns the lambda into a
    // plain function pointer, whose type includes it.
    auto onlyCsv = [](const std::string& p) -> XFS::FILE_FILTER_RESULT { return p.find(".csv") != std::string::npos; };
    EXPECT_EQ(std::vector<std::string>{dir + "z.csv"}, XFS::ListAllFiles("Data", +onlyCsv));
    // The cast selects the filter overload, and a null filter keeps everything.
    EXPECT_EQ(6u, XFS::ListAllFiles("Data", XFS::FileFilter(nullptr)).size());

    EXPECT_TRUE(XFS::ListFiles("Missing", "").empty());
    EXPECT_TRUE(XFS::ListAllFiles("Missing", "").empty());
    EXPECT_TRUE(XFS::ListDirectories("Missing").empty());
}

TEST_F(XFSTest, CopiesMovesAndSizes) {
    WriteFile(writable + "src.txt", "payload");
    // A copy onto the same name in other letters is refused, and the source must come through with
    // its contents intact.
    EXPECT_FALSE(XFS::CopyFileX("src.txt", "SRC.TXT"));
    EXPECT_EQ("payload", ReadFile(writable + "src.txt"));
    // The old text is longer than "payload" (12 bytes against 7), so a copy that did not cut the
    // target would leave a visible tail.
    WriteFile(writable + "dst.txt", "old contents");
    EXPECT_TRUE(XFS::CopyFileX("src.txt", "dst.txt"));
    EXPECT_EQ("payload", ReadFile(writable + "dst.txt"));
    EXPECT_FALSE(XFS::CopyFileX("missing.txt", "x.txt"));

    WriteFile(assets + "Pkg/p.txt", "from package");
    // Package files are found relative to the working directory, so it is moved to the folder that
    // holds assets and put back afterwards. It belongs to the whole process, and later tests would
    // otherwise run in the wrong place.
    const boost::filesystem::path cwd = boost::filesystem::current_path();
    boost::filesystem::current_path(assets + "..");  // the package's "assets/" as the device sees it
    // EXPECT lets the test go on after a failure, so the working directory is still restored;
    // ASSERT would return before that.
    EXPECT_TRUE(XFS::CopyFileX("Pkg/p.txt", "p.txt", true));
    boost::filesystem::current_path(cwd);
    EXPECT_EQ("from package", ReadFile(writable + "p.txt"));

    EXPECT_EQ(7, XFS::GetFileSize("src.txt"));
    EXPECT_EQ(-1, XFS::GetFileSize("missing.txt"));
    // A folder has no file size and gives -1, the same answer as a missing file.
    EXPECT_EQ(-1, XFS::GetFileSize(""));  // the writable folder itself
    long t = 0;
    EXPECT_TRUE(XFS::GetLastModifiedTime("src.txt", t));
    EXPECT_GT(t, 1600000000L);
    EXPECT_FALSE(XFS::GetLastModifiedTime("missing.txt", t));

    EXPECT_TRUE(XFS::MoveFileX("src.txt", "moved.txt"));
    EXPECT_FALSE(XFS::ExistFileX("src.txt"));
    EXPECT_TRUE(XFS::RenameX("moved.txt", "renamed.txt"));
    EXPECT_EQ("payload", ReadFile(writable + "renamed.txt"));
    EXPECT_FALSE(XFS::MoveFileX("missing.txt", "y.txt"));
}

TEST_F(XFSTest, StreamCopyMakesTheFolderAndTheFile) {
    // The pointer must not be null even for zero bytes, since XMemFile treats null as having no
    // data. An empty source still has to produce the folder and an empty file.
    IFileStreamPtr empty(new XMemFile(new unsigned char[1], 0, "e", FILE_FLAG_READ));
    EXPECT_TRUE(XFS::CopyFileX(empty, "Out/empty.bin"));
    EXPECT_TRUE(XFS::ExistFileX("Out/empty.bin"));
    EXPECT_EQ(0, XFS::GetFileSize("Out/empty.bin"));

    std::string big(20000, 'q');
    // A different last byte shows whether the end of the data arrived, which a run of equal bytes
    // would hide apart from its length.
    big[19999] = 'e';
    unsigned char* data = new unsigned char[big.size()];
    std::copy(big.begin(), big.end(), data);
    IFileStreamPtr s(new XMemFile(data, static_cast<uint32_t>(big.size()), "b", FILE_FLAG_READ));
    ASSERT_TRUE(s->SeekTo(1));  // from the current position on
    EXPECT_TRUE(XFS::CopyFileX(s, "Out\\Deep\\big.bin"));
    // One byte was skipped, so 19999 of the 20000 bytes are expected.
    EXPECT_EQ(big.substr(1), ReadFile(writable + "Out/Deep/big.bin"));
    EXPECT_FALSE(XFS::CopyFileX(IFileStreamPtr(), "Out/none.bin"));
}

// A target whose bytes cannot be written (a full disk) fails the copy, whether the
// bytes fail at once or only when the file is closed.
TEST_F(XFSTest, StreamCopyToAFullDiskFails) {
    boost::filesystem::create_directories(writable + "Out");
    boost::system::error_code ec;
    // On Linux /dev/full can be opened for writing, but writes to it fail with "no space left on
    // device".
    boost::filesystem::create_symlink("/dev/full", writable + "Out/full.bin", ec);
    if (ec) GTEST_SKIP() << "no /dev/full link: " << ec.message();
    // Ten bytes can wait in a stream buffer until the close, while 20000 exceed a usual buffer and
    // fail during the copy.
    for (uint32_t size : {10u, 20000u}) {
        unsigned char* data = new unsigned char[size]();
        IFileStreamPtr s(new XMemFile(data, size, "b", FILE_FLAG_READ));
        EXPECT_FALSE(XFS::CopyFileX(s, "Out/full.bin")) << size << " bytes";
    }
}

TEST_F(XFSTest, DirectoryTreeCopy) {
    WriteFile(writable + "a/x", "x");
    WriteFile(writable + "a/b/y", "y");
    EXPECT_TRUE(XFS::CopyDiretoryX("a", "c"));
    EXPECT_EQ("x", ReadFile(writable + "c/x"));
    EXPECT_EQ("y", ReadFile(writable + "c/b/y"));
    EXPECT_FALSE(XFS::CopyDiretoryX("a", "A"));
    EXPECT_FALSE(XFS::CopyDiretoryX("missing", "d"));
    EXPECT_FALSE(XFS::CopyDiretoryX("a", "deep/er/d"));  // only one missing level is made
}

TEST_F(XFSTest, TempNamesAndInternalPaths) {
    const std::string name = XFS::CreateTempFile("Temp", "ignored");
    const std::string prefix = writable + "Temp/";
    // The name is the folder followed by 19 lower-case letters; the second argument leaves no
    // trace in it.
    ASSERT_EQ(prefix.size() + 19, name.size());
    EXPECT_EQ(prefix, name.substr(0, prefix.size()));
    EXPECT_TRUE(std::all_of(name.begin() + prefix.size(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    EXPECT_TRUE(XFS::ExistDirectory("Temp"));
    // Only the folder is created. The file itself is left for the caller to make.
    EXPECT_FALSE(boost::filesystem::exists(name));
    EXPECT_EQ("", XFS::CreateTempFile("../Temp", ""));  // outside the writable directory: no name

    EXPECT_EQ(writable, XFS::GetCurrentDirectoryX());
    EXPECT_EQ("a/b/c", XFS::NormalizePath("a\\b/c"));
    EXPECT_TRUE(XFS::IsInternalPath(writable + "x"));
    EXPECT_FALSE(XFS::IsInternalPath("x"));
    EXPECT_FALSE(XFS::IsInternalPath(""));
    // The writable directory counts as internal even without its trailing slash.
    EXPECT_TRUE(XFS::IsInternalPath(writable.substr(0, writable.size() - 1)));
    // Parent folders of the writable directory are not inside it.
    for (const std::string& parent : {std::string("/"), writable.substr(0, writable.size() - 2), std::string("/tmp")}) {
        EXPECT_FALSE(XFS::IsInternalPath(parent)) << parent;
        // An absolute path outside the writable directory is not refused but appended to it, as if
        // it were relative.
        EXPECT_EQ(writable + parent, XFS::ToInternalPath(parent)) << parent;
    }
    // The first parent_path removes only the trailing slash and the second the last folder:
    // "/t/w/" gives "/t/w", then "/t".
    const std::string parent = boost::filesystem::path(writable).parent_path().parent_path().string();
    // The marker lies outside the writable directory and must survive a delete that names its real
    // folder.
    WriteFile(parent + "/marker", "m");
    EXPECT_TRUE(XFS::DeleteDirectory(parent));  // names a folder inside the writable one: none there
    EXPECT_EQ("m", ReadFile(parent + "/marker"));
    EXPECT_EQ(writable + "x", XFS::ToInternalPath("x"));
    // A path that is already internal comes back unchanged, so converting twice does not prefix it
    // twice.
    EXPECT_EQ(writable + "x", XFS::ToInternalPath(writable + "x"));
}

TEST_F(XFSTest, PlainFileArchive) {
    StdFileArchive archive;
    EXPECT_TRUE(archive.CreateFile("arc/new.txt") == false);  // no folder
    EXPECT_TRUE(archive.CreateDirectoryX("arc"));
    EXPECT_TRUE(archive.CreateFile("arc/new.txt"));
    EXPECT_EQ(0, XFS::GetFileSize("arc/new.txt"));
    // Here a missing file counts as deleted, unlike with XFS::DeleteFileX.
    EXPECT_TRUE(archive.DeleteFileX("arc/missing.txt"));
    EXPECT_TRUE(archive.DeleteFileX("arc/new.txt"));
    EXPECT_FALSE(archive.ExistFileX("arc/new.txt"));

    WriteFile(writable + "a/x", "x");
    WriteFile(writable + "a/b/y", "y");
    // An empty folder is not carried over by CopyDir; folders appear in the copy where files need
    // them.
    boost::filesystem::create_directories(writable + "a/empty");
    EXPECT_TRUE(archive.CopyDir("a", "c"));
    EXPECT_EQ("x", ReadFile(writable + "c/x"));
    EXPECT_EQ("y", ReadFile(writable + "c/b/y"));
    EXPECT_FALSE(archive.ExistDirectory("c/empty"));
    EXPECT_TRUE(archive.ExtractDir("a", "e"));
    EXPECT_EQ("y", ReadFile(writable + "e/b/y"));
    EXPECT_TRUE(archive.ExtractFile("a/x", "f.txt"));
    EXPECT_EQ("x", ReadFile(writable + "f.txt"));
    EXPECT_FALSE(archive.CopyFileX("a/x", "A/X"));
    EXPECT_FALSE(archive.CopyFileX("a/none", "g"));
    // This overload takes the target first and the source stream second, the reverse of the copy
    // between two names. It also makes the missing folder h.
    EXPECT_TRUE(archive.CopyFileX("h/copy.txt", archive.OpenFile("a/x", FILE_FLAG_READ, false)));
    EXPECT_EQ("x", ReadFile(writable + "h/copy.txt"));
    // The plain file archive refuses ExtractAll and reports length 0.
    EXPECT_FALSE(archive.ExtractAll("z"));
    EXPECT_EQ(0, archive.GetLength());

    (new StdFileArchive())->Release();
}
