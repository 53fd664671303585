#pragma once
// A headless OpenGL ES 2.0 context: EGL on Mesa's surfaceless platform, no window and
// no surface; frames are drawn into framebuffer objects.
#include <string>

namespace engine {

class GlContext {
public:
    GlContext() = default;
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Opens the display, makes the context and makes it current on this thread.
    // False with the reason in *error (also traced) when no EGL display can be had.
    bool Create(std::string* error = nullptr);
    // Destroys the context; the display stays open for the process (Mesa keeps its
    // driver loaded, so later contexts start quickly).
    void Release();
    bool MakeCurrent();
    bool IsValid() const { return m_context != nullptr; }

    // Renderer text ("llvmpipe ..."), empty without a context.
    std::string Renderer() const;

private:
    void* m_display = nullptr;
    void* m_context = nullptr;
};

}  // namespace engine
