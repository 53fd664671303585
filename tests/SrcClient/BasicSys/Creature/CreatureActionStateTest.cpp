// Action states on the stepped clock: frame timers, loop modes, pauses, late frames, and
// the key-frame and end-of-action events as the tuples that reach Python.
#include "CreatureTestSupport.h"

using namespace creaturetest;

namespace {

// One creature of type 1 whose attack has 5 frames at 60 ms, so a cycle lasts 300 ms, with key
// frames on frames 3 and 4. The expected calls in the tests are worked out from these numbers.
class ActionStateTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        CreatureTypeConfig& type = display.types[1];
        type.id = 1;
        type.actionDelayLevel[CA_ATTACK] = 60;
        type.keyFrames[0][CA_ATTACK] = 3;   // "KeyFrame1"
        type.keyFrames[1][CA_ATTACK] = 3;   // a second entry on the same frame is not reported
        type.keyFrames[2][CA_ATTACK] = 4;   // "KeyFrame3"
        display.AddCreature("orc", 1);
        body = AddGroup("orc_body");
        body->AddFrames("stand_peace", "s", 4);
        body->AddFrames("attack", "s", 5);
        body->AddFrames("attack", "e", 5);
        body->Ready();
        orc = Make("orc");
        ASSERT_TRUE(orc);
        // The group is ready by now, so the request succeeds at once and the states find their
        // frames from the start; the loading test below covers the other order.
        ASSERT_TRUE(orc->RequestRes(CP_BODY));
    }
    // The number is the entry's place in the key-frame table counted from 1, not the frame: entry
    // 0 on frame 3 is reported as 1, entry 2 on frame 4 as 3. The 6 is the attack action as the
    // scripts see it.
    std::string KeyFrame(int n) { return "('OnObjKeyFrame', " + Mark(orc) + ", 6, " + std::to_string(n) + ")"; }
    std::string AniEnd() { return "('OnObjAniEnd', " + Mark(orc) + ", 6)"; }

    boost::shared_ptr<TestAniGroup> body;
    boost::shared_ptr<CreatureView> orc;
};

TEST_F(ActionStateTest, LoopModesRaiseKeyFramesAndEndsInOrder) {
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    EXPECT_EQ(orc->GetCurrentActionState()->GetTimerInterval(), 60u);
    Settle();
    // 180 / 60 = 3 ticks. Entries 0 and 1 both name frame 3, but a single event comes out.
    Run(180);  // frames 1, 2, 3
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{KeyFrame(1)}));
    // The fourth tick reaches frame 4 and raises entry 3. The fifth would reach 5, the frame
    // count, so the cycle ends and the frame goes back to 0.
    Run(120);  // frames 4 and 5: the cycle ends and starts again
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{KeyFrame(1), KeyFrame(3), AniEnd()}));
    EXPECT_EQ(orc->GetCurrentActionState()->GetCurFrame(), 0);
    EXPECT_TRUE(orc->IsRealPlayAction());

    host.ClearCalls();
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP, 1.0f));
    // Ten ticks, two whole cycles, and neither a key frame nor an end is raised.
    Run(600);
    EXPECT_TRUE(host.Calls().empty()) << "loop mode 1 is silent";
    EXPECT_FALSE(orc->IsRealPlayAction());

    // Any other mode holds the last frame and ends once.
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_HOLD, 1.0f));
    Run(600);
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{KeyFrame(1), KeyFrame(3), AniEnd()}));
    // The counter runs on past the count of 5 in this mode although the last frame stays shown, so
    // its value is not a frame index once the action has ended. The end is raised when the count
    // is reached and not on the later ticks.
    EXPECT_GT(orc->GetCurrentActionState()->GetCurFrame(), 5);
    EXPECT_EQ(orc->GetLastAction(), CA_ATTACK);
}

TEST_F(ActionStateTest, NoTimerForAZeroDelayOrFactorAndIntervalsFollowTheFactor) {
    struct Case {
        short delay;
        float factor;
        unsigned long interval;
    } cases[] = {{60, 1.5f, 90}, {60, 0.25f, 15}, {60, 0.0f, 0}, {60, -1.0f, 0}, {0, 1.0f, 0}};
    for (const Case& c : cases) {
        display.types[1].actionDelayLevel[CA_ATTACK] = c.delay;
        ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, c.factor));
        EXPECT_EQ(orc->GetCurrentActionState()->GetTimerInterval(), c.interval) << c.delay << " x " << c.factor;
        Run(400);
        if (c.interval == 0) {
            EXPECT_EQ(orc->GetCurrentActionState()->GetCurFrame(), 0);
        }
    }
    // The last case left the delay at 0. Silence now also shows that the timers of the earlier
    // cases, 90 and 15 ms, ended when the action was set again.
    host.ClearCalls();
    Run(400);
    EXPECT_TRUE(host.Calls().empty());
    display.types[1].actionDelayLevel[CA_ATTACK] = 60;
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    orc->SetCurAniPlaySpeed(0.0f);
    EXPECT_EQ(orc->GetCurrentActionState()->GetTimerInterval(), 0u) << "a factor of 0 freezes the action";
}

