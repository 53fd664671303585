#pragma once
// The pack archive "KCPX": one file holding a tree of files and directories, with its
// entry table behind the data area. Freed space is reused first-fit.
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CritMutex.h"
#include "FileSystem/IFileStream.h"
#include "FileSystem/IXArchive.h"
#include "FileSystem/StdFileObject.h"

#pragma pack(push, 1)
struct SPackHeader {
    char magic[4] = {'K', 'C', 'P', 'X'};
    uint64_t version = 1;
    uint32_t entryCount = 0;
    uint32_t tableSize = 0;  // bytes of the entry table
    uint64_t dataEnd = 32;   // first byte after the data area, where the table starts
    uint32_t reserved = 0;
};

struct SPackEntryRecord {
    uint32_t reserved0 = 0;
    int64_t offset = 0;       // absolute offset of the entry's block
    int32_t size = 0;         // 0 for a directory
    uint16_t nameLength = 0;  // name bytes plus its NUL; 0 marks a free block
    uint16_t reserved1 = 0;
    uint32_t reserved2 = 0;
};
#pragma pack(pop)

static_assert(sizeof(SPackHeader) == 32, "pack header is 32 bytes");
static_assert(sizeof(SPackEntryRecord) == 24, "pack entry record is 24 bytes and a name");

struct FileEntry {
    SPackEntryRecord record;
    std::string name;       // as stored
    std::string upperName;  // lookup key

    bool IsFree() const { return record.nameLength == 0; }
    bool IsDirectory() const {
        return record.nameLength >= 1 && record.nameLength <= 32767 && !name.empty() &&
               name.back() == '/';
    }
    bool IsFile() const { return !IsDirectory(); }  // free entries pass too
};

struct XFileInfo {
    bool isDirectory = false;
    int32_t size = -1;
};

struct XPkStat {
    uint32_t entryCount = 0;
    uint32_t tableSize = 0;
    uint32_t fileCount = 0;  // free entries included
    uint32_t directoryCount = 0;
    uint32_t freeCount = 0;
    int64_t archiveLength = 0;
    int64_t fileBytes = 0;   // free entries included
    int64_t overhead = 0;    // archive length minus file bytes
};

class IXpkArchive : public IXArchive {
public:
    virtual XFileInfo GetFileInfo(const std::string& path) = 0;
    virtual XPkStat GetXpkState() = 0;
    virtual int32_t GetLength() = 0;
    virtual bool CopyFileX(const std::string& path, IFileStreamPtr source) = 0;
    using IXArchive::CopyFileX;
};

// A byte stream over one entry of an open archive; the archive must outlive its streams.
class XPackStream : public IFileStream {
public:
    XPackStream(const FileEntry& entry, StdFileObject* file, CritMutex* mutex);
    ~XPackStream() override;

    unsigned long Read(void* buffer, unsigned long count) override;
    bool Write(const void* data, unsigned long count) override;  // never grows the entry
    bool Seek(int64_t delta) override;                           // clamped to the entry
    bool SeekTo(int64_t position) override;
    bool SeekToBegin() override;
    bool SeekToEnd() override;
    int64_t GetPosition() override;
    bool Flush() override;
    int64_t GetLength() override;
    std::string GetFileName() override;

    bool Eof() const { return m_position == m_record.size; }
    bool Close() { return Flush(); }

private:
    SPackEntryRecord m_record;
    std::string m_name;
    int32_t m_position;
    StdFileObject* m_file;  // the archive's file, shared by all its streams
    CritMutex* m_mutex;
};

class XPackArchive : public IXpkArchive {
public:
    XPackArchive();
    virtual ~XPackArchive();

    // Opens the archive at a device path, making a new one when none exists.
    bool Create(const std::string& path);
    static bool CreateArchive(const std::string& path);
    // Writes the table and the header.
    bool Flush();
    // A read-and-write stream on a file entry; empty for a directory or a missing path.
    IFileStreamPtr OpenFile(const std::string& path, int mode);

    // IXArchive
    bool CreateFile(const std::string& path) override;
    IFileStreamPtr OpenFile(const std::string& path, enFileFlag flag, bool packaged) override;
    bool DeleteFileX(const std::string& path) override;
    bool CreateDirectoryX(const std::string& path) override;
    bool DeleteDirectory(const std::string& path) override;
    bool ExistFileX(const std::string& path) override;
    bool ExistDirectory(const std::string& path) override;
    bool Release() override;
    std::vector<std::string> ListFiles(const std::string& dir, const std::string& filter) override;
    std::vector<std::string> ListDirectories(const std::string& dir) override;
    bool CopyFileX(const std::string& source, const std::string& path) override;
    bool CopyDir(const std::string& source, const std::string& dir) override;
    bool ExtractFile(const std::string& path, const std::string& target) override;
    bool ExtractDir(const std::string& dir, const std::string& target) override;
    bool ExtractAll(const std::string& target) override;

    // IXpkArchive
    XFileInfo GetFileInfo(const std::string& path) override;
    XPkStat GetXpkState() override;
    int32_t GetLength() override;
    bool CopyFileX(const std::string& path, IFileStreamPtr source) override;

    bool AddFile(const std::string& path, IFileStreamPtr source);

    static std::string NormalizeFilePath(const std::string& path);
    static std::string NormalizeDirectoryPath(const std::string& path);

    // Longest name a table record can hold.
    static const size_t kMaxNameBytes = 999;

private:
    typedef std::list<FileEntry> EntryList;
    typedef EntryList::iterator EntryIt;

    bool FindEntry(const std::string& name, EntryIt& it);
    EntryIt __CreateFileEntry(const std::string& name, int32_t size);
    bool __ExtractDir(const std::string& dir, const std::string& target, std::set<std::string>& extracted);
    EntryIt __AddEntry(EntryIt before, const FileEntry& entry);
    void __RemoveEntry(EntryIt it);
    void __ReleaseFileEntry(EntryIt it);
    EntryIt __UpdateFileEntry(EntryIt it, int32_t size);
    bool __CreateDirectory(const std::string& path);
    std::vector<std::string> __List(const std::string& dir, bool directories);
    bool __ReadTable(int64_t fileLength);
    int64_t __FileLength();

    EntryList m_entries;
    std::unordered_map<std::string, EntryIt> m_index;
    StdFileObject m_file;
    SPackHeader m_header;
    CritMutex m_mutex;
};
