/*
 * Seeds three state words from one value, and Next advances all three and returns their XOR,
 * giving the tests an expected sequence.
 */
#pragma once
#include <cstdint>

// taus88 written out from its definition, independent of the library's generator.
struct ReferenceTaus88 {
    uint32_t x[3];
    explicit ReferenceTaus88(uint32_t v) {
        const int k[3] = {31, 29, 28};
        for (int i = 0; i < 3; ++i) {
            x[i] = v;
            // Next masks off the low 32 - k bits, so a smaller word would stay 0 for good. Seed 0
            // therefore starts as 2, 8 and 16.
            if (x[i] < (1u << (32 - k[i])))
                x[i] += 1u << (32 - k[i]);
        }
    }
    uint32_t Next() {
        const int k[3] = {31, 29, 28}, q[3] = {13, 2, 3}, s[3] = {12, 4, 17};
        uint32_t out = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t b = ((x[i] << q[i]) ^ x[i]) >> (k[i] - s[i]);
            x[i] = ((x[i] & (0xFFFFFFFFu << (32 - k[i]))) << s[i]) ^ b;
            out ^= x[i];
        }
        return out;
    }
};
