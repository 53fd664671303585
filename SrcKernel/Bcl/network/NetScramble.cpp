#include "NetScramble.h"

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "NetProtocolConfig.h"

namespace {

// An empty key scrambles with zero key bytes instead of dividing by zero.
const char kNoKey[1] = {0};

// Pads longer than this are not built; such keys scramble with the plain loop.
const size_t kMaxPad = size_t(1) << 20;
const size_t kStackPad = 4096;

// pad[i] = key[i % keyLength] ^ (i & 0xFF) ^ mask: the data-independent part of each
// byte's mask. It repeats every lcm(keyLength, 256) bytes.
size_t PadPeriod(int keyLength) {
    const size_t k = static_cast<size_t>(keyLength);
    return k / std::gcd(k, size_t(256)) * 256;
}

void FillPad(unsigned char* pad, size_t n, const char* key, int keyLength, unsigned char mask) {
    if (keyLength == 4 && n <= 256) {
        // The send keys: the index-and-mask bytes with the key word over them, four at a time.
        thread_local unsigned char index[256];
        thread_local int indexMask = -1;
        if (indexMask != mask) {
            for (int i = 0; i < 256; ++i) index[i] = static_cast<unsigned char>(i ^ mask);
            indexMask = mask;
        }
        uint32_t k;
        std::memcpy(&k, key, 4);
        for (size_t i = 0; i < n; i += 4) {
            uint32_t w;
            std::memcpy(&w, index + i, 4);
            w ^= k;
            std::memcpy(pad + i, &w, 4);
        }
        return;
    }
    for (size_t i = 0, k = 0; i < n; ++i) {
        pad[i] = static_cast<unsigned char>(static_cast<unsigned char>(key[k]) ^ (i & 0xFF) ^ mask);
        if (++k == static_cast<size_t>(keyLength)) k = 0;
    }
}

// The last long key's whole pad (the receive key is the same for every packet).
struct PadCache {
    std::string key;
    unsigned char mask = 0;
    std::vector<unsigned char> pad;
};

const unsigned char* CachedPad(const char* key, int keyLength, unsigned char mask, size_t period) {
    thread_local PadCache cache;
    if (cache.mask != mask || cache.key.size() != size_t(keyLength) ||
        std::memcmp(cache.key.data(), key, size_t(keyLength)) != 0 || cache.pad.size() != period) {
        cache.key.assign(key, size_t(keyLength));
        cache.mask = mask;
        cache.pad.resize(period);
        FillPad(cache.pad.data(), period, key, keyLength, mask);
    }
    return cache.pad.data();
}

// One pass of either direction; the running sum always takes the plain byte.
template <bool Scramble>
void PadPass(unsigned char* data, size_t length, const unsigned char* pad, size_t period) {
    unsigned char sum = 0;
    for (size_t start = 0; start < length; start += period) {
        const size_t n = length - start < period ? length - start : period;
        unsigned char* d = data + start;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char in = d[i];
            const unsigned char out = static_cast<unsigned char>(in ^ pad[i] ^ sum);
            d[i] = out;
            sum = static_cast<unsigned char>(sum + (Scramble ? in : out));
        }
    }
}

template <bool Scramble>
void XorPass(unsigned char* data, int length, const char* key, int keyLength) {
    if (length <= 0) return;
    if (keyLength <= 0) {
        key = kNoKey;
        keyLength = 1;
    }
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    const size_t len = static_cast<size_t>(length);
    const size_t period = PadPeriod(keyLength);
    if (period <= kStackPad && (len <= period || keyLength <= 16)) {
        unsigned char pad[kStackPad];
        const size_t n = len < period ? len : period;
        FillPad(pad, n, key, keyLength, mask);
        PadPass<Scramble>(data, len, pad, period);
    } else if (period <= kMaxPad) {
        PadPass<Scramble>(data, len, CachedPad(key, keyLength, mask, period), period);
    } else {
        unsigned char sum = 0;
        for (size_t i = 0, k = 0; i < len; ++i) {
            const unsigned char in = data[i];
            const unsigned char out =
                static_cast<unsigned char>(in ^ static_cast<unsigned char>(key[k]) ^ sum ^ (i & 0xFF) ^ mask);
            data[i] = out;
            sum = static_cast<unsigned char>(sum + (Scramble ? in : out));
            if (++k == static_cast<size_t>(keyLength)) k = 0;
        }
    }
}

}  // namespace

void BaseXorAdd(unsigned char* data, int length, const char* key, int keyLength) {
    XorPass<true>(data, length, key, keyLength);
}

void BaseXorSub(unsigned char* data, int length, const char* key, int keyLength) {
    XorPass<false>(data, length, key, keyLength);
}

void MakeSendKey(int32_t counter, char key[4]) {
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    const uint32_t word = cfg.sendKeyTable[static_cast<uint32_t>(counter) % 1024u] ^ cfg.sendKeyXor;
    for (int b = 0; b < 4; ++b) key[b] = static_cast<char>((word >> (8 * b)) & 0xFF);
}
