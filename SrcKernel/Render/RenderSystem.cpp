/*
 * Runs the client's single render system on top of the engine's director and GL view. The Java
 * side first stores the screen size; Create then hooks an input receiver into the engine's
 * dispatchers, sizes the view from the stored values and probes the GPU. The probe needs a current
 * GL context, and its result decides which texture compression type the client is told to use.
 * Release undoes only the input hook-up.
 */
#include "RenderSystem.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <sstream>

#include "Android/AndroidLog.h"
#include "Engine/DeviceOrientation.h"
#include "Engine/Director.h"
#include "Engine/Image.h"
#include "Gl/GlHeaders.h"
#include "ITrace.h"
#include "InputEventReceiver.h"
#include "Java/JniCall.h"
#include "resource/ResourceMgr.h"

// Borrowed, not owned: Release leaves it set, so the service must outlive the render layer's use
// of it.
IBasicService* __g_pRenderBasicService = nullptr;

namespace {

const char kSourceFile[] = "SrcKernel/Render/RenderSystem.cpp";
// The engine's Java renderer class, which paces the frames on the device.
const char kEngineRendererClass[] = "engine/lib/EngineRenderer";

// Counts list entries rather than distinct codes, so a code listed twice counts twice. That is why
// a probe must start from an empty list.
int CountCodes(const std::vector<int32_t>& formats, std::initializer_list<int32_t> codes) {
    return int(std::count_if(formats.begin(), formats.end(), [&](int32_t f) {
        return std::find(codes.begin(), codes.end(), f) != codes.end();
    }));
}

// The trace's formatter ignores a precision on integers; these lines want printf's
// eight hex digits.
void TraceGlError(int line) {
    // Reading the error also clears it in GL, so this happens even without a trace; otherwise an
    // old error would be blamed on a later call. Error 1280 prints as "1280 (0x00000500)".
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR || !g_pTrace) return;
    char text[160];
    std::snprintf(text, sizeof text, "glGetError() = %i (0x%.8x) at %s:%i\n", int(error), unsigned(error),
                  kSourceFile, line);
    g_pTrace->TraceErrorLn(text);
}

// glGetString answers null on an error, and building a std::string from null is undefined, so null
// becomes an empty string.
std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

}  // namespace

// The whole family must be present: a driver listing three of these four codes gives a count of 3
// and the answer false.
bool stDeviceCaps::IsSupportDXTC() const { return CountCodes(formats, {0x83F0, 0x83F1, 0x83F2, 0x83F3}) == 4; }
bool stDeviceCaps::IsSupportATITC() const { return CountCodes(formats, {0x8C92, 0x8C93, 0x87EE}) == 3; }
bool stDeviceCaps::IsSupportPVRTC() const { return CountCodes(formats, {0x8C02, 0x8C03}) == 2; }
bool stDeviceCaps::IsSupportETC1TC() const { return CountCodes(formats, {0x8D64}) == 1; }

// ETC1 is asked first and so wins when both are offered. With neither, the earlier value stays,
// which at the first probe is the default "etc1tc".
void stDeviceCaps::ChooseCompressionType() {
    if (IsSupportETC1TC())
        tctype = "etc1tc";
    else if (IsSupportPVRTC())
        tctype = "pvrtc";
}

// Built on the first call, which may come from the Java side's screen report before Create has
// run.
RenderSystem* RenderSystem::GetInstance() {
    static RenderSystem instance;
    return &instance;
}

// The screen struct's own constructor leaves its fields unset, so they are zeroed here in case
// Create runs before any screen report.
RenderSystem::RenderSystem() : m_receiver(nullptr) {
    m_screen.density = 0;
    m_screen.width = 0;
    m_screen.height = 0;
}

RenderSystem::~RenderSystem() {}

bool RenderSystem::Create(const RSCreateContext& ctx) {
    // Stored before anything else because ChangeDisplaySize, called below, reads editorMode and
    // showFps from it.
    m_ctx = ctx;
    __g_pRenderBasicService = ctx.basicService;

    // A repeated Create first unhooks the old receiver, or input would reach two of them. The new
    // receiver starts without a handler, so SetSystemEventHandler has to be called again after
    // each Create.
    if (m_receiver) Release();
    m_receiver = new InputEventReceiver();
    engine::TouchDispatcher::getInstance()->addStandardDelegate(m_receiver, 0);
    engine::KeypadDispatcher::getInstance()->addDelegate(m_receiver);
    engine::InputMethodDispatcher::getInstance()->addDelegate(m_receiver);
    engine::InputMethodDispatcher::getInstance()->attachDelegateWithIME(m_receiver);

    if (g_pTrace)
        g_pTrace->TraceLn("screen width %d, height %d, density %f", m_screen.width, m_screen.height,
                          m_screen.density);
    // Must follow the screen report, since the view is sized from m_screen. Passing false means
    // that outside editor mode no terrain canvas is made yet.
    ChangeDisplaySize(XSize(m_screen.width, m_screen.height), false);
    CheckDeviceCaps();
    return true;
}

