/*
 * Maps design units onto a frame held in an off-screen framebuffer and steers drawing between
 * render targets. The view derives one scale from its frame and design sizes, frameTarget() turns
 * that into a viewport, and applyTarget() binds it. A frame runs from beginFrame() through paired
 * pushTarget() and popTarget() calls to endFrame(). The stack holds pushed targets alone, so an
 * empty stack means the frame itself. mainLoop() runs the hook, then drains the autorelease pool.
 */
#include "Engine/Director.h"
#include "Engine/ShaderCache.h"

#include <cmath>

#include "Engine/QuadRenderer.h"
#include "Gl/EngineLog.h"
#include "Gl/FrameCapture.h"

namespace engine {

// --- GLView

GLView* GLView::create(const std::string& name) {
    GLView* v = new GLView();
    v->m_name = name;
    v->autorelease();
    return v;
}

// Deletes GL objects if a framebuffer was made, so the GL context must still be current when the
// last reference goes.
GLView::~GLView() { releaseFramebuffer(); }

void GLView::setFrameSize(float width, float height) {
    m_frameSize = Size(width, height);
    // The first frame size stands in for a design size not yet set, and it then stays: later frame
    // sizes change only the scale.
    if (m_designSize.width <= 0 || m_designSize.height <= 0) m_designSize = m_frameSize;
    updateScale();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) {
        LogError("design resolution %gx%g refused", width, height);
        return;
    }
    m_designSize = Size(width, height);
    updateScale();
}

void GLView::updateScale() {
    if (m_designSize.width <= 0 || m_designSize.height <= 0) return;
    const float sx = m_frameSize.width / m_designSize.width;
    const float sy = m_frameSize.height / m_designSize.height;
    // The larger ratio fills the frame and crops the other axis. A 1920x1080 frame over a 1024x768
    // design gives 1.875 and 1.40625; 1.875 wins, leaving 576 of the 768 units of height visible.
    m_scaleX = m_scaleY = sx > sy ? sx : sy;
}

Size GLView::getVisibleSize() const {
    if (m_scaleX <= 0 || m_scaleY <= 0) return m_designSize;
    return Size(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
}

Vec2 GLView::getVisibleOrigin() const {
    const Size v = getVisibleSize();
    // In the same example the visible part starts at y = (768 - 576) / 2 = 96.
    return Vec2((m_designSize.width - v.width) / 2, (m_designSize.height - v.height) / 2);
}

void GLView::releaseFramebuffer() {
    // Queued quads may still be meant for this framebuffer, so they are drawn before it is
    // deleted.
    if (m_fbo) FlushQuads();
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    m_fbo = m_color = 0;
    m_fboSize = Size();
}

GLuint GLView::framebuffer() {
    // Made on first request and kept until the frame size changes.
    if (m_fbo && m_fboSize == m_frameSize) return m_fbo;
    releaseFramebuffer();
    const int w = int(m_frameSize.width), h = int(m_frameSize.height);
    if (w <= 0 || h <= 0) return 0;
    GLint previous = 0;
    // The caller's binding is put back below, so asking for the framebuffer does not redirect
    // drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &m_color);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogError("frame framebuffer %dx%d incomplete (0x%04x)", w, h, status);
        // Clears the names as well, so the next call tries again instead of returning an
        // incomplete framebuffer.
        releaseFramebuffer();
        return 0;
    }
    m_fboSize = m_frameSize;
    return m_fbo;
}

std::vector<uint8_t> GLView::readFramePixels() {
    // Quads still queued would otherwise be absent from the pixels read.
    FlushQuads();
    const GLuint fbo = framebuffer();
    if (!fbo) return {};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<uint8_t> pixels = ReadFramebufferRGBA(0, 0, int(m_frameSize.width), int(m_frameSize.height));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

bool GLView::saveFrameToPng(const std::string& path) {
    std::vector<uint8_t> pixels = readFramePixels();
    if (pixels.empty()) {
        LogError("no frame to save to %s", path.c_str());
        return false;
    }
    // The screen shows no alpha: the file holds the frame as it is seen.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return SavePngRGBA(path, int(m_frameSize.width), int(m_frameSize.height), pixels.data());
}

// --- RenderTarget

void RenderTarget::toPixels(const Rect& r, int* x, int* y, int* w, int* h) const {
    // Rounds both edges instead of origin and size, so rectangles that touch in units also touch
    // in pixels. At scale 1.5 and viewport 0, x from 1 to 2 becomes pixels 2 to 3, and from 2 to 3
    // becomes 3 to 5.
    const float sx = unitsW > 0 ? viewportW / unitsW : 1, sy = unitsH > 0 ? viewportH / unitsH : 1;
    const int x0 = int(std::floor(viewportX + r.origin.x * sx + 0.5f));
    const int y0 = int(std::floor(viewportY + r.origin.y * sy + 0.5f));
    const int x1 = int(std::floor(viewportX + (r.origin.x + r.size.width) * sx + 0.5f));
    const int y1 = int(std::floor(viewportY + (r.origin.y + r.size.height) * sy + 0.5f));
    *x = x0;
    *y = y0;
    *w = x1 > x0 ? x1 - x0 : 0;
    *h = y1 > y0 ? y1 - y0 : 0;
}

// --- Director

Director* Director::getInstance() {
    static Director s_director;
    return &s_director;
}

void Director::setOpenGLView(GLView* view) {
    if (view == m_view) return;
    // The new view is retained before the old one is released, in case the old one held the last
    // reference to it.
    if (view) view->retain();
    if (m_view) m_view->release();
    m_view = view;
}

Size Director::getWinSize() const { return m_view ? m_view->getDesignResolutionSize() : Size(); }
Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : Size(); }
Vec2 Director::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Vec2(); }

