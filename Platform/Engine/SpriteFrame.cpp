/*
 * Builds an autoreleased frame that holds its texture and keeps the rectangle, flag, offset and
 * size as given; a null texture ends before anything is allocated.
 */
#include "Engine/SpriteFrame.h"

#include "Engine/Texture.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    if (!texture) return nullptr;
    SpriteFrame* f = new SpriteFrame();
    f->m_texture.Reset(texture);
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    f->autorelease();
    return f;
}

}  // namespace engine
