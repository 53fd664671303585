/*
 * Computes SHA-1 piece by piece: bytes gather in a 64-byte block, each full block is folded into
 * the five words of H, and the first Result call pads and closes the message. The Input overloads
 * and stream operators all end in the byte loop of the first Input. Once Result has set Computed,
 * further bytes mark the context Corrupted, and only Reset makes it usable again.
 */
#include "Crypt/SHA1.h"

#include <cstring>

static_assert(sizeof(TSHA1) == 20, "TSHA1 is the bare digest");

TSHA1::TSHA1() { std::memset(data, 0, sizeof(data)); }

void TSHA1::FromData(const unsigned char* bytes) { std::memcpy(data, bytes, sizeof(data)); }

bool TSHA1::operator==(const TSHA1& o) const { return std::memcmp(data, o.data, sizeof(data)) == 0; }

SHA1::SHA1() { Reset(); }

void SHA1::Reset() {
    Length_Low = 0;
    Length_High = 0;
    // The block itself needs no clearing, because input or padding overwrites all 64 bytes before
    // they are hashed.
    Message_Block_Index = 0;
    H[0] = 0x67452301;
    H[1] = 0xEFCDAB89;
    H[2] = 0x98BADCFE;
    H[3] = 0x10325476;
    H[4] = 0xC3D2E1F0;
    Computed = false;
    Corrupted = false;
}

void SHA1::Input(const unsigned char* bytes, unsigned int length) {
    // Tested before the flags, so an empty input does no harm even after Result or with a null
    // pointer.
    if (!length)
        return;
    if (Computed || Corrupted || !bytes) {
        Corrupted = true;
        return;
    }
    while (length-- && !Corrupted) {
        Message_Block[Message_Block_Index++] = *bytes++;
        // Counts bits, so the low word wraps to 0 after 2^29 bytes and carries into the high word.
        Length_Low += 8;
        if (Length_Low == 0) {
            ++Length_High;
            if (Length_High == 0)
                Corrupted = true;  // more than 2^64 bits
        }
        if (Message_Block_Index == 64)
            ProcessMessageBlock();
    }
}

void SHA1::Input(const char* bytes, unsigned int length) {
    Input(reinterpret_cast<const unsigned char*>(bytes), length);
}

void SHA1::Input(unsigned char byte) { Input(&byte, 1); }

void SHA1::Input(char byte) { Input(reinterpret_cast<const unsigned char*>(&byte), 1); }

bool SHA1::Result(unsigned char* out) {
    if (Corrupted)
        return false;
    // Padding alters H, so it may run only once; later calls write the same digest again.
    if (!Computed) {
        PadMessage();
        Computed = true;
    }
    for (int i = 0; i < 5; ++i) {
        // Shifts put the high byte first on any host: 0x67452301 is written as 67 45 23 01.
        out[i * 4] = static_cast<unsigned char>(H[i] >> 24);
        out[i * 4 + 1] = static_cast<unsigned char>(H[i] >> 16);
        out[i * 4 + 2] = static_cast<unsigned char>(H[i] >> 8);
        out[i * 4 + 3] = static_cast<unsigned char>(H[i]);
    }
    return true;
}

SHA1& SHA1::operator<<(const char* text) {
    // Stops at the first zero byte, so binary data needs Input with a length; null adds nothing.
    if (text)
        Input(text, static_cast<unsigned int>(std::strlen(text)));
    return *this;
}

SHA1& SHA1::operator<<(const unsigned char* text) {
    return *this << reinterpret_cast<const char*>(text);
}

SHA1& SHA1::operator<<(char byte) {
    Input(byte);
    return *this;
}

SHA1& SHA1::operator<<(unsigned char byte) {
    Input(byte);
    return *this;
}

void SHA1::ProcessMessageBlock() {
    static const uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t W[80];
    for (int t = 0; t < 16; ++t) {
        W[t] = (uint32_t(Message_Block[t * 4]) << 24) | (uint32_t(Message_Block[t * 4 + 1]) << 16) |
               (uint32_t(Message_Block[t * 4 + 2]) << 8) | uint32_t(Message_Block[t * 4 + 3]);
    }
    // Each word needs those 3, 8, 14 and 16 places before it, so the loop must run upward.
    for (int t = 16; t < 80; ++t)
        W[t] = CircularShift(1, W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16]);

    uint32_t A = H[0], B = H[1], C = H[2], D = H[3], E = H[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20)
            f = (B & C) | (~B & D);
        else if (t < 40)
            f = B ^ C ^ D;
        else if (t < 60)
            f = (B & C) | (B & D) | (C & D);
        else
            f = B ^ C ^ D;
        // t / 20 follows the same four ranges as f: t = 45 takes the majority function and K[2].
        const uint32_t temp = CircularShift(5, A) + f + E + W[t] + K[t / 20];
        E = D;
        D = C;
        C = CircularShift(30, B);
        B = A;
        A = temp;
    }
    // Adding to the old state chains the blocks together; the sums are meant to wrap at 2^32.
    H[0] += A;
    H[1] += B;
    H[2] += C;
    H[3] += D;
    H[4] += E;
    Message_Block_Index = 0;
}

void SHA1::PadMessage() {
    // 0x80, zeros, then the 64-bit big-endian bit length in the last 8 bytes of a block.
    Message_Block[Message_Block_Index++] = 0x80;
    // The length needs bytes 56 to 63. A tail of 55 bytes plus 0x80 ends at index 56 and still
    // fits; with 56 bytes the index is 57, so this block is filled out and a second one carries
    // the length.
    if (Message_Block_Index > 56) {
        while (Message_Block_Index < 64)
            Message_Block[Message_Block_Index++] = 0;
        ProcessMessageBlock();
    }
    while (Message_Block_Index < 56)
        Message_Block[Message_Block_Index++] = 0;
    // A 3-byte message has 24 bits, so byte 63 becomes 0x18 and bytes 56 to 62 become 0.
    for (int i = 0; i < 4; ++i) {
        Message_Block[56 + i] = static_cast<unsigned char>(Length_High >> (24 - 8 * i));
        Message_Block[60 + i] = static_cast<unsigned char>(Length_Low >> (24 - 8 * i));
    }
    ProcessMessageBlock();
}

// bits must be 1 to 31, since a shift by 32 is undefined; the callers pass 1, 5 and 30.
uint32_t SHA1::CircularShift(int bits, uint32_t word) { return (word << bits) | (word >> (32 - bits)); }
