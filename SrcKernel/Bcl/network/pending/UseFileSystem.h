/*
 * Maps game paths onto one writable folder and does the basic file work there. FullPath is the
 * single mapping and the helpers go through it, so callers pass game paths, not paths that already
 * carry the folder. The folder is one process-wide string without a lock, so it has to be set
 * before other threads use files.
 */
#pragma once
// Stand-in for the file-system utilities: game paths resolve under one writable folder
// (back-slashes become slashes, one leading '/' is dropped). Open modes as enFileFlag:
// 2 read, 4 write (truncate), 8 append.
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include <boost/filesystem.hpp>

namespace pendingfs {

inline std::string& WritableDir() {
    static std::string dir = "./";
    return dir;
}
// Tests set the folder; it always ends with '/'.
inline void SetWritableDir(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    WritableDir() = dir;
}
// Slashes are turned first, so a leading back-slash is dropped too: with the starting folder,
// "\data\a.txt" becomes "/data/a.txt", then "data/a.txt", and comes back as "./data/a.txt".
inline std::string FullPath(std::string path) {
    for (auto& c : path)
        if (c == '\\') c = '/';
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    return WritableDir() + path;
}
inline bool ExistFileX(const std::string& path) {
    boost::system::error_code ec;
    return boost::filesystem::is_regular_file(FullPath(path), ec);
}
inline bool CreateDirectoryX(const std::string& path) {
    boost::system::error_code ec;
    const std::string full = FullPath(path);
    if (boost::filesystem::is_directory(full, ec)) return true;
    // create_directories also answers false when it had nothing to make, so the second look
    // decides whether the folder is there.
    return boost::filesystem::create_directories(full, ec) || boost::filesystem::is_directory(full, ec);
}
// -1 means the size could not be read, which keeps a missing file apart from an empty one (0).
inline int64_t FileLength(const std::string& path) {
    boost::system::error_code ec;
    const auto size = boost::filesystem::file_size(FullPath(path), ec);
    return ec ? -1 : static_cast<int64_t>(size);
}
inline bool DeleteFileX(const std::string& path) { return std::remove(FullPath(path).c_str()) == 0; }
inline bool MoveFileX(const std::string& from, const std::string& to) {
    return std::rename(FullPath(from).c_str(), FullPath(to).c_str()) == 0;
}

// A stdio file object: Open(path, mode) with 4 "wb", 8 "ab", else "rb".
class StdFileObject {
public:
    ~StdFileObject() { Close(); }
    bool Open(const std::string& path, int mode) {
        Close();
        // The sums with 2 add the other direction: 6 is "rb+", which needs an existing file and
        // keeps its content, and 10 is "ab+", which creates the file if needed.
        const char* m = mode == 4 ? "wb" : mode == 8 ? "ab" : mode == 6 ? "rb+" : mode == 10 ? "ab+" : "rb";
        m_file = std::fopen(FullPath(path).c_str(), m);
        m_name = path;
        return m_file != nullptr;
    }
    bool Write(const void* data, unsigned long length) {
        return m_file && std::fwrite(data, 1, length, m_file) == length;
    }
    int64_t GetLength() {
        if (!m_file) return 0;
        // The size is read by name from the file system, so bytes still in the stdio buffer would
        // be left out without this flush.
        std::fflush(m_file);
        boost::system::error_code ec;
        const auto size = boost::filesystem::file_size(FullPath(m_name), ec);
        return ec ? 0 : static_cast<int64_t>(size);
    }
    std::string GetFileName() const { return m_name; }
    void Close() {
        if (m_file) std::fclose(m_file);
        m_file = nullptr;
    }

private:
    std::FILE* m_file = nullptr;
    std::string m_name;
};

}  // namespace pendingfs
