#pragma once
// A bitmap over one engine sprite, and the mask picture that draws masked by a
// reference bitmap's texture (the terrain buffer canvas's content).
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"
#include "IBitmap.h"
#include "IResource.h"

class SpriteBitmap : public ResourceObject<IBitmap> {
public:
    SpriteBitmap(const std::string& resId, const std::string& path);
    ~SpriteBitmap() override;

    boost::shared_ptr<IBitmap> SubBitmap(int x, int y, int w, int h) override;
    int GetWidth() const override;
    int GetHeight() const override;
    bool IsValid() const override { return true; }
    bool IsTransparent(const XPoint& pt) override;
    bool Draw(ICanvas* canvas, int x, int y) override;
    bool Draw(ICanvas* canvas, int x, int y, int w, int h, int sx, int sy) override;
    boost::shared_ptr<IBitmap> ScaleToBitmap(float f) override;
    boost::shared_ptr<IBitmap> ScaleToBitmap(float fx, float fy) override;
    boost::shared_ptr<IBitmap> ScaleToBitmap2(long w, long h) override;
    bool Split(long w, long h, const std::string& name) override;
    bool Split(long w, long h, std::vector<boost::shared_ptr<IBitmap>>& tiles) override;
    bool SaveToFile(const std::string& path) override;
    bool Draw(ICanvas* canvas, int x, int y, XDrawCxt* cxt) override;
    bool Draw(ICanvas* canvas, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) override;
    int GetTextureFormat() override;
    int GetPixelWidth() const override;
    int GetPixelHeight() const override;
    EngineObjectPtr<EngineTexture> GetTexture2D() override;

    using ResourceObject<IBitmap>::Open;
    // Marks the bitmap ready.
    bool Open(bool packaged) override;
    // Memory size recorded on the texture, in bytes.
    int GetResourceSize() override;

    // Holds the sprite; a sprite given gets its anchor at the centre.
    void SetSprite(EngineObjectPtr<EngineSprite> sprite);
    EngineObjectPtr<EngineSprite> GetSprite() const { return m_sprite; }

    // The colour and gray mode last given to the sprite by a draw.
    const WPixel& GetColor() const { return m_color; }
    void SetColor(const WPixel& color) { m_color = color; }
    bool IsGrayMode() const { return m_grayMode; }
    void SetGrayMode(bool gray);

protected:
    EngineObjectPtr<EngineSprite> m_sprite;
    WPixel m_color;
    bool m_grayMode;
};

typedef boost::shared_ptr<SpriteBitmap> SpriteBitmapPtr;

class MaskBitmap : public SpriteBitmap {
public:
    MaskBitmap(const std::string& resId, const std::string& path);

    // True when the sprite has a texture.
    bool IsMaskPic() override;
    // Keeps a non-empty reference and binds its texture as this sprite's screen mask.
    void SetRefBitmap(boost::shared_ptr<IBitmap> ref) override;
    boost::shared_ptr<IBitmap> GetRefBitmap() const { return m_refBitmap; }

private:
    boost::shared_ptr<IBitmap> m_refBitmap;
};
