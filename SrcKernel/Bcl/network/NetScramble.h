#pragma once
// Byte scrambling of client packet bodies. Both functions work in place; BaseXorSub
// undoes BaseXorAdd with the same key. The mask byte comes from the protocol settings.
#include <cstdint>

// Plain byte p at index i becomes p ^ k ^ s ^ (i & 0xFF) ^ mask, where k is the key byte
// at i modulo the key length and s the sum (mod 256) of the plain bytes before i.
void BaseXorAdd(unsigned char* data, int length, const char* key, int keyLength);
void BaseXorSub(unsigned char* data, int length, const char* key, int keyLength);

// The 4-byte send key of the packet with this counter value (little-endian bytes of
// table[counter mod 1024] ^ the fixed constant).
void MakeSendKey(int32_t counter, char key[4]);
