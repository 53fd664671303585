#pragma once
// The one object through which the client reaches the engine's director and GL view:
// frame and design size, screen parameters, device capabilities, canvases, frame pacing
// and the input receiver.
#include <string>

#include <boost/shared_ptr.hpp>

#include "ICanvas.h"
#include "ISystemEventeHandler.h"
#include "SystemEvent.h"
#include "XGeometry.h"

class IBasicService;

struct RSCreateContext {
    IBasicService* basicService = nullptr;  // also published as __g_pRenderBasicService
    bool showFps = false;
    bool editorMode = true;  // design size = screen size; terrain canvas at every size change
};

// Screen parameters the platform reports (pixels).
struct stScreeenContext {
    float density;
    int width;
    int height;
    stScreeenContext() {}
};

class IRenderSystem {
public:
    virtual bool Create(const RSCreateContext& ctx) = 0;
    virtual void Release() = 0;
    virtual void BeginDraw() = 0;
    virtual void EndDraw() = 0;
    // Empty when the canvas cannot make its render texture.
    virtual boost::shared_ptr<ICanvas> CreateICanvas(long w, long h) = 0;
    virtual boost::shared_ptr<ICanvas> CreateTerrainBufferCanvas(long w, long h) = 0;
    virtual ICanvas* GetCanvas() = 0;
    virtual ICanvas* GetTerrainBufferCanvas() = 0;  // null until made
    virtual void SetSystemEventHandler(ISystemEventeHandler* handler) = 0;
    virtual XRect AdjustScreenRectByScaleFactor(const XRect& rect) = 0;
    virtual stScreeenContext GetScreenParams() = 0;
    virtual XSize GetDisplaySize() const = 0;
    virtual bool ChangeDisplaySize(const XSize& size, bool makeTerrainCanvas) = 0;
    virtual std::string GetDeviceTextureCompressionType() = 0;  // "etc1tc" or "pvrtc"
    virtual XSize GetScreenVisibleSize() = 0;
    virtual XPoint GetScreenVisibleOrigin() = 0;
    virtual float GetScal() = 0;
    virtual void SetAnimationInterval(double seconds) = 0;
    virtual void SetShowFps(bool show) = 0;

protected:
    ~IRenderSystem() {}
};

// The render layer's service hub, set by the render system's Create; every file the
// render layer reads or writes itself goes through its IO server.
extern IBasicService* __g_pRenderBasicService;

IRenderSystem* GetRenderSystem();
// Create on the singleton; null when Create answers false.
IRenderSystem* XCreateRenderSystem(const RSCreateContext& ctx);
// 960 x 640 in landscape, else 640 x 960.
XSize XGetOurDesignSize();

// The Java side reports the screen before the renderer starts. env and clazz are the
// JNI environment and class, unused.
extern "C" void Java_com_tessel_lib_Helper_nativeSetScreenParams(void* env, void* clazz, int width, int height,
                                                                  float density);