void Director::mainLoop() {
    if (!m_animating) {
        // Drained even while not animating, so autoreleased objects do not pile up; the frame is
        // not counted.
        AutoreleaseScope::DrainDefault();
        return;
    }
    if (m_hook) m_hook();
    // Comes after the hook, so objects autoreleased during a frame last until its end.
    AutoreleaseScope::DrainDefault();
    ++m_frames;
}

RenderTarget Director::frameTarget() {
    RenderTarget t;
    if (!m_view) {
        // Without a view, whatever framebuffer and viewport are bound now serve as the frame, at
        // one unit per pixel.
        GLint vp[4] = {0, 0, 1, 1};
        glGetIntegerv(GL_VIEWPORT, vp);
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        t.framebuffer = GLuint(fbo);
        t.viewportX = vp[0];
        t.viewportY = vp[1];
        t.viewportW = vp[2];
        t.viewportH = vp[3];
        t.unitsW = float(vp[2]);
        t.unitsH = float(vp[3]);
        return t;
    }
    const Size frame = m_view->getFrameSize(), design = m_view->getDesignResolutionSize();
    t.framebuffer = m_view->framebuffer();
    t.unitsW = design.width;
    t.unitsH = design.height;
    // The viewport covers the whole design area and may exceed the frame: 1024x768 at 1.875 gives
    // 1920x1440, and on a 1080-high frame its y is -180, cropping both ends equally.
    t.viewportW = int(std::lround(design.width * m_view->getScaleX()));
    t.viewportH = int(std::lround(design.height * m_view->getScaleY()));
    t.viewportX = int(std::lround((frame.width - float(t.viewportW)) / 2));
    t.viewportY = int(std::lround((frame.height - float(t.viewportH)) / 2));
    return t;
}

void Director::applyTarget(const RenderTarget& t) {
    // Must come before the bind, or quads queued for the old target would land in the new one.
    FlushQuads();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(t.viewportX, t.viewportY, t.viewportW, t.viewportH);
    m_current = t;
}

void Director::beginFrame() {
    m_targets.clear();
    const RenderTarget t = frameTarget();
    applyTarget(t);
    // Taken after applyTarget(), whose flush may still draw quads left from before this frame.
    m_frameStart = GetDrawCounts();
    // glClear obeys the scissor box but not the viewport; a scissor left on would clear only part
    // of the frame.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Director::endFrame() {
    if (!m_targets.empty()) {
        LogError("frame ended with %d render target(s) still open", int(m_targets.size()));
        m_targets.clear();
        // Returns to the frame's own target, so the next drawing does not go to one left open.
        applyTarget(frameTarget());
    }
    FlushQuads();
    glFlush();
}

void Director::pushTarget(const RenderTarget& target) {
    m_targets.push_back(target);
    applyTarget(target);
}

bool Director::popTarget() {
    if (m_targets.empty()) return false;
    m_targets.pop_back();
    // The frame's target is worked out anew, not restored from a copy, so a view or size changed
    // meanwhile is taken up.
    applyTarget(m_targets.empty() ? frameTarget() : m_targets.back());
    return true;
}

const RenderTarget& Director::currentTarget() {
    // Refreshes the stored description only; the viewport in GL stays as applyTarget() last set
    // it.
    if (m_targets.empty()) m_current = frameTarget();
    return m_current;
}

void Director::purge() {
    m_targets.clear();
    // Goes before ReleaseQuadRenderer(), because destroying the view can flush quads.
    setOpenGLView(nullptr);
    m_hook = nullptr;
    m_interval = 1.0 / 60;
    m_displayStats = false;
    m_frames = 0;
    m_animating = true;
    ReleaseQuadRenderer();
    ShaderCache::getInstance()->purge();
}

}  // namespace engine
