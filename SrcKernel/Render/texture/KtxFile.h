#pragma once
// Our reader of KTX 1.1 files: identifier, endianness, GL type and formats, sizes and
// mip levels; the key-value data is skipped. 2D textures only (no arrays, cube maps or
// 3D). Every level is checked against the data before anything reaches GL.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Gl/GlHeaders.h"

// Result codes; the texture factory traces them where a failed load is reported.
enum enKtxResult {
    KTX_SUCCESS = 0,
    KTX_GL_ERROR = 3,
    KTX_INVALID_VALUE = 5,
    KTX_UNEXPECTED_END_OF_FILE = 8,
    KTX_UNKNOWN_FILE_FORMAT = 9,
    KTX_UNSUPPORTED_TEXTURE_TYPE = 10,
};

struct KtxLevel {
    const uint8_t* data;
    uint32_t size;
    uint32_t width;
    uint32_t height;
};

struct KtxInfo {
    bool swapped = false;  // written on a machine of the other endianness
    uint32_t glType = 0;
    uint32_t glTypeSize = 0;
    uint32_t glFormat = 0;
    uint32_t glInternalFormat = 0;
    uint32_t glBaseInternalFormat = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 0;  // as stored; 0 means one level
    std::vector<KtxLevel> levels;

    bool IsCompressed() const { return glType == 0 && glFormat == 0; }
};

// Reads the header and locates every level inside the data. No GL call.
enKtxResult ParseKtx(const void* data, size_t size, KtxInfo* info);

// Parses, then creates a GL texture and uploads every level. On success *name holds
// the texture, *target GL_TEXTURE_2D and *mipmapped whether more than one level was
// stored; on a GL failure *glError holds the GL code and no texture is left.
enKtxResult LoadKtxTexture(const void* data, size_t size, GLuint* name, GLenum* target, KtxInfo* info,
                           bool* mipmapped, GLenum* glError);
