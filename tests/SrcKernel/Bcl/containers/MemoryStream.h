/*
 * Keeps a whole stream in a string so that tests can feed bytes in and look at what was written.
 * Reading, writing and seeking share one position, which the methods keep between 0 and the data
 * size.
 */
#pragma once
// An in-memory stream for feeding and catching container bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "FileSystem/IFileStream.h"

class MemoryStream : public IFileStream {
public:
    explicit MemoryStream(std::string bytes = std::string(), std::string name = "mem.xce")
        : data(std::move(bytes)), m_name(std::move(name)) {}

    unsigned long Read(void* buffer, unsigned long length) override {
        // Cuts the request to what is left: with 10 bytes and pos 7, asking for 20 gives 3. The
        // subtraction relies on pos not being beyond the size.
        const size_t n = std::min<size_t>(length, data.size() - pos);
        if (n) std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        return static_cast<unsigned long>(n);
    }
    bool Write(const void* bytes, unsigned long length) override {
        if (failWrites || bytes == nullptr || length == 0) return false;
        // Overwrites what exists and appends the rest: writing "XYZ" at 3 into "abcd" gives
        // "abcXYZ".
        data.replace(pos, std::min<size_t>(length, data.size() - pos),
                     static_cast<const char*>(bytes), length);
        pos += length;
        return true;
    }
    bool Seek(int64_t delta) override { return SeekTo(static_cast<int64_t>(pos) + delta); }
    bool SeekTo(int64_t p) override {
        // The size itself is allowed, so that a write there appends. A refused seek does not move
        // the position.
        if (p < 0 || p > static_cast<int64_t>(data.size())) return false;
        pos = static_cast<size_t>(p);
        return true;
    }
    bool SeekToBegin() override { return SeekTo(0); }
    bool SeekToEnd() override { return SeekTo(static_cast<int64_t>(data.size())); }
    int64_t GetPosition() override { return static_cast<int64_t>(pos); }
    bool Flush() override {
        ++flushes;
        return true;
    }
    int64_t GetLength() override { return static_cast<int64_t>(data.size()); }
    std::string GetFileName() override { return m_name; }

    std::string data;
    size_t pos = 0;
    int flushes = 0;
    // When set, Write fails before it touches data or pos.
    bool failWrites = false;

private:
    std::string m_name;
};
