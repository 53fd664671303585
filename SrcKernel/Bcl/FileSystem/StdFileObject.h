#pragma once
// A stream over a stdio file. Offsets are 64-bit, so files above 2 GiB work too.
#include <cstdio>
#include <string>

#include "memory/PoolObject.h"
#include "FileSystem/IFileStream.h"

class StdFileObject : public IFileStream, public PoolObject<5> {
public:
    StdFileObject() = default;
    ~StdFileObject() override;

    // Resolves the path (unpackaged or packaged) and opens it in the mode of the flag.
    bool Open(const std::string& path, enFileFlag flag, bool packaged);
    void Close();
    // One line without its end (LF or CR LF); false when the end of the file ended it.
    bool ReadLine(std::string& line);

    unsigned long Read(void* buffer, unsigned long length) override;
    bool Write(const void* data, unsigned long length) override;
    bool Seek(int64_t delta) override;
    bool SeekTo(int64_t position) override;
    bool SeekToBegin() override;
    bool SeekToEnd() override;
    int64_t GetPosition() override;
    bool Flush() override;
    int64_t GetLength() override;
    std::string GetFileName() override { return m_fileName; }

    // The stdio mode of an open flag.
    static const char* ModeOfFlag(enFileFlag flag);

private:
    FILE* m_file = nullptr;
    std::string m_fileName;
};
