/*
 * Checks how a worker thread treats the handlers posted to its io service: the order they run in,
 * what becomes of exceptions they throw, stopping from outside and from a handler, and when
 * autoreleased objects are freed. The handlers write to plain locals without a lock, so the tests
 * read those only after waiting on a promise or after the thread has gone. RecordingTrace is built
 * before the thread so that it outlives it and catches its last lines.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Engine/Ref.h"
#include "RuntimeTestSupport.h"
#include "XThread.h"

namespace {

// Waits until everything posted before it has run.
void Drain(XThread& t) {
    std::promise<void> done;
    // The handler refers to the local promise, so the wait below must stay. Call this only while
    // the worker runs, or the wait never ends.
    t.GetIOService().post([&] { done.set_value(); });
    done.get_future().wait();
}

TEST(XThreadTest, PostedWorkRunsOnTheWorkerInPostingOrder) {
    RecordingTrace trace;
    std::vector<int> order;
    std::thread::id worker;
    {
        XThread t("order");
        EXPECT_EQ(t.GetName(), "order");
        t.GetIOService().post([&] { order.push_back(-1); });  // posted before the start
        ASSERT_TRUE(t.StartThread());
        for (int i = 0; i < 200; ++i) t.GetIOService().post([&, i] {
                order.push_back(i);
                worker = std::this_thread::get_id();
            });
        Drain(t);
        t.StopThread();
    }
    ASSERT_EQ(order.size(), 201u);
    // Index 0 holds the -1 posted before the start, so index 200 holds 199.
    for (int i = 0; i < 201; ++i) EXPECT_EQ(order[i], i - 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(trace.Texts(),
              (std::vector<std::string>{"start thread order.", "stopping thread order", "thread order exit ok."}));
}

TEST(XThreadTest, ThrowingHandlerIsTracedAndTheLoopGoesOn) {
    RecordingTrace trace;
    XThread t("throws");
    ASSERT_TRUE(t.StartThread());
    bool ranAfter = false;
    t.GetIOService().post([] { throw std::runtime_error("bad handler"); });
    t.GetIOService().post([] { throw 42; });
    t.GetIOService().post([&] { ranAfter = true; });
    Drain(t);
    EXPECT_TRUE(ranAfter);
    t.StopThread();
    const auto lines = trace.Lines();
    // Start, two handler errors, stopping and exit.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], std::make_pair(30, std::string("thread throws: handler threw: bad handler")));
    EXPECT_EQ(lines[2], std::make_pair(30, std::string("thread throws: handler threw an unknown exception")));
}

TEST(XThreadTest, StopFromInsideAHandlerDoesNotWaitAndDropsQueuedWork) {
    RecordingTrace trace;
    XThread* t = new XThread("self");
    ASSERT_TRUE(t->StartThread());
    std::promise<void> stopped;
    bool ranLater = false;
    t->GetIOService().post([&] {
        t->StopThread();
        stopped.set_value();
    });
    // Whether this post comes before or after the stop, the handler must not run.
    t->GetIOService().post([&] { ranLater = true; });
    stopped.get_future().wait();
    delete t;  // joins the worker that stopped itself
    EXPECT_FALSE(ranLater);
    EXPECT_EQ(trace.Texts(),
              (std::vector<std::string>{"start thread self.", "stopping thread self", "thread self exit ok."}));
}

TEST(XThreadTest, StopWithoutStartDoesNothing) {
    RecordingTrace trace;
    XThread t("idle");
    t.StopThread();
    EXPECT_TRUE(trace.Lines().empty());
}

struct Counted : engine::Ref {
    explicit Counted(int* dtors) : m_dtors(dtors) {}
    ~Counted() override { ++*m_dtors; }
    int* m_dtors;
};

TEST(XThreadTest, WorkerReleasesItsAutoreleasedObjectsWhenItEnds) {
    int dtors = 0;
    int dtorsInHandler = -1;
    {
        XThread t("pool");
        ASSERT_TRUE(t.StartThread());
        t.GetIOService().post([&] {
            (new Counted(&dtors))->autorelease();
            engine::AutoreleaseScope::DrainDefault();  // the object sits in the worker's scope, not here
            dtorsInHandler = dtors;
        });
        Drain(t);
        // A later handler has run by now, yet the object lives on: it goes with the worker, not
        // with the handler that made it.
        EXPECT_EQ(dtors, 0);
    }
    EXPECT_EQ(dtorsInHandler, 0);
    EXPECT_EQ(dtors, 1);
}

}  // namespace
