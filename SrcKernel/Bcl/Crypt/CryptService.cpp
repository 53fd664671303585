#include "Crypt/CryptService.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>

#include "FileSystem/XFS.h"

namespace {

// Inputs from this size on are digested by OpenSSL; smaller ones by our own code.
constexpr size_t kLibraryDigestBytes = 4096;
// Bytes a file digest reads at a time.
constexpr size_t kFileChunk = 256 * 1024;

// One OpenSSL digest over a sequence of pieces; Finish is true only when every step
// succeeded and the digest has the expected size.
class LibraryDigest {
public:
    LibraryDigest(const EVP_MD* md, unsigned size) : m_ctx(EVP_MD_CTX_new()), m_size(size) {
        m_ok = m_ctx && md && EVP_DigestInit_ex(m_ctx.get(), md, nullptr) == 1;
    }
    void Add(const unsigned char* data, size_t length) {
        if (m_ok && length > 0) m_ok = EVP_DigestUpdate(m_ctx.get(), data, length) == 1;
    }
    bool Finish(unsigned char* out) {
        unsigned n = 0;
        return m_ok && EVP_DigestFinal_ex(m_ctx.get(), out, &n) == 1 && n == m_size;
    }

private:
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> m_ctx;
    unsigned m_size;
    bool m_ok = false;
};

// A large input's digest by OpenSSL into `result`; false for a small input or a library
// failure, which our own code then digests.
template <class Digest, unsigned Size>
bool LibraryDigestOf(const EVP_MD* md, const unsigned char* data, int length, Digest& result) {
    if (length <= 0 || size_t(length) < kLibraryDigestBytes) return false;
    LibraryDigest digest(md, Size);
    digest.Add(data, size_t(length));
    unsigned char out[Size];
    if (!digest.Finish(out)) return false;
    result.FromData(out);
    return true;
}

}  // namespace

TMD5 CryptSerivce::CalculateMD5(const unsigned char* data, int length) {
    TMD5 result;
    if (LibraryDigestOf<TMD5, 16>(EVP_md5(), data, length, result)) return result;
    MD5 md5;
    if (length > 0)
        md5.update(data, static_cast<unsigned int>(length));
    md5.finalize();
    result.FromData(md5.raw_digest());
    return result;
}

TMD5 CryptSerivce::CalculateMD5FromFile(const char* path) {
    TMD5 result;
    FILE* file = path ? XFS::OpenFileX(path, "rb", false) : nullptr;
    if (!file)
        return result;
    // OpenSSL's digest; our own over the file again only when the library fails.
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kFileChunk]);
    LibraryDigest digest(EVP_md5(), 16);
    size_t n;
    while ((n = std::fread(chunk.get(), 1, kFileChunk, file)) > 0) digest.Add(chunk.get(), n);
    unsigned char out[16];
    const bool read = !std::ferror(file);
    if (read && digest.Finish(out)) {
        std::fclose(file);
        result.FromData(out);
        return result;
    }
    MD5 md5;
    std::rewind(file);
    while ((n = std::fread(chunk.get(), 1, kFileChunk, file)) > 0)
        md5.update(chunk.get(), static_cast<unsigned int>(n));
    std::fclose(file);
    md5.finalize();
    result.FromData(md5.raw_digest());
    return result;
}

TSHA1 CryptSerivce::CalculateSHA1(const unsigned char* data, int length) {
    TSHA1 result;
    if (LibraryDigestOf<TSHA1, 20>(EVP_sha1(), data, length, result)) return result;
    SHA1 sha;
    if (length > 0)
        sha.Input(data, static_cast<unsigned int>(length));
    unsigned char digest[20];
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
