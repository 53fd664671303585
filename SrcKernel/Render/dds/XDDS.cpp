/*
 * Checks a compressed DDS image held in memory and uploads its mip-map levels to a new GL texture.
 * CreateTextureFromMemory drives the work: ReadHeader fills the size, format and block size
 * members, LayoutLevels uses them to place the levels in the data, and only then is GL called.
 * ReadHeader therefore has to succeed before LayoutLevels. Flip stands apart from that path but
 * takes its block size from the last header read.
 */
#include "dds/XDDS.h"

#include <cstring>
#include <vector>

#include "Engine/Texture.h"
#include "ITrace.h"
#include "texture/Texture2DGroup.h"

namespace {

const uint32_t kFlagFourCC = 0x4;

// Copies the bytes because p may not be aligned for a 32-bit read.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads the literal the same way as the file's bytes, so the two compare equal whatever the byte
// order. s needs at least four characters.
uint32_t FourCC(const char* s) { return ReadU32(reinterpret_cast<const uint8_t*>(s)); }

}  // namespace

XDDS::XDDS() : m_width(0), m_height(0), m_mipMapLevels(0), m_pixelFormat(0), m_glFormat(0), m_blockSize(0) {}

XDDS::enHeaderResult XDDS::ReadHeader(const void* data, int32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < 4 || ReadU32(p) != kMagic) return HR_BAD_MAGIC;
    // The smallest accepted input is 128 bytes: 4 of magic and 124 of description. Both early
    // returns leave the members as they were.
    if (size - 4 < kHeaderSize) return HR_TRUNCATED;
    const uint8_t* desc = p + 4;
    m_height = int32_t(ReadU32(desc + 8));
    m_width = int32_t(ReadU32(desc + 12));
    m_mipMapLevels = int32_t(ReadU32(desc + 24));
    const uint32_t flags = ReadU32(desc + 76);
    std::memcpy(m_fourCC, desc + 80, 4);
    m_fourCC[4] = 0;
    // 16 bytes per 4x4 block holds for the formats below except DXT1 and "ATC ", which set 8.
    m_blockSize = 16;
    if (!(flags & kFlagFourCC)) return HR_NOT_COMPRESSED;
    m_pixelFormat = TPT_DDS;
    const uint32_t code = ReadU32(desc + 80);
    if (code == FourCC("DXT1")) {
        m_glFormat = texfmt::kDXT1_RGBA;
        m_blockSize = 8;
    } else if (code == FourCC("DXT3")) {
        m_glFormat = texfmt::kDXT3;
    } else if (code == FourCC("DXT5")) {
        m_glFormat = texfmt::kDXT5;
    } else if (code == FourCC("ATCI")) {
        m_glFormat = texfmt::kATC_RGBA_Interpolated;
    } else if (code == FourCC("ATCA")) {
        m_glFormat = texfmt::kATC_RGBA_Explicit;
    } else if (code == FourCC("ATC ")) {
        m_glFormat = texfmt::kATC_RGB;
        m_blockSize = 8;
    } else {
        return HR_UNKNOWN_FOURCC;
    }
    return HR_OK;
}

int XDDS::LevelCount() const {
    if (m_mipMapLevels <= 0) return 0;
    return m_mipMapLevels < kMaxLevels ? m_mipMapLevels : kMaxLevels;
}

// For a 16x8 DXT1 image, level 0 has 4x2 blocks, 64 bytes at offset 128; level 1 (8x4) has 2x1
// blocks, 16 bytes at 192; level 2 (4x2) has one block, 8 bytes at 208.
bool XDDS::LayoutLevels(int32_t size, std::vector<Level>* levels) const {
    levels->clear();
    // Sizes are unsigned on disk: a "negative" width or height is a huge one.
    int64_t w = int64_t(uint32_t(m_width)), h = int64_t(uint32_t(m_height));
    int64_t offset = 4 + kHeaderSize;
    for (int i = 0; i < LevelCount(); ++i) {
        // Halving a side of 1 gives 0, so it is held at 1 while the other side goes on shrinking:
        // 4x1, 2x1, 1x1.
        if (w == 0) w = 1;
        if (h == 0) h = 1;
        const int64_t blocksW = (w + 3) / 4, blocksH = (h + 3) / 4;
        // Each factor is bounded by the data first, so the product cannot overflow.
        if (blocksW > size || blocksH > size || blocksW * blocksH > int64_t(size) / m_blockSize) return false;
        const int64_t bytes = blocksW * blocksH * int64_t(m_blockSize);
        // The test above compares with the whole input; this one compares with what is left after
        // the header and earlier levels.
        if (bytes > int64_t(size) - offset) return false;
        levels->push_back(Level{int32_t(offset), int32_t(bytes), int32_t(w), int32_t(h)});
        offset += bytes;
        w /= 2;
        h /= 2;
    }
    return true;
}

bool XDDS::CreateTextureFromMemory(void* data, int32_t size, GLuint* glName) {
    const enHeaderResult header = ReadHeader(data, size);
    switch (header) {
    case HR_OK:
        break;
    case HR_UNKNOWN_FOURCC:
        if (g_pTrace) g_pTrace->TraceErrorLn("XDDS:Load; unknown compressed format (%s)", m_fourCC);
        return false;
    case HR_NOT_COMPRESSED:
        if (g_pTrace) g_pTrace->TraceErrorLn("XDDS:Load; unknown DDS format (rgb bitcount not 32, not DXT5)");
        return false;
    default:
        return false;
    }
    // Every level is checked against the data before the first upload.
    std::vector<Level> levels;
    if (!LayoutLevels(size, &levels)) return false;

    // Drains errors left by earlier GL calls, which would otherwise be blamed on level 0. The
    // bound ends the loop even if GL keeps reporting errors.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glGenTextures(1, glName);
    engine::BindTexture2D(*glName);
    const char* bytes = static_cast<const char*>(data);
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& lv = levels[i];
        glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), GLenum(m_glFormat), lv.width, lv.height, 0, lv.size,
                               bytes + lv.offset);
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            if (g_pTrace) g_pTrace->TraceErrorLn("fail to create dds texture %d", int(err));
            // One refused level discards the whole texture, including levels already uploaded.
            engine::BindTexture2D(0);
            glDeleteTextures(1, glName);
            *glName = 0;
            return false;
        }
    }
    // The texture stays bound, and the caller now owns the name.
    return true;
}

// data must point at the blocks themselves, since no header is skipped. An 8x8 image with 8-byte
// blocks has two rows of 16 bytes, which change places.
void XDDS::Flip(void* data, int32_t size, int32_t width, int32_t height) {
    if (!data || size <= 0 || width <= 0 || height <= 0 || m_blockSize <= 0) return;
    const int64_t row = int64_t(m_blockSize) * ((int64_t(width) + 3) / 4);
    const int64_t rows = (int64_t(height) + 3) / 4;
    if (row * rows > size) return;
    char* p = static_cast<char*>(data);
    // The source rows come from a copy, because writing in place would overwrite rows still to be
    // read.
    std::vector<char> copy(p, p + row * rows);
    for (int64_t r = 0; r < rows; ++r) std::memcpy(p + r * row, copy.data() + (rows - 1 - r) * row, size_t(row));
}
