/*
 * Draws bitmaps, 9-slice boxes, text and primitives onto an engine render texture, or onto the
 * current frame when none has been created. Callers count y down from the top and the engine
 * counts it up from the bottom, so all but the lightning calls flip y against GetHeight. Bitmap
 * draws find the engine sprite behind the bitmap, apply the context to it, visit it and put its
 * state back. On a render texture, drawing belongs between BeginDraw or BeginDrawNoClear and
 * EndDraw.
 */
#include "WCanvas.h"

#include <algorithm>
#include <random>

#include "Engine/Director.h"
#include "Engine/Primitives.h"
#include "FileSystem/XFS.h"
#include "IBitmap.h"
#include "ITTFont.h"
#include "ITrace.h"
#include "Scale9Bitmap.h"
#include "SpriteBitmap.h"
#include "resource/ResourceMgr.h"

using engine::Color3B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

engine::Color4F ToColor4F(WPixel color) { return ToColor4F(color, color.alpha); }

engine::Color4F ToColor4F(WPixel color, long alpha) {
    return engine::Color4F(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, float(alpha) / 255.0f);
}

namespace {

// A null bitmap, or one that is not a SpriteBitmap, yields null and makes the calling draw return
// false. The raw pointer relies on the bitmap's own hold on the sprite.
EngineSprite* SpriteOf(IBitmap* bitmap, SpriteBitmap** owner) {
    SpriteBitmap* sb = dynamic_cast<SpriteBitmap*>(bitmap);
    *owner = sb;
    return sb ? sb->GetSprite().Get() : nullptr;
}

// The sprite state a context may change, saved before a draw and put back after it.
class SpriteStateGuard {
public:
    // Reads the sprite's state up front; Apply comes next and Restore must be called after the
    // visit, as no destructor does it. The bitmap is null for a bare sprite, whose colour and gray
    // mode are then left alone.
    SpriteStateGuard(EngineSprite* sprite, SpriteBitmap* bitmap, const XDrawCxt* cxt)
        : m_sprite(sprite), m_bitmap(bitmap), m_cxt(cxt) {
        m_scaleX = sprite->getScaleX();
        m_scaleY = sprite->getScaleY();
        m_opacity = sprite->getOpacity();
        m_rotation = sprite->getRotation();
        m_color = sprite->getColor();
        m_clip = sprite->getClipRect();
        if (bitmap) {
            m_remembered = bitmap->GetColor();
            m_gray = bitmap->IsGrayMode();
        }
    }

    // Writes each field that differs from the sprite's current value.
    void Apply(float canvasHeight) {
        const XDrawCxt& c = *m_cxt;
        if (c.scaleX != m_scaleX) {
            m_sprite->setScaleX(c.scaleX);
            m_scaleXSet = true;
        }
        if (c.scaleY != m_scaleY) {
            m_sprite->setScaleY(c.scaleY);
            m_scaleYSet = true;
        }
        // The whole value is compared but only the low byte is set: 128 sets 128, while 256
        // differs from 255 and sets 0.
        if (float(c.alpha) != float(m_opacity)) {
            m_sprite->setOpacity(uint8_t(c.alpha & 0xff));
            m_opacitySet = true;
        }
        if (c.rotation != m_rotation) {
            m_sprite->setRotation(c.rotation);
            m_rotationSet = true;
        }
        if (m_bitmap) {
            // Compared with the colour the bitmap remembers, so a context of that same colour
            // leaves the sprite's tint untouched.
            if (m_remembered != c.color) {
                m_bitmap->SetColor(c.color);
                m_sprite->setColor(Color3B(c.color.red, c.color.green, c.color.blue));
            }
            if (c.grayMode != m_gray) m_bitmap->SetGrayMode(c.grayMode);
        }
        // Canvas top plus height becomes the engine rectangle's lower edge: on a canvas 600 high,
        // top 20 and height 50 start at y 530. An empty clip leaves the sprite's present one in
        // force.
        if (!c.clip.IsRectEmpty()) {
            m_sprite->setClipRect(Rect(float(c.clip.left), canvasHeight - float(c.clip.top) - float(c.clip.Height()),
                                       float(c.clip.Width()), float(c.clip.Height())));
            m_clipSet = true;
        }
        // The anchor is neither saved nor restored; PlaceAndVisit centres it again for a draw
        // without a context.
        m_sprite->setAnchorPoint(Vec2(c.anchorX, c.anchorY));
    }

