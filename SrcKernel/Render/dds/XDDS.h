#pragma once
// The DDS reader: compressed data only (S3TC DXT1/3/5 and the ATC codes), up to 16
// mip-map levels, each checked against the data before upload.
#include <cstdint>
#include <vector>

#include "Gl/GlHeaders.h"

class XDDS {
public:
    XDDS();

    // Generates and fills a GL texture into glName. False (with a trace for an unknown
    // format or a GL error) when the data is refused; no texture is left behind then.
    bool CreateTextureFromMemory(void* data, int32_t size, GLuint* glName);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetMipMapLevels() const { return m_mipMapLevels; }
    int32_t GetPixelFormat() const { return m_pixelFormat; }
    int32_t GetGLFormat() const { return m_glFormat; }
    int32_t GetBlockSize() const { return m_blockSize; }

    enum enHeaderResult { HR_OK, HR_BAD_MAGIC, HR_TRUNCATED, HR_NOT_COMPRESSED, HR_UNKNOWN_FOURCC };
    // Reads the magic and the surface description; no GL call.
    enHeaderResult ReadHeader(const void* data, int32_t size);

    // One mip-map level inside the data.
    struct Level {
        int32_t offset;
        int32_t size;
        int32_t width;
        int32_t height;
    };
    // Levels to upload: the stored count, at most 16.
    int LevelCount() const;
    // Places every level after a read header; false when one runs past the data.
    bool LayoutLevels(int32_t size, std::vector<Level>* levels) const;
    // The FourCC of the last header read, as text.
    const char* GetFourCC() const { return m_fourCC; }

    // Writes the rows of 4x4 blocks back in reverse order (whole block rows only).
    void Flip(void* data, int32_t size, int32_t width, int32_t height);

    static const uint32_t kMagic = 0x20534444;  // "DDS "
    static const int32_t kHeaderSize = 124;
    static const int32_t kMaxLevels = 16;

private:
    int32_t m_width;
    int32_t m_height;
    int32_t m_mipMapLevels;
    int32_t m_pixelFormat;
    int32_t m_glFormat;
    int32_t m_blockSize;
    char m_fourCC[5] = {0, 0, 0, 0, 0};
};
