#pragma once
// The timer axis: short timers on a wheel of fixed-width slots, long ones in a set
// ordered by due time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ITimeAxis.h"
#include "PerfTimer.h"
#include "TTick.h"

struct TimerKey {
    ITimerSink* sink;
    unsigned long timerId;
    bool operator==(const TimerKey& o) const { return sink == o.sink && timerId == o.timerId; }
};

struct TimerKeyHash {
    size_t operator()(const TimerKey& k) const {
        return std::hash<const void*>()(k.sink) ^ (std::hash<unsigned long>()(k.timerId) * 0x9e3779b97f4a7c15ull);
    }
};

struct TimerData {
    ITimerSink* sink = nullptr;
    unsigned long timerId = 0;
    TTick due;
    unsigned long interval = 0;
    unsigned long span = 0;  // wheel slots per period
    std::string desc;
    long slowDownCounter = 0;

    bool operator<(const TimerData& o) const { return due < o.due; }
};

typedef std::multiset<TimerData> LongTimerSet;

// The wheel's timers live in one pool of nodes, allocated in blocks that never move; a
// slot is a doubly linked list of node numbers. Freed nodes are reused, so setting and
// firing timers allocates nothing once the pool has grown.
class TimerNodePool {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Node {
        TimerData data;
        uint32_t prev = kNone;
        uint32_t next = kNone;
    };

    uint32_t Alloc();
    void Free(uint32_t n);
    Node& operator[](uint32_t n) { return m_blocks[n >> kBlockBits][n & kBlockMask]; }
    void Clear();

private:
    static constexpr uint32_t kBlockBits = 12;
    static constexpr uint32_t kBlockMask = (1u << kBlockBits) - 1;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    uint32_t m_used = 0;  // nodes handed out at least once
    uint32_t m_free = kNone;
};

struct TimerSlotList {
    uint32_t head = TimerNodePool::kNone;
    uint32_t tail = TimerNodePool::kNone;
    size_t size = 0;
    bool empty() const { return head == TimerNodePool::kNone; }
};

struct TIMERPOS {
    bool inWheel = false;
    LongTimerSet::iterator longPos;
    uint32_t slotPos = TimerNodePool::kNone;  // the node in the pool
};

class TimeAxis : public ITimeAxis {
public:
    TimeAxis();
    virtual ~TimeAxis();

    // Fails for a tick below 10 ms, no slots, or a second call.
    bool Create(unsigned long slotCount, unsigned long tickMs, bool flag);

    void Release() override;
    void OnCheck() override;
    bool SetTimer(unsigned long timerId, ITimerSink* sink, unsigned long intervalMs, const char* desc,
                  bool flag) override;
    void KillTimer(unsigned long timerId, ITimerSink* sink) override;
    void KillAllTimer(ITimerSink* sink) override;
    void SetNeedSlowDownTimers(long count) override { m_slowDownCount = count; }
    long GetSlowDownTimers() override { return m_slowDownCount; }

    void Dump();

    size_t LiveTimerCount() const { return m_timerPosMap.size(); }
    size_t LongTimerCount() const { return m_longTimerList.size(); }

private:
    void __CheckSlot(const TTick& axisTime);
    void __CheckLongTimers(const TTick& now);
    void __Fire(ITimerSink* sink, unsigned long timerId, unsigned long interval, const std::string& desc,
                bool longTimer);

    void PushBack(TimerSlotList& slot, uint32_t n);
    uint32_t PopFront(TimerSlotList& slot);

    LongTimerSet m_longTimerList;
    TimerNodePool m_nodes;
    std::vector<TimerSlotList> m_timerBucketList;
    unsigned m_curSlot = 0;
    std::unordered_map<ITimerSink*, std::list<unsigned long>> m_mapFastTimerSink;
    std::unordered_map<TimerKey, TIMERPOS, TimerKeyHash> m_timerPosMap;
    unsigned long m_slotCount = 0;
    unsigned long m_tickMs = 0;
    TTick m_axisTime;
    PerfTimer m_stopwatch;
    long m_slowDownCount = 0;
};
