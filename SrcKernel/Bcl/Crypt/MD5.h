#pragma once
// MD5 digests (RFC 1321).
#include <cstdint>
#include <string>

// A 16-byte MD5 digest in output order.
struct TMD5 {
    TMD5();
    void FromData(const unsigned char* bytes);
    // 32 upper-case hex digits, high nibble first.
    std::string toString() const;
    bool operator==(const TMD5& o) const;
    bool operator!=(const TMD5& o) const { return !(*this == o); }

    unsigned char data[16];
};

class MD5 {
public:
    MD5();
    void init();
    void update(const unsigned char* input, unsigned int length);
    void finalize();
    // The 16 digest bytes once finalized, else null.
    const unsigned char* raw_digest() const;
    // 32 lower-case hex digits once finalized, else "".
    std::string hex_digest() const;

private:
    void transform(const unsigned char block[64]);
    static void encode(unsigned char* out, const uint32_t* in, unsigned int length);
    static void decode(uint32_t* out, const unsigned char* in, unsigned int length);
    static void memcpy(unsigned char* out, const unsigned char* in, unsigned int length);
    static void memset(unsigned char* out, unsigned char value, unsigned int length);

    uint32_t m_state[4];
    uint32_t m_count[2];  // message length in bits, low word first
    unsigned char m_buffer[64];
    unsigned char m_digest[16];
    bool m_finalized;
};
