// The bounding boxes of the sample walker (samples/Data/Ani/walker.plist) standing and
// running in every direction, against the boxes the whole-view cache answered.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "BasicClientGlobal.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayMgr.h"
#include "SrcClient/BasicSys/SampleFrameSupport.h"
#include "SrcClient/BasicSys/ScreenEffect/ScreenEffectTestSupport.h"
#include "resource/ResourceLoadThread.h"

namespace {

// Measures a real walker, loaded from the sample data, by asking for its bounding boxes in eight
// directions and comparing them as text with fixed expectations. The fixture points the globals gp
// and g_pTimeAxis at its own objects, so a view that goes through them gets the fake axis and the
// real display manager. The test then copies the samples, starts the sample frame, creates the
// creature and loads its resources, in that order. Boxes turns each measurement into one line per
// direction, first at normal scale and then at 1.5.
class SampleGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    ITimeAxis* GetTimeAxis() override { return axis; }
    enGameInitState GetCurStage() override { return eGameInit_Running; }
    ITimeAxis* axis = nullptr;
};

class CreatureSampleBoxesTest : public samplefix::SampleFrameTest {
protected:
    void SetUp() override {
        samplefix::SampleFrameTest::SetUp();
        if (IsSkipped()) return;
        savedAxis = g_pTimeAxis;
        g_pTimeAxis = &axis;
        // Both routes to the clock, the global pointer and the client global's GetTimeAxis, have
        // to lead to the same axis.
        global.axis = &axis;
        savedGlobal = gp;
        gp = &global;
    }
    void TearDown() override {
        samplefix::SampleFrameTest::TearDown();
        if (!IsSkipped()) {
            gp = savedGlobal;
            g_pTimeAxis = savedAxis;
        }
    }
    screenfxtest::FakeTimeAxis axis;
    SampleGlobal global;
    ITimeAxis* savedAxis = nullptr;
    IClientGlobal* savedGlobal = nullptr;
};

// Every box of one action, direction by direction, each frame's box asked twice (the
// second comes from the cache).
std::string Boxes(CreatureView& view, enCreatureAction action, int frames) {
    // The boxes are gathered as text so that one failed comparison shows all directions and frames
    // together.
    std::ostringstream out;
    view.SetCurrentAction(action, ALM_LOOP, 1.0f);
    for (int d = CD_UP; d <= CD_UP_LEFT; ++d) {
        view.SetDirection(static_cast<enCreatureDir>(d));
        out << d << ":";
        for (int f = 0; f < frames; ++f) {
            const XRect a = view.GetLocalBoundingBox(action, static_cast<enCreatureDir>(d), f);
            const XRect b = view.GetLocalBoundingBox(action, static_cast<enCreatureDir>(d), f);
            out << " (" << a.left << "," << a.top << "," << a.right << "," << a.bottom << ")";
            // A repeated answer that differs leaves a mark in the text, which makes the comparison
            // with the expected string fail at that very frame.
            if (b.left != a.left || b.top != a.top || b.right != a.right || b.bottom != a.bottom) out << "!cached";
        }
        out << "\n";
    }
    return out.str();
}

TEST_F(CreatureSampleBoxesTest, WalkerStandingAndRunningAnswersTheWholeCachesBoxes) {
    if (!samplefix::CopySampleData(m_root + "/write")) GTEST_SKIP() << "BRISK_SOURCE_DIR not set";
    ASSERT_TRUE(StartSample(64, 64));
    // The boxes are read straight after RequestRes with no waiting in between, so loading has to
    // run synchronously here; the mode is switched back once the request is made.
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    SCreateCreatureViewContext context;
    context.thingClass = gotNPC;
    std::strncpy(context.ResID, "walker01", sizeof(context.ResID) - 1);
    boost::shared_ptr<CreatureView> walker =
        boost::dynamic_pointer_cast<CreatureView>(DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context));
    ASSERT_TRUE(walker);
    walker->RequestRes();
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);

    // The whole 33 x 8 x 30 cache answered these (the sheet's frames are untrimmed 32 x 48,
    // mirrored directions included); a scale grows them about the frame's centre.
    auto same = [](const char* box, int frames) {
        std::string all;
        for (int d = 0; d < 8; ++d) {
            all += std::to_string(d) + ":";
            for (int f = 0; f < frames; ++f) all += std::string(" ") + box;
            all += "\n";
        }
        return all;
    };
    EXPECT_EQ(Boxes(*walker, CA_STAND_PEACE, 1), same("(0,0,32,48)", 1));
    EXPECT_EQ(Boxes(*walker, CA_RUN_PEACE, 4), same("(0,0,32,48)", 4));
    // The scale has to take effect on boxes that were already cached by the calls above. About the
    // centre (16, 24) the half size 16 x 24 becomes 24 x 36, which gives (-8, -12) to (40, 60).
    walker->SetScal(1.5f);
    EXPECT_EQ(Boxes(*walker, CA_RUN_PEACE, 4), same("(-8,-12,40,60)", 4));
    EXPECT_EQ(Boxes(*walker, CA_STAND_PEACE, 1), same("(-8,-12,40,60)", 1));
}

}  // namespace
