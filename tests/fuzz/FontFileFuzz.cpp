// Font files from untrusted bytes, handed to the font loader as a patched font would
// be: texts measured and rendered into textures at a few sizes, then the face dropped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Engine/Texture.h"
#include "Engine/TtfText.h"
#include "GlFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlFuzzSetup gl;
    static const std::string path = "/tmp/brisk-fuzz-font-" + std::to_string(getpid()) + ".ttf";
    static const struct Remover {
        ~Remover() { std::remove(path.c_str()); }
    } remover;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    engine::AutoreleaseScope scope;
    const char* const texts[] = {"Ab", "To\xe4\xb8\xad", "\xf0\x9f\x98\x80 x"};
    for (float px : {1.0f, 12.0f, 37.5f}) {
        engine::TextLineHeight(path, px);
        for (const char* text : texts) {
            const std::string t(text);
            int widths[16];
            engine::MeasureTextPrefixWidths(t.c_str(), t.size(), path, px, widths);
            if (engine::MeasureTextWidth(t.c_str(), t.size(), path, px) != widths[t.size()]) __builtin_trap();
            engine::CreateTextTexture(t, path, px);
        }
    }
    engine::ReleaseFontFaces();  // the next input is another font under the same name
    return 0;
}
