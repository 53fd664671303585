/*
 * File and folder operations on the device: existence tests, listing, copying, moving, deleting
 * and path checks. Operations resolve the caller's path with XGetFullPath and work on the result,
 * and those that change files refuse an empty one. Boost calls that touch the disk use the
 * error_code overloads, so a failure there comes back as false, -1 or a shorter list. Listings
 * share the ForEachEntry helpers, and ReplaceFileX adds the disk flushes that the plain MoveFileX
 * does without.
 */
#include "FileSystem/XFS.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>

#include <boost/filesystem.hpp>
#include <fcntl.h>
#include <unistd.h>

#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "ITrace.h"
#include "StringUtil.h"
#include "Xutil.h"

namespace fs = boost::filesystem;
typedef boost::system::error_code error_code;

namespace {

std::string DevicePathText(const fs::path& p) {
    std::string text = p.generic_string();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Only the tail of the path is lowered, so suffix must already be lower case: ".png" matches
// "a/B.PNG", while ".PNG" matches nothing. The length test keeps the subtraction from wrapping.
bool TailMatches(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) return true;
    if (path.size() < suffix.size()) return false;
    std::string tail = path.substr(path.size() - suffix.size());
    StringUtil::toLowerCase(tail);
    return tail == suffix;
}

bool IsDirectory(const std::string& resolved) {
    error_code ec;
    return fs::is_directory(resolved, ec);
}

// Folder entries in the order the file system gives them; none when it cannot be read.
template <class Visit>
void ForEachEntry(const std::string& dir, Visit visit) {
    error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // An error while stepping ends the walk quietly, and the caller keeps the entries visited so
    // far.
    for (; !ec && it != end; it.increment(ec)) visit(*it);
}

// Visits folders as well as files, a folder before its contents. Boost does not descend into
// symbolic links to folders by default.
template <class Visit>
void ForEachEntryRecursive(const std::string& dir, Visit visit) {
    error_code ec;
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) visit(*it);
}

std::string WritableDir() { return engine::FileUtils::getInstance()->getWritablePath(); }

}  // namespace

bool XFS::ExistFileX(const std::string& path, bool packaged) {
    error_code ec;
    return fs::is_regular_file(XGetFullPath(path, packaged), ec);
}

bool XFS::ExistDirectory(const std::string& path, bool packaged) {
    return IsDirectory(XGetFullPath(path, packaged));
}

bool XFS::CreateDirectoryX(const std::string& path, bool packaged) {
    const std::string resolved = XGetFullPath(path, packaged);
    if (resolved.empty()) return false;
    if (IsDirectory(resolved)) return true;
    error_code ec;
    fs::create_directories(resolved, ec);
    // create_directories returns false when it created nothing, so the answer rests on the
    // directory being there afterwards.
    return !ec && IsDirectory(resolved);
}

bool XFS::DeleteFileX(const std::string& path, bool packaged) {
    const std::string resolved = XGetFullPath(path, packaged);
    if (resolved.empty()) return false;
    error_code ec;
    // remove gives false without an error when nothing exists at the path, so a missing file
    // counts as failure here, unlike a missing folder in DeleteDirectory. It also removes an empty
    // folder.
    const bool removed = fs::remove(resolved, ec);
    return !ec && removed;
}

bool XFS::DeleteDirectory(const std::string& path, bool packaged) {
    const std::string resolved = XGetFullPath(path, packaged);
    if (resolved.empty()) return false;
    // Nothing to delete counts as success; a regular file at this path is left alone and also
    // gives true.
    if (!IsDirectory(resolved)) return true;
    error_code ec;
    fs::remove_all(resolved, ec);
    return !ec;
}

FILE* XFS::OpenFileX(const std::string& path, const std::string& mode, bool packaged) {
    const std::string resolved = XGetFullPath(path, packaged);
    if (resolved.empty()) return nullptr;
    // The caller owns the handle and has to fclose it; null means the file could not be opened.
    return std::fopen(resolved.c_str(), mode.c_str());
}

std::vector<std::string> XFS::ListFiles(const std::string& dir, const std::string& suffix, bool withDirectories) {
    std::vector<std::string> out;
    const std::string resolved = XGetFullPath(dir, false);
    if (resolved.empty()) return out;
    ForEachEntry(resolved, [&](const fs::directory_entry& entry) {
        error_code ec;
        // With withDirectories set, folders are still subject to the suffix test below.
        if (!withDirectories && fs::is_directory(entry.path(), ec)) return;
        const std::string full = DevicePathText(entry.path());
        if (TailMatches(full, suffix)) out.push_back(full);
    });
    return out;
}

