#pragma once
// 64-bit unique ids: two configured numbers, a sequence counter and a seconds count.
#include <cstdint>
#include <ctime>

struct UID {
    uint32_t low = 0;
    uint32_t high = 0;

    uint64_t ToUint64() const { return (static_cast<uint64_t>(high) << 32) | low; }
    void FromUint64(uint64_t v) {
        low = static_cast<uint32_t>(v);
        high = static_cast<uint32_t>(v >> 32);
    }
};

// Bits from the least significant: 9 of the second Init argument, 4 of the first, 22 of
// the counter, 29 of the seconds since 1 January 2010 (local time).
class UniqueIDGenerator {
public:
    // The counter restarts at 0 once it has passed this value.
    static constexpr uint32_t kCounterRestart = 4194301;

    UniqueIDGenerator() : m_epoch(0), m_seconds(0), m_counter(0), m_first(0), m_second(0) {}

    void Init(unsigned char first, unsigned short second);
    void recalcPass();
    UID GenerateUID();

private:
    std::time_t m_epoch;
    int32_t m_seconds;
    uint32_t m_counter;
    uint8_t m_first;
    uint16_t m_second;
};

class UniqueIDGeneratorService {
public:
    static void Init(unsigned char first, unsigned short second);
    static uint64_t GenerateUniqueID();

    static UniqueIDGenerator m_uidGenerator;
    static UniqueIDGenerator m_contIDGenerator;
    static UniqueIDGenerator m_idGenerator;
};