    // Colour and gray mode repeat the comparisons from Apply instead of using flags, so the
    // context must not change between the two calls.
    void Restore() {
        const XDrawCxt& c = *m_cxt;
        if (m_scaleXSet) m_sprite->setScaleX(m_scaleX);
        if (m_scaleYSet) m_sprite->setScaleY(m_scaleY);
        if (m_opacitySet) m_sprite->setOpacity(m_opacity);
        if (m_rotationSet) m_sprite->setRotation(m_rotation);
        if (m_bitmap) {
            if (m_remembered != c.color) {
                m_bitmap->SetColor(m_remembered);
                m_sprite->setColor(m_color);
            }
            if (m_gray != c.grayMode) m_bitmap->SetGrayMode(m_gray);
        }
        if (m_clipSet) m_sprite->setClipRect(m_clip);
    }

private:
    EngineSprite* m_sprite;
    SpriteBitmap* m_bitmap;
    const XDrawCxt* m_cxt;
    float m_scaleX = 1, m_scaleY = 1, m_rotation = 0;
    uint8_t m_opacity = 255;
    Color3B m_color;
    Rect m_clip;
    WPixel m_remembered;
    bool m_gray = false;
    bool m_scaleXSet = false, m_scaleYSet = false, m_opacitySet = false, m_rotationSet = false, m_clipSet = false;
};

// Places the sprite's unscaled box with its top-left corner at canvas (x, y) and draws.
void PlaceAndVisit(EngineSprite* sprite, int x, int y, float w, float h, float canvasHeight, const XDrawCxt* cxt) {
    // The position is where the anchor lies, so the anchor's share of the size is added. On a
    // canvas 600 high, a 100 by 40 box at (10, 20) with a centred anchor goes to (60, 560); with
    // anchorY 0 it goes to (60, 540), the bottom edge of the same box.
    const float ax = cxt ? cxt->anchorX : 0.5f;
    const float ay = cxt ? cxt->anchorY : 0.5f;
    if (!cxt) sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    sprite->setPosition(float(x) + w * ax, (canvasHeight - float(y)) - h * (1.0f - ay));
    sprite->visit();
}

// Cuts the span [*pos, *pos + *len) to [low, high) on one side only, the low side first;
// false when nothing of it is left.
bool CutToClip(int low, int high, int* pos, int* len) {
    // With low 10, a span at 5 of length 20 becomes one at 10 of length 15. A span wholly below
    // low, such as 0 with length 5, ends with length -5 and gives false.
    if (low > *pos) {
        const int d = low - *pos;
        *pos = low;
        *len -= d;
    } else if (high < *pos + *len) {
        *len = high - *pos;
    }
    return *len > 0;
}

}  // namespace

WCanvas::WCanvas() : m_lightningDetail(5.0f) {}

WCanvas::~WCanvas() {}

bool WCanvas::Create(int w, int h) {
    // Sizes of zero or less never reach the engine. On failure the canvas keeps the render texture
    // it had, if any.
    EngineRenderTexture* rt = (w > 0 && h > 0) ? EngineRenderTexture::create(w, h) : nullptr;
    if (!rt) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to create canvas %d x %d", w, h);
        return false;
    }
    m_renderTexture.Reset(rt);
    rt->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool WCanvas::BeginDraw(WPixel color) {
    if (!m_renderTexture) return true;
    const engine::Color4F c = ToColor4F(color);
    m_renderTexture->beginWithClear(c.r, c.g, c.b, c.a);
    return true;
}

bool WCanvas::BeginDrawNoClear() {
    if (m_renderTexture.Get()) m_renderTexture->begin();
    return true;
}

bool WCanvas::EndDraw() {
    if (m_renderTexture.Get()) m_renderTexture->end();
    return true;
}

int WCanvas::GetWidth() {
    if (m_renderTexture.Get()) return int(m_renderTexture->getSprite()->getContentSize().width);
    return int(engine::Director::getInstance()->getWinSize().width);
}

int WCanvas::GetHeight() {
    if (m_renderTexture.Get()) return int(m_renderTexture->getSprite()->getContentSize().height);
    return int(engine::Director::getInstance()->getWinSize().height);
}

bool WCanvas::Draw(int x, int y, IBitmap* bitmap) { return Draw(bitmap, x, y, nullptr); }

bool WCanvas::Draw(int x, int y, int w, int h, IBitmap* bitmap, int sx, int sy) {
    return Draw(bitmap, x, y, w, h, sx, sy, nullptr);
}

