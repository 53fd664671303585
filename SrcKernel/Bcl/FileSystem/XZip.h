#pragma once
// Buffer compression helpers (LZMA with properties in front, zlib in one call) and
// the client's zip extraction entry point.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// zlib mode: 1 is zlib's default level, every other value stores (level 0).
enum enXZipMode {
    XZIP_MODE_STORE = 0,
    XZIP_MODE_DEFAULT = 1,
};

// Progress of zip extraction: (user, total entries, files extracted so far, output path).
typedef uint32_t (*UnzipProgressCallback)(void* user, int total, int count, const char* path);

class XZip {
public:
    // dstLen is in-out: the capacity in, the bytes produced out.
    static bool SZCompress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen);
    static bool SZDecompress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen);

    static bool Compress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen,
                         enXZipMode mode);
    static bool Decompress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen);
    static int32_t GetCompressedDataUpperBound(const char* src, int32_t srcLen, enXZipMode mode);

    // Extracts zipPath into folder (or the archive's directory plus its base name).
    static bool Unzip(const char* zipPath, const std::vector<std::string>* filter, bool packaged,
                      const char* folder, UnzipProgressCallback callback, void* user);
    // The archive's entries, each with its declared unpacked size, in archive order; false
    // when the archive or one of its entries cannot be read.
    static bool ListEntries(const char* zipPath, std::vector<std::pair<std::string, uint64_t>>& entries);
};
