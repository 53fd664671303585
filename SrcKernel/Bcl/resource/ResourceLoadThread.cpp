/*
 * Loads resources in two steps, the first on the loader thread and the second on the main thread.
 * AddLoadRequest posts a request, __ProcessLoadRequest runs its first step and queues the result,
 * and CheckCreate drains that queue. Requests hold resources weakly, so one whose owners have let
 * go is skipped without a report. The published loader sits in one slot guarded by
 * g_instanceMutex.
 */
#include "resource/ResourceLoadThread.h"

#include <exception>
#include <memory>
#include <mutex>

#include "Engine/Ref.h"
#include "ITrace.h"
#include "PerfTimer.h"

namespace {

std::mutex g_instanceMutex;
std::atomic<ResourceLoadThread::ClockFn> g_stopwatchClock{nullptr};

// Callers hold g_instanceMutex while they use the returned slot.
std::unique_ptr<ResourceLoadThread>& InstanceSlot() {
    static std::unique_ptr<ResourceLoadThread> instance;
    return instance;
}

// Picks its clock once, when built, so a clock change during a measurement cannot mix two time
// bases.
class Stopwatch {
public:
    Stopwatch() : m_clock(g_stopwatchClock.load()), m_start(m_clock ? m_clock() : 0) {}
    int64_t ElapsedMs() const { return m_clock ? m_clock() - m_start : m_timer.GetMilliseconds(); }

private:
    ResourceLoadThread::ClockFn m_clock;
    int64_t m_start;
    PerfTimer m_timer;
};

// A step that throws (a malformed data file) counts as a failed step.
template <class Step>
bool RunStep(IResource* res, const char* which, Step step) {
    // Catching here turns an exception into false, so a bad file fails its own request and the
    // rest of the queue goes on.
    try {
        return step();
    } catch (const std::exception& e) {
        if (g_pTrace) g_pTrace->TraceErrorLn("resource %s: %s failed: %s", res->GetName(), which, e.what());
    } catch (...) {
        if (g_pTrace) g_pTrace->TraceErrorLn("resource %s: %s failed", res->GetName(), which);
    }
    return false;
}

bool IntoMemory(IResource* res, const ResourceLoadReq& req) {
    return RunStep(res, "load into memory", [&] { return res->__AsyncLoadIntoMemory(req.context); });
}

bool FromMemory(IResource* res, const ResourceLoadReq& req) {
    return RunStep(res, "load from memory", [&] { return res->__AsyncLoadFromMemory(req.context); });
}

}  // namespace

ResourceLoadThread::ResourceLoadThread() : XThread("back_load"), m_syncMode(false) {}

// The worker uses the lists of this class, so it must stop before they are destroyed.
ResourceLoadThread::~ResourceLoadThread() { StopThread(); }

ResourceLoadThread* ResourceLoadThread::GetInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    std::unique_ptr<ResourceLoadThread>& slot = InstanceSlot();
    if (!slot) slot.reset(new ResourceLoadThread());
    return slot.get();
}

bool ResourceLoadThread::Create() { return StartThread(); }

void ResourceLoadThread::Release() {
    if (g_pTrace) g_pTrace->TraceLn("ResourceLoadThread::Release()");
    std::unique_ptr<ResourceLoadThread> self;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        std::unique_ptr<ResourceLoadThread>& slot = InstanceSlot();
        // Only the published loader is moved out of the slot; any other is just stopped. The lock
        // is let go before StopThread, so GetInstance does not wait for the worker.
        if (slot.get() == this) self = std::move(slot);
    }
    StopThread();
    // self (when this is the published loader) destroys it on leaving.
}

void ResourceLoadThread::SetStopwatchClock(ClockFn clock) { g_stopwatchClock.store(clock); }

void ResourceLoadThread::AddLoadRequest(const ResourceLoadReq& request) {
    if (GetLoadMode()) {
        boost::shared_ptr<IResource> res = request.resource.lock();
        if (!res) return;
        if (IntoMemory(res.get(), request)) FromMemory(res.get(), request);
        return;
    }
    // The handler runs after this call has returned, so it needs its own copy of the request.
    ResourceLoadReq copy = request;
    GetIOService().post([this, copy] { __ProcessLoadRequest(copy); });
}

void ResourceLoadThread::__ProcessLoadRequest(const ResourceLoadReq& request) {
    engine::AutoreleaseScope pool;
    boost::shared_ptr<IResource> res = request.resource.lock();
    if (!res) return;
    if (IntoMemory(res.get(), request)) m_loaded.Push(request);
    // Handed back even when the first step failed, so that resource also gets its reference
    // dropped in CheckCreate.
    m_handedBack.Push(res);
}

void ResourceLoadThread::CheckCreate() {
    m_handedBack.Switch();
    // Dropping these references first can destroy resources nobody else holds; their requests then
    // fail to lock below. It also happens before the stopwatch starts, so it does not use up the
    // budget.
    m_handedBack.OutList().clear();
    Stopwatch watch;
    m_loaded.Switch();
    TSwitchList<ResourceLoadReq>::ListType& list = m_loaded.OutList();
    while (!list.empty()) {
        ResourceLoadReq request = list.front();
        list.pop_front();
        boost::shared_ptr<IResource> res = request.resource.lock();
        if (res) FromMemory(res.get(), request);
        // Checked after the step, and only more than 5 ms stops the loop: with steps of 2 ms the
        // readings are 2, 4 and 6, so three requests are done.
        if (watch.ElapsedMs() > kCreateBudgetMs) break;
    }
}
