/*
 * Unpacks a texture container into one block of pixels plus the start offset of each mipmap level.
 * initWithData picks the header reader by the first four bytes; the reader checks the header, sets
 * format and size, and hands over to takeLevels, which measures the levels and copies them. The
 * readers may leave members half filled when they refuse, and initWithData then clears offsets,
 * pixels, size and format.
 */
#include "Engine/PvrImage.h"

#include <cstring>

namespace engine {

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint32_t kV3Magic = 0x03525650;  // "PVR\3"
constexpr size_t kV3Header = 52;
constexpr size_t kV2Header = 52;
constexpr uint32_t kMaxSide = 16384;
constexpr uint32_t kMaxLevels = 16;

// Channel names and bit counts of a version-3 uncompressed format.
struct ChannelFormat {
    // First channel first. Unused bit counts must be 0, because all four are compared.
    const char* names;
    uint8_t bits[4];
    PixelFormat format;
};

const ChannelFormat kV3Formats[] = {
    {"rgba", {8, 8, 8, 8}, PF_RGBA8888}, {"rgb", {8, 8, 8, 0}, PF_RGB888},   {"rgb", {5, 6, 5, 0}, PF_RGB565},
    {"rgba", {4, 4, 4, 4}, PF_RGBA4444}, {"rgba", {5, 5, 5, 1}, PF_RGB5A1},  {"a", {8, 0, 0, 0}, PF_A8},
    {"l", {8, 0, 0, 0}, PF_I8},          {"la", {8, 8, 0, 0}, PF_AI88},
};

}  // namespace

PvrImage* PvrImage::create() {
    PvrImage* p = new PvrImage();
    p->autorelease();
    return p;
}

// The same object can be loaded again, since the old contents are dropped first. The data is
// copied, so the caller may free it afterwards.
bool PvrImage::initWithData(const void* data, size_t size) {
    m_levelOffsets.clear();
    m_pixels.clear();
    m_width = m_height = 0;
    m_format = PF_NONE;
    m_premultiplied = false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < 4) return false;
    bool ok = Le32(p) == kV3Magic ? readV3(p, size) : readV2(p, size);
    if (!ok) {
        m_levelOffsets.clear();
        m_pixels.clear();
        m_width = m_height = 0;
        m_format = PF_NONE;
    }
    return ok;
}

bool PvrImage::readV3(const uint8_t* p, size_t size) {
    if (size < kV3Header) return false;
    const uint32_t flags = Le32(p + 4);
    const uint32_t names = Le32(p + 8), bits = Le32(p + 12);
    if (bits == 0) return false;  // a compressed format code
    char channelNames[5] = {};
    uint8_t channelBits[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Channels sit lowest byte first: bits 0x00050605 gives 5, 6, 5, 0, which with the letters
        // "rgb" selects PF_RGB565. The fifth, zero byte ends the string for strcmp.
        channelNames[i] = char((names >> (8 * i)) & 0xFF);
        channelBits[i] = uint8_t((bits >> (8 * i)) & 0xFF);
    }
    m_format = PF_NONE;
    for (const ChannelFormat& f : kV3Formats)
        if (strcmp(f.names, channelNames) == 0 && memcmp(f.bits, channelBits, 4) == 0) m_format = f.format;
    if (m_format == PF_NONE) return false;
    const uint32_t height = Le32(p + 24), width = Le32(p + 28), depth = Le32(p + 32);
    const uint32_t levels = Le32(p + 44), metaSize = Le32(p + 48);
    if (depth > 1 || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    // size is at least the header here, so the subtraction cannot wrap, and the pixel offset below
    // stays within the data.
    if (metaSize > size - kV3Header) return false;
    m_width = int(width);
    m_height = int(height);
    m_premultiplied = (flags & 0x02) != 0;
    return takeLevels(p, size, kV3Header + metaSize, levels);
}

bool PvrImage::readV2(const uint8_t* p, size_t size) {
    // A version-2 file starts with its own header size and carries its tag at byte 44.
    if (size < kV2Header || Le32(p) != kV2Header || memcmp(p + 44, "PVR!", 4) != 0) return false;
    const uint32_t height = Le32(p + 4), width = Le32(p + 8), mipmaps = Le32(p + 12);
    switch (Le32(p + 16) & 0xFF) {
    case 0x10: m_format = PF_RGBA4444; break;
    case 0x11: m_format = PF_RGB5A1; break;
    case 0x12: m_format = PF_RGBA8888; break;
    case 0x13: m_format = PF_RGB565; break;
    case 0x15: m_format = PF_RGB888; break;
    case 0x16: m_format = PF_I8; break;
    case 0x17: m_format = PF_AI88; break;
    case 0x1B: m_format = PF_A8; break;
    default: return false;  // PVRTC and other kinds
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    m_width = int(width);
    m_height = int(height);
    // The count in a version-2 header leaves out the base level.
    return takeLevels(p, size, kV2Header, mipmaps + 1 < mipmaps ? 0 : mipmaps + 1);
}

// Needs m_format, m_width and m_height set. Sides halve down to 1: an 8x2 RGBA8888 image with 3
// levels takes 64, 16 and 8 bytes, so the offsets are 0, 64, 80 and the total is 88.
bool PvrImage::takeLevels(const uint8_t* p, size_t size, size_t offset, uint32_t levels) {
    if (levels == 0) levels = 1;
    if (levels > kMaxLevels) return false;
    const size_t bpp = size_t(BytesPerPixel(m_format));
    size_t w = size_t(m_width), h = size_t(m_height), total = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        m_levelOffsets.push_back(total);
        total += w * h * bpp;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // Compared by subtraction, so a large offset plus total cannot wrap past the check.
    if (offset > size || total > size - offset) return false;
    m_pixels.assign(p + offset, p + offset + total);
    return true;
}

}  // namespace engine
