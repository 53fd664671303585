/*
 * Replaces each byte through a 256-entry table built from a key, with a second table to undo it.
 * SetKey must have run with the same key on both sides; data is changed in place and keeps its
 * length.
 */
#pragma once
#if __has_include("Crypt/SimpleCryptor.h")
#include "Crypt/SimpleCryptor.h"
#else
#include <cstdint>
#include <string>
#include <utility>

// Minimal keyed byte substitution: a permutation of 0..255 shuffled from the key bytes.
class SimpleCryptor {
public:
    SimpleCryptor() { SetKey("SimpleCryptor"); }
    void SetKey(const std::string& key) {
        uint32_t seed = 0;
        for (unsigned char c : key) seed = seed * 31u + c;
        for (int i = 0; i < 256; ++i) m_enc[i] = static_cast<unsigned char>(i);
        for (int i = 255; i > 0; --i) {
            // The shuffle is repeatable because the seed comes from the key alone. For key "A" the
            // seed starts at 65, the first step gives 3009026534, and (seed >> 8) % 256 = 25, so
            // entries 255 and 25 change places.
            seed = seed * 1103515245u + 12345u;
            std::swap(m_enc[i], m_enc[(seed >> 8) % static_cast<uint32_t>(i + 1)]);
        }
        // Each value occurs once in m_enc, so this inverse fills every entry of m_dec.
        for (int i = 0; i < 256; ++i) m_dec[m_enc[i]] = static_cast<unsigned char>(i);
    }
    void Encrypt(unsigned char* data, unsigned long length) {
        for (unsigned long i = 0; i < length; ++i) data[i] = m_enc[data[i]];
    }
    void Decrypt(unsigned char* data, unsigned long length) {
        for (unsigned long i = 0; i < length; ++i) data[i] = m_dec[data[i]];
    }

private:
    unsigned char m_enc[256];
    unsigned char m_dec[256];
};
#endif
