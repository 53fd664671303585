#pragma once
// A sprite: a rectangle of a texture placed, scaled, turned, tinted and drawn at once
// into the current render target.
#include "EngineObjectPtr.h"
#include "Engine/Geometry.h"
#include "Engine/QuadRenderer.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"

namespace engine {

class SpriteFrame;

class Sprite : public Ref {
public:
    // All autoreleased. create() has no texture and draws nothing.
    static Sprite* create();
    static Sprite* createWithTexture(Texture* texture);  // the whole texture
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    // Texture and its rectangle (texture pixels, origin top-left). Setting a texture
    // keeps the rectangle; a sprite without one shows the whole texture.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return m_texture.Get(); }
    // Sets the rectangle and makes the content size its size, with no offset.
    void setTextureRect(const Rect& rect);
    // The rectangle, rotated flag and untrimmed (content) size of an atlas frame.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rotated; }

    // Shows a frame: its texture, rectangle, rotated flag, offset and untrimmed size.
    void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    const Vec2& getOffsetPosition() const { return m_offset; }

    // The untrimmed box the anchor and position refer to.
    void setContentSize(const Size& size) { m_contentSize = size; }
    const Size& getContentSize() const { return m_contentSize; }

    // Anchor as fractions of the content size (0,0 bottom-left).
    void setAnchorPoint(const Vec2& anchor) { m_anchor = anchor; }
    const Vec2& getAnchorPoint() const { return m_anchor; }
    // Position of the anchor in engine coordinates (y up).
    void setPosition(const Vec2& p) { m_position = p; }
    void setPosition(float x, float y) { m_position = Vec2(x, y); }
    const Vec2& getPosition() const { return m_position; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise on the screen, about the anchor.
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    // Mirror the image inside the content box.
    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Scissor rectangle in engine coordinates of the target; empty means none.
    void setClipRect(const Rect& clip) { m_clip = clip; }
    const Rect& getClipRect() const { return m_clip; }
    // Draws in gray (luminance of the colour).
    void setGrayMode(bool gray) { m_gray = gray; }
    bool isGrayMode() const { return m_gray; }
    // Separate ETC1 alpha texture: its red channel is the sprite's alpha.
    void setAlphaTexture(Texture* texture);
    Texture* getAlphaTexture() const { return m_alphaTexture.Get(); }
    // Screen mask: each fragment is multiplied by the mask's alpha at the fragment's
    // position on the target (the mask spans the target's viewport in GL's row order,
    // so a render texture's content lines up with the picture drawn into it).
    void setMaskTexture(Texture* texture);
    Texture* getMaskTexture() const { return m_maskTexture.Get(); }

    // The quad this sprite draws, in engine coordinates.
    Quad quad() const;
    // Draws the sprite now into the current render target.
    void visit();

private:
    Sprite() = default;

    EngineObjectPtr<Texture> m_texture;
    EngineObjectPtr<Texture> m_alphaTexture;
    EngineObjectPtr<Texture> m_maskTexture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_contentSize;
    Vec2 m_anchor{0.5f, 0.5f};
    Vec2 m_position;
    float m_scaleX = 1, m_scaleY = 1, m_rotation = 0;
    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_flipX = false, m_flipY = false, m_visible = true, m_gray = false;
    Rect m_clip;
};

}  // namespace engine
