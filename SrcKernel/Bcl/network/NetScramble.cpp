#include "NetScramble.h"

#include "NetProtocolConfig.h"

namespace {

// An empty key scrambles with zero key bytes instead of dividing by zero.
const char kNoKey[1] = {0};

}  // namespace

void BaseXorAdd(unsigned char* data, int length, const char* key, int keyLength) {
    if (keyLength <= 0) {
        key = kNoKey;
        keyLength = 1;
    }
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    unsigned char sum = 0;
    for (int i = 0, k = 0; i < length; ++i) {
        const unsigned char plain = data[i];
        data[i] = static_cast<unsigned char>(plain ^ static_cast<unsigned char>(key[k]) ^ sum ^ (i & 0xFF) ^ mask);
        sum = static_cast<unsigned char>(sum + plain);
        if (++k == keyLength) k = 0;
    }
}

void BaseXorSub(unsigned char* data, int length, const char* key, int keyLength) {
    if (keyLength <= 0) {
        key = kNoKey;
        keyLength = 1;
    }
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    unsigned char sum = 0;
    for (int i = 0, k = 0; i < length; ++i) {
        const unsigned char plain =
            static_cast<unsigned char>(data[i] ^ mask ^ (i & 0xFF) ^ sum ^ static_cast<unsigned char>(key[k]));
        data[i] = plain;
        sum = static_cast<unsigned char>(sum + plain);
        if (++k == keyLength) k = 0;
    }
}

void MakeSendKey(int32_t counter, char key[4]) {
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    const uint32_t word = cfg.sendKeyTable[static_cast<uint32_t>(counter) % 1024u] ^ cfg.sendKeyXor;
    for (int b = 0; b < 4; ++b) key[b] = static_cast<char>((word >> (8 * b)) & 0xFF);
}
