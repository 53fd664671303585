/*
 * Checks SimpleCryptor, and CryptSerivce on top of it, against a second derivation of the
 * substitution table. PeerEncipherTable rebuilds the table from the key, and the tests compare it
 * with the cryptor's, then check its shape, round trips, the mixing in of key bytes and the
 * refusal of bad keys. The default key is shared by the whole process, so the test that changes it
 * must set it back.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Crypt/CryptService.h"
#include "Crypt/SimpleCryptor.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "ReferenceTaus88.h"

namespace {

const std::string kBuiltInKey("\x5c\x13\x97\xd0\x42\x8e", 6);

std::vector<unsigned char> Table(const unsigned char* t) { return std::vector<unsigned char>(t, t + 256); }

// What a peer derives from a key, written out from the key schedule.
std::vector<unsigned char> PeerEncipherTable(const std::string& key) {
    // Bytes are added as unsigned values, so 0xFF counts as 255. The sum ignores byte order: 1,2
    // and 2,1 both give 3 and so the same table.
    uint32_t sum = 0;
    for (unsigned char c : key)
        sum += c;
    ReferenceTaus88 gen(sum);
    std::vector<unsigned char> e(256);
    std::iota(e.begin(), e.end(), 0);
    for (uint32_t i = 0; i < 254; ++i) {
        // j lies above i without exception: for i = 0 it falls in 1 to 255, for i = 253 it is 254
        // or 255. Never choosing i itself is what joins the whole table into a single cycle.
        const uint32_t j = i + 1 + gen.Next() % (255 - i);
        std::swap(e[i], e[j]);
    }
    // The last step has just one choice, so it swaps without drawing a number.
    std::swap(e[254], e[255]);
    return e;
}

std::vector<unsigned char> Sample(size_t n, unsigned seed) {
    std::vector<unsigned char> v(n);
    // Repeatable data: with seed 3 the first bytes are 51 and 182. The shifted term keeps the
    // pattern from simply repeating after 256 bytes.
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<unsigned char>((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
    return v;
}

// The 128-byte key has the greatest length that SetKey accepts, as 129 is refused below, and its
// byte sum is 32640.
const std::vector<std::string> kKeys = {kBuiltInKey, "k", std::string(128, '\xFF'), "a longer key text", std::string("\0\0", 2)};

TEST(Cipher, TablesMatchThePeerDerivation) {
    for (const std::string& key : kKeys) {
        SimpleCryptor c;
        ASSERT_TRUE(c.SetKey(key));
        EXPECT_EQ(Table(c.GetEncipherTable()), PeerEncipherTable(key)) << key.size();
    }
    SimpleCryptor byDefault;
    EXPECT_EQ(Table(byDefault.GetEncipherTable()), PeerEncipherTable(kBuiltInKey));
}

TEST(Cipher, TableIsOneCycleWithInverse) {
    for (const std::string& key : kKeys) {
        SimpleCryptor c;
        ASSERT_TRUE(c.SetKey(key));
        const unsigned char* e = c.GetEncipherTable();
        const unsigned char* d = c.GetDecipherTable();
        for (int i = 0; i < 256; ++i) {
            EXPECT_NE(e[i], i);
            EXPECT_EQ(d[e[i]], i);
        }
        int steps = 0;
        unsigned v = 0;
        // Follows the table from 0 until it returns there. The bound ends the walk at 257 steps
        // should it enter a loop without 0.
        do {
            v = e[v];
            ++steps;
        } while (v != 0 && steps <= 256);
        EXPECT_EQ(steps, 256);
    }
}

TEST(Cipher, RoundTripsAtEveryLength) {
    for (const std::string& key : kKeys) {
        SimpleCryptor c;
        ASSERT_TRUE(c.SetKey(key));
        // Lengths sit on and around the key lengths 6 and 128, where the key position wraps.
        for (size_t n : {0u, 1u, 5u, 6u, 7u, 127u, 128u, 129u, 1000u}) {
            const std::vector<unsigned char> plain = Sample(n, static_cast<unsigned>(key.size()));
            std::vector<unsigned char> buf = plain;
            c.Encrypt(buf.data(), static_cast<uint32_t>(buf.size()));
            // A very short buffer can encrypt to itself by chance, so the difference is checked
            // from 16 bytes on.
            if (n >= 16) {
                EXPECT_NE(buf, plain);
            }
            c.Decrypt(buf.data(), static_cast<uint32_t>(buf.size()));
            EXPECT_EQ(buf, plain) << "key " << key.size() << " length " << n;
        }
    }
}

TEST(Cipher, KeyBytesAreMixedIntoEveryByte) {
    SimpleCryptor a, b;
    ASSERT_TRUE(a.SetKey(std::string("\x01\x02", 2)));
    ASSERT_TRUE(b.SetKey(std::string("\x02\x01", 2)));  // same byte sum, same tables
    EXPECT_EQ(Table(a.GetEncipherTable()), Table(b.GetEncipherTable()));

    const std::vector<unsigned char> plain = Sample(32, 3);
    std::vector<unsigned char> x = plain, y = plain;
    a.Encrypt(x.data(), 32);
    b.Encrypt(y.data(), 32);
    EXPECT_NE(x, y);
    // Each output byte is e[key byte ^ plain byte], and the two-byte key is back at its first byte
    // for x[2].
    const unsigned char* e = a.GetEncipherTable();
    EXPECT_EQ(x[0], e[0x01 ^ plain[0]]);
    EXPECT_EQ(x[1], e[0x02 ^ plain[1]]);
    EXPECT_EQ(x[2], e[0x01 ^ plain[2]]);

    // The key position restarts with each call.
    std::vector<unsigned char> again = plain;
    a.Encrypt(again.data(), 32);
    EXPECT_EQ(again, x);
}

TEST(Cipher, BadKeyLengthsKeepThePreviousKey) {
    RecordingTrace trace;
    SimpleCryptor c;
    ASSERT_TRUE(c.SetKey("good"));
    const std::vector<unsigned char> before = Table(c.GetEncipherTable());
    // The table depends on the byte sum alone, so encrypted output is kept as well to show that
    // the key bytes survive a refusal.
    std::vector<unsigned char> reference = Sample(20, 1);
    c.Encrypt(reference.data(), 20);

    EXPECT_FALSE(c.SetKey(std::string()));
    EXPECT_FALSE(c.SetKey(std::string(129, 'x')));
    EXPECT_FALSE(c.SetKey(nullptr, 4));
    EXPECT_FALSE(c.SetKey(reinterpret_cast<const unsigned char*>("abc"), -1));
    // Each of the four refusals writes one error line, and the good key writes none.
    EXPECT_EQ(trace.Lines().size(), 4u);
    for (const auto& line : trace.Lines())
        EXPECT_EQ(line.first, TL_ERROR);

    EXPECT_EQ(Table(c.GetEncipherTable()), before);
    std::vector<unsigned char> now = Sample(20, 1);
    c.Encrypt(now.data(), 20);
    EXPECT_EQ(now, reference);
}

TEST(Cipher, DefaultKeyIsASetting) {
    EXPECT_EQ(SimpleCryptor::GetDefaultKey(), kBuiltInKey);
    ASSERT_TRUE(SimpleCryptor::SetDefaultKey("other"));
    SimpleCryptor c;
    EXPECT_EQ(Table(c.GetEncipherTable()), PeerEncipherTable("other"));
    EXPECT_FALSE(SimpleCryptor::SetDefaultKey(""));
    EXPECT_EQ(SimpleCryptor::GetDefaultKey(), "other");
    // Other tests build cryptors without a key and expect this default.
    ASSERT_TRUE(SimpleCryptor::SetDefaultKey(kBuiltInKey));
}

TEST(Cipher, ServiceSetsTheKeyOnEachCall) {
    CryptSerivce service;
    const std::vector<unsigned char> plain = Sample(50, 9);
    std::vector<unsigned char> buf = plain;
    service.Encrpyt(buf.data(), 50, "session-key");

    SimpleCryptor peer;
    ASSERT_TRUE(peer.SetKey("session-key"));
    std::vector<unsigned char> expected = plain;
    peer.Encrypt(expected.data(), 50);
    EXPECT_EQ(buf, expected);

    service.Decrpyt(buf.data(), 50, "session-key");
    EXPECT_EQ(buf, plain);
}

}  // namespace
