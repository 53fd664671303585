/*
 * Transforms bytes in place: encryption XORs with the repeating key and then looks the result up
 * in a permutation of 0 to 255, and decryption undoes the two steps in reverse. SetKey builds both
 * tables from Random, so a change to the generator or its range mapping would make existing data
 * unreadable. The default key is shared by the process behind a mutex.
 */
#include "Crypt/SimpleCryptor.h"

#include <mutex>
#include <utility>

#include "Crypt/Random.h"
#include "ITrace.h"

namespace {

// Created on first use, like the key below, so cryptors built during static initialization find
// both ready.
std::mutex& DefaultKeyMutex() {
    static std::mutex m;
    return m;
}

std::string& DefaultKey() {
    static std::string key("\x5c\x13\x97\xd0\x42\x8e", 6);
    return key;
}

bool IsUsableLength(long long length) { return length >= 1 && length <= SimpleCryptor::MAX_KEY_LENGTH; }

void TraceBadKeyLength(const char* who, long long length) {
    if (g_pTrace)
        g_pTrace->TraceErrorLn("%s bad key length %d, key kept", who, length);
}

}  // namespace

// The default key has a usable length at all times, so this SetKey succeeds and leaves m_keyLength
// above 0.
SimpleCryptor::SimpleCryptor() : m_keyLength(0) { SetKey(GetDefaultKey()); }

bool SimpleCryptor::SetKey(const unsigned char* key, int32_t length) {
    if (!key || !IsUsableLength(length)) {
        TraceBadKeyLength("SimpleCryptor::SetKey", key ? length : 0);
        return false;
    }
    m_keyLength = length;
    // The byte sum is the seed: key 01 02 gives 3. At most 128 * 255 = 32640, it cannot overflow.
    uint32_t sum = 0;
    for (int32_t i = 0; i < m_keyLength; ++i) {
        m_key[i] = key[i];
        sum += key[i];
    }

    Random rnd(sum);
    for (int i = 0; i < 256; ++i)
        m_encipher[i] = m_decipher[i] = static_cast<unsigned char>(i);
    // Each entry is exchanged with a strictly later one: one cycle through all 256 values.
    for (uint32_t i = 0; i < 255; ++i) {
        const uint32_t j = rnd.GetRandomNumber(i + 1, 255);
        std::swap(m_encipher[i], m_encipher[j]);
    }
    // Inverts the permutation: if m_encipher[7] is 200, m_decipher[200] becomes 7.
    for (int j = 0; j < 256; ++j)
        m_decipher[m_encipher[j]] = static_cast<unsigned char>(j);
    return true;
}

bool SimpleCryptor::SetKey(const std::string& key) {
    // Checked before the cast, so a huge size cannot wrap into the valid range.
    if (!IsUsableLength(static_cast<long long>(key.size()))) {
        TraceBadKeyLength("SimpleCryptor::SetKey", static_cast<long long>(key.size()));
        return false;
    }
    return SetKey(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int32_t>(key.size()));
}

// The key position restarts at 0 on each call, so data encrypted in pieces must be decrypted in
// the same pieces unless they split at multiples of the key length.
void SimpleCryptor::Encrypt(unsigned char* data, uint32_t length) const {
    int32_t p = 0;
    for (uint32_t i = 0; i < length; ++i) {
        data[i] = m_encipher[m_key[p] ^ data[i]];
        if (++p == m_keyLength)
            p = 0;
    }
}

void SimpleCryptor::Decrypt(unsigned char* data, uint32_t length) const {
    int32_t p = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // With key byte 0x0F, 0x41 was enciphered as the entry for 0x4E; the lookup returns 0x4E
        // and the XOR restores 0x41.
        data[i] = m_decipher[data[i]] ^ m_key[p];
        if (++p == m_keyLength)
            p = 0;
    }
}

bool SimpleCryptor::SetDefaultKey(const std::string& key) {
    if (!IsUsableLength(static_cast<long long>(key.size()))) {
        TraceBadKeyLength("SimpleCryptor::SetDefaultKey", static_cast<long long>(key.size()));
        return false;
    }
    std::lock_guard<std::mutex> lock(DefaultKeyMutex());
    DefaultKey() = key;
    return true;
}

// Returns a copy taken under the lock, so a later SetDefaultKey cannot change it in the caller's
// hands.
std::string SimpleCryptor::GetDefaultKey() {
    std::lock_guard<std::mutex> lock(DefaultKeyMutex());
    return DefaultKey();
}