bool WCanvas::Draw(IBitmap* bitmap, int x, int y, XDrawCxt* cxt) {
    SpriteBitmap* owner = nullptr;
    EngineSprite* sprite = SpriteOf(bitmap, &owner);
    if (!sprite) return false;
    const float H = float(GetHeight());
    const Size content = sprite->getContentSize();
    if (!cxt) {
        PlaceAndVisit(sprite, x, y, content.width, content.height, H, nullptr);
        return true;
    }
    SpriteStateGuard state(sprite, owner, cxt);
    state.Apply(H);
    PlaceAndVisit(sprite, x, y, content.width, content.height, H, cxt);
    state.Restore();
    return true;
}

bool WCanvas::Draw(IBitmap* bitmap, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) {
    SpriteBitmap* owner = nullptr;
    EngineSprite* sprite = SpriteOf(bitmap, &owner);
    if (!sprite) return false;

    // The part (sx, sy, w, h) of the texture rectangle, cut to it.
    const Rect R = sprite->getTextureRect();
    const bool rotated = sprite->isTextureRectRotated();
    const Size content = sprite->getContentSize();
    const int Rw = int(R.size.width), Rh = int(R.size.height);
    // The edges are held inside the rectangle and right never falls below left, so no size goes
    // negative. In a texture 100 wide, sx 90 and w 20 give 90 to 100; sx -5 and w 20 give 0 to 15.
    const int left = sx > Rw ? Rw : std::max(sx, 0);
    const int top = sy > Rh ? Rh : std::max(sy, 0);
    const int right = sx + w > Rw ? Rw : std::max(sx + w, left);
    const int bottom = sy + h > Rh ? Rh : std::max(sy + h, top);
    const Rect part(R.origin.x + float(left), R.origin.y + float(top), float(right - left), float(bottom - top));
    // The content size is compared too, as it can differ from the rectangle's, and the placement
    // below needs the sprite to measure exactly the cut part.
    const bool rectSet = part != R || part.size != content;
    if (rectSet) sprite->setTextureRect(part, rotated, part.size);

    const float H = float(GetHeight());
    if (!cxt) {
        PlaceAndVisit(sprite, x, y, part.size.width, part.size.height, H, nullptr);
    } else {
        SpriteStateGuard state(sprite, owner, cxt);
        state.Apply(H);
        PlaceAndVisit(sprite, x, y, part.size.width, part.size.height, H, cxt);
        state.Restore();
    }
    // Puts back the original content size rather than the rectangle's own, so a sprite whose two
    // sizes differed is left as it was found.
    if (rectSet) sprite->setTextureRect(R, rotated, content);
    return true;
}

bool WCanvas::Draw(int x, int y, EngineObjectPtr<EngineSprite> sprite, XDrawCxt* cxt) {
    if (!sprite) return false;
    const float H = float(GetHeight());
    const Size content = sprite->getContentSize();
    if (!cxt) {
        PlaceAndVisit(sprite.Get(), x, y, content.width, content.height, H, nullptr);
        return true;
    }
    SpriteStateGuard state(sprite.Get(), nullptr, cxt);
    state.Apply(H);
    PlaceAndVisit(sprite.Get(), x, y, content.width, content.height, H, cxt);
    state.Restore();
    return true;
}

void WCanvas::Draw(int x, int y, const XRect& clip, IScale9Bitmap* bitmap, XDrawCxt* cxt) {
    XScale9Bitmap* box = dynamic_cast<XScale9Bitmap*>(bitmap);
    EngineObjectPtr<EngineScale9Sprite> holder = box ? box->GetSprite() : EngineObjectPtr<EngineScale9Sprite>();
    EngineScale9Sprite* sprite = holder.Get();
    if (!sprite) return;

    const Size savedSize = sprite->getContentSize();
    const XSize size = box->GetSize();
    const int w = size.width, h = size.height;
    sprite->setContentSize(Size(float(w), float(h)));
    const uint8_t savedOpacity = sprite->getOpacity();
    bool opacitySet = false;
    // Only the alpha is taken from the context; the clip comes from the separate argument, and
    // scale, rotation, tint and anchor have no effect here.
    if (cxt && float(cxt->alpha) != float(savedOpacity)) {
        sprite->setOpacity(uint8_t(cxt->alpha & 0xff));
        opacitySet = true;
    }

    // The visible part of the box, cut on at most one side per axis.
    int vx = x, vy = y, vw = w, vh = h;
    // The cuts work on copies because the position below needs the uncut box: the scissor hides
    // part of the picture without moving it. A 100 by 60 box at (10, 20) on a canvas 600 high is
    // centred at (60, 550) whatever the clip.
    const bool visible = CutToClip(clip.top, clip.bottom, &vy, &vh) && CutToClip(clip.left, clip.right, &vx, &vw);
    if (visible) {
        const float H = float(GetHeight());
        sprite->setScissorRect(Rect(float(vx), H - float(vy) - float(vh), float(vw), float(vh)));
        sprite->setPosition(Vec2(float(x) + float(w) / 2.0f, (H - float(y)) - float(h) / 2.0f));
        sprite->visit();
    }
    sprite->setContentSize(savedSize);
    if (opacitySet) sprite->setOpacity(savedOpacity);
}

