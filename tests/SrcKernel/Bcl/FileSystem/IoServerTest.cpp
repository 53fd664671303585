/*
 * Checks the io server's answers about device storage and its opening of packaged and unpackaged
 * files. Storage answers come from FakeStorage, installed through SetDeviceStorage, or from
 * defaults when none is installed. Packaged files open as memory copies of fixed length, while
 * unpackaged ones are real files under the writable directory. Both kinds pass through path
 * resolution, so a refused path opens nothing.
 */
#include "FileTestFixture.h"

namespace {

// A device that answers the storage queries.
struct FakeStorage : IDeviceStorage {
    std::string dir;
    long long total = 0, avail = 0;
    std::string GetExtStorageDir() override { return dir; }
    long long GetExtStorageTotalSize() override { return total; }
    long long GetExtStorageAvailSize() override { return avail; }
};

}  // namespace

class IoServerTest : public FileTest {};

TEST_F(IoServerTest, StorageRootFromTheDevice) {
    struct Case {
        const char* dir;  // null: no device storage installed
        const char* root;
    } cases[] = {
        {"/mnt/sdcard", "/mnt/sdcard/com.example.game/"},
        {"/mnt/sdcard/", "/mnt/sdcard/com.example.game/"},
        {"", "/com.example.game/"},
        {nullptr, "/com.example.game/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir ? c.dir : "(missing)");
        FakeStorage storage;
        if (c.dir) storage.dir = c.dir;
        SetDeviceStorage(c.dir ? &storage : nullptr);
        // Create runs again on the same singleton in every case, so it must be repeatable and pick
        // up the storage installed just before.
        ASSERT_TRUE(IoServer::GetInstance()->Create());
        EXPECT_EQ(c.root, GetIOServer()->GetResStorageFullPath());
        EXPECT_EQ("com.example.game", GetIOServer()->GetAppName());
        // The directory itself comes back as the device gave it, trailing slash included.
        EXPECT_EQ(c.dir ? c.dir : "", GetIOServer()->GetResStorageDir());
    }
    EXPECT_TRUE(Traced(TL_NORMAL, "init io server"));
}

TEST_F(IoServerTest, StorageSizesFromTheDevice) {
    // Without a device storage both sizes are 0.
    EXPECT_EQ(0, GetIOServer()->GetResStorageTotalSize());
    EXPECT_EQ(0, GetIOServer()->GetResStorageAvailSize());
    // 64 GiB is 2^36, which cut to 32 bits would be 0, so this catches a narrowed size. The cast
    // has to come before the shift for the same reason.
    const int64_t total = int64_t(64) << 30;
    FakeStorage storage;
    storage.total = total;
    storage.avail = 12345;
    SetDeviceStorage(&storage);
    EXPECT_EQ(total, GetIOServer()->GetResStorageTotalSize());
    EXPECT_EQ(12345, GetIOServer()->GetResStorageAvailSize());
}

TEST_F(IoServerTest, PackagedFilesOpenAsMemoryCopies) {
    WriteFile(assets + "Data/a.txt", "0123456789");
    IFileStreamPtr s = GetIOServer()->OpenFile("Data\\a.txt", FILE_FLAG_READ, true);
    ASSERT_TRUE(s);
    EXPECT_EQ("assets/Data/a.txt", s->GetFileName());
    EXPECT_EQ(10, s->GetLength());

    // Writes stay inside the copy; the package is untouched.
    IFileStreamPtr w = GetIOServer()->OpenFile("Data/a.txt", FILE_FLAG_WRITE, true);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Write("ab", 2));
    // After "ab" the position is 2, and 10 more bytes would need 12 in a copy of 10. The write is
    // refused instead of growing the copy.
    EXPECT_FALSE(w->Write("0123456789", 10));
    EXPECT_EQ("0123456789", ReadFile(assets + "Data/a.txt"));

    // The append part is dropped, not refused: the file still opens, but no write right remains.
    for (enFileFlag flag : {FILE_FLAG_APPEND, FILE_FLAG_READAPPEND}) {
        trace.Clear();
        IFileStreamPtr a = GetIOServer()->OpenFile("Data/a.txt", flag, true);
        ASSERT_TRUE(a);
        EXPECT_TRUE(Traced(TL_NORMAL, "XMemFile flag has APPEND tag, ignore it!"));
        EXPECT_FALSE(a->Write("x", 1));
    }

    EXPECT_FALSE(GetIOServer()->OpenFile("Data/missing.txt", FILE_FLAG_READ, true));
    EXPECT_TRUE(GetIOServer()->ExistFileX("/Data/a.txt", true));
    EXPECT_FALSE(GetIOServer()->ExistFileX("Data/missing.txt", true));
}

TEST_F(IoServerTest, UnpackagedFilesOpenUnderTheWritableDirectory) {
    EXPECT_FALSE(GetIOServer()->OpenFile("Save/s.dat", FILE_FLAG_READ, false));
    // The test makes the folder itself before it opens the file for writing.
    boost::filesystem::create_directories(writable + "Save");
    IFileStreamPtr w = GetIOServer()->OpenFile("Save\\s.dat", FILE_FLAG_WRITE, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(writable + "Save/s.dat", w->GetFileName());
    EXPECT_TRUE(w->Write("saved", 5));
    // Dropping the last reference closes the file, so the bytes can be read back from disk.
    w.reset();
    EXPECT_EQ("saved", ReadFile(writable + "Save/s.dat"));
    EXPECT_TRUE(GetIOServer()->ExistFileX("Save\\s.dat", false));
    // The file check rejects a directory, and the directory check below rejects a file.
    EXPECT_FALSE(GetIOServer()->ExistFileX("Save", false));
    EXPECT_TRUE(GetIOServer()->ExistDirectory("Save", false));
    EXPECT_FALSE(GetIOServer()->ExistDirectory("Save/s.dat", false));
}

TEST_F(IoServerTest, PathsLeavingTheirFolderOpenNothing) {
    // Both calls write the same file, one level above the two folders. It really exists, so the
    // failures below come from refused paths and not from a missing file.
    WriteFile(writable + "../outside.txt", "secret");
    WriteFile(assets + "../outside.txt", "secret");
    EXPECT_FALSE(GetIOServer()->OpenFile("../outside.txt", FILE_FLAG_READ, false));
    EXPECT_FALSE(GetIOServer()->OpenFile("Data/../../outside.txt", FILE_FLAG_WRITE, false));
    EXPECT_FALSE(GetIOServer()->OpenFile("../outside.txt", FILE_FLAG_READ, true));
    EXPECT_FALSE(GetIOServer()->ExistFileX("../outside.txt", false));
    EXPECT_FALSE(GetIOServer()->ExistFileX("../outside.txt", true));
    // The write attempt above must not have truncated the file.
    EXPECT_EQ("secret", ReadFile(writable + "../outside.txt"));
}