std::vector<std::string> XFS::ListAllFiles(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    const std::string resolved = XGetFullPath(dir, false);
    if (resolved.empty()) return out;
    // There is no folder test in this walk, so folders whose path ends with suffix are listed
    // along with the files.
    ForEachEntryRecursive(resolved, [&](const fs::directory_entry& entry) {
        const std::string full = DevicePathText(entry.path());
        if (TailMatches(full, suffix)) out.push_back(full);
    });
    return out;
}

std::vector<std::string> XFS::ListAllFiles(const std::string& dir, FileFilter filter) {
    std::vector<std::string> out;
    const std::string resolved = XGetFullPath(dir, false);
    if (resolved.empty()) return out;
    ForEachEntryRecursive(resolved, [&](const fs::directory_entry& entry) {
        const std::string full = DevicePathText(entry.path());
        // A null filter keeps everything; otherwise a non-zero result for the full '/'-separated
        // path keeps the entry.
        if (!filter || filter(full) != 0) out.push_back(full);
    });
    return out;
}

std::vector<std::string> XFS::ListDirectories(const std::string& dir) {
    std::vector<std::string> out;
    const std::string resolved = XGetFullPath(dir, false);
    if (resolved.empty()) return out;
    ForEachEntry(resolved, [&](const fs::directory_entry& entry) {
        error_code ec;
        if (fs::is_directory(entry.path(), ec)) out.push_back(DevicePathText(entry.path()));
    });
    return out;
}

bool XFS::CopyFileX(IFileStreamPtr from, const std::string& to) {
    if (!from) return false;
    const std::string resolved = XGetFullPath(to, false);
    if (resolved.empty()) return false;
    const size_t slash = resolved.find_last_of('/');
    // Creates the missing parent folders: "/data/a/b.bin" has its last '/' at 7, giving "/data/a".
    // A slash at 0 means the root, which needs no creating. If this fails, the fopen below reports
    // it.
    if (slash != std::string::npos && slash > 0) CreateDirectoryX(resolved.substr(0, slash), false);
    // The deleter closes the file on the early return; the normal path releases it first, so that
    // fclose runs once and its result can be checked.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(resolved.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    char buffer[8192];
    for (;;) {
        const unsigned long n = from->Read(buffer, sizeof(buffer));
        if (n == 0) break;
        // A short write (a full disk) loses the rest of the copy just as no write does.
        if (std::fwrite(buffer, 1, n, file.get()) != n) {
            if (g_pTrace) g_pTrace->TraceErrorLn(" fail to write %s  count %d", resolved, n);
            return false;
        }
    }
    // Buffered bytes that cannot be written out show only when the file is closed.
    if (std::fclose(file.release()) != 0) {
        if (g_pTrace) g_pTrace->TraceErrorLn(" fail to write %s", resolved);
        return false;
    }
    return true;
}