bool WCanvas::DrawFullScreen(IBitmap* bitmap, bool wrap, float offset) {
    if (!bitmap) return false;
    const int cw = GetWidth(), ch = GetHeight();
    const int bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
    // Zero sizes are turned away before the ratios below divide by them.
    if (cw <= 0 || ch <= 0 || bw <= 0 || bh <= 0) return false;

    XDrawCxt cxt;
    int x = cw / 2 - bw / 2;
    int y = ch / 2 - bh / 2;
    float s;
    if (float(bh) / float(bw) >= float(ch) / float(cw)) {
        // Relatively taller: fit the width, top edge at the canvas top.
        s = float(cw) / float(bw);
        // Scaling acts about the centre, so the unscaled box is moved until the scaled top edge
        // meets 0. A 400 by 400 bitmap on an 800 by 600 canvas has scale 2 and y 100, which
        // becomes 100 + 400 - 300 = 200; its centre is then at 400 and its scaled height spans 0
        // to 800.
        y = int(float(y) + float(bh) * s / 2.0f - float(ch) / 2.0f);
    } else {
        // Relatively wider: fit the height. Scaling happens about the bitmap's centre,
        // so the unscaled centred position already centres the scaled image.
        s = float(ch) / float(bh);
    }
    cxt.scaleX = cxt.scaleY = s;

    if (!wrap) return Draw(bitmap, x, y, &cxt);

    offset = std::min(0.0f, std::max(-1.0f, offset));
    const int sw = int(float(bw) * s);
    x = int(float(x) + float(sw) * offset);
    const bool first = Draw(bitmap, x, y, &cxt);
    // The first copy ends at x + bw/2 + sw/2, so leaving out bw/2 skips the second only when the
    // first surely reaches the right edge. A 400 by 200 bitmap on an 800 by 600 canvas has sw
    // 1200; offset -0.5 makes x -400, the first copy covers -800 to 400 and the second 400 to
    // 1600.
    if (x + sw / 2 >= cw) return first;
    if (!first) return false;
    return Draw(bitmap, x + sw, y, &cxt);
}

bool WCanvas::DrawClipText(ITTFont* font, int x, int y, const char* text, WPixel color, const XRect& clip,
                           int alpha) {
    return DrawClipTextEx(font, x, y, text, color, WPixel(66, 66, 66), clip, alpha);
}

bool WCanvas::DrawClipTextEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                             const XRect& clip, int alpha) {
    if (!font || !text) return false;
    // Moves the clip into coordinates relative to (x, y). Text at (10, 10) with a clip from (20,
    // 15) to (110, 45) gives (10, 5) to (100, 35).
    XRect local(std::max(clip.left - x, 0), std::max(clip.top - y, 0), clip.right - x, clip.bottom - y);
    if (local.IsRectEmpty()) return true;
    const long fh = font->GetHeight();
    const long len = font->GetLength(text);
    const int lw = local.Width(), lh = local.Height();
    const int px = x + local.left, py = y + local.top;
    const int H = GetHeight();
    // The font is handed a middle point in engine coordinates, not a corner. Where the text is
    // longer or taller than the clip, the middle of the clip is used instead.
    const int drawY = H - py - (lh < fh ? lh / 2 : int(fh / 2));
    const int drawX = len < lw ? px + int(len / 2) : px + lw / 2;
    font->DrawString(drawX, drawY, text, color, color2, &local, alpha);
    return true;
}

bool WCanvas::Clear(WPixel color) {
    const engine::Color4F c = ToColor4F(color);
    if (m_renderTexture.Get()) {
        // The render texture is cleared to full opacity, whatever the colour's alpha.
        m_renderTexture->clear(c.r, c.g, c.b, 1.0f);
    } else {
        // Sets only the GL clear colour; pixels change at the next glClear.
        glClearColor(c.r, c.g, c.b, c.a);
    }
    return true;
}

bool WCanvas::DrawBox(const XRect& rect, WPixel color, unsigned long, int alpha) {
    if (rect.IsRectEmpty()) return true;
    const float H = float(GetHeight());
    engine::SetDrawColor(ToColor4F(color, alpha));
    engine::DrawSolidRect(Vec2(float(rect.left), H - float(rect.top)), Vec2(float(rect.right), H - float(rect.bottom)));
    return true;
}

