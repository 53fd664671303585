/*
 * Turns a KTX file held in memory into a GL texture. ParseKtx checks the header and then walks the
 * mip levels, recording where each one lies; LoadKtxTexture runs it first and uploads the recorded
 * levels, so a malformed file is refused before GL is touched. The two share a KtxInfo whose
 * levels point into the caller's data, which must therefore stay alive while they are in use.
 * Files of the other endianness are accepted: header words are turned as they are read, pixel
 * words just before upload.
 */
#include "texture/KtxFile.h"

#include <cstring>

#include "Engine/Texture.h"

namespace {

const uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
const uint32_t kEndianness = 0x04030201;
const uint32_t kEndiannessSwapped = 0x01020304;
const size_t kHeaderSize = 64;

// Goes through memcpy because p may not be aligned for a 32-bit load.
uint32_t ReadU32(const uint8_t* p, bool swap) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return swap ? __builtin_bswap32(v) : v;
}

// Bytes per pixel of an uncompressed format and type; 0 when not supported.
uint32_t BytesPerPixel(uint32_t format, uint32_t type) {
    // The packed 16-bit types hold a whole pixel in two bytes, so each is valid with one format
    // only.
    switch (type) {
    case GL_UNSIGNED_BYTE:
        switch (format) {
        case GL_RGBA: return 4;
        case GL_RGB: return 3;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_LUMINANCE:
        case GL_ALPHA: return 1;
        default: return 0;
        }
    case GL_UNSIGNED_SHORT_5_6_5:
        return format == GL_RGB ? 2 : 0;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return format == GL_RGBA ? 2 : 0;
    default:
        return 0;
    }
}

// Rounds up to a multiple of 4: three GL_RGB pixels take 9 bytes and give 12, while 12 stays 12.
uint32_t Padded4(uint32_t n) { return (n + 3u) & ~3u; }

}  // namespace

enKtxResult ParseKtx(const void* data, size_t size, KtxInfo* info) {
    *info = KtxInfo();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < sizeof kIdentifier) return KTX_UNEXPECTED_END_OF_FILE;
    // Checked before the full header length, so a short file of another kind reports
    // KTX_UNKNOWN_FILE_FORMAT, not a truncated KTX.
    if (std::memcmp(p, kIdentifier, sizeof kIdentifier) != 0) return KTX_UNKNOWN_FILE_FORMAT;
    if (size < kHeaderSize) return KTX_UNEXPECTED_END_OF_FILE;

    uint32_t endianness;
    std::memcpy(&endianness, p + 12, 4);
    if (endianness == kEndianness)
        info->swapped = false;
    else if (endianness == kEndiannessSwapped)
        info->swapped = true;
    else
        return KTX_UNKNOWN_FILE_FORMAT;
    const bool sw = info->swapped;
    info->glType = ReadU32(p + 16, sw);
    info->glTypeSize = ReadU32(p + 20, sw);
    info->glFormat = ReadU32(p + 24, sw);
    info->glInternalFormat = ReadU32(p + 28, sw);
    info->glBaseInternalFormat = ReadU32(p + 32, sw);
    info->width = ReadU32(p + 36, sw);
    info->height = ReadU32(p + 40, sw);
    const uint32_t depth = ReadU32(p + 44, sw);
    const uint32_t arrayElements = ReadU32(p + 48, sw);
    const uint32_t faces = ReadU32(p + 52, sw);
    info->mipLevels = ReadU32(p + 56, sw);
    const uint32_t keyValueBytes = ReadU32(p + 60, sw);

    // Compressed data has type and format 0 and a type size of 1.
    if ((info->glType == 0) != (info->glFormat == 0)) return KTX_INVALID_VALUE;
    if (info->glTypeSize != 1 && info->glTypeSize != 2 && info->glTypeSize != 4) return KTX_INVALID_VALUE;
    if (info->width == 0 || info->height == 0 || depth > 1 || arrayElements != 0 || faces != 1)
        return KTX_UNSUPPORTED_TEXTURE_TYPE;
    // The limit keeps the row arithmetic below within 32 bits: 0x8000 * 4 is 0x20000. Multiplied
    // by a height of 0x8000 that reaches 2^32, which is why the level check uses 64 bits.
    if (info->width > 0x8000 || info->height > 0x8000) return KTX_INVALID_VALUE;
    const uint32_t levels = info->mipLevels == 0 ? 1 : info->mipLevels;
    // A side of 0x8000 halves down to 1 in 16 levels, so no longer chain is possible.
    if (levels > 16) return KTX_INVALID_VALUE;
    uint32_t bpp = 0;
    if (!info->IsCompressed()) {
        bpp = BytesPerPixel(info->glFormat, info->glType);
        if (bpp == 0) return KTX_UNSUPPORTED_TEXTURE_TYPE;
    }

    size_t pos = kHeaderSize;
    // Throughout the walk pos never passes size, so size - pos cannot wrap; comparing this way
    // also avoids overflow from a huge stored count.
    if (keyValueBytes > size - pos) return KTX_UNEXPECTED_END_OF_FILE;
    pos += keyValueBytes;

    uint32_t w = info->width, h = info->height;
    for (uint32_t i = 0; i < levels; ++i) {
        if (size - pos < 4) return KTX_UNEXPECTED_END_OF_FILE;
        const uint32_t imageSize = ReadU32(p + pos, sw);
        pos += 4;
        if (imageSize > size - pos) return KTX_UNEXPECTED_END_OF_FILE;
        // GL reads rows padded to 4 bytes for uncompressed data: the level must hold them.
        if (!info->IsCompressed() && uint64_t(imageSize) < uint64_t(Padded4(w * bpp)) * h)
            return KTX_INVALID_VALUE;
        info->levels.push_back(KtxLevel{p + pos, imageSize, w, h});
        const size_t padded = Padded4(imageSize);
        // The last level may lack its padding, so the step is cut at the end of the data; a
        // further level would then fail the 4-byte check above.
        pos += padded > size - pos ? size - pos : padded;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return KTX_SUCCESS;
}

