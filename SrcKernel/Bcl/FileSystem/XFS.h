#pragma once
// Static file-system operations on game paths. Each resolves its path with
// XGetFullPath first (unpackaged unless a packaged flag is given). None throws.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FileSystem/IFileStream.h"

class XFS {
public:
    // Zero excludes an entry from a listing, any other value includes it.
    typedef long FILE_FILTER_RESULT;
    typedef FILE_FILTER_RESULT (*FileFilter)(const std::string& fullPath);

    static bool ExistFileX(const std::string& path, bool packaged = false);
    static bool ExistDirectory(const std::string& path, bool packaged = false);
    // Makes the folder with every missing parent.
    static bool CreateDirectoryX(const std::string& path, bool packaged = false);
    static bool DeleteFileX(const std::string& path, bool packaged = false);
    // Removes the folder with all its contents; true when there is none.
    static bool DeleteDirectory(const std::string& path, bool packaged = false);
    static FILE* OpenFileX(const std::string& path, const std::string& mode, bool packaged = false);

    // Full device paths of a folder's entries, not recursive, whose lower-cased tail is suffix.
    static std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix,
                                              bool withDirectories = false);
    // Recursive, files and folders alike.
    static std::vector<std::string> ListAllFiles(const std::string& dir, const std::string& suffix);
    static std::vector<std::string> ListAllFiles(const std::string& dir, FileFilter filter);
    static std::vector<std::string> ListDirectories(const std::string& dir);

    // The rest of the stream into a file, its folder made first.
    static bool CopyFileX(IFileStreamPtr from, const std::string& to);
    // from resolved with the packaged flag, to unpackaged; overwrites the target.
    static bool CopyFileX(const std::string& from, const std::string& to, bool packaged = false);
    static bool CopyDiretoryX(const std::string& from, const std::string& to, bool packaged = false);
    static bool MoveFileX(const std::string& from, const std::string& to);
    static bool RenameX(const std::string& from, const std::string& to);
    // Puts the finished file from in the place of to: from is flushed to the disk, renamed
    // over to and the folder flushed, so a crash leaves either the old file or the new one.
    static bool ReplaceFileX(const std::string& from, const std::string& to);

    // Last write time in seconds since 1970.
    static bool GetLastModifiedTime(const char* path, long& time);
    // Makes dir and answers dir + "/" + 19 random letters a..z; no file is made.
    static std::string CreateTempFile(const std::string& dir, const std::string& unused);
    // Size of a regular file, -1 otherwise.
    static int64_t GetFileSize(const std::string& path);

    static std::string GetCurrentDirectoryX();
    static std::string GetFullPath(const std::string& path, bool packaged = false);
    static std::string NormalizePath(const std::string& path);
    // Inside the writable directory as given, else the writable directory put in front.
    static std::string ToInternalPath(const std::string& path);
    // Begins with the writable directory ('\\' and '/' alike, any letter case), or is it.
    static bool IsInternalPath(const std::string& path);
    static bool IsOpenSimulateDirectory() { return true; }
};
