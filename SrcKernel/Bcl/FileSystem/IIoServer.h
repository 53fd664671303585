#pragma once
// The one door through which data files are opened: game paths plus a packaged flag.
#include <cstdint>
#include <string>

#include "FileSystem/IFileStream.h"

class IIoServer {
public:
    // Empty pointer when the file did not open.
    virtual IFileStreamPtr OpenFile(const std::string& path, enFileFlag flag, bool packaged) = 0;
    virtual bool ExistFileX(const std::string& path, bool packaged) = 0;
    virtual bool ExistDirectory(const std::string& path, bool packaged) = 0;
    virtual bool Release() = 0;
    virtual std::string GetAppName() = 0;
    virtual std::string GetResStorageFullPath() = 0;
    virtual std::string GetResStorageDir() = 0;
    virtual int64_t GetResStorageTotalSize() = 0;
    virtual int64_t GetResStorageAvailSize() = 0;
};
