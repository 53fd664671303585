#pragma once
// The background loader "back_load". First steps run on the loader thread; the requests
// whose first step succeeded come back through a switch list and their second steps run
// on the main thread in CheckCreate, within a 5 ms budget that still finishes at least
// one request per call. In synchronous mode both steps run at once on the caller.
#include <atomic>
#include <cstdint>

#include "IResource.h"
#include "TSwitchList.h"
#include "XThread.h"

class ResourceLoadThread : public XThread {
public:
    // Created on first use; after Release the next call makes a new, unstarted loader.
    static ResourceLoadThread* GetInstance();

    bool Create();
    // Stops the worker (the request in hand finishes) and destroys the loader; waiting
    // requests are dropped without their steps.
    void Release();

    void SetSyncLoadMode(bool sync) { m_syncMode.store(sync); }
    bool GetLoadMode() const { return m_syncMode.load(); }

    void AddLoadRequest(const ResourceLoadReq& request);
    // Main thread, once per frame.
    void CheckCreate();

    void __ProcessLoadRequest(const ResourceLoadReq& request);

    // Milliseconds budget of the second steps of one CheckCreate.
    static constexpr int64_t kCreateBudgetMs = 5;

    // Tests only: the stopwatch of CheckCreate reads this clock (milliseconds) while
    // set; null gives back the monotonic stopwatch.
    typedef int64_t (*ClockFn)();
    static void SetStopwatchClock(ClockFn clock);

    ResourceLoadThread();
    ~ResourceLoadThread() override;

private:
    TSwitchList<ResourceLoadReq> m_loaded;
    // The loader thread's own references, dropped on the main thread in CheckCreate: a
    // resource whose other owners let go during its first step is destroyed there, with
    // its engine objects.
    TSwitchList<boost::shared_ptr<IResource>> m_handedBack;
    std::atomic<bool> m_syncMode;
};
