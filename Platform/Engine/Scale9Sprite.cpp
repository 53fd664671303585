/*
 * Stretches a source rectangle to the content size by cutting it into a three-by-three grid. The
 * source and its insets are fixed at initialisation; each visit derives matching cut lines for
 * source and destination, adds a quad for each cell that has an area, and draws them. The batch
 * serves as scratch space: quads already in it are discarded and it is left empty, while its clip
 * rectangle is put back.
 */
#include "Engine/Scale9Sprite.h"

#include "Engine/Texture.h"
#include "Gl/EngineLog.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create() {
    Scale9Sprite* s = new Scale9Sprite();
    s->autorelease();
    return s;
}

bool Scale9Sprite::initWithBatch(SpriteBatch* batch, const Rect& rect, bool rotated, const Rect& capInsets) {
    if (!batch || !batch->getTexture() || rect.empty()) return false;
    if (rotated) {
        LogError("9-slice sprite: rotated source rectangles are not supported");
        return false;
    }
    m_batch.Reset(batch);
    m_rect = rect;
    const float w = rect.size.width, h = rect.size.height;
    if (capInsets == Rect())
        m_insets = Rect(w / 3, h / 3, w / 3, h / 3);
    else
        m_insets = capInsets;
    m_contentSize = rect.size;
    return true;
}

void Scale9Sprite::visit() {
    if (!m_batch || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
    Texture* tex = m_batch->getTexture();
    const float tw = float(tex->pixelsWide()), th = float(tex->pixelsHigh());
    if (tw <= 0 || th <= 0) return;

    // Source columns and rows (texture pixels; rows from the top of the source).
    const float sw = m_rect.size.width, sh = m_rect.size.height;
    // The right and bottom caps are what the insets leave over: a source 30 wide with a centre at
    // 10, 10 wide, has caps of 10 and 10 and cuts at 0, 10, 20, 30. A centre reaching past the
    // source gives a negative cap, which becomes 0.
    float left = m_insets.origin.x, right = sw - m_insets.origin.x - m_insets.size.width;
    float top = m_insets.origin.y, bottom = sh - m_insets.origin.y - m_insets.size.height;
    if (left < 0) left = 0;
    if (right < 0) right = 0;
    if (top < 0) top = 0;
    if (bottom < 0) bottom = 0;
    const float srcX[4] = {0, left, sw - right, sw};
    const float srcY[4] = {0, top, sh - bottom, sh};

    // Destination columns and rows; caps shrink evenly when the box is too small.
    const float W = m_contentSize.width, H = m_contentSize.height;
    // With caps of 10 and 10 in a box 15 wide, kx is 0.75 and the cuts fall at 0, 7.5, 7.5, 15, so
    // the centre column vanishes and the caps just meet.
    const float kx = left + right > W ? W / (left + right) : 1, ky = top + bottom > H ? H / (top + bottom) : 1;
    const float dstX[4] = {0, left * kx, W - right * kx, W};
    const float dstYDown[4] = {0, top * ky, H - bottom * ky, H};  // from the top of the box

    const float ox = m_position.x - m_anchor.x * W, oy = m_position.y - m_anchor.y * H;
    const uint8_t op = m_opacity;
    const uint8_t cr = uint8_t((m_color.r * op + 127) / 255), cg = uint8_t((m_color.g * op + 127) / 255),
                  cb = uint8_t((m_color.b * op + 127) / 255);

    m_batch->removeAllQuads();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A cap of zero width or height, or a squeezed-out centre, yields an empty cell that
            // needs no quad.
            if (srcX[col + 1] <= srcX[col] || srcY[row + 1] <= srcY[row]) continue;
            if (dstX[col + 1] <= dstX[col] || dstYDown[row + 1] <= dstYDown[row]) continue;
            const float u0 = (m_rect.origin.x + srcX[col]) / tw, u1 = (m_rect.origin.x + srcX[col + 1]) / tw;
            const float v0 = (m_rect.origin.y + srcY[row]) / th, v1 = (m_rect.origin.y + srcY[row + 1]) / th;
            const float x0 = ox + dstX[col], x1 = ox + dstX[col + 1];
            // Rows are counted from the top while engine y points up, so they are subtracted from
            // the top edge of the box.
            const float yTop = oy + H - dstYDown[row], yBottom = oy + H - dstYDown[row + 1];
            Quad q;
            q.bl = {x0, yBottom, u0, v1, cr, cg, cb, op};
            q.br = {x1, yBottom, u1, v1, cr, cg, cb, op};
            q.tl = {x0, yTop, u0, v0, cr, cg, cb, op};
            q.tr = {x1, yTop, u1, v0, cr, cg, cb, op};
            m_batch->addQuad(q);
        }
    }
    const Rect previousClip = m_batch->getClipRect();
    m_batch->setClipRect(m_clip);
    m_batch->draw();
    m_batch->setClipRect(previousClip);
    m_batch->removeAllQuads();
}

}  // namespace engine
