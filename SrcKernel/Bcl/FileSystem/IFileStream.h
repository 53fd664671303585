#pragma once
// Byte streams over files, shared by reference count; an empty pointer means the file
// did not open.
#include <cstdint>
#include <memory>
#include <string>

#include <boost/noncopyable.hpp>

// Open mode bits.
enum enFileFlag {
    FILE_FLAG_READ = 2,
    FILE_FLAG_WRITE = 4,
    FILE_FLAG_READWRITE = 6,
    FILE_FLAG_APPEND = 8,
    FILE_FLAG_READAPPEND = 10,
};

class IFileStream : private boost::noncopyable {
public:
    virtual ~IFileStream() {}
    virtual unsigned long Read(void* buffer, unsigned long length) = 0;
    virtual bool Write(const void* data, unsigned long length) = 0;
    virtual bool Seek(int64_t delta) = 0;
    virtual bool SeekTo(int64_t position) = 0;
    virtual bool SeekToBegin() = 0;
    virtual bool SeekToEnd() = 0;
    virtual int64_t GetPosition() = 0;
    virtual bool Flush() = 0;
    virtual int64_t GetLength() = 0;
    virtual std::string GetFileName() = 0;
};

typedef std::shared_ptr<IFileStream> IFileStreamPtr;
