// The ETF texture container from untrusted bytes: header, the kind's record (atlas
// property list, placed image or single texture) and the texture data, made into a
// sprite and drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Sprite.h"
#include "GlFuzzSetup.h"
#include "texture/EtfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    engine::AutoreleaseScope scope;
    std::vector<uint8_t> bytes(data, data + size);  // the reader takes writable memory
    EtfFile etf;
    EngineObjectPtr<EngineSprite> sprite = etf.CreateTextureSpriteFromMemory(bytes.data(), int32_t(bytes.size()));
    if (!sprite.Get()) return 0;
    gl.BeginFrame();
    sprite->setPosition(32, 32);
    sprite->visit();
    return 0;
}
