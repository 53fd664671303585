/*
 * Implements a bitmap as a wrapper round one engine sprite, which shows a rectangle of a texture.
 * Drawing is handed to the canvas, while cutting out a part shares the texture and copies no
 * pixels. Scaling, saving and splitting render the sprite into a temporary canvas and use that
 * canvas's content. A bitmap without a sprite reports zero sizes and refuses these operations.
 */
#include "SpriteBitmap.h"

#include <cstdio>

#include "FileSystem/XFS.h"
#include "ITrace.h"
#include "WCanvas.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

SpriteBitmap::SpriteBitmap(const std::string& resId, const std::string& path)
    : ResourceObject<IBitmap>(resId, path), m_color(255, 255, 255, 255), m_grayMode(false) {}

SpriteBitmap::~SpriteBitmap() {}

// There is nothing to load here: the image arrives through SetSprite, so the resource is ready at
// once.
bool SpriteBitmap::Open(bool) {
    SetResourceState(RS_READY);
    return true;
}

void SpriteBitmap::SetSprite(EngineObjectPtr<EngineSprite> sprite) {
    m_sprite = sprite;
    // Scaling positions the sprite by its centre, so the anchor is fixed as soon as a sprite
    // arrives.
    if (m_sprite.Get()) m_sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
}

int SpriteBitmap::GetWidth() const { return m_sprite.Get() ? int(m_sprite->getContentSize().width) : 0; }
int SpriteBitmap::GetHeight() const { return m_sprite.Get() ? int(m_sprite->getContentSize().height) : 0; }
// The pixel size is that of the texture rectangle, while GetWidth and GetHeight give the sprite's
// content size; the two can differ.
int SpriteBitmap::GetPixelWidth() const { return m_sprite.Get() ? int(m_sprite->getTextureRect().size.width) : 0; }
int SpriteBitmap::GetPixelHeight() const {
    return m_sprite.Get() ? int(m_sprite->getTextureRect().size.height) : 0;
}

// Tests the bounds only and reads no pixels: a see-through pixel inside the rectangle still counts
// as not transparent.
bool SpriteBitmap::IsTransparent(const XPoint& pt) {
    if (!m_sprite) return true;
    return !XRect(0, 0, GetWidth(), GetHeight()).PtInRect(pt);
}

// The canvas does the work, choosing how to draw from the bitmap it is given; this and the
// overloads below only reorder the arguments.
bool SpriteBitmap::Draw(ICanvas* canvas, int x, int y) { return canvas ? canvas->Draw(x, y, this) : false; }

bool SpriteBitmap::Draw(ICanvas* canvas, int x, int y, int w, int h, int sx, int sy) {
    return canvas ? canvas->Draw(x, y, w, h, this, sx, sy) : false;
}

bool SpriteBitmap::Draw(ICanvas* canvas, int x, int y, XDrawCxt* cxt) {
    return canvas ? canvas->Draw(this, x, y, cxt) : false;
}

bool SpriteBitmap::Draw(ICanvas* canvas, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) {
    return canvas ? canvas->Draw(this, x, y, w, h, sx, sy, cxt) : false;
}

void SpriteBitmap::SetGrayMode(bool gray) {
    if (m_grayMode == gray) return;
    m_grayMode = gray;
    if (m_sprite.Get()) m_sprite->setGrayMode(gray);
}

int SpriteBitmap::GetTextureFormat() {
    return (m_sprite.Get() && m_sprite->getTexture()) ? m_sprite->getTexture()->formatCode() : 0;
}

// Counts the whole texture, so several bitmaps cut from one texture each report its full size.
int SpriteBitmap::GetResourceSize() {
    return (m_sprite.Get() && m_sprite->getTexture()) ? m_sprite->getTexture()->memorySize() : 0;
}

EngineObjectPtr<EngineTexture> SpriteBitmap::GetTexture2D() {
    return EngineObjectPtr<EngineTexture>(m_sprite.Get() ? m_sprite->getTexture() : nullptr);
}

boost::shared_ptr<IBitmap> SpriteBitmap::SubBitmap(int x, int y, int w, int h) {
    if (!m_sprite || !m_sprite->getTexture()) return boost::shared_ptr<IBitmap>();
    const int W = GetWidth(), H = GetHeight();
    // Only the right and bottom edges are clipped, so x and y must already lie inside. In a bitmap
    // 100 wide, x = 80 with w = 30 leaves w = 20.
    if (x + w > W) w = W - x;
    if (y + h > H) h = H - y;

    // The part inside this sprite's texture rectangle. A flipped sprite (a canvas's
    // content) keeps its rows bottom-up, so its rows are counted from the bottom.
    const Rect R = m_sprite->getTextureRect();
    const bool flipY = m_sprite->isFlipY();
    // With H = 100, y = 10 and h = 30, a flipped sprite reads from row 60 and an unflipped one
    // from row 10.
    const float rowY = flipY ? float(H - y - h) : float(y);
    EngineSprite* part = EngineSprite::create();
    part->setTexture(m_sprite->getTexture());
    part->setTextureRect(Rect(R.origin.x + float(x), R.origin.y + rowY, float(w), float(h)), false,
                         Size(float(w), float(h)));
    // The part must be flipped like its source, or the rows picked above would show upside down.
    part->setFlipY(flipY);
    part->setAlphaTexture(m_sprite->getAlphaTexture());

    boost::shared_ptr<SpriteBitmap> bitmap(new SpriteBitmap("", GetName()));
    bitmap->SetSprite(EngineObjectPtr<EngineSprite>(part));
    return bitmap;
}

boost::shared_ptr<IBitmap> SpriteBitmap::ScaleToBitmap(float f) { return ScaleToBitmap(f, f); }

