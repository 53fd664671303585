/*
 * Builds an engine 9-slice sprite from a sprite bitmap's texture and hands itself to the canvas
 * for drawing. Create must succeed before the box is drawn; the source bitmap is held for as long
 * as the box refers to it.
 */
#include "Scale9Bitmap.h"

#include <cstdint>

#include "ICanvas.h"
#include "SpriteBitmap.h"

XScale9Bitmap::XScale9Bitmap() {}

XScale9Bitmap::~XScale9Bitmap() {}

bool XScale9Bitmap::Create(boost::shared_ptr<IBitmap> bitmap, const XRect& centre) {
    if (!bitmap) return false;
    m_bitmap = bitmap;
    SpriteBitmap* sb = dynamic_cast<SpriteBitmap*>(bitmap.get());
    EngineSprite* sprite = sb ? sb->GetSprite().Get() : nullptr;
    if (!sprite || !sprite->getTexture()) return false;
    const engine::Rect rect = sprite->getTextureRect();

    m_sprite.Reset(EngineScale9Sprite::create());
    // The centre comes from form files: its sides are taken apart without overflowing.
    const engine::Rect insets(float(centre.left), float(centre.top), float(int64_t(centre.right) - centre.left),
                              float(int64_t(centre.bottom) - centre.top));
    // Nine quads, one for each slice. The batch is created from the colour texture alone, so a
    // separate alpha texture has to be passed on by hand.
    EngineSpriteBatch* batch = EngineSpriteBatch::create(sprite->getTexture(), 9);
    if (batch) batch->setAlphaTexture(sprite->getAlphaTexture());
    if (!m_sprite->initWithBatch(batch, rect, false, insets)) return false;
    m_sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}

// Answers true even without a canvas, when nothing is drawn.
bool XScale9Bitmap::Draw(ICanvas* canvas, int x, int y, const XRect& clip, XDrawCxt* cxt) {
    if (canvas) canvas->Draw(x, y, clip, this, cxt);
    return true;
}
