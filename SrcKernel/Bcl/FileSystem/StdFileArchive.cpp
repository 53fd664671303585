/*
 * Carries out archive calls by forwarding them to XFS, with no state of its own. OpenFile and
 * CopyFileX read through StdFileObject streams, which close their file when the last reference
 * goes. CopyDir is built on the two list calls and CopyFileX, and ExtractDir is the same copy.
 */
#include "FileSystem/StdFileArchive.h"

#include "FileSystem/StdFileObject.h"
#include "FileSystem/XFS.h"
#include "StringUtil.h"

bool StdFileArchive::CreateFile(const std::string& path) {
    // Mode "wb" also empties a file that already exists.
    FILE* file = XFS::OpenFileX(path, "wb", false);
    if (!file) return false;
    std::fclose(file);
    return true;
}

IFileStreamPtr StdFileArchive::OpenFile(const std::string& path, enFileFlag flag, bool packaged) {
    std::shared_ptr<StdFileObject> stream(new StdFileObject());
    if (!stream->Open(path, flag, packaged)) return IFileStreamPtr();
    return stream;
}

bool StdFileArchive::DeleteFileX(const std::string& path) {
    // A file that is not there counts as deleted.
    if (ExistFileX(path)) XFS::DeleteFileX(path, false);
    return true;
}

bool StdFileArchive::CreateDirectoryX(const std::string& path) { return XFS::CreateDirectoryX(path, false); }
bool StdFileArchive::DeleteDirectory(const std::string& path) { return XFS::DeleteDirectory(path, false); }
bool StdFileArchive::ExistFileX(const std::string& path) { return XFS::ExistFileX(path, false); }
bool StdFileArchive::ExistDirectory(const std::string& path) { return XFS::ExistDirectory(path, false); }

bool StdFileArchive::Release() {
    delete this;
    return true;
}

std::vector<std::string> StdFileArchive::ListFiles(const std::string& dir, const std::string& suffix) {
    return XFS::ListFiles(dir, suffix, false);
}

std::vector<std::string> StdFileArchive::ListDirectories(const std::string& dir) { return XFS::ListDirectories(dir); }

bool StdFileArchive::CopyFileX(const std::string& from, const std::string& to) {
    // A copy onto itself is refused before the source is opened, so CopyDir given the same folder
    // twice fails at its first file.
    if (StringUtil::EqualIC(from, to)) return false;
    std::shared_ptr<StdFileObject> stream(new StdFileObject());
    if (!stream->Open(from, FILE_FLAG_READ, false)) return false;
    return XFS::CopyFileX(stream, to);
}

bool StdFileArchive::CopyFileX(const std::string& path, IFileStreamPtr stream) { return XFS::CopyFileX(stream, path); }

bool StdFileArchive::CopyDir(const std::string& from, const std::string& to) {
    for (const std::string& file : ListFiles(from, std::string())) {
        // Only the last name is kept and the path is built again: copying "a" to "b", "a/x.txt"
        // goes to "b/x.txt". The first failure ends the copy and leaves the files copied before it
        // in place.
        const std::string name = StringUtil::ExtractPathLastName(file);
        if (!CopyFileX(from + "/" + name, to + "/" + name)) return false;
    }
    for (const std::string& dir : ListDirectories(from)) {
        const std::string name = StringUtil::ExtractPathLastName(dir);
        // Goes down one level, "a/sub" to "b/sub"; a folder with no entries ends the recursion
        // with true.
        if (!CopyDir(from + "/" + name, to + "/" + name)) return false;
    }
    return true;
}

bool StdFileArchive::ExtractFile(const std::string& from, const std::string& to) {
    return XFS::CopyFileX(from, to, false);
}

bool StdFileArchive::ExtractDir(const std::string& from, const std::string& to) { return CopyDir(from, to); }

bool StdFileArchive::ExtractAll(const std::string&) { return false; }
