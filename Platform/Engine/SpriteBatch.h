#pragma once
// Many quads of one texture drawn in one call.
#include <vector>

#include "EngineObjectPtr.h"
#include "Engine/QuadRenderer.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"

namespace engine {

class SpriteBatch : public Ref {
public:
    // Autoreleased; null without a texture. Capacity is a hint for the quad store.
    static SpriteBatch* create(Texture* texture, int capacity);

    Texture* getTexture() const { return m_texture.Get(); }
    // Separate ETC1 alpha texture for every quad of the batch.
    void setAlphaTexture(Texture* texture) {
        m_alphaTexture.Reset(texture);
        m_state.alphaTexture = texture;
    }
    Texture* getAlphaTexture() const { return m_alphaTexture.Get(); }
    void setClipRect(const Rect& clip) { m_state.clip = clip; }
    const Rect& getClipRect() const { return m_state.clip; }
    void setGrayMode(bool gray) { m_state.gray = gray; }

    void addQuad(const Quad& quad) { m_quads.push_back(quad); }
    void removeAllQuads() { m_quads.clear(); }
    int quadCount() const { return int(m_quads.size()); }
    // Draws every quad now, in one call, into the current render target.
    void draw();

private:
    SpriteBatch() = default;
    EngineObjectPtr<Texture> m_texture, m_alphaTexture;
    QuadState m_state;  // points at the held textures
    std::vector<Quad> m_quads;
};

}  // namespace engine
