#pragma once
// The hash and cipher service handed out by the service hub.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Crypt/MD5.h"
#include "Crypt/SHA1.h"
#include "Crypt/SimpleCryptor.h"

class ICryptService {
public:
    virtual TMD5 CalculateMD5(const unsigned char* data, int length) = 0;
    // All-zero digest when the file does not open.
    virtual TMD5 CalculateMD5FromFile(const char* path) = 0;
    virtual TSHA1 CalculateSHA1(const unsigned char* data, int length) = 0;
    // Set the cipher's key from the key text, then transform the bytes in place.
    virtual void Encrpyt(unsigned char* data, int32_t length, const std::string& key) = 0;
    virtual void Decrpyt(unsigned char* data, int32_t length, const std::string& key) = 0;

protected:
    ~ICryptService() = default;
};

// An MD5 over bytes given in pieces, by OpenSSL. Finish is true only when every step
// succeeded; the digest is then the one of the pieces joined.
class MD5Stream {
public:
    MD5Stream();
    ~MD5Stream();
    MD5Stream(const MD5Stream&) = delete;
    MD5Stream& operator=(const MD5Stream&) = delete;
    void Add(const unsigned char* data, size_t length);
    bool Finish(TMD5& out);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Safe from several threads: each digest uses its own context, the cipher is locked.
class CryptSerivce final : public ICryptService {
public:
    TMD5 CalculateMD5(const unsigned char* data, int length) override;
    TMD5 CalculateMD5FromFile(const char* path) override;
    TSHA1 CalculateSHA1(const unsigned char* data, int length) override;
    void Encrpyt(unsigned char* data, int32_t length, const std::string& key) override;
    void Decrpyt(unsigned char* data, int32_t length, const std::string& key) override;

private:
    std::mutex m_cryptorLock;
    SimpleCryptor m_cryptor;
};
