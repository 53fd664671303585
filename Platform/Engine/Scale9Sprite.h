#pragma once
// A 9-slice sprite: corners kept, edges and centre stretched to the content size,
// drawn through a sprite batch of the source texture.
#include "EngineObjectPtr.h"
#include "Engine/Geometry.h"
#include "Engine/Ref.h"
#include "Engine/SpriteBatch.h"

namespace engine {

class Scale9Sprite : public Ref {
public:
    static Scale9Sprite* create();  // autoreleased, empty

    // rect: the source in texture pixels (origin top-left, not rotated). capInsets:
    // the stretched centre (x, y, width, height) in pixels of the source, y from its
    // top; an all-zero rectangle takes the middle third each way. The content size
    // starts as the source size. False without a batch or with an empty source.
    bool initWithBatch(SpriteBatch* batch, const Rect& rect, bool rotated, const Rect& capInsets);

    void setContentSize(const Size& size) { m_contentSize = size; }
    const Size& getContentSize() const { return m_contentSize; }
    void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    void setColor(const Color3B& color) { m_color = color; }
    void setAnchorPoint(const Vec2& anchor) { m_anchor = anchor; }
    const Vec2& getAnchorPoint() const { return m_anchor; }
    void setPosition(const Vec2& p) { m_position = p; }
    const Vec2& getPosition() const { return m_position; }
    // Scissor rectangle in engine coordinates; empty means none.
    void setScissorRect(const Rect& clip) { m_clip = clip; }
    const Rect& getScissorRect() const { return m_clip; }

    SpriteBatch* getBatch() const { return m_batch.Get(); }
    // Draws the nine parts now, in one call.
    void visit();

private:
    Scale9Sprite() = default;

    EngineObjectPtr<SpriteBatch> m_batch;
    Rect m_rect;
    Rect m_insets;
    Size m_contentSize;
    uint8_t m_opacity = 255;
    Color3B m_color;
    Vec2 m_anchor{0.5f, 0.5f};
    Vec2 m_position;
    Rect m_clip;
};

}  // namespace engine
