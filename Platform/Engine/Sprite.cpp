/*
 * Shows a rectangle of a texture as a single quad. Setters only record state; each visit computes
 * the corners afresh and passes them to DrawQuads, where they may wait to share a draw with others
 * of the same state. Trimming and flips are worked out inside the untrimmed content box, and the
 * result is then scaled and rotated about the anchor and moved to the position.
 */
#include "Engine/Sprite.h"

#include <cmath>
#include <utility>

#include "Engine/SpriteFrame.h"
#include "Engine/Texture.h"

namespace engine {

Sprite* Sprite::create() {
    Sprite* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    const Size size = texture->contentSize();
    return createWithTexture(texture, Rect(0, 0, size.width, size.height), false);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->setTexture(texture);
    s->setTextureRect(rect, rotated, rect.size);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->setDisplayFrame(frame);
    return s;
}

void Sprite::setTexture(Texture* texture) {
    // Only a sprite without a rectangle takes the whole texture; otherwise the existing one is
    // kept, so a texture can be exchanged for another with the same layout.
    const bool hadRect = !m_rect.empty();
    m_texture.Reset(texture);
    if (texture && !hadRect) {
        const Size size = texture->contentSize();
        setTextureRect(Rect(0, 0, size.width, size.height));
    }
}

void Sprite::setAlphaTexture(Texture* texture) { m_alphaTexture.Reset(texture); }
void Sprite::setMaskTexture(Texture* texture) { m_maskTexture.Reset(texture); }

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, m_rotated, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rotated = rotated;
    m_contentSize = untrimmedSize;
    m_offset = Vec2();
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // This has to come last, because setTextureRect resets the offset to zero.
    m_offset = frame->getOffset();
}

// The original size is not compared, so frames differing only in that count as the same.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == m_texture.Get() && frame->getRect() == m_rect &&
           frame->isRotated() == m_rotated && frame->getOffset() == m_offset;
}

Quad Sprite::quad() const {
    Quad q{};
    const float W = m_contentSize.width, H = m_contentSize.height;
    const float w = m_rect.size.width, h = m_rect.size.height;
    // The trimmed image inside the content box.
    float x0 = (W - w) / 2 + m_offset.x, y0 = (H - h) / 2 + m_offset.y;
    float x1 = x0 + w, y1 = y0 + h;
    // Mirrors about the middle of the content box, not of the image, so the trimmed margins change
    // sides: in a box 100 wide, an image 60 wide with offset 5 spans 25 to 85, and flipped 15 to
    // 75.
    if (m_flipX) {
        const float a = W - x1, b = W - x0;
        x0 = a;
        x1 = b;
    }
    if (m_flipY) {
        const float a = H - y1, b = H - y0;
        y0 = a;
        y1 = b;
    }

    // Texture coordinates of the displayed corners.
    const float tw = m_texture.Get() && m_texture->pixelsWide() ? float(m_texture->pixelsWide()) : 1;
    const float th = m_texture.Get() && m_texture->pixelsHigh() ? float(m_texture->pixelsHigh()) : 1;
    const float rx = m_rect.origin.x, ry = m_rect.origin.y;
    struct UV {
        float u, v;
    } bl, br, tl, tr;
    if (!m_rotated) {
        const float l = rx / tw, r = (rx + w) / tw, t = ry / th, b = (ry + h) / th;
        bl = {l, b};
        br = {r, b};
        tl = {l, t};
        tr = {r, t};
    } else {
        // Stored a quarter turn clockwise: h wide and w high in the texture.
        const float l = rx / tw, r = (rx + h) / tw, t = ry / th, b = (ry + w) / th;
        // The image's top edge runs down the right side of the stored region, so its top-left
        // corner is at the region's top right.
        tl = {r, t};
        tr = {r, b};
        br = {l, b};
        bl = {l, t};
    }
    // The placement was mirrored above; exchanging the texture coordinates mirrors the picture
    // itself. A trimmed sprite needs both.
    if (m_flipX) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (m_flipY) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }

    const float rad = m_rotation * float(M_PI) / 180.f;
    const float c = std::cos(rad), s = std::sin(rad);
    const float ax = m_anchor.x * W, ay = m_anchor.y * H;
    const uint8_t op = m_opacity;
    // Premultiplies the tint by the opacity, rounding to nearest: 200 at opacity 128 gives (25600
    // + 127) / 255 = 100.
    const uint8_t cr = uint8_t((m_color.r * op + 127) / 255), cg = uint8_t((m_color.g * op + 127) / 255),
                  cb = uint8_t((m_color.b * op + 127) / 255);
    auto corner = [&](float lx, float ly, const UV& uv) {
        // Offsets are taken from the anchor and scaled before turning, so the anchor stays at
        // m_position. At 90 degrees a corner 10 to the right of it ends up 10 below.
        const float dx = (lx - ax) * m_scaleX, dy = (ly - ay) * m_scaleY;
        // Clockwise on a y-up plane.
        return QuadVertex{m_position.x + dx * c + dy * s, m_position.y - dx * s + dy * c, uv.u, uv.v, cr, cg, cb, op};
    };
    q.bl = corner(x0, y0, bl);
    q.br = corner(x1, y0, br);
    q.tl = corner(x0, y1, tl);
    q.tr = corner(x1, y1, tr);
    return q;
}

void Sprite::visit() {
    if (!m_visible || !m_texture || m_rect.empty()) return;
    // The blend factors keep their defaults, which suit the premultiplied tint that quad writes
    // into the vertices.
    QuadState state;
    state.texture = m_texture.Get();
    state.alphaTexture = m_alphaTexture.Get();
    state.maskTexture = m_maskTexture.Get();
    state.gray = m_gray;
    state.clip = m_clip;
    const Quad q = quad();
    DrawQuads(state, &q, 1);
}

}  // namespace engine
