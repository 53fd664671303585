#pragma once
// The director: the GL view with its frame and design resolution, the frame bracket,
// the per-frame main-loop hook, and the stack of render targets that draws go to.
#include <functional>
#include <string>
#include <vector>

#include "Engine/Geometry.h"
#include "Engine/QuadRenderer.h"
#include "Engine/Ref.h"
#include "Gl/GlHeaders.h"

namespace engine {

enum class ResolutionPolicy {
    // Uniform scale by the larger of the two axis ratios; what overflows the frame is cut.
    NoBorder,
};

// The GL view: a frame of pixels (an off-screen framebuffer here) and the design
// resolution that maps engine coordinates onto it.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name);  // autoreleased
    ~GLView() override;

    void setViewName(const std::string& name) { m_name = name; }
    const std::string& getViewName() const { return m_name; }

    // The frame in pixels; the framebuffer is (re)made on the next frame.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    // The part of the design area that shows in the frame, and its lower-left corner.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // The frame's framebuffer, made at the frame size when missing or outdated; 0
    // without a GL context.
    GLuint framebuffer();
    // Reads the frame back (RGBA, top row first) and saves it as PNG.
    std::vector<uint8_t> readFramePixels();
    bool saveFrameToPng(const std::string& path);

private:
    void updateScale();
    void releaseFramebuffer();

    std::string m_name;
    Size m_frameSize;
    Size m_designSize;
    float m_scaleX = 1, m_scaleY = 1;
    GLuint m_fbo = 0, m_color = 0;
    Size m_fboSize;
};

// Where draws go: a framebuffer, its pixel viewport and the engine rectangle mapped
// onto that viewport.
struct RenderTarget {
    GLuint framebuffer = 0;
    int viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
    float unitsW = 1, unitsH = 1;  // engine units covered by the viewport
    // Pixel rectangle of an engine rectangle on this target (for scissoring).
    void toPixels(const Rect& r, int* x, int* y, int* w, int* h) const;
};

class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_view; }

    // The design size (the window size the game sees), its visible part and origin.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void setAnimationInterval(double seconds) { m_interval = seconds; }
    double getAnimationInterval() const { return m_interval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool isDisplayStats() const { return m_displayStats; }

    // The function the director runs once per frame (the game's main loop).
    void setMainLoopHook(std::function<void()> hook) { m_hook = std::move(hook); }
    // One frame: runs the hook, then drains the main thread's autorelease pool. While
    // the animation is stopped a frame only drains the pool.
    void mainLoop();
    // The frame animation (running at start); the app's background hook stops it.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    unsigned getTotalFrames() const { return m_frames; }

    // The drawing bracket of a frame: the frame becomes the target and is cleared
    // with the current GL clear colour; end finishes the GL work of the frame.
    void beginFrame();
    void endFrame();
    // What the frame handed to GL since beginFrame (after endFrame: the whole frame).
    DrawCounts getFrameStats() const { return GetDrawCounts() - m_frameStart; }

    // Render targets: push makes a target current, pop restores the one before.
    void pushTarget(const RenderTarget& target);
    bool popTarget();
    const RenderTarget& currentTarget();

    // Drops the view and the GL objects the engine made (programs); for shutdown
    // and between tests. The GL context must still be current.
    void purge();

private:
    Director() = default;
    RenderTarget frameTarget();
    void applyTarget(const RenderTarget& t);

    GLView* m_view = nullptr;
    double m_interval = 1.0 / 60;
    bool m_displayStats = false;
    std::function<void()> m_hook;
    bool m_animating = true;
    unsigned m_frames = 0;
    std::vector<RenderTarget> m_targets;
    RenderTarget m_current;
    DrawCounts m_frameStart;
};

}  // namespace engine
