/*
 * Turns game paths into device paths and opens files by the result. XGetFullPath picks the base
 * folder from the packaged flag and g_useSimulateDirectory, and answers with an empty string when
 * it refuses a path. IoServer::OpenFile reads an assets/ result whole into an XMemFile and hands
 * other results to its StdFileArchive. The data root is guarded by a mutex and the device storage
 * pointer is atomic. Create must run before the app name and the full storage path are anything
 * but empty.
 */
#include "FileSystem/IoServer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "Engine/FileUtils.h"
#include "FileSystem/IDeviceStorage.h"
#include "FileSystem/XFS.h"
#include "FileSystem/XMemFile.h"
#include "ITrace.h"
#include "RelativePath.h"
#include "StringUtil.h"

bool g_useSimulateDirectory = true;

namespace {

IDeviceStorage g_noDeviceStorage;
std::atomic<IDeviceStorage*> g_deviceStorage{&g_noDeviceStorage};

const char kAssets[] = "assets/";

bool IsAssetsPath(const std::string& path) { return StringUtil::startsWith(path, kAssets, true); }

// True when the ".." parts of a relative path never climb above its start.
bool StaysInside(const std::string& relative) {
    // Only the verdict is used; the caller keeps its path with the ".." parts still in it.
    std::string resolved;
    return ResolveRelativePath(relative, resolved);
}

std::string Refuse(const std::string& path) {
    if (g_pTrace) g_pTrace->TraceErrorLn("path leaves its folder: %s", path);
    return std::string();
}

}  // namespace

namespace {
std::mutex g_deviceRootMutex;
std::string g_deviceRoot = "/data/data";
}  // namespace

void SetDeviceDataRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_deviceRootMutex);
    g_deviceRoot = root;
}

std::string GetDeviceDataRoot() {
    // The copy is made under the lock, so a later SetDeviceDataRoot cannot change the string a
    // caller holds.
    std::lock_guard<std::mutex> lock(g_deviceRootMutex);
    return g_deviceRoot;
}

std::string XGetFullPath(const std::string& path, bool packaged) {
    std::string result;
    if (packaged) {
        const std::string root = GetDeviceDataRoot();
        if (StringUtil::startsWith(path, root, true) || path.compare(0, root.size(), root) == 0) {
            result = path;
        } else {
            // "/ui/a.png" loses its slash and becomes "assets/ui/a.png", while "assets/ui/a.png"
            // is not prefixed twice.
            result = (!path.empty() && path[0] == '/') ? path.substr(1) : path;
            if (!IsAssetsPath(result)) result = kAssets + result;
            // The check starts after the 7 characters of the prefix, or a ".." could cancel
            // "assets" itself: "assets/../x" is tested as "../x" and refused.
            if (!StaysInside(result.substr(sizeof(kAssets) - 1))) return Refuse(path);
        }
    } else if (!g_useSimulateDirectory) {
        return XGetFullPath(path, true);
    } else {
        result = XFS::ToInternalPath(path);
        // The writable directory is cut off so that only the part below it is tested. substr
        // throws when its start lies past the end, hence the min for a result shorter than that
        // directory.
        const size_t rootLen = std::min(engine::FileUtils::getInstance()->getWritablePath().size(), result.size());
        if (!StaysInside(result.substr(rootLen))) return Refuse(path);
    }
    result = engine::FileUtils::getInstance()->fullPathForFilename(result);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string XFullPathFromRelativeFile(const std::string& name, const std::string& referenceFile) {
    // "ui/main.xml" with "a.png" gives "ui/a.png"; a reference without a separator gives "/a.png".
    const size_t pos = referenceFile.find_last_of("/\\");
    const std::string dir = pos == std::string::npos ? std::string() : referenceFile.substr(0, pos);
    return dir + "/" + name;
}

std::string IDeviceStorage::GetExtStorageDir() { return std::string(); }
long long IDeviceStorage::GetExtStorageTotalSize() { return 0; }
long long IDeviceStorage::GetExtStorageAvailSize() { return 0; }
std::string IDeviceStorage::GetPackageName() { return engine::FileUtils::getInstance()->getPackageName(); }

IDeviceStorage* GetDeviceStorage() { return g_deviceStorage; }
void SetDeviceStorage(IDeviceStorage* storage) { g_deviceStorage = storage ? storage : &g_noDeviceStorage; }

IoServer* IoServer::GetInstance() {
    static IoServer instance;
    return &instance;
}

IIoServer* GetIOServer() { return IoServer::GetInstance(); }

bool IoServer::Create() {
    std::string dir = GetDeviceStorage()->GetExtStorageDir();
    // An empty storage folder becomes "/", so an app named "app" gets "/app/"; "/sdcard" gives
    // "/sdcard/app/".
    if (dir.empty() || dir.back() != '/') dir += '/';
    m_appName = GetDeviceStorage()->GetPackageName();
    m_resStorageFullPath = dir + m_appName + "/";
    if (g_pTrace) g_pTrace->TraceLn("init io server");
    return true;
}

IFileStreamPtr IoServer::OpenFile(const std::string& path, enFileFlag flag, bool packaged) {
    const std::string resolved = XFS::NormalizePath(XGetFullPath(path, packaged));
    if (resolved.empty()) return IFileStreamPtr();
    if (IsAssetsPath(resolved)) {
        unsigned long size = 0;
        unsigned char* data = engine::FileUtils::getInstance()->getFileData(resolved.c_str(), "r", &size);
        if (!data) return IFileStreamPtr();
        // XMemFile is given a 32-bit size, and the cast would turn 0x100000005 into 5. On this
        // refusal the buffer is freed here; otherwise its pointer goes to the XMemFile.
        if (size > 0xFFFFFFFFul) {
            delete[] data;
            if (g_pTrace) g_pTrace->TraceErrorLn("packaged file too large: %s", resolved);
            return IFileStreamPtr();
        }
        return IFileStreamPtr(new XMemFile(data, static_cast<uint32_t>(size), resolved, flag));
    }
    return m_archive.OpenFile(resolved, flag, packaged);
}

bool IoServer::ExistFileX(const std::string& path, bool packaged) {
    const std::string normalised = XFS::NormalizePath(path);
    // The resolved path only refuses or chooses between the engine and the file system. XFS is
    // then asked with the normalised game path and the flag, not with the resolved path.
    const std::string resolved = XGetFullPath(normalised, packaged);
    if (resolved.empty()) return false;
    if (IsAssetsPath(resolved)) return engine::FileUtils::getInstance()->isFileExist(resolved);
    return XFS::ExistFileX(normalised, packaged);
}

bool IoServer::ExistDirectory(const std::string& path, bool packaged) { return XFS::ExistDirectory(path, packaged); }

std::string IoServer::GetResStorageDir() { return GetDeviceStorage()->GetExtStorageDir(); }

int64_t IoServer::GetResStorageTotalSize() { return GetDeviceStorage()->GetExtStorageTotalSize(); }

int64_t IoServer::GetResStorageAvailSize() { return GetDeviceStorage()->GetExtStorageAvailSize(); }
