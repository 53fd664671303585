/*
 * Wraps the SDK's encoder and decoder in two calls that share no state: each builds its
 * malloc-based allocator on the stack.
 */
#include "LzmaOneCall.h"

#include <cstdlib>

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

namespace lzma_call {
namespace {

void* SzAlloc(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
void SzFree(void*, void* address) { std::free(address); }

}  // namespace

int Compress(unsigned char* dst, size_t* dstLen, const unsigned char* src, size_t srcLen,
             unsigned char* props, size_t* propsSize, int level, unsigned dictSize, int lc,
             int lp, int pb, int fb, int numThreads) {
    ISzAlloc alloc = {SzAlloc, SzFree};
    CLzmaEncProps encProps;
    // Has to come before the assignments, since it fills every field with its default and would
    // wipe the caller's tuning.
    LzmaEncProps_Init(&encProps);
    encProps.level = level;
    encProps.dictSize = dictSize;
    encProps.lc = lc;
    encProps.lp = lp;
    encProps.pb = pb;
    encProps.fb = fb;
    encProps.numThreads = numThreads;
    // The 0 asks for no end mark, so whoever decodes must know the unpacked size.
    return LzmaEncode(dst, dstLen, src, srcLen, &encProps, props, propsSize, 0, nullptr, &alloc,
                      &alloc);
}

int Uncompress(unsigned char* dst, size_t* dstLen, const unsigned char* src, size_t* srcLen,
               const unsigned char* props, size_t propsSize) {
    ISzAlloc alloc = {SzAlloc, SzFree};
    ELzmaStatus status;
    // The status stays here; callers judge completeness by *dstLen.
    return LzmaDecode(dst, dstLen, src, srcLen, props, static_cast<unsigned>(propsSize),
                      LZMA_FINISH_ANY, &status, &alloc);
}

}  // namespace lzma_call
