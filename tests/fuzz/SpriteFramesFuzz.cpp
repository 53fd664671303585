// Sprite frames of an untrusted atlas property list: each entry of "frames" read as the
// atlas loader reads it (frame, rotated, offset, sourceSize) over a 16 x 16 texture, made
// into a sprite and drawn.
#include <cstddef>
#include <cstdint>

#include "Engine/GeometryFromString.h"
#include "Engine/PlistReader.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteFrame.h"
#include "EngineObjectPtr.h"
#include "GlFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    engine::AutoreleaseScope scope;
    EngineObjectPtr<engine::Dictionary> plist = engine::ReadPlistFromBytes(reinterpret_cast<const char*>(data), size);
    if (!plist.Get()) return 0;
    const engine::Dictionary* frames = plist->getDictionary("frames");
    if (!frames) return 0;
    gl.BeginFrame();
    int drawn = 0;
    for (const engine::Dictionary::Entry& entry : frames->entries()) {
        const engine::Dictionary* info = entry.second.asDictionary();
        if (!info) continue;
        engine::SpriteFrame* frame = engine::SpriteFrame::create(
            gl.texture, engine::RectFromString(info->getString("frame")), info->getBool("rotated"),
            engine::PointFromString(info->getString("offset")), engine::SizeFromString(info->getString("sourceSize")));
        if (!frame) continue;
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
        if (!sprite || ++drawn > 64) continue;
        sprite->setPosition(32, 32);
        sprite->visit();
    }
    return 0;
}
