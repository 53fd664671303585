/*
 * Checks how timed sections build a tree and how that tree is reported. A begin call opens a child
 * of the current node and an end call closes the current node and returns to its parent, so
 * nesting follows call order alone. The fixture feeds the profiler a microsecond counter that
 * moves only when a test adds to it, which makes totals exact. The scope test uses the shared
 * instance instead and switches it off again at the end.
 */
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "XProfilerMgr.h"

namespace {

uint32_t g_us = 0;
uint32_t FakeMicros() { return g_us; }

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_us = 0;
        prof.EnableProfileMgr(true);
    }
    // A section of `us` microseconds.
    void Section(const std::string& name, uint32_t us) {
        prof.BeginProfile(name, 0);
        g_us += us;
        prof.EndProfile(name, 0);
    }
    const XProfilerMgr::ProfilerNode* Child(const XProfilerMgr::ProfilerNode& n, size_t i) { return n.children.at(i); }

    RecordingTrace trace;
    // The profiler reads time through this function, so adding to g_us between begin and end is
    // the whole cost of a section.
    XProfilerMgr prof{FakeMicros};
};

const char* const kStars = "*****************************************************************";
const char* const kBegin = "--------------------------profile begin--------------------------";
const char* const kEnd = "----------------------------profile end--------------------------";

TEST_F(ProfilerTest, SectionsNestByCallOrderIntoPathsOfNames) {
    prof.BeginProfile("a", 0);
    g_us += 5;
    prof.BeginProfile("b", 0);
    g_us += 3;
    prof.EndProfile("ignored", 0);  // closes b: names are not compared
    prof.EndProfile("a", 0);
    Section("b", 7);
    Section("b", 1);

    const auto& root = prof.Root();
    EXPECT_EQ(root.name, "___root");
    ASSERT_EQ(root.children.size(), 2u);
    const auto* a = Child(root, 0);
    const auto* topB = Child(root, 1);
    ASSERT_EQ(a->children.size(), 1u);
    const auto* innerB = Child(*a, 0);
    // The outer section includes its child: 5 + 3 = 8 for a, and 3 for the b inside it. The two
    // top-level calls of b share one node, 7 + 1 = 8 with count 2, apart from the b under a.
    EXPECT_EQ((std::vector<uint64_t>{a->total, a->count, innerB->total, innerB->count, topB->total, topB->count}),
              (std::vector<uint64_t>{8, 1, 3, 1, 8, 2}));
    EXPECT_EQ(innerB->parent, a);
    // Closing a section clears its start time.
    EXPECT_EQ(topB->begin, 0u);
}

TEST_F(ProfilerTest, CloseAtTheRootAndCallsWhileOffChangeNothing) {
    prof.EndProfile("stray", 0);
    EXPECT_EQ(prof.Current(), &prof.Root());
    prof.EnableProfileMgr(false);
    prof.BeginProfile("off", 0);
    EXPECT_TRUE(prof.Root().children.empty());
    prof.EnableProfileMgr(true);
    Section("on", 2);
    EXPECT_EQ(Child(prof.Root(), 0)->count, 1u);
}

TEST_F(ProfilerTest, StopwatchWrapIsHarmless) {
    g_us = 0xfffffff0u;
    // The counter runs from 0xfffffff0 over zero to 0x10; the unsigned 32-bit difference is still
    // 0x20.
    Section("wrap", 0x20);
    EXPECT_EQ(Child(prof.Root(), 0)->total, 0x20u);
}

TEST_F(ProfilerTest, ReportPrintsTheTreeAndSkipsTinyShares) {
    prof.BeginProfile("main", 0);
    for (int i = 0; i < 1600; ++i) Section("timeaxis", 1500);  // 2.4 s of 19.2 s: 12.5 %
    // 600 + 9000 = 9600 us out of 19200000 us is 0.05 %. The child is dropped as well, though it
    // takes most of its parent's time.
    prof.BeginProfile("tiny", 0);                                 // 0.05 %: left out with its child
    Section("tinychild", 9000);
    g_us += 600;
    prof.EndProfile("tiny", 0);
    // Fills main up to exactly 19.2 s after the 2.4 s of timeaxis and the 9600 us of tiny.
    g_us += 19200000 - 2400000 - 9600;
    prof.EndProfile("main", 0);
    Section("other", 800000);

    prof.Log();
    // The columns are the share of the parent's time, the average per call, the total in whole
    // seconds and the call count. At the top level the base is the sum of the sections, 19.2 s +
    // 0.8 s = 20 s, hence 96 % and 4 %. Seconds are cut, not rounded: 2.4 s prints as 2s and 0.8 s
    // as 0s.
    EXPECT_EQ(trace.Texts(), (std::vector<std::string>{
                                 kStars,
                                 kBegin,
                                 "  main 96.0% 19200000us  19s 1",
                                 "      timeaxis 12.5% 1500us  2s 1600",
                                 "  other 4.0% 800000us  0s 1",
                                 kEnd,
                                 kStars,
                             }));
}

TEST_F(ProfilerTest, ReportWithoutClosedSectionsStopsAfterTheBeginLine) {
    // An open section has no total yet, so there is nothing to take shares of.
    prof.BeginProfile("open", 0);
    prof.Log();
    EXPECT_EQ(trace.Texts(), (std::vector<std::string>{kStars, kBegin}));
    trace.Clear();
    prof.EnableProfileMgr(false);
    prof.Log();
    EXPECT_TRUE(trace.Lines().empty());
}

TEST(ScopeProfileTest, ScopeBuiltWhileOffNeverCloses) {
    XProfilerMgr& prof = XProfilerMgr::GetInstance();
    prof.EnableProfileMgr(false);
    {
        // The scope remembers that it opened nothing. If its destructor called end merely because
        // profiling is on by then, it would close "inner".
        ScopeProfile outer("outer", 0);
        prof.EnableProfileMgr(true);
        XBeginProfile("inner");
    }
    // "inner" is still the open section.
    ASSERT_NE(prof.Current(), &prof.Root());
    EXPECT_EQ(prof.Current()->name, "inner");
    XEndProfile("inner");
    EXPECT_EQ(prof.Current(), &prof.Root());
    {
        ScopeProfile scoped("scoped", 0);
        EXPECT_EQ(prof.Current()->name, "scoped");
    }
    EXPECT_EQ(prof.Current(), &prof.Root());
    prof.EnableProfileMgr(false);
}

}  // namespace
