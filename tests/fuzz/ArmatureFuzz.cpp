// Armatures registered from untrusted files: the bytes are the sheet picture (its size
// is read from the PNG header) under a skeleton name; the armature is made by that name,
// played and drawn.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Engine/Armature.h"
#include "GlFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    static const std::string image = "/tmp/brisk-fuzz-armature-" + std::to_string(getpid()) + ".png";
    static const struct Remover {
        ~Remover() { std::remove(image.c_str()); }
    } remover;
    FILE* f = std::fopen(image.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    engine::AutoreleaseScope scope;
    engine::ArmatureDataManager* store = engine::ArmatureDataManager::getInstance();
    store->addArmatureFileInfo(image, "Data/fuzz.plist", "Data/fuzz.json");
    engine::Armature* armature = engine::Armature::create("fuzz");
    if (armature) {
        gl.BeginFrame();
        armature->setPosition(engine::Vec2(32, 32));
        armature->setScaleX(-1.5f);
        armature->onEnter();
        armature->getAnimation()->play("stand");
        armature->visit();
    }
    store->purge();
    return 0;
}
