#pragma once
// The IO server and the mapping of game paths to device paths.
#include <string>

#include "FileSystem/IIoServer.h"
#include "FileSystem/StdFileArchive.h"

// While true, unpackaged game paths live under the writable directory; when false they
// resolve like packaged ones.
extern bool g_useSimulateDirectory;

// The device's folder of app folders ("/data/data"); a packaged path under it is a device
// path as it is. A setting, so a machine other than a device can put it elsewhere.
void SetDeviceDataRoot(const std::string& root);
std::string GetDeviceDataRoot();

// The device path of a game path. An empty result refuses a path whose ".." parts would
// leave its folder (assets or the writable directory).
std::string XGetFullPath(const std::string& path, bool packaged);
// The folder of the reference file, "/", then name.
std::string XFullPathFromRelativeFile(const std::string& name, const std::string& referenceFile);

class IoServer : public IIoServer {
public:
    static IoServer* GetInstance();

    // Sets the resource storage root and the app name; cannot fail.
    bool Create();

    IFileStreamPtr OpenFile(const std::string& path, enFileFlag flag, bool packaged) override;
    bool ExistFileX(const std::string& path, bool packaged) override;
    bool ExistDirectory(const std::string& path, bool packaged) override;
    bool Release() override { return true; }
    std::string GetAppName() override { return m_appName; }
    std::string GetResStorageFullPath() override { return m_resStorageFullPath; }
    std::string GetResStorageDir() override;
    int64_t GetResStorageTotalSize() override;
    int64_t GetResStorageAvailSize() override;

    virtual ~IoServer() {}

private:
    IoServer() = default;

    StdFileArchive m_archive;
    std::string m_resStorageFullPath;
    std::string m_appName;
};

IIoServer* GetIOServer();
