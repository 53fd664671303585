// 9-slice settings from untrusted bytes: a source texture size, the stretched centre
// (as a form gives it, any four numbers) and the size it is stretched to, drawn through
// the canvas.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <boost/shared_ptr.hpp>

#include "Engine/Sprite.h"
#include "GlFuzzSetup.h"
#include "Scale9Bitmap.h"
#include "SpriteBitmap.h"
#include "WCanvas.h"
#include "XDrawCxt.h"

namespace {

int32_t Take(const uint8_t*& p, const uint8_t* end) {
    uint8_t b[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && p < end; ++k) b[k] = *p++;
    int32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    if (size < 2) return 0;
    engine::AutoreleaseScope scope;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    // Small sources; the numbers of the centre and the size are taken whole.
    const int w = 1 + data[0] % 32, h = 1 + data[1] % 32;
    engine::Texture* texture = GlFuzzSetup::Solid(w, h);
    boost::shared_ptr<SpriteBitmap> bitmap(new SpriteBitmap("", "fuzz.png"));
    bitmap->SetSprite(EngineObjectPtr<EngineSprite>(EngineSprite::createWithTexture(texture)));
    XRect centre;
    centre.left = Take(p, end);
    centre.top = Take(p, end);
    centre.right = Take(p, end);
    centre.bottom = Take(p, end);
    XScale9Bitmap nine;
    if (!nine.Create(bitmap, centre)) return 0;
    nine.SetSize(Take(p, end) % 1024, Take(p, end) % 1024);
    gl.BeginFrame();
    WCanvas canvas;
    XDrawCxt cxt;
    nine.Draw(&canvas, 10, 10, XRect(0, 0, 64, 64), &cxt);
    nine.Draw(&canvas, -5, 40, XRect(3, 3, 30, 60), nullptr);
    return 0;
}
