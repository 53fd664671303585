#pragma once
// An off-screen target: a texture with its framebuffer, and a sprite that shows it.
#include <string>

#include "EngineObjectPtr.h"
#include "Engine/Geometry.h"
#include "Engine/Ref.h"
#include "Engine/Sprite.h"
#include "Engine/Texture.h"

namespace engine {

class RenderTexture : public Ref {
public:
    // RGBA8888, RGB888, RGB565 or RGBA4444. Autoreleased; null when GL refuses the
    // format or the size.
    static RenderTexture* create(int width, int height, PixelFormat format = PF_RGBA8888);
    ~RenderTexture() override;

    // Makes this the current target keeping its content; end() restores the target
    // that was current before, so targets nest.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the content (begin with the colour, then end).
    void clear(float r, float g, float b, float a);

    // Saves the content as PNG (colours divided by alpha again).
    bool saveToFile(const std::string& path);
    // The sprite's screen mask; null unbinds. True when the sprite now has that mask.
    bool bindMaskTexture(Texture* mask);

    // Its sprite shows the content (flipped, as GL keeps rows bottom-up).
    Sprite* getSprite() const { return m_sprite.Get(); }
    Texture* getTexture() const { return m_texture.Get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    RenderTexture() = default;
    bool init(int width, int height, PixelFormat format);

    GLuint m_fbo = 0;
    EngineObjectPtr<Texture> m_texture;
    EngineObjectPtr<Sprite> m_sprite;
    int m_width = 0, m_height = 0;
    bool m_drawing = false;
};

}  // namespace engine
