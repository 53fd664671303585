#include "Crypt/CryptService.h"

#include <cstdio>

#include "FileSystem/XFS.h"

TMD5 CryptSerivce::CalculateMD5(const unsigned char* data, int length) {
    MD5 md5;
    if (length > 0)
        md5.update(data, static_cast<unsigned int>(length));
    md5.finalize();
    TMD5 result;
    result.FromData(md5.raw_digest());
    return result;
}

TMD5 CryptSerivce::CalculateMD5FromFile(const char* path) {
    TMD5 result;
    FILE* file = path ? XFS::OpenFileX(path, "rb", false) : nullptr;
    if (!file)
        return result;
    MD5 md5;
    unsigned char chunk[1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        md5.update(chunk, static_cast<unsigned int>(n));
    md5.finalize();
    std::fclose(file);
    result.FromData(md5.raw_digest());
    return result;
}

TSHA1 CryptSerivce::CalculateSHA1(const unsigned char* data, int length) {
    SHA1 sha;
    if (length > 0)
        sha.Input(data, static_cast<unsigned int>(length));
    unsigned char digest[20];
    TSHA1 result;
    if (sha.Result(digest))
        result.FromData(digest);
    return result;
}

void CryptSerivce::Encrpyt(unsigned char* data, int32_t length, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_cryptorLock);
    m_cryptor.SetKey(key);
    if (length > 0)
        m_cryptor.Encrypt(data, static_cast<uint32_t>(length));
}

void CryptSerivce::Decrpyt(unsigned char* data, int32_t length, const std::string& key) {
    std::lock_guard<std::mutex> lock(m_cryptorLock);
    m_cryptor.SetKey(key);
    if (length > 0)
        m_cryptor.Decrypt(data, static_cast<uint32_t>(length));
}
