/*
 * Packs two configured numbers, a counter and a seconds count into 64-bit ids. The clock is read
 * only in Init and when the counter restarts, so ids between those moments differ by the counter
 * alone.
 */
#include "UniqueID.h"

UniqueIDGenerator UniqueIDGeneratorService::m_uidGenerator;
UniqueIDGenerator UniqueIDGeneratorService::m_contIDGenerator;
UniqueIDGenerator UniqueIDGeneratorService::m_idGenerator;

void UniqueIDGenerator::Init(unsigned char first, unsigned short second) {
    m_first = first;
    m_second = second;
    std::tm start = {};
    start.tm_year = 2010 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 1;
    // A negative value lets mktime work out whether daylight saving applied on that date.
    start.tm_isdst = -1;
    m_epoch = std::mktime(&start);
    recalcPass();
}

void UniqueIDGenerator::recalcPass() {
    m_seconds = static_cast<int32_t>(static_cast<int64_t>(std::difftime(std::time(nullptr), m_epoch)));
}

UID UniqueIDGenerator::GenerateUID() {
    // The last counter value handed out is 4194302, which still fits 22 bits (maximum 4194303);
    // the next call restarts at 0 with fresh seconds.
    if (m_counter > kCounterRestart) {
        m_counter = 0;
        recalcPass();
    } else {
        ++m_counter;
    }
    const uint64_t value = (static_cast<uint64_t>(m_second) & 0x1FF) | ((static_cast<uint64_t>(m_first) & 0xF) << 9) |
                           ((static_cast<uint64_t>(m_counter) & 0x3FFFFF) << 13) |
                           ((static_cast<uint64_t>(static_cast<uint32_t>(m_seconds)) & 0x1FFFFFFF) << 35);
    UID id;
    id.FromUint64(value);
    return id;
}

void UniqueIDGeneratorService::Init(unsigned char first, unsigned short second) {
    m_uidGenerator.Init(first, second);
    m_contIDGenerator.Init(first, second);
    m_idGenerator.Init(first, second);
}

uint64_t UniqueIDGeneratorService::GenerateUniqueID() { return m_idGenerator.GenerateUID().ToUint64(); }
