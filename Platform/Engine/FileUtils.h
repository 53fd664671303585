#pragma once
// The engine's file utilities: the app package's "assets/" files, read from a folder
// given at start-up, the writable directory, the package name and the full-path lookup.
#include <mutex>
#include <string>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The folder that plays the app package: "assets/x" reads <root>/x.
    void setAssetsRoot(const std::string& dir);
    std::string getAssetsRoot();

    // The writable directory, always ending with '/'. Until one is set, a per-run folder
    // under the system's temporary folder, made on first use.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath();

    // The Android package name (default "com.example.game").
    void setPackageName(const std::string& name);
    std::string getPackageName();

    // The search-path lookup: every name is found where it is given.
    std::string fullPathForFilename(const std::string& name);

    // The whole file as a new[] array the caller owns, and its size; null when the file
    // cannot be read or an "assets/" path leaves the assets folder.
    unsigned char* getFileData(const char* path, const char* mode, unsigned long* size);
    bool isFileExist(const std::string& path);

private:
    FileUtils() = default;
    // The device path behind a path; false for an "assets/" path outside the assets folder.
    bool __DevicePath(const std::string& path, std::string& device);

    std::mutex m_mutex;
    std::string m_assetsRoot;
    std::string m_writablePath;
    std::string m_packageName = "com.example.game";
};

}  // namespace engine
