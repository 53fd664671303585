// The texture header readers over untrusted bytes: KTX, DDS levels and the ETC1 pair.
// Every level or part they place is touched end to end, so a placement outside the
// input shows up under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dds/XDDS.h"
#include "texture/Etc1Pair.h"
#include "texture/KtxFile.h"

namespace {

volatile uint8_t g_sink;

void Touch(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) g_sink = g_sink ^ b[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    // A copy of exactly the input size, so reading past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const int32_t size32 = int32_t(size);

    KtxInfo ktx;
    if (ParseKtx(bytes.data(), bytes.size(), &ktx) == KTX_SUCCESS)
        for (const KtxLevel& level : ktx.levels) Touch(level.data, level.size);

    XDDS dds;
    if (dds.ReadHeader(bytes.data(), size32) == XDDS::HR_OK) {
        std::vector<XDDS::Level> levels;
        if (dds.LayoutLevels(size32, &levels))
            for (const XDDS::Level& level : levels) Touch(bytes.data() + level.offset, size_t(level.size));
    }

    Etc1Pair pair;
    if (ParseEtc1Pair(bytes.data(), size32, &pair)) {
        Touch(pair.color.data, size_t(pair.color.size));
        Touch(pair.alpha.data, size_t(pair.alpha.size));
    }
    return 0;
}
