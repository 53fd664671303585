/*
 * Compresses and expands whole buffers in a single call, through LZMA for the SZ pair and zlib for
 * the others. The SZ layout is the properties block first and the stream behind it, so both
 * directions offset by kPropsSize. Callers pass the capacity in dstLen and read the size back from
 * it. GetCompressedDataUpperBound supplies a capacity for Compress, provided both are given the
 * same mode.
 */
#include "FileSystem/XZip.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "FileSystem/LzmaOneCall.h"

namespace {

int ZlibLevel(enXZipMode mode) { return mode == XZIP_MODE_DEFAULT ? Z_DEFAULT_COMPRESSION : 0; }

}  // namespace

bool XZip::SZCompress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen) {
    if (src == nullptr || dst == nullptr || srcLen <= static_cast<int32_t>(lzma_call::kPropsSize))
        return false;
    // The properties go in front; a capacity that cannot hold them is refused.
    if (dstLen < static_cast<int32_t>(lzma_call::kPropsSize)) return false;
    size_t propsSize = lzma_call::kPropsSize;
    size_t streamLen = static_cast<size_t>(dstLen) - lzma_call::kPropsSize;
    unsigned char* out = reinterpret_cast<unsigned char*>(dst);
    // On success streamLen holds the stream's size without the properties, so they are added back
    // for dstLen. On failure dstLen still holds the capacity.
    const int rc = lzma_call::Compress(out + lzma_call::kPropsSize, &streamLen,
                                       reinterpret_cast<const unsigned char*>(src),
                                       static_cast<size_t>(srcLen), out, &propsSize, -1, 0, -1,
                                       -1, -1, -1, -1);
    if (rc != 0) return false;
    dstLen = static_cast<int32_t>(lzma_call::kPropsSize + streamLen);
    return true;
}

bool XZip::SZDecompress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen) {
    if (src == nullptr || srcLen <= static_cast<int32_t>(lzma_call::kPropsSize) || dstLen < 0)
        return false;
    if (dst == nullptr && dstLen > 0) return false;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(src);
    size_t inLen = static_cast<size_t>(srcLen) - lzma_call::kPropsSize;
    size_t outLen = static_cast<size_t>(dstLen);
    const int rc = lzma_call::Uncompress(reinterpret_cast<unsigned char*>(dst), &outLen,
                                         in + lzma_call::kPropsSize, &inLen, in,
                                         lzma_call::kPropsSize);
    // Written even when decoding fails, unlike in SZCompress, so only the return value tells
    // whether the output is complete.
    dstLen = static_cast<int32_t>(outLen);
    return rc == 0;
}

bool XZip::Compress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen,
                    enXZipMode mode) {
    if (srcLen < 0 || dstLen < 0 || (src == nullptr && srcLen > 0) || dst == nullptr) return false;
    z_stream zs;
    // zlib reads zalloc, zfree and opaque during init; zeroed, they select its own allocator.
    std::memset(&zs, 0, sizeof(zs));
    if (deflateInit(&zs, ZlibLevel(mode)) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
    zs.avail_in = static_cast<uInt>(srcLen);
    zs.next_out = reinterpret_cast<Bytef*>(dst);
    zs.avail_out = static_cast<uInt>(dstLen);
    // Z_FINISH asks for the whole stream in this one call. If dst is too small the result is not
    // Z_STREAM_END, and the method returns false with dstLen set to the bytes written so far.
    const int rc = deflate(&zs, Z_FINISH);
    dstLen = dstLen - static_cast<int32_t>(zs.avail_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

bool XZip::Decompress(const char* src, int32_t srcLen, char* dst, int32_t& dstLen) {
    if (srcLen < 0 || dstLen < 0 || (src == nullptr && srcLen > 0) || dst == nullptr) return false;
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (inflateInit(&zs) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
    zs.avail_in = static_cast<uInt>(srcLen);
    zs.next_out = reinterpret_cast<Bytef*>(dst);
    zs.avail_out = static_cast<uInt>(dstLen);
    const int rc = inflate(&zs, Z_FINISH);
    dstLen = static_cast<int32_t>(zs.total_out);
    // Input left over after the end of the stream makes the call fail, so src must hold exactly
    // one stream.
    const bool allIn = zs.avail_in == 0;
    inflateEnd(&zs);
    return rc == Z_STREAM_END && allIn;
}

int32_t XZip::GetCompressedDataUpperBound(const char*, int32_t srcLen, enXZipMode mode) {
    if (srcLen < 0) return 0;
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (deflateInit(&zs, ZlibLevel(mode)) != Z_OK) return 0;
    // The bound depends on the stream's settings, hence the init at the level Compress would use.
    // No data is read, so the source pointer is ignored.
    const uLong bound = deflateBound(&zs, static_cast<uLong>(srcLen));
    deflateEnd(&zs);
    return bound > static_cast<uLong>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(bound);
}
