/*
 * Checks the MD5 and SHA-1 code against published answers, against each other's interfaces and
 * over files. Md5Hex runs the MD5 class directly, while Sha1Hex goes through CryptSerivce, so in
 * comparisons the first acts as reference and the second as the code under test. hex_digest gives
 * lower case and TMD5 text upper case, which is why the tests convert before comparing. The file
 * tests each set the process-wide writable path to a directory of their own before reading.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Crypt/CryptService.h"
#include "Crypt/MD5.h"
#include "Crypt/SHA1.h"
#include "Engine/FileUtils.h"
#include "StringUtil.h"

namespace {

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string Md5Hex(const std::string& s) {
    MD5 md5;
    md5.update(Bytes(s), static_cast<unsigned int>(s.size()));
    // The digest exists only after finalize; before that hex_digest returns an empty string.
    md5.finalize();
    return md5.hex_digest();
}

std::string Sha1Hex(const std::string& s) {
    CryptSerivce service;
    const TSHA1 d = service.CalculateSHA1(Bytes(s), static_cast<int>(s.size()));
    std::string hex = StringUtil::ToHexString(d.data, sizeof(d.data));
    // Lowered to match the spelling of the expected values.
    StringUtil::toLowerCase(hex);
    return hex;
}

TEST(Digest, Md5KnownAnswers) {
    struct Case {
        std::string text;
        const char* md5;
    };
    // Padding takes one byte plus an eight-byte length. The 62 letters and digits therefore need a
    // second block, since 62 + 9 = 71 exceeds 64, and the 80 digits fill more than one block by
    // themselves.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    CryptSerivce service;
    for (const Case& c : cases) {
        EXPECT_EQ(Md5Hex(c.text), c.md5) << c.text;
        std::string upper = c.md5;
        StringUtil::toUpperCase(upper);
        EXPECT_EQ(service.CalculateMD5(Bytes(c.text), static_cast<int>(c.text.size())).toString(), upper);
    }
}

TEST(Digest, Sha1KnownAnswers) {
    struct Case {
        std::string text;
        const char* sha1;
    };
    // The third text has 56 bytes and just misses fitting one block with its padding, as 56 + 9 =
    // 65. A million bytes are exactly 15625 blocks, so there the padding needs a block of its own.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // The message is cut to 60 characters so that a failure on the long input stays readable.
    for (const Case& c : cases)
        EXPECT_EQ(Sha1Hex(c.text), c.sha1) << c.text.substr(0, 60);
}

// Feeding in pieces across the 64-byte block edges gives the one-shot digest.
TEST(Digest, PiecewiseInputMatchesOneShot) {
    std::string text;
    // The pattern repeats after 61 bytes, which does not divide 64, so neighbouring blocks differ
    // and a mix-up of blocks would change the digest.
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 61);
    // 55 is the longest input that fits one block with padding, as 55 + 9 = 64, and 119 the
    // longest for two. Their neighbours 56 and 120 spill over.
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
        const std::string part = text.substr(0, len);
        for (size_t cut : {size_t(1), size_t(7), size_t(63), size_t(64), len / 2}) {
            // Cuts of 63 and 64 do not fit the shortest inputs, and len - cut would wrap around.
            if (cut > len)
                continue;
            MD5 md5;
            md5.update(Bytes(part), static_cast<unsigned int>(cut));
            md5.update(Bytes(part) + cut, static_cast<unsigned int>(len - cut));
            md5.finalize();
            EXPECT_EQ(md5.hex_digest(), Md5Hex(part)) << len << '/' << cut;

            // The library's stream, given the same pieces, names the same digest.
            MD5Stream stream;
            stream.Add(Bytes(part), cut);
            stream.Add(Bytes(part) + cut, len - cut);
            TMD5 streamed;
            ASSERT_TRUE(stream.Finish(streamed));
            std::string upper = Md5Hex(part);
            StringUtil::toUpperCase(upper);
            EXPECT_EQ(streamed.toString(), upper) << len << '/' << cut;

            SHA1 sha;
            // The first piece goes in as a block and the rest byte by byte, so both ways of
            // feeding share one running state.
            sha.Input(part.data(), static_cast<unsigned int>(cut));
            for (size_t i = cut; i < len; ++i)
                sha << part[i];
            unsigned char d[20];
            ASSERT_TRUE(sha.Result(d));
            std::string hex = StringUtil::ToHexString(d, 20);
            StringUtil::toLowerCase(hex);
            EXPECT_EQ(hex, Sha1Hex(part)) << len << '/' << cut;
        }
    }
    // Finishing a stream that was given nothing yields the digest of empty input, not a failure.
    MD5Stream nothing;
    TMD5 empty;
    ASSERT_TRUE(nothing.Finish(empty));
    EXPECT_EQ(empty.toString(), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Digest, ContextStates) {
    MD5 md5;
    // Without finalize there is no digest: the raw form is null and the hex form empty. init
    // returns the object to that state.
    EXPECT_EQ(md5.raw_digest(), nullptr);
    EXPECT_EQ(md5.hex_digest(), "");
    md5.finalize();
    ASSERT_NE(md5.raw_digest(), nullptr);
    EXPECT_EQ(md5.hex_digest(), "d41d8cd98f00b204e9800998ecf8427e");
    TMD5 empty;
    empty.FromData(md5.raw_digest());
    EXPECT_EQ(empty.toString(), "D41D8CD98F00B204E9800998ECF8427E");
    md5.init();
    EXPECT_EQ(md5.raw_digest(), nullptr);

    SHA1 sha;
    sha << "abc";
    unsigned char first[20], again[20];
    ASSERT_TRUE(sha.Result(first));
    // Asking twice must not pad the message a second time.
    ASSERT_TRUE(sha.Result(again));  // the same digest again
    // The length of 20 is given explicitly, since a digest may contain zero bytes that would end a
    // C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 20), std::string(reinterpret_cast<char*>(again), 20));
    sha << 'x';  // input after the result corrupts the context
    EXPECT_FALSE(sha.Result(again));
    // Reset is what clears the corrupt state; afterwards the context gives the first digest again.
    sha.Reset();
    sha << "abc";
    ASSERT_TRUE(sha.Result(again));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 20), std::string(reinterpret_cast<char*>(again), 20));
}

TEST(Digest, Md5OfFiles) {
    const char* tmp = std::getenv("BRISK_TEST_TMP");
    // The process id keeps test processes that run side by side out of each other's directory.
    const std::string writable = std::string(tmp ? tmp : "/tmp") + "/crypt-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(writable + "Patch");
    engine::FileUtils::getInstance()->setWritablePath(writable);

    std::string content;
    for (int i = 0; i < 2600; ++i)  // several 1024-byte chunks and a partial one
        content += static_cast<char>(i * 7);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the digest reads it.
    std::ofstream(writable + "Patch/input.bin", std::ios::binary) << content;

    CryptSerivce service;
    EXPECT_EQ(service.CalculateMD5FromFile("Patch/input.bin"),
              service.CalculateMD5(Bytes(content), static_cast<int>(content.size())));
    // A file that cannot be found gives 32 zeros, so a caller has to treat that value as a
    // failure.
    EXPECT_EQ(service.CalculateMD5FromFile("Patch/missing.bin").toString(), std::string(32, '0'));
    std::filesystem::remove_all(writable);
}

// Inputs from 4 KB on go to OpenSSL: at the threshold, across it and over several file
// chunks the digests equal those of our own MD5 and SHA-1.
TEST(Digest, LargeInputsMatchOwnDigests) {
    const char* tmp = std::getenv("BRISK_TEST_TMP");
    const std::string writable = std::string(tmp ? tmp : "/tmp") + "/crypt-large-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(writable + "Patch");
    engine::FileUtils::getInstance()->setWritablePath(writable);
    CryptSerivce service;
    std::string content;
    // The shifted term changes the pattern every 512 bytes, so a chunk that was dropped or read
    // twice would show in the digest.
    for (size_t i = 0; i < 600 * 1024 + 17; ++i) content += static_cast<char>((i * 131) ^ (i >> 9));
    // 4095 stays below the threshold and 4096 reaches it. 262144 is 256 KB exactly, and the full
    // 614417 bytes end in a partial chunk.
    for (size_t len : {size_t(4095), size_t(4096), size_t(4097), size_t(262144), content.size()}) {
        const std::string part = content.substr(0, len);
        std::string upper = Md5Hex(part);
        StringUtil::toUpperCase(upper);
        EXPECT_EQ(service.CalculateMD5(Bytes(part), static_cast<int>(len)).toString(), upper) << len;
        SHA1 sha;
        sha.Input(part.data(), static_cast<unsigned int>(len));
        unsigned char d[20];
        ASSERT_TRUE(sha.Result(d));
        std::string own = StringUtil::ToHexString(d, 20);
        StringUtil::toLowerCase(own);
        // Sha1Hex calls the service here, while own comes from the SHA1 class fed directly.
        EXPECT_EQ(Sha1Hex(part), own) << len;
        std::ofstream(writable + "Patch/large.bin", std::ios::binary | std::ios::trunc) << part;
        EXPECT_EQ(service.CalculateMD5FromFile("Patch/large.bin").toString(), upper) << len;
    }
    std::filesystem::remove_all(writable);
}

}  // namespace