bool XFS::CopyFileX(const std::string& from, const std::string& to, bool packaged) {
    const std::string src = XGetFullPath(from, packaged);
    const std::string dst = XGetFullPath(to, false);
    // Paths differing only in case count as the same file, so "A.txt" cannot be copied to "a.txt".
    // This keeps a file from being copied over itself where the file system ignores case.
    if (src.empty() || dst.empty() || StringUtil::EqualIC(src, dst)) return false;
    error_code ec;
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool XFS::CopyDiretoryX(const std::string& from, const std::string& to, bool packaged) {
    const std::string src = XGetFullPath(from, packaged);
    const std::string dst = XGetFullPath(to, false);
    if (src.empty() || dst.empty() || StringUtil::EqualIC(src, dst)) return false;
    if (!IsDirectory(src)) return false;
    error_code ec;
    if (!fs::exists(dst, ec)) {
        // Makes one level only, so the parent of dst must exist. An existing dst is merged into,
        // with files of the same name overwritten.
        fs::create_directory(dst, ec);
        if (ec) return false;
    }
    bool ok = true;
    ForEachEntry(src, [&](const fs::directory_entry& entry) {
        // The walk cannot be stopped from inside the visitor, so after the first failure the
        // remaining entries are skipped. What was already copied stays.
        if (!ok) return;
        const std::string target = DevicePathText(fs::path(dst) / entry.path().filename());
        const std::string source = DevicePathText(entry.path());
        error_code dirEc;
        // Both paths are resolved already and go through XGetFullPath again in these calls, which
        // relies on it leaving a full path unchanged.
        ok = fs::is_directory(entry.path(), dirEc) ? CopyDiretoryX(source, target, packaged)
                                                   : CopyFileX(source, target, packaged);
    });
    return ok;
}

bool XFS::MoveFileX(const std::string& from, const std::string& to) {
    const std::string src = XGetFullPath(from, false);
    const std::string dst = XGetFullPath(to, false);
    if (src.empty() || dst.empty()) return false;
    error_code ec;
    // On POSIX this replaces an existing target file, and it fails when the two paths lie on
    // different file systems.
    fs::rename(src, dst, ec);
    return !ec;
}

// to is a path resolved like from, not a bare name placed in from's folder.
bool XFS::RenameX(const std::string& from, const std::string& to) { return MoveFileX(from, to); }

namespace {

bool SyncResolved(const std::string& resolved) {
    // Read-only, because a folder cannot be opened for writing and ReplaceFileX flushes folders
    // through here as well.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool XFS::ReplaceFileX(const std::string& from, const std::string& to) {
    const std::string src = XGetFullPath(from, false);
    const std::string dst = XGetFullPath(to, false);
    if (src.empty() || dst.empty()) return false;
    // The contents must reach the disk before the rename; in the other order a crash could leave
    // the name to pointing at a file with missing data.
    if (!SyncResolved(src)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("can not flush %s to the disk", src);
        return false;
    }
    error_code ec;
    fs::rename(src, dst, ec);
    if (ec) {
        if (g_pTrace) g_pTrace->TraceErrorLn("can not rename %s over %s: %s", src, dst, ec.message());
        return false;
    }
    const fs::path folder = fs::path(dst).parent_path();
    // This flush makes the rename itself last. By now the new file is in place, so a failure is
    // only traced and the result stays true. A bare "save.dat" has an empty parent path, for which
    // "." is flushed.
    if (!SyncResolved(folder.empty() ? std::string(".") : folder.string()) && g_pTrace)
        g_pTrace->TraceErrorLn("can not flush the folder of %s to the disk", dst);
    return true;
}

bool XFS::GetLastModifiedTime(const char* path, long& time) {
    if (!path) return false;
    const std::string resolved = XGetFullPath(path, false);
    if (resolved.empty()) return false;
    error_code ec;
    const std::time_t t = fs::last_write_time(resolved, ec);
    if (ec) return false;
    // time is written only on success, so the caller's value survives a failure.
    time = static_cast<long>(t);
    return true;
}

// Creates the folder but only makes up a name of 19 random letters in it; creating the file is
// left to the caller. The second argument is unused. Each thread has its own engine, so calls need
// no lock.
std::string XFS::CreateTempFile(const std::string& dir, const std::string&) {
    const std::string resolved = XGetFullPath(dir, false);
    if (resolved.empty()) return std::string();
    CreateDirectoryX(resolved, false);
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name;
    for (int i = 0; i < 19; ++i) name += static_cast<char>(letter(engine));
    return resolved + "/" + name;
}

int64_t XFS::GetFileSize(const std::string& path) {
    const std::string resolved = XGetFullPath(path, false);
    error_code ec;
    // -1 stands for a missing path, a folder or an error, which keeps it apart from 0 for an empty
    // file.
    if (resolved.empty() || !fs::is_regular_file(resolved, ec)) return -1;
    const auto size = fs::file_size(resolved, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

std::string XFS::GetCurrentDirectoryX() { return XGetFullPath(std::string(), false); }

std::string XFS::GetFullPath(const std::string& path, bool packaged) { return XGetFullPath(path, packaged); }

std::string XFS::NormalizePath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string XFS::ToInternalPath(const std::string& path) {
    // The parts are joined without a separator, so the writable directory has to end with '/'. A
    // path already inside it is returned unchanged.
    return IsInternalPath(path) ? path : WritableDir() + path;
}

bool XFS::IsInternalPath(const std::string& path) {
    const std::string dir = NormalizePath(WritableDir());
    const std::string p = NormalizePath(path);
    if (dir.empty() || p.empty()) return false;
    // A path shorter than the directory is inside it only when it is the directory
    // without its last '/'; a parent folder is not.
    if (p.size() < dir.size() && !(p.size() + 1 == dir.size() && dir.back() == '/')) return false;
    // n is the directory's length, or one less when its last '/' is absent from the path. With
    // "/data/app/", the path "/DATA/app/x" compares 10 characters and "/data/app" compares 9, and
    // both are inside; "/data/app2" differs at the tenth.
    const size_t n = std::min(dir.size(), p.size());
    return Xstrnicmp(dir.c_str(), p.c_str(), n) == 0;
}
