#pragma once
// Zip reader over minizip: entry walking, entry information and extraction.
#include <cstdint>
#include <string>
#include <vector>

#include "FileSystem/XZip.h"

struct UZ_FileInfo {
    char name[257];     // '\\' already turned into '/'
    char comment[256];
    uint32_t versionMadeBy;
    uint32_t versionNeeded;
    uint32_t flags;
    uint32_t compressionMethod;
    uint32_t dosDate;
    uint32_t crc32;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint32_t internalAttributes;
    uint32_t externalAttributes;
    bool isFolder;      // the name is not empty and ends with '/'
    uint64_t unpackedSize;  // the declared size in full, a zip64 one included
};

class Unzipper {
public:
    explicit Unzipper(const char* path);
    virtual ~Unzipper();

    bool OpenZip(const char* path);
    bool CloseZip();

    int GetFileCount();
    // With a non-empty ext (lower case), only entries whose name ends with it.
    bool GotoFirstFile(const char* ext);
    bool GotoNextFile(const char* ext);
    bool GotoFile(int index);
    bool GotoFile(const char* name, bool ignorePath);

    bool GetFileInfo(UZ_FileInfo& info);
    bool GetFileInfo(int index, UZ_FileInfo& info);

    // Extracts the current entry into folder (the default output folder when null).
    bool UnzipFile(UnzipProgressCallback callback, void* user, const char* folder, bool ignorePath,
                   const std::vector<std::string>* filter, bool packaged);
    bool UnzipFile(int index, const char* folder, bool ignorePath);

    bool UnzipTo(const char* folder, UnzipProgressCallback callback, void* user, bool ignorePath,
                 const std::vector<std::string>* filter, bool packaged);
    bool Unzip(bool ignorePath);
    // Every entry's name and declared unpacked size, in archive order; false when an entry
    // cannot be read.
    bool ListEntries(std::vector<std::pair<std::string, uint64_t>>& entries);

    static bool Unzip(const char* zipPath, UnzipProgressCallback callback, void* user,
                      const char* folder, bool ignorePath, const std::vector<std::string>* filter,
                      bool packaged);

private:
    bool MatchesExt(const char* ext);

    void* m_zip;                // minizip handle, null when none is open
    std::string m_path;         // the open archive
    char m_defaultFolder[260];  // archive path without its extension
    int32_t m_extracted;        // files extracted since the archive was opened
    std::vector<char> m_block;  // copy buffer, kept from entry to entry: fresh pages cost more than the copy
};
