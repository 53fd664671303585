/*
 * Maps engine paths to device paths and reads whole files through them, for one process-wide
 * instance. getFileData and isFileExist both go through __DevicePath, which places "assets/" paths
 * under the assets root and passes other paths on unchanged. The folders and the package name are
 * shared state behind one mutex, and their getters return copies, so no caller holds a reference
 * that a setter could change.
 */
#include "Engine/FileUtils.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "RelativePath.h"

namespace engine {
namespace {

const char kAssetsPrefix[] = "assets/";
const size_t kAssetsPrefixLen = sizeof(kAssetsPrefix) - 1;

// An empty text becomes "/", so setWritablePath tests for empty before calling this.
std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetsRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_assetsRoot = WithSlash(dir);
}

std::string FileUtils::getAssetsRoot() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_assetsRoot;
}

// An empty dir clears the setting, and the next getWritablePath goes back to the per-run folder.
void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writablePath = dir.empty() ? std::string() : WithSlash(dir);
}

std::string FileUtils::getWritablePath() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_writablePath.empty()) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        // The process id keeps two runs at the same time out of each other's files.
        dir /= "brisk-run-" + std::to_string(static_cast<long>(getpid()));
        std::filesystem::create_directories(dir, ec);
        m_writablePath = WithSlash(dir.string());
    }
    return m_writablePath;
}

void FileUtils::setPackageName(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packageName = name;
}

std::string FileUtils::getPackageName() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packageName;
}

std::string FileUtils::fullPathForFilename(const std::string& name) { return name; }

// Must be called without m_mutex held: getAssetsRoot locks it, and a std::mutex cannot be locked
// twice by one thread.
bool FileUtils::__DevicePath(const std::string& path, std::string& device) {
    if (path.compare(0, kAssetsPrefixLen, kAssetsPrefix) != 0) {
        device = path;
        return true;
    }
    std::string inside;
    if (!ResolveRelativePath(path.substr(kAssetsPrefixLen), inside) || inside.empty()) return false;
    device = getAssetsRoot() + inside;
    return true;
}

unsigned char* FileUtils::getFileData(const char* path, const char* mode, unsigned long* size) {
    if (size) *size = 0;
    if (!path || !*path || !mode) return nullptr;
    std::string device;
    if (!__DevicePath(path, device)) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(device, ec)) return nullptr;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(device.c_str(), "rb"), &std::fclose);
    if (!file) return nullptr;
    const auto length = std::filesystem::file_size(device, ec);
    if (ec) return nullptr;
    // An empty file still gets a one-byte array, so its result is non-null and differs from a
    // failure; its size is reported as 0.
    std::unique_ptr<unsigned char[]> data(new unsigned char[length ? length : 1]);
    if (length && std::fread(data.get(), 1, length, file.get()) != length) return nullptr;
    if (size) *size = static_cast<unsigned long>(length);
    return data.release();
}

bool FileUtils::isFileExist(const std::string& path) {
    if (path.empty()) return false;
    std::string device;
    if (!__DevicePath(path, device)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(device, ec);
}

}  // namespace engine
