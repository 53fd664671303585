/*
 * Tests a loader that works in two steps: a worker thread brings a resource into memory, then
 * CheckCreate finishes it on the main thread within a budget of 5 ms per call. FakeResource logs,
 * fails, throws or blocks on demand, and its second step can advance a fake clock, so the budget
 * results don't depend on the speed of the machine. A typical test calls Create, opens resources,
 * waits in WaitHandedBack and then calls CheckCreate once per frame. In synchronous mode both
 * steps run inside Open instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "IResource.h"
#include "SrcKernel/Bcl/resource/QueueLoad.h"
#include "TTick.h"
#include "resource/ResourceLoadThread.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"

namespace {

// A resource whose steps record their order and may fail, throw or take test-clock time.
class FakeResource : public ResourceObject<IResource> {
public:
    FakeResource(const std::string& path, std::vector<std::string>* log) : ResourceObject<IResource>("", path), m_log(log) {}
    ~FakeResource() override {
        // Writes through a pointer to a variable of the test, because the object itself is gone
        // when the test looks.
        if (destroyedOn) *destroyedOn = std::this_thread::get_id();
    }

    using ResourceObject<IResource>::Open;
    // True only means that the request was queued; a step that fails later shows in the resource
    // state.
    bool Open(bool packaged) override {
        return QueueLoad(this, packaged);
    }
    bool __AsyncLoadIntoMemory(boost::shared_ptr<ResourceAsyncContext>) override {
        intoThread = std::this_thread::get_id();
        // Runs before the failure check, so a test can hold up a failing first step as well.
        if (onInto) onInto();
        if (intoFails) return false;
        // Skipped on failure, so a failed first step leaves the resource at RS_QUEUED.
        SetResourceState(RS_IN_MEMORY);
        return true;
    }
    bool __AsyncLoadFromMemory(boost::shared_ptr<ResourceAsyncContext>) override {
        // Logged before the outcome is known, so the log holds each second step that was started,
        // including failed ones.
        if (m_log) m_log->push_back(GetName());
        if (onFrom) onFrom();
        if (fromThrows) throw std::runtime_error("bad number");
        if (fromFails) return false;
        SetResourceState(RS_READY);
        return true;
    }

    // Set these switches and hooks before Open: from then on the worker may read them, and no lock
    // guards them.
    bool intoFails = false;
    bool fromFails = false;
    bool fromThrows = false;
    std::function<void()> onFrom;
    std::function<void()> onInto;
    std::thread::id intoThread;
    std::thread::id* destroyedOn = nullptr;

private:
    std::vector<std::string>* m_log;
};

boost::shared_ptr<FakeResource> MakeRes(const std::string& path, std::vector<std::string>* log = nullptr) {
    boost::shared_ptr<FakeResource> r(new FakeResource(path, log));
    // Has to come before Open, where QueueLoad asks the resource to lock itself for the request.
    r->SetSelf(r);
    return r;
}

// A free function has no fixture at hand, so the fake clock reaches m_ms through this pointer. It
// is null outside a test.
std::atomic<int64_t>* g_fakeMs = nullptr;
int64_t ReadFakeMs() { return g_fakeMs->load(); }

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fakeMs = &m_ms;
        ResourceLoadThread::SetStopwatchClock(&ReadFakeMs);
        loader = ResourceLoadThread::GetInstance();
    }
    void TearDown() override {
        // The order matters: the loader is let go and the fake clock removed before g_fakeMs
        // becomes null, or a late clock reading would go through a null pointer.
        loader->Release();
        ResourceLoadThread::SetStopwatchClock(nullptr);
        g_fakeMs = nullptr;
    }
    // Waits (bounded) until the worker has handed back `n` requests, then runs one frame.
    void WaitHandedBack(const std::vector<boost::shared_ptr<FakeResource>>& res) {
        // Only waits; the caller runs CheckCreate itself. The comparison relies on RS_IN_MEMORY
        // and the later states being ordered above RS_QUEUED. When the bound of 2000 rounds is
        // reached nothing is reported here, and the caller's checks have to show it.
        for (int i = 0; i < 2000; ++i) {
            bool all = true;
            for (auto& r : res) all = all && r->GetResourceState() >= RS_IN_MEMORY;
            if (all) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the push follows the state write
    }

    std::atomic<int64_t> m_ms{0};
    RecordingTrace trace;
    ResourceLoadThread* loader = nullptr;
};

TEST_F(LoaderTest, BudgetStopsAfterFiveMillisecondsButFinishesOneRequest) {
    struct Case {
        std::vector<int> costsMs;
        size_t finishedFirstCall;
    } cases[] = {
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3},  // 2, 4, then 6 > 5
        {{20, 1}, 1},                         // one long request is never cut short
        {{5, 0, 1}, 3},                       // exactly 5 is within the budget
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loader->Create());
        std::vector<std::string> log;
        std::vector<boost::shared_ptr<FakeResource>> res;
        for (size_t i = 0; i < c.costsMs.size(); ++i) {
            res.push_back(MakeRes("r" + std::to_string(i), &log));
            int cost = c.costsMs[i];
            // Only the second step moves the clock, so waiting for the worker uses up no budget.
            // The cost is captured by value because the variable ends with this loop round.
            res.back()->onFrom = [this, cost] { m_ms += cost; };
            ASSERT_TRUE(res.back()->Open(false));
        }
        WaitHandedBack(res);
        loader->CheckCreate();
        // The budget is looked at after a request, not before: at 2 ms each, the third starts at 4
        // ms, ends at 6 and stops the call.
        ASSERT_EQ(log.size(), c.finishedFirstCall);
        // Left-overs move to the filling side and come back at the switch after.
        for (int frame = 0; frame < 20 && log.size() < c.costsMs.size(); ++frame) loader->CheckCreate();
        ASSERT_EQ(log.size(), c.costsMs.size());
        for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], "r" + std::to_string(i)) << "FIFO";
        for (auto& r : res) EXPECT_EQ(r->GetResourceState(), RS_READY);
        loader->Release();
        // The pointer from before Release is not used again; the next round and TearDown need the
        // new one.
        loader = ResourceLoadThread::GetInstance();
    }
}

TEST_F(LoaderTest, LeftOversFollowRequestsThatArrivedBeforeTheNextSwitch) {
    ASSERT_TRUE(loader->Create());
    std::vector<std::string> log;
    std::vector<boost::shared_ptr<FakeResource>> first;
    for (int i = 0; i < 4; ++i) {
        first.push_back(MakeRes("a" + std::to_string(i), &log));
        first.back()->onFrom = [this] { m_ms += 3; };
        first.back()->Open(false);
    }
    WaitHandedBack(first);
    loader->CheckCreate();  // a0, a1 (6 ms), a2 and a3 left over
    ASSERT_EQ(log, (std::vector<std::string>{"a0", "a1"}));
    // Has no onFrom hook, so it costs no clock time.
    auto late = MakeRes("b0", &log);
    late->Open(false);
    WaitHandedBack({late});
    loader->CheckCreate();
    // The call before took b0. This one takes a2 and still has budget at 3 ms, so a3 follows.
    loader->CheckCreate();
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b0", "a2", "a3"}));
}

TEST_F(LoaderTest, FirstStepRunsOnTheLoaderThreadAndFailuresStop) {
    ASSERT_TRUE(loader->Create());
    auto ok = MakeRes("ok");
    auto badInto = MakeRes("badInto");
    badInto->intoFails = true;
    auto badFrom = MakeRes("badFrom");
    badFrom->fromFails = true;
    auto throws = MakeRes("throws");
    throws->fromThrows = true;
    for (auto& r : {ok, badInto, badFrom, throws}) r->Open(false);
    // badInto is left out because it never reaches RS_IN_MEMORY; waiting for it would use up the
    // whole bound.
    WaitHandedBack({ok, badFrom, throws});
    loader->CheckCreate();
    EXPECT_NE(ok->intoThread, std::this_thread::get_id());
    EXPECT_EQ(ok->GetResourceState(), RS_READY);
    EXPECT_EQ(badInto->GetResourceState(), RS_QUEUED);
    EXPECT_EQ(badFrom->GetResourceState(), RS_IN_MEMORY);
    EXPECT_EQ(throws->GetResourceState(), RS_IN_MEMORY);  // a throwing step is a failed step
    loader->CheckCreate();
    EXPECT_EQ(badFrom->GetResourceState(), RS_IN_MEMORY);  // never retried
}

// The loader's own reference must not be the one that destroys a resource: its engine
// objects may only be freed on the main thread.
TEST_F(LoaderTest, AResourceLetGoDuringItsFirstStepIsDestroyedOnTheMainThread) {
    ASSERT_TRUE(loader->Create());
    // A request whose first step failed holds a reference too, and that one must also be dropped
    // on the main thread.
    for (bool fails : {false, true}) {
        std::atomic<bool> inStep{false}, letGo{false};
        std::thread::id destroyedOn;
        auto r = MakeRes(fails ? "fails" : "loads");
        r->intoFails = fails;
        r->destroyedOn = &destroyedOn;
        r->onInto = [&] {
            inStep = true;
            // Bounded, so a failing test cannot block the worker for good.
            for (int i = 0; i < 2000 && !letGo; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        r->Open(false);
        for (int i = 0; i < 2000 && !inStep; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(inStep);
        // Done only after inStep is seen, or the request could be skipped before its step begins.
        // letGo follows the reset, so the step cannot end while the test still owns the resource.
        r.reset();  // the last outside owner lets go while the step runs
        letGo = true;
        // A default-built thread id stands for no thread, so the loop runs until the destructor
        // has written its own.
        for (int i = 0; i < 2000 && destroyedOn == std::thread::id(); ++i) {
            loader->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(destroyedOn, std::this_thread::get_id()) << (fails ? "failed step" : "loaded step");
    }
}

TEST_F(LoaderTest, RequestsOfResourcesNobodyHoldsAreSkipped) {
    std::vector<std::string> log;
    // Waiting for the worker: the loader is not started yet, so the request waits.
    auto waitingWorker = MakeRes("w", &log);
    waitingWorker->Open(false);
    // With no worker running yet, the owner is certain to be gone before the request is picked up.
    waitingWorker.reset();
    ASSERT_TRUE(loader->Create());
    // Waiting in the hand-back list.
    auto waitingMain = MakeRes("m", &log);
    waitingMain->Open(false);
    WaitHandedBack({waitingMain});
    waitingMain.reset();
    loader->CheckCreate();
    // The second call covers both sides of the switch, so a request waiting on either would have
    // shown up in the log.
    loader->CheckCreate();
    EXPECT_TRUE(log.empty());
    // Skipping a resource that nobody holds is normal and must not be traced as an error.
    for (auto& line : trace.Lines()) EXPECT_NE(line.first, TL_ERROR) << line.second;
}

TEST_F(LoaderTest, SynchronousModeRunsBothStepsOnTheCaller) {
    struct Case {
        bool intoFails, fromFails;
        enResourceState expected;
        bool secondStepRan;
    } cases[] = {
        {false, false, RS_READY, true},
        {false, true, RS_IN_MEMORY, true},
        {true, false, RS_QUEUED, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto r = MakeRes("s", &log);
        r->intoFails = c.intoFails;
        r->fromFails = c.fromFails;
        bool saved = loader->GetLoadMode();
        loader->SetSyncLoadMode(true);
        // Create was never called here, so no worker is needed. Both steps are over when Open
        // returns, and the state can be checked without WaitHandedBack or CheckCreate.
        r->Open(false);
        loader->SetSyncLoadMode(saved);
        EXPECT_EQ(r->GetResourceState(), c.expected);
        EXPECT_EQ(r->intoThread, std::this_thread::get_id());
        EXPECT_EQ(log.size(), c.secondStepRan ? 1u : 0u);
        EXPECT_FALSE(loader->GetLoadMode());
    }
    // A mode that was on stays on after a save and restore.
    loader->SetSyncLoadMode(true);
    bool saved = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    loader->SetSyncLoadMode(saved);
    EXPECT_TRUE(loader->GetLoadMode());
}

TEST_F(LoaderTest, CheckCreateWithNothingWaitingAndReleaseDropsWaitingRequests) {
    // Also has to work before Create, with no worker and no requests.
    loader->CheckCreate();
    ASSERT_TRUE(loader->Create());
    auto r = MakeRes("x");
    r->Open(false);
    WaitHandedBack({r});
    // The request has passed its first step and waits for CheckCreate. Had it survived Release,
    // the call below would take it to RS_READY.
    loader->Release();
    loader = ResourceLoadThread::GetInstance();
    loader->CheckCreate();
    EXPECT_EQ(r->GetResourceState(), RS_IN_MEMORY);
    bool traced = false;
    for (auto& t : trace.Texts()) traced = traced || t == "ResourceLoadThread::Release()";
    EXPECT_TRUE(traced);
}

}  // namespace
