#pragma once
// What every texture factory answers: the colour texture and, for ETC1 pictures with a
// separate alpha, the ETC1 alpha texture whose red channel is the picture's alpha. An
// empty colour texture means failure. Copies share the engine textures.
#include <cstdint>

#include "EngineObjectPtr.h"
#include "EngineTypes.h"

struct tagTexture2DGroup {
    EngineObjectPtr<EngineTexture> color;
    EngineObjectPtr<EngineTexture> alpha;  // empty unless ETC1 with a separate alpha

    bool IsValid() const { return !!color.Get(); }
};

// Pixel-format tags given to GL textures the factories wrap (the engine's own formats
// keep their engine values).
enum enTexturePixelTag {
    TPT_ETC1_WITH_ALPHA = 10,
    TPT_ETC1 = 11,
    TPT_KTX = 13,
    TPT_DDS = 14,
};

// The inner file type of an ".etf" container.
enum enInnerTextureFileType {
    ITFT_KTX = 1,
    ITFT_DDS = 2,
    ITFT_PVR = 4,
};

// GL format codes of texture data inside ".etf" files.
namespace texfmt {
const int32_t kDXT1_RGB = 0x83F0;
const int32_t kDXT1_RGBA = 0x83F1;
const int32_t kDXT3 = 0x83F2;
const int32_t kDXT5 = 0x83F3;
const int32_t kATC_RGBA_Interpolated = 0x87EE;
const int32_t kATC_RGB = 0x8C92;
const int32_t kATC_RGBA_Explicit = 0x8C93;
const int32_t kPVRTC_4BPP_RGBA = 0x8C02;
const int32_t kPVRTC_2BPP_RGBA = 0x8C03;
const int32_t kETC1_RGB = 0x8D64;
// The client's own code for ETC1 colour with an ETC1 alpha texture (0x8D64 * 16 + 1);
// never passed to GL.
const int32_t kETC1_WithAlpha = 0x8D641;
}  // namespace texfmt
