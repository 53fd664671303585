/*
 * Runs repeating timers from a polled check, with short intervals in a wheel of slots and longer
 * ones in a list ordered by due time. Create must succeed before SetTimer accepts a timer. OnCheck
 * turns the wheel slot by slot, then visits the long list once; both paths re-arm a timer before
 * calling its sink. A map from sink and id to the timer's position, plus a list of ids per sink,
 * serves the kill calls. Nothing here takes a lock, so calls must not overlap between threads.
 */
#include "TimeAxis.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ITrace.h"
#include "XDate.h"
#include "XProfilerMgr.h"

ITimeAxis* g_pTimeAxis = nullptr;

namespace {

const char* const kNoDesc = "无描述";
const int64_t kMaxCatchUpMs = 4000;      // wheel time turned per check at most
const int64_t kSlowShortTimerMs = 50;
const int64_t kSlowLongTimerMs = 1000;

}  // namespace

// Kills the timers the sink still has in g_pTimeAxis, so no entry there is left to call a
// destroyed object.
ITimerSink::~ITimerSink() {
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

// Reuses the most recently freed index first; otherwise hands out m_used, adding a block when that
// index falls just past the existing ones.
uint32_t TimerNodePool::Alloc() {
    if (m_free != kNone) {
        const uint32_t n = m_free;
        m_free = (*this)[n].next;
        (*this)[n].next = kNone;
        return n;
    }
    if ((m_used >> kBlockBits) == m_blocks.size()) m_blocks.emplace_back(new Node[size_t(1) << kBlockBits]);
    return m_used++;
}

void TimerNodePool::Free(uint32_t n) {
    Node& node = (*this)[n];
    node.data = TimerData();
    node.prev = kNone;
    node.next = m_free;
    m_free = n;
}

void TimerNodePool::Clear() {
    m_blocks.clear();
    m_used = 0;
    m_free = kNone;
}

void TimeAxis::PushBack(TimerSlotList& slot, uint32_t n) {
    TimerNodePool::Node& node = m_nodes[n];
    node.prev = slot.tail;
    node.next = TimerNodePool::kNone;
    if (slot.tail != TimerNodePool::kNone)
        m_nodes[slot.tail].next = n;
    else
        slot.head = n;
    slot.tail = n;
    ++slot.size;
}

// The slot must not be empty, as the head index is used unchecked. The node stays allocated, so
// the caller has to queue or free it.
uint32_t TimeAxis::PopFront(TimerSlotList& slot) {
    const uint32_t n = slot.head;
    TimerNodePool::Node& node = m_nodes[n];
    slot.head = node.next;
    if (slot.head != TimerNodePool::kNone)
        m_nodes[slot.head].prev = TimerNodePool::kNone;
    else
        slot.tail = TimerNodePool::kNone;
    node.next = node.prev = TimerNodePool::kNone;
    --slot.size;
    return n;
}

TimeAxis::TimeAxis() {}

TimeAxis::~TimeAxis() {
    if (g_pTimeAxis == this) g_pTimeAxis = nullptr;
}

bool TimeAxis::Create(unsigned long slotCount, unsigned long tickMs, bool) {
    if (tickMs < 10 || m_tickMs != 0) return false;
    if (slotCount == 0) {
        if (g_pTrace) g_pTrace->TraceErrorLn("TimeAxis::Create: the wheel needs at least one slot");
        return false;
    }
    m_slotCount = slotCount;
    m_tickMs = tickMs;
    m_axisTime = TTick(0);
    m_timerBucketList.assign(slotCount, TimerSlotList());
    m_nodes.Clear();
    m_curSlot = 0;
    return true;
}

void TimeAxis::Release() { delete this; }

bool TimeAxis::SetTimer(unsigned long timerId, ITimerSink* sink, unsigned long intervalMs, const char* desc, bool) {
    if (!desc) desc = kNoDesc;
    // A larger interval would not survive the signed 32-bit cast used for due times.
    if (!sink || intervalMs > static_cast<unsigned long>(INT32_MAX) || m_tickMs == 0) {
        if (g_pTrace) g_pTrace->TraceErrorLn("设置定时器失败, interval=%d, szTimerDesc=%s!", intervalMs, desc);
        return false;
    }
    TimerData t;
    t.sink = sink;
    t.timerId = timerId;
    t.due = XDate::GetInstance().TimeGetTime() + static_cast<int32_t>(intervalMs);
    t.interval = intervalMs;
    // Rounds up to whole ticks: with 50 ms ticks, 120 ms gives 169 / 50 = 3. Set between checks,
    // that timer first fires on the fourth tick, because OnCheck drains the current slot before
    // advancing; re-queued turns come three ticks apart.
    t.span = (m_tickMs + intervalMs - 1) / m_tickMs;
    // A zero span would re-queue the timer into the slot being drained, and __CheckSlot would
    // never finish.
    if (t.span == 0) t.span = 1;
    t.desc = desc;

    const TimerKey key{sink, timerId};
    if (m_timerPosMap.count(key)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("定时器重复设置, interval=%d, szTimerDesc=%s!", intervalMs, desc);
        return false;
    }
    TIMERPOS pos;
    // A span below the slot count cannot wrap back to the current slot. With 100 slots of 50 ms,
    // 4950 ms gives span 99 and goes in the wheel; 4951 ms gives 100 and goes in the long list.
    if (t.span < m_slotCount) {
        TimerSlotList& slot = m_timerBucketList[(m_curSlot + t.span) % m_slotCount];
        pos.inWheel = true;
        pos.slotPos = m_nodes.Alloc();
        m_nodes[pos.slotPos].data = std::move(t);
        PushBack(slot, pos.slotPos);
    } else {
        pos.inWheel = false;
        pos.longPos = m_longTimerList.insert(std::move(t));
    }
    m_timerPosMap.emplace(key, pos);
    m_mapFastTimerSink[sink].push_back(timerId);
    return true;
}

void TimeAxis::KillTimer(unsigned long timerId, ITimerSink* sink) {
    auto it = m_timerPosMap.find(TimerKey{sink, timerId});
    if (it == m_timerPosMap.end()) return;
    // Marking keeps the wheel node allocated, which matters when a callback kills its own timer:
    // __Fire still holds a reference to the description in that node.
    if (it->second.inWheel)
        m_nodes[it->second.slotPos].data.sink = nullptr;  // dropped when its slot is reached
    else
        m_longTimerList.erase(it->second.longPos);
    m_timerPosMap.erase(it);
    auto ids = m_mapFastTimerSink.find(sink);
    if (ids != m_mapFastTimerSink.end()) ids->second.remove(timerId);
}

void TimeAxis::KillAllTimer(ITimerSink* sink) {
    auto ids = m_mapFastTimerSink.find(sink);
    if (ids == m_mapFastTimerSink.end()) return;
    // KillTimer shrinks this list but keeps the map entry, so ids stays valid. The count bounds
    // the loop even if an id has no position record.
    const size_t n = ids->second.size();
    size_t kills = 0;
    while (!ids->second.empty() && kills < n) {
        KillTimer(ids->second.front(), sink);
        ++kills;
    }
    m_mapFastTimerSink.erase(sink);
}

void TimeAxis::OnCheck() {
    ScopeProfile profile("Timer", 0);
    if (m_tickMs == 0) return;
    XDate& clock = XDate::GetInstance();
    if (!m_axisTime.IsValid()) m_axisTime = clock.TimeGetTime();
    const TTick now = clock.TimeGetTime();
    const int64_t tick = static_cast<int64_t>(m_tickMs);
    const int64_t behind = now - m_axisTime;
    if (behind < tick) return;  // also a clock that went back
    // Kept 64-bit: a forward jump of the wall clock must not wrap the count.
    const int64_t n = behind / tick;
    const TTick target(m_axisTime.ToInt64() + n * tick);
    // At 50 ms a tick, 10 s behind gives n = 200 but only 80 steps; the other 120 ticks are
    // skipped, since the axis still moves to target. A remainder below one tick carries over.
    const int64_t steps = std::min<int64_t>(n, kMaxCatchUpMs / tick);
    for (int64_t i = 0; i < steps; ++i) {
        m_axisTime = TTick(m_axisTime.ToInt64() + tick);
        __CheckSlot(m_axisTime);
        if (++m_curSlot >= m_slotCount) m_curSlot = 0;
    }
    __CheckLongTimers(now);
    m_axisTime = target;
}

void TimeAxis::__CheckSlot(const TTick& axisTime) {
    TimerSlotList& slot = m_timerBucketList[m_curSlot];
    while (!slot.empty()) {
        const uint32_t n = PopFront(slot);
        TimerData& t = m_nodes[n].data;  // nodes never move
        if (!t.sink) {
            m_nodes.Free(n);  // a killed timer
            continue;
        }
        TimerSlotList& next = m_timerBucketList[(m_curSlot + t.span) % m_slotCount];
        t.due = axisTime + static_cast<int32_t>(t.interval);
        bool fire = true;
        // With a count of 2, a wheel timer sits out two turns and fires on the third, still being
        // re-queued each time.
        if (m_slowDownCount > 0) {
            if (t.slowDownCounter < m_slowDownCount) {
                ++t.slowDownCounter;
                fire = false;
            } else {
                t.slowDownCounter = 0;
            }
        }
        // Re-queued before the call, so the callback may kill or inspect its own timer.
        // The node moves whole, so its position record stays valid.
        PushBack(next, n);
        if (fire) __Fire(t.sink, t.timerId, t.interval, t.desc, false);
    }
}

void TimeAxis::__CheckLongTimers(const TTick& now) {
    while (!m_longTimerList.empty()) {
        LongTimerSet::iterator first = m_longTimerList.begin();
        // The strict comparison lets the loop end: a timer re-armed below is due at now or later.
        if (!(first->due < now)) break;
        // The due time orders the list, so it may change only while the node is out. Reinserting
        // gives a new iterator, hence the rewritten position record.
        LongTimerSet::node_type node = m_longTimerList.extract(first);
        node.value().due = now + static_cast<int32_t>(node.value().interval);  // counts from this check
        const TimerData t = node.value();  // the callback may kill the timer
        TIMERPOS& pos = m_timerPosMap[TimerKey{t.sink, t.timerId}];
        pos.inWheel = false;
        pos.longPos = m_longTimerList.insert(std::move(node));
        __Fire(t.sink, t.timerId, t.interval, t.desc, true);
    }
}

void TimeAxis::__Fire(ITimerSink* sink, unsigned long timerId, unsigned long interval, const std::string& desc,
                      bool longTimer) {
    // An exception from a callback stops here so the remaining timers still run; the inner try
    // does the same for a failing trace.
    try {
        std::optional<ScopeProfile> profile;
        if (XProfilerMgr::GetInstance().IsEnable()) profile.emplace("timer_" + desc, 0);
        m_stopwatch.Reset();
        sink->OnTimer(timerId);
        const int64_t ms = m_stopwatch.GetMilliseconds();
        if (!longTimer && ms > kSlowShortTimerMs) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("短定时器执行时间 > 50 ms [%d], pSink=%d, TimeID=%d, Elapse=%d, Desc=%s!", ms,
                                       static_cast<const void*>(sink), timerId, interval, desc);
        } else if (longTimer && ms > kSlowLongTimerMs) {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("长定时器执行时间>1000ms [%d], pSink=%d, TimeID=%d, Elapse=%d, Desc=%s!", ms,
                                       static_cast<const void*>(sink), timerId, interval, desc);
        }
    } catch (...) {
        try {
            if (g_pTrace)
                g_pTrace->TraceErrorLn("定时器回调非法, pSink=%d, TimeID=%d, Elapse=%d, Desc=%s!",
                                       static_cast<const void*>(sink), timerId, interval, desc);
        } catch (...) {
        }
    }
}

void TimeAxis::Dump() {
    if (!g_pTrace) return;
    size_t slotEntries = 0;
    // Counts killed nodes whose slot has not come round yet, so the total can exceed the live
    // wheel timers.
    for (const TimerSlotList& s : m_timerBucketList) slotEntries += s.size;
    size_t ids = 0;
    for (const auto& e : m_mapFastTimerSink) ids += e.second.size();
    g_pTrace->TraceLn("TimeAxis dump:");
    g_pTrace->TraceLn("m_timerPosMapSize:%d", m_timerPosMap.size());
    g_pTrace->TraceLn("m_longTimerListSize:%d", m_longTimerList.size());
    g_pTrace->TraceLn("m_timerBucketListSize:%d, total:%d", m_slotCount, slotEntries);
    g_pTrace->TraceLn("m_mapFastTimerSinkSize:%d, total:%d", m_mapFastTimerSink.size(), ids);
}
