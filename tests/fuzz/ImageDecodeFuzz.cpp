// Image and PVR decoding of untrusted bytes: the first byte picks the decoder's format
// code, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "Engine/Image.h"
#include "Engine/PvrImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int format = data[0] % 10;
    engine::AutoreleaseScope scope;
    engine::Image* img = engine::Image::create();
    if (img->initWithData(data + 1, size - 1, format, 4, 4) &&
        img->dataSize() != size_t(img->width()) * size_t(img->height()) * 4)
        __builtin_trap();
    engine::PvrImage* pvr = engine::PvrImage::create();
    pvr->initWithData(data + 1, size - 1);
    return 0;
}
