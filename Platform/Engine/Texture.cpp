/*
 * Creates, fills and deletes the GL texture behind a Texture object. Images, raw pixels and PVR
 * levels all go through upload, which makes a new GL name and records the format and pixel size;
 * the init methods then set the content size and premultiplied flag. initWithName skips upload and
 * takes over an existing name. Uploading needs a current GL context.
 */
#include "Engine/Texture.h"

#include <vector>

#include "Engine/Image.h"
#include "Engine/PvrImage.h"
#include "Engine/QuadRenderer.h"
#include "Gl/EngineLog.h"

namespace engine {

namespace {

struct GlFormat {
    GLenum format, type;
};

// Leaves *out untouched and answers false for a tag outside the engine's formats, such as a
// wrapped texture's own tag.
bool ToGl(int format, GlFormat* out) {
    switch (format) {
    case PF_RGBA8888: *out = {GL_RGBA, GL_UNSIGNED_BYTE}; return true;
    case PF_RGB888: *out = {GL_RGB, GL_UNSIGNED_BYTE}; return true;
    case PF_RGB565: *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case PF_A8: *out = {GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
    case PF_I8: *out = {GL_LUMINANCE, GL_UNSIGNED_BYTE}; return true;
    case PF_AI88: *out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}; return true;
    case PF_RGBA4444: *out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}; return true;
    case PF_RGB5A1: *out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}; return true;
    default: return false;
    }
}

constexpr int kMaxSide = 16384;

}  // namespace

int BytesPerPixel(int format) {
    switch (format) {
    case PF_RGBA8888: return 4;
    case PF_RGB888: return 3;
    case PF_RGB565:
    case PF_AI88:
    case PF_RGBA4444:
    case PF_RGB5A1: return 2;
    case PF_A8:
    case PF_I8: return 1;
    default: return 0;
    }
}

void BindTexture2D(GLuint name, GLuint unit) {
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The unit is switched before the binding is read, because GL_TEXTURE_BINDING_2D answers for
    // the active unit only. The unit stays active afterwards.
    if (GLuint(active) != GL_TEXTURE0 + unit) glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (GLuint(bound) != name) glBindTexture(GL_TEXTURE_2D, name);
}

Texture* Texture::create() {
    Texture* t = new Texture();
    t->autorelease();
    return t;
}

Texture::~Texture() { releaseName(); }

void Texture::releaseName() {
    if (m_name) FlushQuads();  // waiting quads may sample it
    if (m_name) glDeleteTextures(1, &m_name);
    m_name = 0;
}

bool Texture::upload(const void* data, PixelFormat format, int w, int h, int levels, const int* levelOffsets) {
    GlFormat gl;
    // Checked before releaseName, so a bad format or size leaves the texture held until now in
    // place.
    if (!ToGl(format, &gl) || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        LogError("texture: bad format %d or size %dx%d", int(format), w, h);
        return false;
    }
    releaseName();
    // Clears errors left by earlier GL calls, so that the check after the upload reports only this
    // upload's.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &m_name);
    BindTexture2D(m_name, 0);
    // Rows are tightly packed. An RGB888 row 3 pixels wide is 9 bytes, while GL's default
    // alignment of 4 would step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int lw = w, lh = h;
    for (int i = 0; i < levels; ++i) {
        // With null data GL allocates the level and leaves its contents undefined.
        glTexImage2D(GL_TEXTURE_2D, i, GLint(gl.format), lw, lh, 0, gl.format, gl.type,
                     bytes ? bytes + (levelOffsets ? levelOffsets[i] : 0) : nullptr);
        // Each level is half the last, rounded down but at least 1: 8x2, 4x1, 2x1, 1x1.
        lw = lw > 1 ? lw / 2 : 1;
        lh = lh > 1 ? lh / 2 : 1;
    }
    // A mipmap filter on a single-level texture would make it incomplete, so it is used only when
    // more levels were uploaded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        LogError("texture: upload of %dx%d failed (GL error 0x%04x)", w, h, err);
        releaseName();
        return false;
    }
    m_format = format;
    m_pixelsWide = w;
    m_pixelsHigh = h;
    return true;
}

bool Texture::initWithImage(const Image& image) {
    if (!image.dataSize()) return false;
    if (!upload(image.data(), PF_RGBA8888, image.width(), image.height(), 1, nullptr)) return false;
    m_contentSize = Size(float(image.width()), float(image.height()));
    m_premultiplied = image.isPremultiplied();
    return true;
}

bool Texture::initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh,
                           const Size& contentSize) {
    if (!upload(data, format, pixelsWide, pixelsHigh, 1, nullptr)) return false;
    m_contentSize = contentSize;
    m_premultiplied = false;
    return true;
}

bool Texture::initWithName(GLuint name, int formatTag, int pixelsWide, int pixelsHigh, const Size& contentSize) {
    if (!name || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    // Wrapping the name already held must not delete it, so only a different one is released.
    if (name != m_name) releaseName();
    m_name = name;
    m_format = formatTag;
    m_pixelsWide = pixelsWide;
    m_pixelsHigh = pixelsHigh;
    m_contentSize = contentSize;
    m_premultiplied = false;
    return true;
}

bool Texture::initWithPvr(const PvrImage& pvr) {
    if (!pvr.levelCount()) return false;
    std::vector<int> offsets;
    // Byte offsets from the start of pvr.data(), one for each level, largest level first as upload
    // expects.
    for (int i = 0; i < pvr.levelCount(); ++i) offsets.push_back(int(pvr.levelOffset(i)));
    if (!upload(pvr.data(), pvr.format(), pvr.width(), pvr.height(), pvr.levelCount(), offsets.data()))
        return false;
    m_contentSize = Size(float(pvr.width()), float(pvr.height()));
    m_premultiplied = pvr.isPremultiplied();
    return true;
}

}  // namespace engine
