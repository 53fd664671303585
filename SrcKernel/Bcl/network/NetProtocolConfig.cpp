/*
 * Keeps one settings object for the whole process, filled with defaults by the constructor and
 * replaced as a whole by the setter. Readers get a reference to that object without a lock, so a
 * replacement must not overlap with their use.
 */
#include "NetProtocolConfig.h"

namespace {

// The default send-key table: xorshift32 from a fixed seed, 1024 words in order.
std::array<uint32_t, 1024> DefaultSendKeyTable() {
    std::array<uint32_t, 1024> table{};
    // The seed must not be zero, since xorshift would then yield only zeros. Each entry is the
    // state after a step, so the seed itself isn't stored.
    uint32_t x = 0x2545F491u;
    for (auto& v : table) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = x;
    }
    return table;
}

// 104 bytes of text (plain ASCII, which reads the same in the GBK code page).
const char kDefaultRecvKey[] =
    "Brisk-client/recv:7Qe2Lw9Xz4Ny1Kp8Rv3Tb6Hm0Sd5Gf"
    "#Wanderers keep the lantern lit; roads remember, always.";

NetProtocolConfig& Current() {
    // Built on first use, so callers during static initialisation also find it filled.
    static NetProtocolConfig config;
    return config;
}

}  // namespace

NetProtocolConfig::NetProtocolConfig()
    : sendKeyTable(DefaultSendKeyTable()),
      sendKeyXor(0x5A17C3E9u),
      packetCounterStart(0x1F3),
      scrambleMask(0xA7),
      recvKey(kDefaultRecvKey, sizeof(kDefaultRecvKey) - 1),
      maxBodyLength(16u * 1024u * 1024u),
      pollMaxFrames(256),
      pollMaxMillis(8),
      pollMaxBytes(1u << 20),
      maxSendQueueBytes(64u * 1024u * 1024u),
      closeFlushMillis(5000),
      serverCipherKey("Brisk#Link@K14"),
      answerTable{{0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu}},
      serverMaxBlockLength(16u * 1024u * 1024u),
      serverBindAddress("0.0.0.0"),
      curlVerbose(false),
      stallSeconds(30),
      stallFloorBytes(1024) {
    // sizeof counts the closing zero byte, hence the - 1 here and in the recvKey length.
    static_assert(sizeof(kDefaultRecvKey) - 1 == 104, "the receive key holds 104 bytes");
}

const NetProtocolConfig& GetNetProtocolConfig() { return Current(); }

void SetNetProtocolConfig(const NetProtocolConfig& config) { Current() = config; }
