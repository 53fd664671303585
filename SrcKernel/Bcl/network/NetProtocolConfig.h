#pragma once
// Settings of the network code. The scrambling values are part of the protocol: a real
// game server must use exactly the same ones. The defaults are this project's own.
#include <array>
#include <cstdint>
#include <string>

struct NetProtocolConfig {
    // Client frame: the per-packet send key is sendKeyTable[counter % 1024] ^ sendKeyXor,
    // taken as four little-endian bytes; the counter starts at packetCounterStart.
    std::array<uint32_t, 1024> sendKeyTable;
    uint32_t sendKeyXor;
    int32_t packetCounterStart;
    uint8_t scrambleMask;
    // The fixed key of the receive direction (104 bytes).
    std::string recvKey;
    // A frame declaring a longer body closes the link; the body is never allocated.
    uint32_t maxBodyLength;
    // Work of one client Poll: at most this many received frames and about this many
    // milliseconds (0: no bound); what is left is handled by the next Poll, in order.
    uint32_t pollMaxFrames;
    uint32_t pollMaxMillis;
    // Bytes one client Poll takes from the wire (0: no bound): a long body comes over
    // several polls.
    uint32_t pollMaxBytes;
    // Bytes a client link may hold unsent; a Send past it closes the link.
    uint64_t maxSendQueueBytes;
    // A close asked for while frames wait to go out waits at most this long for them
    // (milliseconds); then the rest is dropped and the link closed.
    uint32_t closeFlushMillis;

    // Server-side framework: the cipher key (14 characters), the four answers of the
    // question-and-answer exchange, and the longest block a connection accepts.
    std::string serverCipherKey;
    std::array<uint32_t, 4> answerTable;
    uint32_t serverMaxBlockLength;
    // The local address acceptors listen on ("0.0.0.0": every interface).
    std::string serverBindAddress;

    // libcurl's verbose output (to stderr); off unless asked for.
    bool curlVerbose;
    // The certificate authorities that https downloads and requests trust (a PEM file);
    // empty: the system store. The peer and its host name are always verified.
    std::string caFile;
    // Every HTTP transfer (downloads, requests) ends with libcurl's time-out (28) when its
    // rate stays under stallFloorBytes a second for stallSeconds: no byte at all for that
    // long, or a trickle. There is no overall limit, so slow but moving transfers finish.
    // stallSeconds 0 turns the check off; a floor below 1 counts as 1.
    long stallSeconds;
    long stallFloorBytes;

    NetProtocolConfig();
};

// The settings in force. Set them before the first link or download starts.
const NetProtocolConfig& GetNetProtocolConfig();
void SetNetProtocolConfig(const NetProtocolConfig& config);