// Does nothing without a receiver, so it can be called twice. The receiver leaves every dispatcher
// before its reference is given up, so no dispatcher is handed a dead pointer to remove.
void RenderSystem::Release() {
    if (!m_receiver) return;
    engine::TouchDispatcher::getInstance()->removeDelegate(m_receiver);
    engine::KeypadDispatcher::getInstance()->removeDelegate(m_receiver);
    engine::InputMethodDispatcher::getInstance()->detachDelegateWithIME(m_receiver);
    engine::InputMethodDispatcher::getInstance()->removeDelegate(m_receiver);
    m_receiver->release();
    m_receiver = nullptr;
}

void RenderSystem::BeginDraw() { engine::Director::getInstance()->beginFrame(); }
void RenderSystem::EndDraw() { engine::Director::getInstance()->endFrame(); }

boost::shared_ptr<ICanvas> RenderSystem::CreateICanvas(long w, long h) {
    boost::shared_ptr<WCanvas> canvas(new WCanvas());
    if (!canvas->Create(int(w), int(h))) return boost::shared_ptr<ICanvas>();
    return canvas;
}

boost::shared_ptr<ICanvas> RenderSystem::CreateTerrainBufferCanvas(long w, long h) {
    // The old canvas is let go even when the new one fails; the member is then empty and
    // GetTerrainBufferCanvas answers null.
    m_terrainCanvas = CreateICanvas(w, h);
    return m_terrainCanvas;
}

void RenderSystem::SetSystemEventHandler(ISystemEventeHandler* handler) {
    // Without a receiver the handler is not remembered, so a call before Create has no effect.
    if (m_receiver) m_receiver->SetSystemEventHandler(handler);
}

void RenderSystem::registerWithTouchDispatcher() {
    if (m_receiver) engine::TouchDispatcher::getInstance()->addStandardDelegate(m_receiver, 0);
}

// The const_cast is needed only because GetScreenVisibleSize is not declared const; it changes no
// member.
XSize RenderSystem::GetDisplaySize() const { return const_cast<RenderSystem*>(this)->GetScreenVisibleSize(); }

XSize RenderSystem::GetScreenVisibleSize() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return XSize();
    const engine::Size s = view->getVisibleSize();
    return XSize(int(s.width), int(s.height));
}

XPoint RenderSystem::GetScreenVisibleOrigin() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return XPoint();
    const engine::Vec2 o = view->getVisibleOrigin();
    return XPoint(int(o.x), int(o.y));
}

float RenderSystem::GetScal() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    return view ? view->getScaleX() : 1.0f;
}

// Applies the stored screen size to the view, then sets the design size and, where needed, the
// terrain canvas. The size argument is only traced; the frame always comes from m_screen.
bool RenderSystem::ChangeDisplaySize(const XSize& size, bool makeTerrainCanvas) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // On the device the Java side has made the view; the host may not have.
    if (!view) view = engine::GLView::create("Brisk");
    view->setViewName("Brisk");
    const engine::Size frame = view->getFrameSize();
    if (g_pTrace) g_pTrace->TraceLn("frame size width = %d, height = %d", int(frame.width), int(frame.height));
    view->setFrameSize(float(m_screen.width), float(m_screen.height));
    director->setOpenGLView(view);

    const XSize design = XGetOurDesignSize();
    const bool haveTerrain = m_terrainCanvas.get() != nullptr;
    // In editor mode one design unit is one screen pixel; otherwise the layout works in the fixed
    // 960 x 640 or 640 x 960 space and the view scales it.
    if (m_ctx.editorMode)
        view->setDesignResolutionSize(float(m_screen.width), float(m_screen.height),
                                      engine::ResolutionPolicy::NoBorder);
    else
        view->setDesignResolutionSize(float(design.width), float(design.height), engine::ResolutionPolicy::NoBorder);

    // The editor gets a fresh canvas at each call. Elsewhere it is made once, on the first call
    // that asks for it, and later calls keep it. It has the design size in both modes.
    if (m_ctx.editorMode || (makeTerrainCanvas && !haveTerrain)) {
        boost::shared_ptr<ICanvas> canvas = CreateTerrainBufferCanvas(design.width, design.height);
        // A new canvas brings a new bitmap, so the resource manager must be told, or mask pictures
        // would go on referring to the old one.
        if (canvas) ResourceMgr::GetInstance()->OnMaskRefChanged(canvas->GetBitmap());
        if (g_pTrace)
            g_pTrace->TraceLn("create terrain buffer canvas width %d, height %d, ", design.width, design.height);
    }
    if (g_pTrace) g_pTrace->TraceLn("adjusted display width %d, height %d, ", size.width, size.height);
    SetShowFps(m_ctx.showFps);
    return true;
}

