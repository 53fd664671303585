// Particle effects from untrusted property lists: the system is made from the bytes over
// a 16 x 16 texture, run for a few steps and drawn, stopped and started again.
#include <cstddef>
#include <cstdint>

#include "Engine/ParticleSystem.h"
#include "Engine/PlistReader.h"
#include "EngineObjectPtr.h"
#include "GlFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    engine::AutoreleaseScope scope;
    EngineObjectPtr<engine::Dictionary> plist = engine::ReadPlistFromBytes(reinterpret_cast<const char*>(data), size);
    if (!plist.Get()) return 0;
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::createWithDictionary(plist.Get(), gl.texture);
    if (!system) return 0;
    gl.BeginFrame();
    system->setPosition(32, 32);
    const float steps[] = {0.0f, 0.016f, 0.1f, 0.5f, 2.0f, 0.016f};
    for (float dt : steps) {
        system->update(dt);
        system->visit();
    }
    system->stopSystem();
    system->update(0.016f);
    system->resetSystem();
    system->update(0.033f);
    system->visit();
    return 0;
}
