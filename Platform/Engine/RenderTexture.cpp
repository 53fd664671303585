/*
 * Gives drawing an off-screen destination by attaching a texture to a framebuffer and pushing it
 * on the director's target stack between begin and end. The texture, the framebuffer and the
 * sprite are built in that order, and the object is handed out only if all of it succeeded.
 * Waiting quads are flushed before the framebuffer is rebound, cleared, read or deleted, so they
 * land in the target they were queued for.
 */
#include "Engine/RenderTexture.h"

#include <vector>

#include "Engine/Director.h"
#include "Engine/QuadRenderer.h"
#include "Engine/Sprite.h"
#include "Gl/EngineLog.h"
#include "Gl/FrameCapture.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format) {
    RenderTexture* rt = new RenderTexture();
    if (!rt->init(width, height, format)) {
        // Nothing has autoreleased the object yet, so it can be deleted directly; the destructor
        // also frees a framebuffer that init had already generated.
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::init(int width, int height, PixelFormat format) {
    if (format != PF_RGBA8888 && format != PF_RGB888 && format != PF_RGB565 && format != PF_RGBA4444) {
        LogError("render texture: format %d cannot be drawn into", int(format));
        return false;
    }
    m_texture.Reset(Texture::create());
    if (!m_texture->initWithData(nullptr, format, width, height, Size(float(width), float(height)))) return false;
    FlushQuads();
    // The framebuffer bound now is put back below, on failure too, so a render texture can be
    // created while another target is being drawn.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->name(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // glClear obeys the scissor box, and a leftover one would keep part of the new texture
        // undefined, as it was created without data.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogError("render texture %dx%d: framebuffer incomplete (0x%04x)", width, height, status);
        return false;
    }
    m_width = width;
    m_height = height;
    // What is drawn into the texture is premultiplied.
    m_texture->setPremultipliedAlpha(true);
    m_sprite.Reset(Sprite::createWithTexture(m_texture.Get()));
    m_sprite->setFlipY(true);
    return true;
}

RenderTexture::~RenderTexture() {
    // When destroyed between begin and end, the target has to leave the stack before its
    // framebuffer is deleted.
    if (m_drawing) Director::getInstance()->popTarget();
    FlushQuads();
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
}

void RenderTexture::begin() {
    if (m_drawing) {
        LogError("render texture: begin while drawing into it");
        return;
    }
    RenderTarget t;
    t.framebuffer = m_fbo;
    t.viewportW = m_width;
    t.viewportH = m_height;
    t.unitsW = float(m_width);
    t.unitsH = float(m_height);
    Director::getInstance()->pushTarget(t);
    m_drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (!m_drawing) return;
    FlushQuads();
    GLfloat old[4];
    // The clear colour is global GL state, so the caller's value is saved here and restored after
    // the clear.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, old);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(old[0], old[1], old[2], old[3]);
}

void RenderTexture::end() {
    if (!m_drawing) {
        LogError("render texture: end without begin");
        return;
    }
    m_drawing = false;
    Director::getInstance()->popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

bool RenderTexture::saveToFile(const std::string& path) {
    FlushQuads();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    std::vector<uint8_t> pixels = ReadFramebufferRGBA(0, 0, m_width, m_height);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (pixels.empty()) return false;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        // Alpha 0 would divide by zero, and alpha 255 leaves the colours unchanged.
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Divides by alpha with rounding: a stored 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A channel larger than its alpha would exceed a byte, hence the clamp on the
            // next line.
            const unsigned v = (pixels[i + c] * 255u + a / 2) / a;
            pixels[i + c] = uint8_t(v > 255 ? 255 : v);
        }
    }
    return SavePngRGBA(path, m_width, m_height, pixels.data());
}

bool RenderTexture::bindMaskTexture(Texture* mask) {
    m_sprite->setMaskTexture(mask);
    return m_sprite->getMaskTexture() == mask;
}

}  // namespace engine
