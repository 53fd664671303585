#pragma once
// Byte scrambling of client packet bodies. Both functions work in place; BaseXorSub
// undoes BaseXorAdd with the same key. The mask byte comes from the protocol settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Plain byte p at index i becomes p ^ k ^ s ^ (i & 0xFF) ^ mask, where k is the key byte
// at i modulo the key length and s the sum (mod 256) of the plain bytes before i.
void BaseXorAdd(unsigned char* data, int length, const char* key, int keyLength);
void BaseXorSub(unsigned char* data, int length, const char* key, int keyLength);

// Undoes BaseXorAdd over a body that arrives in pieces: each Feed takes the next piece,
// in order, and gives the same bytes as one BaseXorSub over the whole body.
class XorSubStream {
public:
    XorSubStream(const char* key, int keyLength);
    void Feed(unsigned char* data, size_t length);

private:
    std::vector<unsigned char> m_pad;  // one period; empty: the plain loop over m_key
    std::string m_key;
    size_t m_offset = 0;              // body bytes fed so far
    unsigned char m_sum = 0;          // the sum of the plain bytes fed
    unsigned char m_last[8] = {};     // the pad-free bytes of the last eight fed (zeros at the start)
};

// The 4-byte send key of the packet with this counter value (little-endian bytes of
// table[counter mod 1024] ^ the fixed constant).
void MakeSendKey(int32_t counter, char key[4]);