TEST_F(ActionStateTest, PausesHoldTheirFrameAndFramesClampToTheCount) {
    CreatureActionState& attack = orc->ActionState(CA_ATTACK);
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    Settle();
    Run(120);
    struct Case {
        enActionPauseOption option;
        long value;
        int frame;
    } cases[] = {{APO_LAST, 0, 4}, {APO_FRAME, 50, 4}, {APO_FRAME, 2, 2}, {APO_KEEP, 0, 2}, {APO_FIRST, 0, 0}};
    for (const Case& c : cases) {
        orc->PauseAction(CA_ATTACK, true, c.option, c.value);
        EXPECT_EQ(attack.GetCurFrame(), c.frame) << c.option << "/" << c.value;
    }
    EXPECT_TRUE(orc->IsCurrentActionPaused());
    Run(300);
    EXPECT_EQ(attack.GetCurFrame(), 0) << "a paused action does not advance";
    // Released with APO_KEEP, the action goes on from frame 0, so one tick of 60 ms brings it to
    // 1.
    orc->PauseAction(CA_ATTACK, false, APO_KEEP, 0);
    Run(60);
    EXPECT_EQ(attack.GetCurFrame(), 1);
    attack.SetCurFrame(100);
    EXPECT_EQ(attack.GetCurFrame(), 4);

    // A state that is not current keeps its pause until it starts.
    orc->PauseAction(CA_BEHIT, true, APO_LAST, 0);
    EXPECT_TRUE(orc->ActionState(CA_BEHIT).IsPaused());
    ASSERT_TRUE(orc->SetCurrentAction(CA_BEHIT, ALM_LOOP, 1.0f));
    EXPECT_FALSE(orc->IsCurrentActionPaused());

    // Emptied first, so that the error found below comes from this call. An action number out of
    // range is logged and changes no state.
    host.trace.Clear();
    orc->PauseAction(static_cast<enCreatureAction>(40), true, APO_FIRST, 0);
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "invalid mark. Function: CreatureView::PauseAction 40 error"));
    EXPECT_FALSE(orc->SetCurrentAction(CA_NONE, ALM_LOOP, 1.0f));
    EXPECT_EQ(orc->GetCurrentAction(), CA_BEHIT);
}

TEST_F(ActionStateTest, AnActionStillLoadingRaisesNothingUntilItsFramesArrive) {
    // The creature's body is not loaded yet: the state falls back to action 0 with no frames.
    display.AddCreature("late", 1);
    display.types[1].keyFrames[3][CA_ATTACK] = 1;  // the frame an empty cycle would step on each tick
    boost::shared_ptr<TestAniGroup> late = AddGroup("late_body");
    boost::shared_ptr<CreatureView> v = Make("late");
    ASSERT_TRUE(v);
    v->RequestRes(CP_BODY);
    ASSERT_TRUE(v->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    EXPECT_EQ(v->GetCurrentActionState()->GetAniContext().action, CA_STAND_PEACE);
    EXPECT_EQ(v->GetCurrentActionState()->GetAniContext().frameCount, 0);
    // With a count of 0 there is no last frame to go to; pausing and releasing must still leave
    // the state able to run on.
    v->PauseAction(CA_ATTACK, true, APO_LAST, 0);
    v->PauseAction(CA_ATTACK, false, APO_KEEP, 0);
    Run(600);
    EXPECT_TRUE(host.Calls().empty()) << "no key frame or end is raised on every tick while loading";

    late->AddFrames("attack", "s", 5);
    late->Ready();
    // The group is ready, but the state still holds its empty context, so the wish for the last
    // frame has to wait until the frames are taken over.
    v->PauseAction(CA_ATTACK, true, APO_LAST, 0);
    // The timer runs at the delay of the action drawn at the start (stand, 130 ms); the
    // next tick adopts the frames and applies the pause to them.
    Run(140);
    const SAniContext ani = v->GetCurrentActionState()->GetAniContext();
    EXPECT_EQ(ani.action, CA_ATTACK);
    EXPECT_EQ(ani.frameCount, 5);
    EXPECT_EQ(ani.curFrame, 4);
    v->PauseAction(CA_ATTACK, false, APO_KEEP, 0);
    // One more tick of 130 ms steps off frame 4 and ends the cycle. Only the end is reported: the
    // pause placed the frame on 4 directly, and a frame set that way raises no key-frame event.
    Run(140);
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnObjAniEnd', " + Mark(v) + ", 6)"}));
}

TEST_F(ActionStateTest, EditorModeRaisesNothingAndReturnsToStand) {
    host.services.editorMode = true;
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    // A cycle takes 5 x 60 = 300 ms, so the attack has ended within this run and the creature has
    // gone back to standing by itself.
    Run(400);
    EXPECT_EQ(orc->GetCurrentAction(), CA_STAND_PEACE);
    EXPECT_TRUE(host.Calls().empty());
    host.services.editorMode = false;
}

TEST_F(ActionStateTest, EventsCarryTheFullWidthMarkOfALiveCreatureOnly) {
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    Settle();
    Run(180);
    ASSERT_EQ(host.Calls().size(), 1u);
    const intptr_t mark = MakeMark(static_cast<const IMapItemView*>(orc.get()));
    // Reads the mark back from the recorded call on the Python side, where element 1 follows the
    // event's name. A mark cut to fewer bits on the way would differ.
    EXPECT_EQ(host.Eval("__import__('Recorder').calls[0][1]"), std::to_string(mark));
    // Cast to IMapItemView before void*, because the address of a base can differ from that of the
    // whole object.
    EXPECT_EQ(LookupMark(mark, "IMapItemView"), static_cast<void*>(static_cast<IMapItemView*>(orc.get())));
    // The fixture's list holds the creature too, so both references must go before it is
    // destroyed.
    views.clear();
    orc.reset();
    EXPECT_EQ(LookupMark(mark, "IMapItemView"), nullptr) << "a destroyed creature's mark leads nowhere";
    Run(600);
    EXPECT_EQ(host.Calls().size(), 1u) << "a destroyed creature's timers are gone";
}

}  // namespace