enKtxResult LoadKtxTexture(const void* data, size_t size, GLuint* name, GLenum* target, KtxInfo* info,
                           bool* mipmapped, GLenum* glError) {
    *name = 0;
    *glError = GL_NO_ERROR;
    const enKtxResult parsed = ParseKtx(data, size, info);
    if (parsed != KTX_SUCCESS) return parsed;

    // Words of a file from the other endianness are turned before upload.
    std::vector<uint8_t> swappedBytes;

    // Clears errors left by earlier GL calls, which would otherwise be blamed on the first upload.
    // The bound stops the loop if GL keeps reporting errors.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    engine::BindTexture2D(tex);
    // Matches the 4-byte row padding ParseKtx assumed when it checked the level sizes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (size_t i = 0; i < info->levels.size(); ++i) {
        const KtxLevel& level = info->levels[i];
        const void* bytes = level.data;
        // Only 16-bit pixels need turning; byte components read the same in either order. The copy
        // leaves the caller's data unchanged.
        if (info->swapped && info->glTypeSize == 2 && !info->IsCompressed()) {
            swappedBytes.assign(level.data, level.data + level.size);
            for (size_t b = 0; b + 1 < swappedBytes.size(); b += 2) std::swap(swappedBytes[b], swappedBytes[b + 1]);
            bytes = swappedBytes.data();
        }
        if (info->IsCompressed())
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), info->glInternalFormat, GLsizei(level.width),
                                   GLsizei(level.height), 0, GLsizei(level.size), bytes);
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(info->glFormat), GLsizei(level.width), GLsizei(level.height),
                         0, info->glFormat, info->glType, bytes);
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            *glError = err;
            engine::BindTexture2D(0);
            glDeleteTextures(1, &tex);
            return KTX_GL_ERROR;
        }
    }
    *name = tex;
    *target = GL_TEXTURE_2D;
    *mipmapped = info->levels.size() > 1;
    // The texture is still bound here, and CreateKtxTextureFromMemory relies on that to set its
    // parameters.
    return KTX_SUCCESS;
}
