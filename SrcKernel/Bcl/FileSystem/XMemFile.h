#pragma once
// A stream over one memory block holding a whole file. The block never grows; writes
// only overwrite bytes inside it.
#include <cstdint>
#include <string>

#include "memory/PoolObject.h"
#include "FileSystem/IFileStream.h"

class XMemFile : public IFileStream, public PoolObject<5> {
public:
    // Takes ownership of data (a new[] array).
    XMemFile(unsigned char* data, uint32_t length, const std::string& name, enFileFlag flag);
    ~XMemFile() override;

    unsigned long Read(void* buffer, unsigned long length) override;
    bool Write(const void* data, unsigned long length) override;
    bool Seek(int64_t delta) override;
    bool SeekTo(int64_t position) override;
    bool SeekToBegin() override;
    bool SeekToEnd() override;
    int64_t GetPosition() override;
    bool Flush() override;
    int64_t GetLength() override;
    std::string GetFileName() override;

private:
    unsigned char* m_data;
    uint32_t m_length;
    uint32_t m_position = 0;
    std::string m_fileName;
    enFileFlag m_flag;
};
