#pragma once
// GL textures as engine objects, and the bound-texture cache.
#include <cstdint>

#include "Engine/Geometry.h"
#include "Engine/Ref.h"
#include "Gl/GlHeaders.h"

namespace engine {

class Image;
class PvrImage;

// The engine's own pixel formats. Wrapped GL textures carry whatever tag the caller
// gives (the library uses 10 to 14 for its compressed kinds).
enum PixelFormat : int {
    PF_NONE = 0,
    PF_RGBA8888 = 2,
    PF_RGB888 = 3,
    PF_RGB565 = 4,
    PF_A8 = 5,
    PF_I8 = 6,
    PF_AI88 = 7,
    PF_RGBA4444 = 8,
    PF_RGB5A1 = 9,
};

// Bytes per pixel of an engine format; 0 for tags that are not engine formats.
int BytesPerPixel(int format);

class Texture : public Ref {
public:
    static Texture* create();  // autoreleased, empty
    ~Texture() override;

    // Uploads a decoded image (RGBA; premultiplied when the image is).
    bool initWithImage(const Image& image);
    // Uploads raw pixels of an engine format, top row first, tightly packed.
    bool initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh, const Size& contentSize);
    // Takes over an existing GL texture; the texture deletes it when it goes.
    bool initWithName(GLuint name, int formatTag, int pixelsWide, int pixelsHigh, const Size& contentSize);
    // Uploads an uncompressed PVR container's levels.
    bool initWithPvr(const PvrImage& pvr);

    GLuint name() const { return m_name; }
    int pixelFormat() const { return m_format; }
    int pixelsWide() const { return m_pixelsWide; }
    int pixelsHigh() const { return m_pixelsHigh; }
    const Size& contentSize() const { return m_contentSize; }
    bool hasPremultipliedAlpha() const { return m_premultiplied; }
    // Whether the colours are already multiplied by alpha (else the shader does it).
    void setPremultipliedAlpha(bool on) { m_premultiplied = on; }

    // The two integer tags the library records on a texture: a GL format code and
    // the memory size in bytes. Both 0 unless set.
    void setFormatCode(int code) { m_formatCode = code; }
    int formatCode() const { return m_formatCode; }
    void setMemorySize(int bytes) { m_memorySize = bytes; }
    int memorySize() const { return m_memorySize; }

private:
    bool upload(const void* data, PixelFormat format, int w, int h, int levels, const int* levelOffsets);
    void releaseName();

    GLuint m_name = 0;
    int m_format = PF_NONE;
    int m_pixelsWide = 0, m_pixelsHigh = 0;
    Size m_contentSize;
    bool m_premultiplied = false;
    int m_formatCode = 0;
    int m_memorySize = 0;
};

// Binds a 2D texture on a texture unit, skipping the call when GL already has it
// bound there. The check reads GL's own binding, so code that binds textures with GL
// directly never leaves it stale.
void BindTexture2D(GLuint name, GLuint unit = 0);

}  // namespace engine
