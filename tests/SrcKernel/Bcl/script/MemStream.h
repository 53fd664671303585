#pragma once
// A read stream over a copy of some bytes, for parsers that read from IFileStream.
#include <cstring>
#include <string>

#include "FileSystem/XMemFile.h"

inline IFileStreamPtr MemStream(const std::string& bytes, const std::string& name = "mem") {
    unsigned char* data = new unsigned char[bytes.size() ? bytes.size() : 1];
    std::memcpy(data, bytes.data(), bytes.size());
    return IFileStreamPtr(new XMemFile(data, static_cast<uint32_t>(bytes.size()), name, FILE_FLAG_READ));
}
