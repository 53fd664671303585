#pragma once
// The XCE container: a 16-byte header and a payload, stored or LZMA-compressed.
#include <cstdint>
#include <string>

#include "FileSystem/IFileStream.h"
#include "XNetBuffer.h"

#pragma pack(push, 1)
struct SXCEFileFixedHeader {
    uint32_t headerSize = 8;  // bytes from the start of the file to the payload
    uint32_t dataSize = 0;    // bytes of payload
};

struct SXCEFileHeader {
    SXCEFileFixedHeader fixed{16, 0};
    int32_t compressFlag = 0;      // 0 stored, 1 LZMA
    int32_t uncompressedSize = 0;  // payload bytes after decompression
};
#pragma pack(pop)

static_assert(sizeof(SXCEFileFixedHeader) == 8, "fixed XCE header is 8 bytes");
static_assert(sizeof(SXCEFileHeader) == 16, "XCE header is 16 bytes");

class XCEFileReader {
public:
    // Opens the file through the IO server and decodes its container.
    static XBufferPtr Open(const std::string& path, bool packaged);
    // Decodes one container from the stream's current position; empty on failure.
    static XBufferPtr Open(IFileStreamPtr stream, bool packaged);

    // Largest payload a compressed container may declare.
    static const int32_t kMaxUncompressedSize = 256 * 1024 * 1024;
};

class XCEFileWriter {
public:
    // mode "7z" asks for LZMA; any other mode stores the data.
    static bool GenerateXCEFile(IFileStreamPtr output, XBufferPtr data, const std::string& mode);
    static bool GenerateXCEFile(const std::string& outputPath, XBufferPtr data, const std::string& mode);
    static bool GenerateXCEFile(const std::string& outputPath, const std::string& inputPath,
                                const std::string& mode);
};
