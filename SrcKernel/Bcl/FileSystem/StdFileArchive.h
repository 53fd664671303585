#pragma once
// The file archive over the plain file system (paths unpackaged except in OpenFile).
#include "FileSystem/IXArchive.h"

class StdFileArchive : public IXArchive {
public:
    bool CreateFile(const std::string& path) override;
    IFileStreamPtr OpenFile(const std::string& path, enFileFlag flag, bool packaged) override;
    bool DeleteFileX(const std::string& path) override;
    bool CreateDirectoryX(const std::string& path) override;
    bool DeleteDirectory(const std::string& path) override;
    bool ExistFileX(const std::string& path) override;
    bool ExistDirectory(const std::string& path) override;
    // Destroys a heap-made archive; the IO server's own one is never released.
    bool Release() override;
    std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) override;
    std::vector<std::string> ListDirectories(const std::string& dir) override;
    bool CopyFileX(const std::string& from, const std::string& to) override;
    bool CopyDir(const std::string& from, const std::string& to) override;
    bool ExtractFile(const std::string& from, const std::string& to) override;
    bool ExtractDir(const std::string& from, const std::string& to) override;
    // Nothing to extract from plain files: false.
    bool ExtractAll(const std::string& to) override;

    virtual ~StdFileArchive() {}
    virtual long GetLength() { return 0; }
    virtual bool CopyFileX(const std::string& path, IFileStreamPtr stream);
};