bool WCanvas::DrawLine(const XPoint& a, const XPoint& b, WPixel color, unsigned long, int alpha) {
    const float H = float(GetHeight());
    engine::SetDrawColor(ToColor4F(color, alpha));
    engine::DrawLine(Vec2(float(a.x), H - float(a.y)), Vec2(float(b.x), H - float(b.y)));
    return true;
}

bool WCanvas::DrawRectangle(const XRect& rect, WPixel color) {
    if (rect.IsRectEmpty()) return true;
    const float H = float(GetHeight());
    engine::SetDrawColor(ToColor4F(color));
    const Vec2 o(float(rect.left), H - float(rect.top));
    // Right and bottom are exclusive. From (10, 10) to (20, 20) on a canvas 100 high, o is (10,
    // 90) and d is (19, 81): the horizontal lines run from x 10 to 19, the vertical ones from y 90
    // to 80 at x 11 and 20.
    const Vec2 d(float(rect.right - 1), H - float(rect.bottom) + 1.0f);
    engine::DrawLine(o, Vec2(d.x, o.y));
    engine::DrawLine(Vec2(o.x, d.y), d);
    engine::DrawLine(Vec2(o.x + 1.0f, o.y), Vec2(o.x + 1.0f, d.y - 1.0f));
    engine::DrawLine(Vec2(d.x + 1.0f, o.y), Vec2(d.x + 1.0f, d.y - 1.0f));
    return true;
}

bool WCanvas::DrawString(ITTFont* font, int x, int y, const char* text, WPixel color, int alpha) {
    return DrawStringEx(font, x, y, text, color, WPixel(66, 66, 66), alpha);
}

bool WCanvas::DrawStringEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2, int alpha) {
    if (!font || !text) return false;
    const long fh = font->GetHeight();
    const long len = font->GetLength(text);
    font->DrawString(x + int(len / 2), GetHeight() - y - int(fh / 2), text, color, color2, nullptr, alpha);
    return true;
}

boost::shared_ptr<IBitmap> WCanvas::GetBitmap() {
    if (!m_renderTexture) return boost::shared_ptr<IBitmap>();
    // One wrapper is made and reused, so callers share it. Setting the sprite on each call lets it
    // follow a render texture made by a later Create.
    if (!m_bitmap) m_bitmap.reset(new SpriteBitmap("", ""));
    m_bitmap->SetSprite(EngineObjectPtr<EngineSprite>(m_renderTexture->getSprite()));
    return m_bitmap;
}

bool WCanvas::BindMask(const std::string& path) {
    if (!m_renderTexture) return false;
    const std::string normalized = XFS::NormalizePath(path);
    EngineObjectPtr<EngineTexture> texture = ResourceMgr::GetInstance()->GetTexture(normalized);
    if (!texture && g_pTrace) g_pTrace->TraceErrorLn("fail to find texture %1%", normalized);
    return m_renderTexture->bindMaskTexture(texture.Get());
}

bool WCanvas::BeginDrawLighting(float x1, float y1, float x2, float y2, float) {
    engine::SetDrawColor(engine::Color4F(0.0f, 0.0f, 1.0f, 0.0f));
    // GL ES 2.0 has no fixed-function texturing to switch off: primitives draw untextured.
    engine::SetLineWidth(3.0f);
    // The displacement halves at each split until it is below 5, so 260 splits six times into 64
    // segments, and 130 five times into 32.
    DrawLighting(x1, y1, x2, y2, 260.0f);
    DrawLighting(x1, y1, x2, y2 - 2.0f, 130.0f);
    return true;
}

void WCanvas::DrawLighting(float x1, float y1, float x2, float y2, float displacement) {
    if (displacement < m_lightningDetail) {
        engine::DrawLine(Vec2(x1, y1), Vec2(x2, y2));
        return;
    }
    // One generator keeps its state between calls, so the same end points give a different shape
    // each time.
    static std::minstd_rand rng(std::random_device{}());
    auto unit = [] { return float(rng() & 0x7fffffff) / 2147483648.0f; };
    // The middle moves by at most half the displacement along each axis, up to 130 for 260. Both
    // halves end at this point, which keeps the line unbroken.
    const float midX = (x1 + x2) / 2.0f + (unit() - 0.5f) * displacement;
    const float midY = (y1 + y2) / 2.0f + (unit() - 0.5f) * displacement;
    DrawLighting(x1, y1, midX, midY, displacement / 2.0f);
    DrawLighting(x2, y2, midX, midY, displacement / 2.0f);
}

bool WCanvas::SaveToFile(const std::string& path) {
    if (!m_renderTexture) return false;
    return m_renderTexture->saveToFile(path);
}
