#pragma once
// One frame of a sprite sheet: a rectangle of a texture, maybe stored rotated, with
// the offset of the trimmed image inside its untrimmed box.
#include "EngineObjectPtr.h"
#include "Engine/Geometry.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // rect: in texture pixels, origin top-left, with the frame's displayed width and
    // height (a rotated frame occupies height x width in the texture, turned a
    // quarter clockwise). offset: of the trimmed image's centre from the untrimmed
    // box's centre, y up. originalSize: the untrimmed size. Autoreleased; null
    // without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);

    Texture* getTexture() const { return m_texture.Get(); }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }

private:
    SpriteFrame() = default;
    EngineObjectPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

}  // namespace engine
