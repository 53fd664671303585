#include "NetScramble.h"

#include "NetProtocolConfig.h"

namespace {

// An empty key scrambles with zero key bytes instead of dividing by zero.
const char kNoKey[1] = {0};

// One pass of either direction; the running sum always takes the plain byte.
template <bool Scramble>
void XorPass(unsigned char* data, int length, const char* key, int keyLength) {
    if (keyLength <= 0) {
        key = kNoKey;
        keyLength = 1;
    }
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    unsigned char sum = 0;
    for (int i = 0, k = 0; i < length; ++i) {
        const unsigned char in = data[i];
        const unsigned char out =
            static_cast<unsigned char>(in ^ static_cast<unsigned char>(key[k]) ^ sum ^ (i & 0xFF) ^ mask);
        data[i] = out;
        sum = static_cast<unsigned char>(sum + (Scramble ? in : out));
        if (++k == keyLength) k = 0;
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
