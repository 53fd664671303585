/*
 * Makes an OpenGL ES 2.0 context that draws without a window. The display is opened once and
 * shared by all GlContext objects; an object owns just its context, which Create makes and Release
 * or the destructor destroys. A context is current per thread, so drawing on another thread, or
 * after another context was made current, needs MakeCurrent first.
 */
#include "Gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Gl/GlHeaders.h"
#include "Gl/EngineLog.h"

namespace engine {

namespace {

// eglGetError reports on the thread's most recent EGL call and resets the error, so this must be
// called directly after the call that failed.
std::string EglErrorText(const char* what) {
    char buf[96];
    snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, eglGetError());
    return buf;
}

// The one surfaceless display of the process, initialised on first use.
EGLDisplay OpenDisplay(std::string* error) {
    static EGLDisplay s_display = EGL_NO_DISPLAY;
    static std::string s_error;
    static bool s_tried = false;
    // Tried once only: a failure is kept with its text, and later calls answer the same error
    // without asking EGL again.
    if (!s_tried) {
        s_tried = true;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            s_error = "eglGetPlatformDisplayEXT is not available";
        } else {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (d == EGL_NO_DISPLAY)
                s_error = EglErrorText("eglGetPlatformDisplayEXT(surfaceless)");
            else if (!eglInitialize(d, &major, &minor))
                s_error = EglErrorText("eglInitialize");
            else
                s_display = d;
        }
    }
    if (s_display == EGL_NO_DISPLAY && error) *error = s_error;
    return s_display;
}

}  // namespace

GlContext::~GlContext() { Release(); }

bool GlContext::Create(std::string* error) {
    // The old context goes first, so a failed Create leaves the object empty instead of holding
    // the earlier context.
    Release();
    std::string why;
    EGLDisplay display = OpenDisplay(&why);
    EGLContext context = EGL_NO_CONTEXT;
    if (display != EGL_NO_DISPLAY) {
        const EGLint configAttrs[] = {EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                      EGL_RED_SIZE,        8,               EGL_GREEN_SIZE,      8,
                                      EGL_BLUE_SIZE,       8,               EGL_ALPHA_SIZE,      8,
                                      EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            why = EglErrorText("eglBindAPI");
        } else if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count < 1) {
            why = "no RGBA8 OpenGL ES 2.0 config";
        } else {
            const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
            context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
            if (context == EGL_NO_CONTEXT)
                why = EglErrorText("eglCreateContext");
            else if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
                why = EglErrorText("eglMakeCurrent(no surface)");
                // The context exists but cannot be used. It is not in m_context yet, so Release
                // would not reach it and it has to be destroyed here.
                eglDestroyContext(display, context);
                context = EGL_NO_CONTEXT;
            }
        }
    }
    if (context == EGL_NO_CONTEXT) {
        LogError("no GL context: %s", why.c_str());
        if (error) *error = why;
        return false;
    }
    m_display = display;
    m_context = context;
    return true;
}

void GlContext::Release() {
    if (!m_context) return;
    EGLDisplay display = static_cast<EGLDisplay>(m_display);
    // EGL postpones the destruction of a context that is still current, so it is unbound first. If
    // another context is current on this thread, that binding is left alone.
    if (eglGetCurrentContext() == m_context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    m_context = nullptr;
    m_display = nullptr;
}

bool GlContext::MakeCurrent() {
    if (!m_context) return false;
    return eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_context)) == EGL_TRUE;
}

std::string GlContext::Renderer() const {
    if (!m_context) return std::string();
    // Asks whichever context is current on the calling thread, and answers null when there is
    // none, hence the check below.
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : std::string();
}

}  // namespace engine
