/*
 * Drives an event server through its listener channels and checks who is called, in what order,
 * and when removed registrations really go. A registration is keyed by message id, type and
 * source, and a null source hears any source. The fake listeners write their names to a shared log
 * through g_calls, which the fixture points at its own vector. Removing only marks a registration:
 * it stops being called at once, but stays in the queue and its index until OnTimer(0) erases it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Event/EventServer.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"

namespace {

// Set in SetUp and null again after TearDown; a listener called outside that span would write
// through a null pointer.
std::vector<std::string>* g_calls = nullptr;

struct Action : IActionListener {
    explicit Action(std::string n) : name(std::move(n)) {}
    void OnActionEvent(XEvent*) override {
        g_calls->push_back(name);
        // The name is logged first, so a call is on record even when the callback removes its own
        // listener.
        if (onCall) onCall();
    }
    std::string name;
    std::function<void()> onCall;
};

struct Vote : IVoteListener {
    Vote(std::string n, bool a) : name(std::move(n)), answer(a) {}
    bool OnVoteEvent(XEvent*) override {
        g_calls->push_back(name);
        return answer;
    }
    std::string name;
    bool answer;
};

struct Response : IEventListener {
    void OnResponseEvent(XEvent*) override { g_calls->push_back("response"); }
};

class EventServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        // Types 1 (top level) and 2 (nested in 1).
        g_MsgParentTypeTable[1] = 0;
        g_MsgParentTypeTable[2] = 1;
        server = new EventServer();
    }
    void TearDown() override {
        // The server goes while the log pointer is still set. The type table is global, so the
        // link from 2 to 1 is cleared for later tests.
        server->Release();
        g_MsgParentTypeTable[2] = 0;
        g_calls = nullptr;
    }
    // Takes the type before the message id, the reverse of FireAction, and empties the log first
    // so that a check sees one event only.
    void Fire(int type, int msgId, void* src = nullptr) {
        calls.clear();
        server->FireAction(nullptr, 0, msgId, type, src);
    }

    RecordingTrace trace;
    std::vector<std::string> calls;
    EventServer* server = nullptr;
};

TEST_F(EventServerTest, ListenersOfAParentTypeHearDescendantsInSourceThenTypeOrder) {
    int source = 0, other = 0;
    Action exact("exact"), anySrc("any"), parent("parent"), otherSrc("other");
    ASSERT_TRUE(server->AddListener(&parent, 5, 1, nullptr, "p"));
    ASSERT_TRUE(server->AddListener(&anySrc, 5, 2, nullptr, nullptr));
    ASSERT_TRUE(server->AddListener(&exact, 5, 2, &source, "e"));
    ASSERT_TRUE(server->AddListener(&otherSrc, 5, 2, &other, "o"));

    Fire(2, 5, &source);
    // The parent listener was added first yet is called last: exact source comes before any
    // source, and the type itself before its parent. The listener on another source stays silent.
    EXPECT_EQ(calls, (std::vector<std::string>{"exact", "any", "parent"}));
    Fire(2, 6, &source);
    EXPECT_TRUE(calls.empty());

    Action childOnly("childOnly");
    ASSERT_TRUE(server->AddListener(&childOnly, 7, 2, nullptr, "c"));
    Fire(1, 7);
    EXPECT_TRUE(calls.empty()) << "a subtype's listener does not hear its parent type";
}

TEST_F(EventServerTest, VotesStopAtTheFirstNoNewestFirst) {
    Vote earlier("earlier", true), later("later", false);
    server->AddListener(&earlier, 3, 1, nullptr, "");
    server->AddListener(&later, 3, 1, nullptr, "");
    EXPECT_FALSE(server->FireVote(nullptr, 0, 3, 1, nullptr));
    // The newest listener is asked first, and its refusal ends the vote, so the earlier one is not
    // called.
    EXPECT_EQ(calls, (std::vector<std::string>{"later"}));

    calls.clear();
    later.answer = true;
    EXPECT_TRUE(server->FireVote(nullptr, 0, 3, 1, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"later", "earlier"}));

    // Nobody listening: every channel answers true.
    EXPECT_TRUE(server->FireVote(nullptr, 0, 9, 0, nullptr));
    EXPECT_TRUE(server->FireAction(nullptr, 0, 9, 0, nullptr));
    EXPECT_TRUE(server->FireResponse(nullptr, 0, 9, 0, nullptr));
    Response r;
    server->AddListener(&r, 9, 0, nullptr, "");
    calls.clear();
    EXPECT_TRUE(server->FireResponse(nullptr, 0, 9, 0, nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"response"}));
}

TEST_F(EventServerTest, DuplicatesAreRefusedUntilRemovedAndSelfRemovalInsideACallback) {
    Action a("a");
    EXPECT_TRUE(server->AddListener(&a, 1, 1, nullptr, "first"));
    // The message id, type and source are the same; a different description does not make the
    // registration a new one.
    EXPECT_FALSE(server->AddListener(&a, 1, 1, nullptr, "again"));
    bool traced = false;
    for (auto& l : trace.Lines()) traced = traced || (l.first == TL_ERROR && l.second.find("duplicate handler!!!") != std::string::npos);
    EXPECT_TRUE(traced);
    // The cast selects the overload, since a bare nullptr would fit more than one listener
    // interface.
    EXPECT_FALSE(server->AddListener(static_cast<IActionListener*>(nullptr), 1, 1, nullptr, ""));

    server->RemoveListener(&a, 1, 1, nullptr);
    EXPECT_TRUE(server->AddListener(&a, 1, 1, nullptr, "after removal"));

    Action self("self");
    // Removes the listener while the server is still dispatching to it.
    self.onCall = [&] { server->RemoveListener(&self, 2, 1, nullptr); };
    server->AddListener(&self, 2, 1, nullptr, "");
    Fire(1, 2);
    Fire(1, 2);
    // The log holds only the second Fire, which must no longer reach the removed listener.
    EXPECT_TRUE(calls.empty());
    // The two are a's first registration and self's. Adding a again created a new registration and
    // did not revive the marked one.
    EXPECT_EQ(server->ActionQueue().PendingRemoveCount(), 2u);
}

TEST_F(EventServerTest, TimerErasesTheOlderHalfOfPendingRemovals) {
    struct Case {
        int pending;
        size_t leftAfterTick;
    } cases[] = {{1, 1}, {5, 3}, {4, 2}};
    // A tick erases half the pending entries, rounded down: 5 / 2 = 2 leaves 3, 4 / 2 = 2 leaves
    // 2, and 1 / 2 = 0 leaves the single one in place.
    for (const Case& c : cases) {
        EventServer s;
        std::vector<Action> listeners;
        listeners.reserve(c.pending);
        for (int i = 0; i < c.pending; ++i) listeners.emplace_back("l" + std::to_string(i));
        // Addresses are taken only once the vector is full, because growth could move the
        // listeners and leave the server with stale pointers.
        for (int i = 0; i < c.pending; ++i) s.AddListener(&listeners[i], 1, 1, nullptr, "");
        for (int i = 0; i < c.pending; ++i) s.RemoveListener(&listeners[i], 1, 1, nullptr);
        s.OnTimer(1);  // other ids are ignored
        EXPECT_EQ(s.ActionQueue().PendingRemoveCount(), static_cast<size_t>(c.pending));
        s.OnTimer(0);
        EXPECT_EQ(s.ActionQueue().PendingRemoveCount(), c.leftAfterTick);
        // The two oldest went first: their index records are gone, the others stay.
        if (c.pending == 5) {
            EXPECT_EQ(s.ActionQueue().IndexedCount(&listeners[0]), 0u);
            EXPECT_EQ(s.ActionQueue().IndexedCount(&listeners[1]), 0u);
            EXPECT_EQ(s.ActionQueue().IndexedCount(&listeners[2]), 1u);
        }
    }
}

// A listener with registrations on several keys: erasing one registration drops exactly
// its own index record, so removing all later touches only live registrations.
TEST_F(EventServerTest, ErasingARegistrationDropsExactlyItsOwnIndexRecord) {
    Action a("a"), filler("filler");
    server->AddListener(&a, 1, 1, nullptr, "");
    server->AddListener(&a, 2, 1, nullptr, "");
    server->AddListener(&a, 3, 1, nullptr, "");
    server->RemoveListener(&a, 3, 1, nullptr);
    server->RemoveListener(&a, 2, 1, nullptr);
    server->OnTimer(0);  // erases (1, 3) only; (1, 2) is marked and comes first in the index
    ASSERT_EQ(server->ActionQueue().PendingRemoveCount(), 1u);
    // What remains indexed is the live (1, 1) and the marked (1, 2).
    EXPECT_EQ(server->ActionQueue().IndexedCount(&a), 2u);
    server->RemoveAllListener(&a);  // marks (1, 1); (1, 2) is already marked
    EXPECT_EQ(server->ActionQueue().PendingRemoveCount(), 2u);
    // Pending is now (1, 2), then (1, 1), and this tick erases the older. The filler brings the
    // count back to 2, so the next tick erases (1, 1). The last tick finds one entry, and half of
    // one is 0, so the filler stays as the single pending entry and single key.
    server->OnTimer(0);
    server->AddListener(&filler, 9, 1, nullptr, "");
    server->RemoveListener(&filler, 9, 1, nullptr);
    server->OnTimer(0);
    server->OnTimer(0);
    EXPECT_EQ(server->ActionQueue().PendingRemoveCount(), 1u);
    EXPECT_EQ(server->ActionQueue().KeyCount(), 1u);
    Fire(1, 1);
    Fire(1, 3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventServerTest, DumpWritesEveryQueue) {
    server->Dump();
    auto texts = trace.Texts();
    // The count covers the whole trace, so creating the server must not have written any line
    // before Dump.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Event dump:");
    // Tests for a prefix only, which leaves the bucket count open.
    EXPECT_EQ(texts[6].rfind("MsgHandlerMapSize 0 BucketSize ", 0), 0u);
}

}  // namespace