boost::shared_ptr<IBitmap> SpriteBitmap::ScaleToBitmap(float fx, float fy) {
    if (!IsValid() || !m_sprite) return boost::shared_ptr<IBitmap>();
    // Fractions are cut off: a width of 33 at 0.5 gives a canvas 16 wide. A factor small enough to
    // give 0 asks for an empty canvas.
    const int cw = int(float(GetWidth()) * fx), ch = int(float(GetHeight()) * fy);
    WCanvas canvas;
    if (!canvas.Create(cw, ch)) return boost::shared_ptr<IBitmap>();

    // The bitmap's own sprite is drawn, not a copy, so its scale is saved here and put back after
    // the drawing; otherwise later draws would come out scaled.
    const float scaleX = m_sprite->getScaleX(), scaleY = m_sprite->getScaleY();
    m_sprite->setScaleX(fx);
    m_sprite->setScaleY(fy);
    canvas.BeginDraw(WPixel(0, 0, 0, 0));
    // The scaled image centred on the canvas covers it exactly.
    m_sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_sprite->setPosition(float(cw) / 2.0f, float(ch) / 2.0f);
    m_sprite->visit();
    canvas.EndDraw();
    m_sprite->setScaleX(scaleX);
    m_sprite->setScaleY(scaleY);
    return canvas.GetBitmap();
}

// The size check also keeps the divisions from dividing by zero. Going from 64 x 32 to 32 x 32
// gives the factors 0.5 and 1.
boost::shared_ptr<IBitmap> SpriteBitmap::ScaleToBitmap2(long w, long h) {
    if (!IsValid() || GetWidth() <= 0 || GetHeight() <= 0) return boost::shared_ptr<IBitmap>();
    return ScaleToBitmap(float(w) / float(GetWidth()), float(h) / float(GetHeight()));
}

bool SpriteBitmap::SaveToFile(const std::string& path) {
    if (!m_sprite) return false;
    WCanvas canvas;
    if (!canvas.Create(GetWidth(), GetHeight())) return false;
    canvas.BeginDraw(WPixel(0, 0, 0, 0));
    canvas.Draw(0, 0, this);
    canvas.EndDraw();
    return canvas.SaveToFile(path);
}

bool SpriteBitmap::Split(long w, long h, const std::string& name) {
    if (!m_sprite || w <= 0 || h <= 0) return false;
    const int tw = int(w), th = int(h);
    const int width = GetWidth(), height = GetHeight();
    // Rounds up so that a partial tile at the edge still counts: width 100 with tiles of 64 gives
    // (100 + 63) / 64 = 2 columns.
    const int rows = (height + th - 1) / th, columns = (width + tw - 1) / tw;
    WCanvas canvas;
    if (!canvas.Create(tw, th)) return false;
    bool saved = true;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            char index[16];
            // Tiles are numbered row by row: with 3 columns, row 1 and column 2 give 5, written as
            // "0005".
            std::snprintf(index, sizeof index, "%04d", columns * i + j);
            const std::string file = XFS::NormalizePath(name + "\\" + index + ".png");
            canvas.BeginDraw(WPixel(0, 0, 0));
            // Row 0 is the bottom strip here: with height 128 and tiles of 64 it starts at 64 and
            // row 1 at 0. The overload below counts rows from the top.
            canvas.Draw(0, 0, tw, th, this, j * tw, height - i * th - th);
            canvas.EndDraw();
            // One failed file does not stop the rest; it only makes the final answer false. One
            // canvas serves all tiles because each is saved before the next is drawn.
            if (!canvas.SaveToFile(file)) {
                if (g_pTrace) g_pTrace->TraceErrorLn("fail to save tile %s", file);
                saved = false;
            }
        }
    }
    return saved;
}

bool SpriteBitmap::Split(long w, long h, std::vector<boost::shared_ptr<IBitmap>>& tiles) {
    tiles.clear();
    if (!m_sprite || w <= 0 || h <= 0) return false;
    const int tw = int(w), th = int(h);
    const int rows = (GetHeight() + th - 1) / th, columns = (GetWidth() + tw - 1) / tw;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Each tile gets its own canvas, since its bitmap stays in the list and must not be
            // drawn over by the next tile.
            WCanvas canvas;
            // Tiles finished before a failure stay in the list, so the caller must look at the
            // result, not just at the list.
            if (!canvas.Create(tw, th)) return false;
            canvas.BeginDraw(WPixel(0, 0, 0));
            canvas.Draw(0, 0, tw, th, this, j * tw, i * th);
            canvas.EndDraw();
            tiles.push_back(canvas.GetBitmap());
        }
    }
    return true;
}

MaskBitmap::MaskBitmap(const std::string& resId, const std::string& path) : SpriteBitmap(resId, path) {}

bool MaskBitmap::IsMaskPic() { return m_sprite.Get() && m_sprite->getTexture(); }

// The reference is kept even when it has no usable sprite; the mask texture then stays as it was.
// The mask's own sprite must be set beforehand, because SetSprite does not apply a stored
// reference.
void MaskBitmap::SetRefBitmap(boost::shared_ptr<IBitmap> ref) {
    if (!ref) return;
    m_refBitmap = ref;
    SpriteBitmap* sb = dynamic_cast<SpriteBitmap*>(ref.get());
    EngineSprite* refSprite = sb ? sb->GetSprite().Get() : nullptr;
    if (!refSprite || !refSprite->getTexture()) {
        if (g_pTrace) g_pTrace->TraceDebugLn("!pSprite || !pSprite->getTexture()");
        return;
    }
    if (m_sprite.Get()) m_sprite->setMaskTexture(refSprite->getTexture());
}
