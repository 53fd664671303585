#pragma once
// One-call LZMA compression and decompression over the LZMA SDK, with the 5-byte
// properties kept apart from the raw stream. Codes are the SDK's (0 is success).
#include <cstddef>

namespace lzma_call {

constexpr size_t kPropsSize = 5;

// Compresses src into dst (capacity *dstLen in, stream bytes out) and writes the
// properties into props (capacity *propsSize in, 5 out). Negative or zero tuning
// values let the SDK choose its defaults.
int Compress(unsigned char* dst, size_t* dstLen, const unsigned char* src, size_t srcLen,
             unsigned char* props, size_t* propsSize, int level, unsigned dictSize, int lc,
             int lp, int pb, int fb, int numThreads);

// Decodes the raw stream src (*srcLen in, bytes consumed out) into dst (capacity
// *dstLen in, bytes produced out) with the given properties. Stops when dst is full.
int Uncompress(unsigned char* dst, size_t* dstLen, const unsigned char* src, size_t* srcLen,
               const unsigned char* props, size_t propsSize);

}  // namespace lzma_call
