/*
 * Builds a batch that holds its texture and sends the stored quads to DrawQuads in one call,
 * leaving them stored for later draws.
 */
#include "Engine/SpriteBatch.h"

#include "Engine/Texture.h"

namespace engine {

SpriteBatch* SpriteBatch::create(Texture* texture, int capacity) {
    if (!texture) return nullptr;
    SpriteBatch* b = new SpriteBatch();
    b->m_texture.Reset(texture);
    b->m_state.texture = texture;
    if (capacity > 0) b->m_quads.reserve(size_t(capacity));
    b->autorelease();
    return b;
}

void SpriteBatch::draw() { DrawQuads(m_state, m_quads.data(), int(m_quads.size())); }

}  // namespace engine
