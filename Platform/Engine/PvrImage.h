#pragma once
// A small reader of PVR texture containers (versions 2 and 3) holding uncompressed
// pixel data. Compressed payloads (PVRTC and the like) are refused.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Ref.h"
#include "Engine/Texture.h"

namespace engine {

class PvrImage : public Ref {
public:
    static PvrImage* create();  // autoreleased, empty

    // False for a bad or truncated header, a compressed or unknown pixel format, or
    // level data that runs past the end of the bytes.
    bool initWithData(const void* data, size_t size);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool isPremultiplied() const { return m_premultiplied; }
    int levelCount() const { return int(m_levelOffsets.size()); }
    size_t levelOffset(int i) const { return m_levelOffsets[size_t(i)]; }
    const uint8_t* data() const { return m_pixels.data(); }

private:
    bool readV3(const uint8_t* p, size_t size);
    bool readV2(const uint8_t* p, size_t size);
    bool takeLevels(const uint8_t* p, size_t size, size_t offset, uint32_t levels);

    int m_width = 0, m_height = 0;
    PixelFormat m_format = PF_NONE;
    bool m_premultiplied = false;
    std::vector<size_t> m_levelOffsets;
    std::vector<uint8_t> m_pixels;
};

}  // namespace engine
