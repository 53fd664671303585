#pragma once
// The render system over the engine's director and GL view.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "IRenderSystem.h"
#include "WCanvas.h"

class InputEventReceiver;

// What the GPU offers, probed once at start-up.
struct stDeviceCaps {
    std::string tctype = "etc1tc";  // the texture compression type the data should use
    int maxTextureSize = 1024;
    int maxTextureUnits = 8;
    std::string vendor;
    std::string renderer;
    std::string version;
    std::vector<int32_t> formats;  // GL_COMPRESSED_TEXTURE_FORMATS in the driver's order

    // Each counts the matching codes and wants the count exactly.
    bool IsSupportDXTC() const;
    bool IsSupportATITC() const;
    bool IsSupportPVRTC() const;
    bool IsSupportETC1TC() const;
    // tctype from the formats: "etc1tc" with ETC1, else "pvrtc" with PVRTC, else kept.
    void ChooseCompressionType();
};

class RenderSystem : public IRenderSystem {
public:
    static RenderSystem* GetInstance();

    RenderSystem();
    virtual ~RenderSystem();

    bool Create(const RSCreateContext& ctx) override;
    void Release() override;
    void BeginDraw() override;
    void EndDraw() override;
    boost::shared_ptr<ICanvas> CreateICanvas(long w, long h) override;
    boost::shared_ptr<ICanvas> CreateTerrainBufferCanvas(long w, long h) override;
    ICanvas* GetCanvas() override { return &m_screenCanvas; }
    ICanvas* GetTerrainBufferCanvas() override { return m_terrainCanvas.get(); }
    void SetSystemEventHandler(ISystemEventeHandler* handler) override;
    XRect AdjustScreenRectByScaleFactor(const XRect& rect) override { return rect; }
    stScreeenContext GetScreenParams() override { return m_screen; }
    XSize GetDisplaySize() const override;
    bool ChangeDisplaySize(const XSize& size, bool makeTerrainCanvas) override;
    std::string GetDeviceTextureCompressionType() override { return m_caps.tctype; }
    XSize GetScreenVisibleSize() override;
    XPoint GetScreenVisibleOrigin() override;
    float GetScal() override;
    void SetAnimationInterval(double seconds) override;
    void SetShowFps(bool show) override;

    void SetScreenParams(const stScreeenContext& screen) { m_screen = screen; }
    // Registers the receiver again as a standard touch delegate, priority 0.
    void registerWithTouchDispatcher();
    bool IsEditorMode() const { return m_ctx.editorMode; }

    // Reads the GL limits, strings and compressed formats and chooses tctype.
    void CheckDeviceCaps();
    const stDeviceCaps& GetDeviceCaps() const { return m_caps; }
    InputEventReceiver* GetInputEventReceiver() const { return m_receiver; }

private:
    void ReportTextureFormats();

    RSCreateContext m_ctx;
    WCanvas m_screenCanvas;
    stScreeenContext m_screen;
    stDeviceCaps m_caps;
    boost::shared_ptr<ICanvas> m_terrainCanvas;
    InputEventReceiver* m_receiver;
};
