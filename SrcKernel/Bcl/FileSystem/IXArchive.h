/*
 * Abstract interface without state or code of its own; StdFileArchive implements it over plain
 * files. Only OpenFile takes a packaged flag, and it answers with a shared stream, so the file
 * stays open as long as a copy of that pointer lives. The other calls answer at once with a bool
 * or a list of names.
 */
#pragma once
// A file archive: create, open, list, copy and extract files by path.
#include <string>
#include <vector>

#include "FileSystem/IFileStream.h"

class IXArchive {
public:
    virtual bool CreateFile(const std::string& path) = 0;
    virtual IFileStreamPtr OpenFile(const std::string& path, enFileFlag flag, bool packaged) = 0;
    virtual bool DeleteFileX(const std::string& path) = 0;
    virtual bool CreateDirectoryX(const std::string& path) = 0;
    virtual bool DeleteDirectory(const std::string& path) = 0;
    virtual bool ExistFileX(const std::string& path) = 0;
    virtual bool ExistDirectory(const std::string& path) = 0;
    // StdFileArchive deletes itself here, so the pointer must not be used afterwards.
    virtual bool Release() = 0;
    virtual std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) = 0;
    virtual std::vector<std::string> ListDirectories(const std::string& dir) = 0;
    virtual bool CopyFileX(const std::string& from, const std::string& to) = 0;
    virtual bool CopyDir(const std::string& from, const std::string& to) = 0;
    virtual bool ExtractFile(const std::string& from, const std::string& to) = 0;
    virtual bool ExtractDir(const std::string& from, const std::string& to) = 0;
    virtual bool ExtractAll(const std::string& to) = 0;
};
