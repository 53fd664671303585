#pragma once
// Keyed byte-substitution cipher. Both ends derive the same tables from the same key.
#include <cstdint>
#include <string>

class SimpleCryptor {
public:
    enum { MAX_KEY_LENGTH = 128 };

    // Installs the default key (see SetDefaultKey).
    SimpleCryptor();

    // Installs a key of 1 to 128 bytes and rebuilds both tables; any other length keeps
    // the previous key, traces and gives false.
    bool SetKey(const unsigned char* key, int32_t length);
    bool SetKey(const std::string& key);

    void Encrypt(unsigned char* data, uint32_t length) const;
    void Decrypt(unsigned char* data, uint32_t length) const;

    const unsigned char* GetEncipherTable() const { return m_encipher; }
    const unsigned char* GetDecipherTable() const { return m_decipher; }

    // The key that new cryptors start with; by default the bytes 5c 13 97 d0 42 8e.
    // Keys of 1 to 128 bytes only; anything else keeps the current default and gives false.
    static bool SetDefaultKey(const std::string& key);
    static std::string GetDefaultKey();

private:
    unsigned char m_encipher[256];
    unsigned char m_decipher[256];
    unsigned char m_key[MAX_KEY_LENGTH];
    int32_t m_keyLength;
};
