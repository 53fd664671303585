#pragma once
// SHA-1 digests (FIPS 180-1).
#include <cstdint>

// A 20-byte SHA-1 digest in output order.
struct TSHA1 {
    TSHA1();
    void FromData(const unsigned char* bytes);
    bool operator==(const TSHA1& o) const;
    bool operator!=(const TSHA1& o) const { return !(*this == o); }

    unsigned char data[20];
};

class SHA1 {
public:
    SHA1();
    void Reset();
    // Input after Result, or past 2^64 bits, corrupts the context; a corrupted context ignores input.
    void Input(const unsigned char* bytes, unsigned int length);
    void Input(const char* bytes, unsigned int length);
    void Input(unsigned char byte);
    void Input(char byte);
    // False for a corrupted context; otherwise writes the 20 digest bytes.
    bool Result(unsigned char* out);

    SHA1& operator<<(const char* text);
    SHA1& operator<<(const unsigned char* text);
    SHA1& operator<<(char byte);
    SHA1& operator<<(unsigned char byte);

private:
    void ProcessMessageBlock();
    void PadMessage();
    static uint32_t CircularShift(int bits, uint32_t word);

    uint32_t H[5];
    uint32_t Length_Low;   // message length in bits
    uint32_t Length_High;
    unsigned char Message_Block[64];
    int Message_Block_Index;
    bool Computed;
    bool Corrupted;
};
