#pragma once
// The canvas over one engine render texture, or, without one, over the current frame
// (the render system's screen canvas).
#include <string>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "Engine/Geometry.h"
#include "ICanvas.h"
#include "XDrawCxt.h"

class SpriteBitmap;

// Colour bytes as floats 0..1; the second form takes the alpha from its argument.
engine::Color4F ToColor4F(WPixel color);
engine::Color4F ToColor4F(WPixel color, long alpha);

class WCanvas : public ICanvas {
public:
    WCanvas();
    virtual ~WCanvas();

    bool Create(int w, int h) override;
    void Release() override {}
    bool BeginDraw(WPixel color) override;
    bool BeginDrawNoClear() override;
    bool EndDraw() override;
    int GetWidth() override;
    int GetHeight() override;
    bool Draw(int x, int y, IBitmap* bitmap) override;
    bool Draw(int x, int y, int w, int h, IBitmap* bitmap, int sx, int sy) override;
    bool DrawFullScreen(IBitmap* bitmap, bool wrap, float offset) override;
    void Draw(int x, int y, const XRect& clip, IScale9Bitmap* bitmap, XDrawCxt* cxt) override;
    bool Draw(IBitmap* bitmap, int x, int y, XDrawCxt* cxt) override;
    bool Draw(IBitmap* bitmap, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) override;
    bool DrawClipText(ITTFont* font, int x, int y, const char* text, WPixel color, const XRect& clip,
                      int alpha) override;
    bool DrawClipTextEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                        const XRect& clip, int alpha) override;
    bool Clear(WPixel color) override;
    bool DrawBox(const XRect& rect, WPixel color, unsigned long unused, int alpha) override;
    bool DrawLine(const XPoint& a, const XPoint& b, WPixel color, unsigned long unused, int alpha) override;
    bool DrawString(ITTFont* font, int x, int y, const char* text, WPixel color, int alpha) override;
    bool DrawStringEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                      int alpha) override;
    boost::shared_ptr<IBitmap> GetBitmap() override;
    bool BindMask(const std::string& path) override;
    bool DrawRectangle(const XRect& rect, WPixel color) override;
    bool BeginDrawLighting(float x1, float y1, float x2, float y2, float unused) override;
    bool SaveToFile(const std::string& path) override;

    // A jagged line from (x1, y1) to (x2, y2) in engine coordinates, split while the
    // displacement is at least the detail threshold.
    virtual void DrawLighting(float x1, float y1, float x2, float y2, float displacement);
    virtual bool IsValid() const { return true; }

    // A bare engine sprite with a context: the whole-bitmap draw without its colour and
    // gray steps.
    bool Draw(int x, int y, EngineObjectPtr<EngineSprite> sprite, XDrawCxt* cxt);

    EngineRenderTexture* GetRenderTexture() const { return m_renderTexture.Get(); }

private:
    EngineObjectPtr<EngineRenderTexture> m_renderTexture;  // empty for the screen canvas
    boost::shared_ptr<SpriteBitmap> m_bitmap;              // made on the first GetBitmap
    float m_lightningDetail;
};