// The interval goes to both the director and the Java renderer, which paces the frames on the
// device. If the Java method is not found, only the director has the new value. For 30 frames a
// second pass 1.0 / 30.
void RenderSystem::SetAnimationInterval(double seconds) {
    engine::Director::getInstance()->setAnimationInterval(seconds);
    java::StaticCall call(kEngineRendererClass, "setAnimationInterval", "(D)V");
    if (!call.found()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("%s %d:error to get methodInfo", kSourceFile, __LINE__);
        return;
    }
    call.callVoid({java::Double(seconds)});
}

// Keeps the statistics display off whatever the argument, and records that in the stored context.
void RenderSystem::SetShowFps(bool) {
    m_ctx.showFps = false;
    engine::Director::getInstance()->setDisplayStats(false);
}

void RenderSystem::ReportTextureFormats() {
    GLint count = 0;
    // The count is asked first because the second query writes that many values with no bound of
    // its own; a smaller buffer would be overrun.
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    TraceGlError(__LINE__);
    if (count <= 0) return;
    std::vector<GLint> codes;
    try {
        codes.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        if (g_pTrace) g_pTrace->TraceErrorLn("Error: Out of memory at %s:%i\n", kSourceFile, __LINE__);
        return;
    }
    glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, codes.data());
    TraceGlError(__LINE__);
    // Appends to the list, so the caller has to clear it first.
    for (GLint code : codes) m_caps.formats.push_back(int32_t(code));
}

void RenderSystem::CheckDeviceCaps() {
    m_caps.version = GlString(GL_VERSION);
    m_caps.renderer = GlString(GL_RENDERER);
    m_caps.vendor = GlString(GL_VENDOR);
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    m_caps.maxTextureSize = value;
    // No picture larger than the device can upload is decoded.
    engine::Image::setMaxPixels(engine::Image::deviceMaxPixels(value));
    // A failed query leaves its output untouched; without this reset the texture size would be
    // stored as the number of texture units.
    value = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &value);
    m_caps.maxTextureUnits = value;

    // A second probe replaces the first list instead of counting every code twice.
    m_caps.formats.clear();
    ReportTextureFormats();
    // Has to come after the formats are read, since the choice is made from that list.
    m_caps.ChooseCompressionType();

    if (!g_pTrace) return;
    g_pTrace->TraceLn("GL_VENDOR:     %s", m_caps.vendor);
    g_pTrace->TraceLn("GL_RENDERER:   %s", m_caps.renderer);
    g_pTrace->TraceLn("GL_VERSION:    %s", m_caps.version);
    g_pTrace->TraceLn("GL_MAX_TEXTURE_SIZE: %d", m_caps.maxTextureSize);
    g_pTrace->TraceLn("GL_MAX_TEXTURE_UNITS: %d", m_caps.maxTextureUnits);
    g_pTrace->TraceLn("Compressed texture formats supported:");
    for (int32_t code : m_caps.formats) {
        char text[64];
        std::snprintf(text, sizeof text, "Support Texture Format:0x%.8x", unsigned(code));
        g_pTrace->TraceDebugLn(text);  // one line per format: only when debugging
    }
    g_pTrace->TraceLn("tctype:    %s", m_caps.tctype);
}

IRenderSystem* GetRenderSystem() { return RenderSystem::GetInstance(); }

IRenderSystem* XCreateRenderSystem(const RSCreateContext& ctx) {
    RenderSystem* rs = RenderSystem::GetInstance();
    return rs->Create(ctx) ? rs : nullptr;
}

// Asked afresh at each call, so a changed orientation takes effect at the next ChangeDisplaySize.
XSize XGetOurDesignSize() { return engine::IsLandscapeOrientation() ? XSize(960, 640) : XSize(640, 960); }

extern "C" void Java_com_tessel_lib_Helper_nativeSetScreenParams(void*, void*, int width, int height, float density) {
    std::ostringstream line;
    line << "native set screen. " << "w = " << width << ", h = " << height << ", density = " << density;
    AndroidLogPrint(ALOG_DEBUG, "brisk", "%s", line.str().c_str());
    stScreeenContext screen;
    screen.density = density;
    screen.width = width;
    screen.height = height;
    // Only stores the values; a report arriving after Create reaches the view at the next
    // ChangeDisplaySize.
    RenderSystem::GetInstance()->SetScreenParams(screen);
}
