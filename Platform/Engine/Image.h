#pragma once
// Decoded images: PNG (libpng) and JPEG (libjpeg) from memory, raw pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Ref.h"

namespace engine {

class Image : public Ref {
public:
    // Format codes of the decoder; any other code (5 and up) makes it sniff the data.
    enum Format { JPG = 0, PNG = 1, TIFF = 2, WEBP = 3, RAW_DATA = 4, UNKNOWN = 9 };

    static Image* create();  // autoreleased, empty

    // Decodes `size` bytes. RAW_DATA takes width x height RGBA pixels of 8 bits per
    // component; the other formats ignore width and height. TIFF and WebP are not
    // decoded. With `premultiply`, colours are multiplied by alpha. False on failure
    // (the image stays empty).
    bool initWithData(const void* data, size_t size, int format, int width = 0, int height = 0,
                      int bitsPerComponent = 8, bool premultiply = true);

    // The most pixels one decode may hold (width x height); larger images are refused
    // before any pixel buffer is allocated. Default 8192 x 8192.
    static void setMaxPixels(uint64_t pixels);
    static uint64_t maxPixels();
    // The budget for a device: its largest texture, at most 8192 x 8192.
    static uint64_t deviceMaxPixels(int maxTextureSize);

    // Recognises the data by its first bytes; UNKNOWN when nothing matches.
    static Format Sniff(const void* data, size_t size);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasAlpha() const { return m_hasAlpha; }
    bool isPremultiplied() const { return m_premultiplied; }
    // RGBA, 8 bits per component, top row first.
    const uint8_t* data() const { return m_pixels.data(); }
    size_t dataSize() const { return m_pixels.size(); }

private:
    bool decodePng(const uint8_t* data, size_t size);
    bool decodeJpeg(const uint8_t* data, size_t size);
    void premultiply();

    int m_width = 0, m_height = 0;
    bool m_hasAlpha = false;
    bool m_premultiplied = false;
    std::vector<uint8_t> m_pixels;
};

}  // namespace engine
