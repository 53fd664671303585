// Animation groups from untrusted sheets: the bytes are the sheet's property list, laid
// over a 16 x 16 PNG texture; every frame found is then measured and drawn.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "Engine/PlistReader.h"
#include "GlFuzzSetup.h"
#include "WCanvas.h"
#include "anim/AniGroup.h"
#include "support/ImageEncoders.h"

// Builds an async load context by hand instead of letting a loader fill it: the input becomes the
// sheet, a PNG encoded once per process becomes the texture bytes, and the group is loaded from
// both. An input that gives no sheet or fails to load ends the run before any frame is begun.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    static const testimage::Bytes png = testimage::EncodePng(16, 16, testimage::Bytes(16 * 16 * 4, 200));
    engine::AutoreleaseScope scope;
    boost::shared_ptr<AniGroupAsyncContext> cxt = boost::make_shared<AniGroupAsyncContext>(false, "fuzz.plist");
    cxt->sheet = engine::ReadPlistFromBytes(reinterpret_cast<const char*>(data), size);
    if (!cxt->sheet.Get()) return 0;
    cxt->textureData->AppendData(png.data(), int64_t(png.size()));
    cxt->texturePath = "fuzz.png";
    AniGroup group("fuzz", "fuzz.plist");
    if (!group.__AsyncLoadFromMemory(cxt)) return 0;
    gl.BeginFrame();
    WCanvas canvas;
    int x = 0, y = 0;
    for (int32_t key : group.GetAniList()) {
        const int frames = std::min(group.GetTotalFrames(key), 6);
        // Starts at -1 and includes frames itself: a count of 4 gives -1 to 4, so indexes on both
        // sides of 0 to 3 are tried.
        for (int f = -1; f <= frames; ++f) {
            group.GetWidth(key, f);
            group.GetHeight(key, f);
            group.GetOffset(key, f, x, y);
            group.Draw(&canvas, 20, 30, key, f, nullptr);
        }
        group.GetDefaultAnchor(key);
        // Splits the key into its upper and lower 16 bits: 0x00020005 is drawn as 2 and 5.
        group.Draw(&canvas, 5, 5, key >> 16, key & 0xFFFF, 0, nullptr, true);
    }
    group.GetTotalFrames();
    group.DrawByFrame(&canvas, 1, 2, 0, nullptr);
    return 0;
}
