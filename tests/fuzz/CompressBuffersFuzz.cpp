// Any bytes through the zlib and LZMA buffer helpers: decoding stays inside the output
// capacity, and what is compressed decodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileSystem/LzmaOneCall.h"
#include "FileSystem/XZip.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int mode = data[0] % 4;
    // The output capacity: up to 1 MiB, from the second and third bytes.
    const int32_t capacity = int32_t((uint32_t(data[1]) << 12 | uint32_t(data[2]) << 4) & 0xFFFFF);
    const char* in = reinterpret_cast<const char*>(data + 3);
    const int32_t inLen = int32_t(size - 3);
    // A guard byte past the capacity catches a write beyond it.
    std::vector<char> out(size_t(capacity) + 1, '\x5a');
    int32_t outLen = capacity;
    switch (mode) {
        case 0:
            if (XZip::Decompress(in, inLen, out.data(), outLen)) CHECK(outLen >= 0 && outLen <= capacity);
            break;
        case 1:
            if (XZip::SZDecompress(in, inLen, out.data(), outLen)) CHECK(outLen >= 0 && outLen <= capacity);
            break;
        case 2: {
            if (inLen < int32_t(lzma_call::kPropsSize)) return 0;
            size_t dstLen = size_t(capacity);
            size_t srcLen = size_t(inLen) - lzma_call::kPropsSize;
            lzma_call::Uncompress(reinterpret_cast<unsigned char*>(out.data()), &dstLen,
                                  reinterpret_cast<const unsigned char*>(in) + lzma_call::kPropsSize, &srcLen,
                                  reinterpret_cast<const unsigned char*>(in), lzma_call::kPropsSize);
            CHECK(dstLen <= size_t(capacity));
            CHECK(srcLen <= size_t(inLen) - lzma_call::kPropsSize);
            break;
        }
        case 3: {
            // Round trips through both codecs, each at a mode the input picks.
            const enXZipMode zmode = (data[1] & 1) ? XZIP_MODE_DEFAULT : XZIP_MODE_STORE;
            const int32_t bound = XZip::GetCompressedDataUpperBound(in, inLen, zmode);
            CHECK(bound >= inLen);
            std::vector<char> packed(size_t(bound) + 64);
            int32_t packedLen = int32_t(packed.size());
            CHECK(XZip::Compress(in, inLen, packed.data(), packedLen, zmode));
            std::vector<char> back(size_t(inLen) + 1);
            int32_t backLen = inLen;
            CHECK(XZip::Decompress(packed.data(), packedLen, back.data(), backLen));
            CHECK(backLen == inLen && std::memcmp(back.data(), in, size_t(inLen)) == 0);
            // LZMA with a small dictionary (its defaults take hundreds of MiB per call),
            // properties in front as the buffer helper reads them.
            std::vector<char> lz(size_t(inLen) * 2 + 1024);
            size_t props = lzma_call::kPropsSize;
            size_t streamLen = lz.size() - props;
            unsigned char* l = reinterpret_cast<unsigned char*>(lz.data());
            if (lzma_call::Compress(l + props, &streamLen, reinterpret_cast<const unsigned char*>(in), size_t(inLen), l,
                                    &props, 1, 1u << 16, -1, -1, -1, -1, 1) == 0 &&
                inLen > 0) {
                backLen = inLen;
                CHECK(XZip::SZDecompress(lz.data(), int32_t(props + streamLen), back.data(), backLen));
                CHECK(backLen == inLen && std::memcmp(back.data(), in, size_t(inLen)) == 0);
            }
            return 0;
        }
    }
    CHECK(out[size_t(capacity)] == '\x5a');
    return 0;
}
