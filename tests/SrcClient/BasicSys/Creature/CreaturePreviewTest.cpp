// Creature models in windows on the stepped clock: the look and type from the tables,
// nothing drawn before an action, frames at the action's delay, the end of a
// non-looping action reaching the window's script object, pauses, the body's default
// anchor, and effects drawn under and over the model.
#include <gtest/gtest.h>

#include "Creature/CreaturePreview.h"
#include "Display/DisplayMgr.h"
#include "Magic/MagicObject.h"
#include "SrcClient/BasicSys/Magic/MagicTestSupport.h"
#include "XWindow.h"

namespace {

using namespace magictest;

// A window whose script events go to a recording script object.
class ScriptedWindow : public XWindow {
public:
    // The host is kept as a bare pointer and must outlive the window; the script object is held by
    // reference.
    ScriptedWindow(IScript* host, PyObjectPtr object) : m_host(host), m_object(object) {}
    void OnPythonEvent(const std::string& name, PyObjectPtr args) override {
        // The event's name is the method called on the script object, so the recorder lists it in
        // host.Calls() with its arguments.
        m_host->RunClassFunction(m_object, name, args);
    }

private:
    IScript* m_host;
    PyObjectPtr m_object;
};

class PreviewTest : public MagicTest {
protected:
    void SetUp() override {
        MagicTest::SetUp();
        CreatureTypeConfig& type = display.types[1];
        type.id = 1;
        type.anchor = XPoint(30, 60);
        // Three delays for three behaviours: 100 ms for standing, 50 ms for the attack, and 0 for
        // an action whose frame stands still.
        type.actionDelayLevel[CA_STAND_PEACE] = 100;
        type.actionDelayLevel[CA_ATTACK] = 50;
        type.actionDelayLevel[CA_DIE] = 0;
        CreatureViewConfig& look = display.AddCreature("hero", 1);
        look.parts[CP_WEAPON].resId = "hero_weapon";
        // Only the weapon has colour values, so that one draw shows a tinted and an untinted part
        // side by side.
        look.parts[CP_WEAPON].pal[0] = 10;
        look.parts[CP_WEAPON].pal[1] = 20;
        look.parts[CP_WEAPON].pal[2] = 30;
        body = AddGroup("hero_body");
        weapon = AddGroup("hero_weapon");
        for (boost::shared_ptr<TestAniGroup> g : {body, weapon}) {
            g->AddFrames("stand_peace", "s", 4);
            g->AddFrames("stand_peace", "e", 4);
            g->AddFrames("attack", "s", 3);
            g->AddFrames("attack", "e", 3);
            g->AddFrames("magic_attack1", "s", 12);
            g->AddFrames("magic_attack1", "e", 12);
            g->Ready();
        }
        window.reset(new ScriptedWindow(&host.Host(), host.NewRecorder()));
    }
    void TearDown() override {
        // The previews go before the window they may report to, and both go before the base
        // tear-down.
        previews.clear();
        window.reset();
        MagicTest::TearDown();
    }

    boost::shared_ptr<CreaturePreview> MakePreview(const std::string& resId = "hero") {
        boost::shared_ptr<ICreaturePreview> p = DisplayMgr::GetInstance()->CreateCreaturePreview(resId);
        // A refused look gives a null pointer, which passes through the cast, so callers check it.
        // The list keeps the preview alive until TearDown, even after a test drops its own
        // pointer.
        boost::shared_ptr<CreaturePreview> preview = boost::dynamic_pointer_cast<CreaturePreview>(p);
        if (preview) previews.push_back(preview);
        return preview;
    }
    // The names of the groups drawn, in order.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> names;
        for (const DrawCall& d : draws) names.push_back(d.part);
        return names;
    }

    boost::shared_ptr<TestAniGroup> body, weapon;
    boost::shared_ptr<ScriptedWindow> window;
    std::vector<boost::shared_ptr<CreaturePreview>> previews;
};

TEST_F(PreviewTest, CreateNeedsTheLookAndItsType) {
    EXPECT_FALSE(MakePreview("nobody"));
    display.AddCreature("stray", 9);
    // The look stays in the table while its type is gone, so creation must fail at the second
    // lookup and not the first.
    display.types.erase(9);
    EXPECT_FALSE(MakePreview("stray"));

    boost::shared_ptr<CreaturePreview> p = MakePreview();
    ASSERT_TRUE(p);
    EXPECT_EQ(XPoint(30, 60), p->GetAnchor());
    EXPECT_EQ(1, display.requests["hero_body"]);
    EXPECT_EQ(1, display.requests["hero_weapon"]);
    EXPECT_EQ(2u, display.requests.size());  // empty parts are not asked for
    EXPECT_EQ(CA_NONE, p->GetAniContext().action);

    // Part numbers beyond either end of the range are refused, here and in ChangePartColor, before
    // they can index the look's parts.
    EXPECT_FALSE(p->ChangeModule(static_cast<enCreaturePart>(4), "x"));
    EXPECT_FALSE(p->ChangeModule(static_cast<enCreaturePart>(-1), "x"));
    WPixel red(255, 0, 0);
    EXPECT_FALSE(p->ChangePartColor(static_cast<enCreaturePart>(4), red));
    EXPECT_TRUE(p->ChangePartColor(CP_BODY, red));
    EXPECT_EQ(255, p->GetLook().parts[CP_BODY].pal[0]);
    p->ChangePalette(static_cast<enPaletteType>(6));
    // 6 is still accepted and 7 is ignored, so the palette set before stays.
    p->ChangePalette(static_cast<enPaletteType>(7));
    EXPECT_EQ(6, p->GetPalette());
}

TEST_F(PreviewTest, DrawsNothingBeforeAnActionThenStepsAtItsDelay) {
    boost::shared_ptr<CreaturePreview> p = MakePreview();
    ASSERT_TRUE(p);
    const XRect clip(5, 5, 200, 300);
    p->SetDrawClip(&clip);
    p->SetModelScal(0.5f);
    // Clip, scale and position are all given, but the action is still CA_NONE and that alone keeps
    // the draw empty.
    p->OnDraw(Canvas(), XPoint(100, 200), 4);
    EXPECT_TRUE(draws.empty());

    p->SetCurrentAction(CA_STAND_PEACE, true);
    EXPECT_EQ(100, p->GetDelay());
    EXPECT_EQ(4, p->GetAniContext().frameCount);
    p->OnDraw(Canvas(), XPoint(100, 200), 4);
    ASSERT_EQ((std::vector<std::string>{"hero_body", "hero_weapon"}), Drawn());
    // The anchor (30, 60) is taken off the draw point: 100 - 30 = 70 and 200 - 60 = 140. It is not
    // reduced by the model scale of 0.5.
    EXPECT_EQ(70, draws[0].x);
    EXPECT_EQ(140, draws[0].y);
    EXPECT_EQ(CA_STAND_PEACE, draws[0].action);
    EXPECT_EQ(CD_DOWN, draws[0].dir);
    EXPECT_EQ(0, draws[0].frame);
    EXPECT_FLOAT_EQ(0.5f, draws[0].scale);
    EXPECT_EQ(255, draws[0].alpha);
    // No colour values: untinted; the weapon's three values tint it.
    EXPECT_EQ(uint32_t(WPixel(255, 255, 255)), uint32_t(draws[0].colour));
    EXPECT_EQ(uint32_t(WPixel(10, 20, 30)), uint32_t(draws[1].colour));

    // Moves the samples 10 ms past the ticks, so each run of 100 ms below holds exactly one tick.
    // With 4 frames the count goes from 3 back to 0.
    Run(10);
    std::vector<int> frames;
    for (int k = 0; k < 5; ++k) {
        Run(100);
        frames.push_back(p->GetAniContext().curFrame);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1}), frames);
    EXPECT_TRUE(host.Calls().empty());  // no window, and looping besides

    // A delay of 0 holds the frame.
    p->SetCurrentAction(CA_DIE, false);
    const int held = p->GetAniContext().curFrame;
    Run(500);
    EXPECT_EQ(held, p->GetAniContext().curFrame);
}

TEST_F(PreviewTest, EndOfANonLoopingActionReachesTheWindowsScriptObject) {
    boost::shared_ptr<CreaturePreview> p = MakePreview();
    ASSERT_TRUE(p);
    // The name mark is the first argument of the window's event, which tells the script which
    // model has ended.
    p->SetNameMark("hero");
    p->SetWndMgr(window.get());
    p->SetCurrentAction(CA_ATTACK, false);
    Run(10);
    // 110 ms in all hold two ticks of 50 ms, so the last of the 3 frames is shown and nothing is
    // raised yet. The tick at 150 ms steps past it and raises the end.
    Run(100);
    EXPECT_EQ(2, p->GetAniContext().curFrame);
    EXPECT_TRUE(host.Calls().empty());
    Run(50);
    EXPECT_EQ(0, p->GetAniContext().curFrame);  // starts over, no other action
    EXPECT_EQ(CA_ATTACK, p->GetAniContext().action);
    EXPECT_EQ((std::vector<std::string>{"('OnFormModelAniEnd', 'hero', 6)"}), host.Calls());

    // Same action, looping: only the flag changes, the frames go on.
    Run(50);
    p->SetCurrentAction(CA_ATTACK, true);
    EXPECT_EQ(1, p->GetAniContext().curFrame);
    // Six ticks are two whole cycles. The count of calls stays at 1 because the action loops now.
    Run(300);
    EXPECT_EQ(1u, host.Calls().size());

    // A window that is gone hears nothing, and nothing breaks.
    p->SetCurrentAction(CA_ATTACK, false);
    // The fixture's pointer owns the window, so it is destroyed here while the preview was given
    // only a bare pointer to it. The non-looping attack still reaches its end in the next 300 ms,
    // and the preview must notice that the window is gone.
    window.reset();
    Run(300);
    EXPECT_EQ(1u, host.Calls().size());
}

TEST_F(PreviewTest, PauseSetsTheFrameWhetherPausingOrNot) {
    boost::shared_ptr<CreaturePreview> p = MakePreview();
    ASSERT_TRUE(p);
    p->SetCurrentAction(CA_MAGIC_ATTACK1, true);
    ASSERT_EQ(12, p->GetAniContext().frameCount);
    const struct {
        bool pause;
        enActionPauseOption option;
        long frame;
        int shown;
    } cases[] = {{true, APO_LAST, 0, 11}, {true, APO_FRAME, 5, 5}, {true, APO_FRAME, 40, 11},
                 {true, APO_FIRST, 7, 0},  {true, APO_KEEP, 7, 0}};
    Run(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        p->PauseAnimation(c.pause, c.option, c.frame);
        EXPECT_EQ(c.shown, p->GetAniContext().curFrame);
        // Lets time pass after each pause to show that the frame is held and not only set.
        Run(300);
        EXPECT_EQ(c.shown, p->GetAniContext().curFrame);
    }
    // The option takes effect on release too, so the frame jumps to 11 and the next tick wraps to
    // 0.
    p->PauseAnimation(false, APO_LAST, 0);
    EXPECT_EQ(11, p->GetAniContext().curFrame);
    Run(100);
    EXPECT_EQ(0, p->GetAniContext().curFrame);
}

TEST_F(PreviewTest, TakesTheBodysDefaultAnchorWhenTheTypeHasNone) {
    // An anchor of (0, 0) counts as none; it replaces the fixture's (30, 60) before the preview is
    // made.
    display.types[1].anchor = XPoint(0, 0);
    // The group answers the anchor of the action number taken as a key: action 0,
    // direction 0, frame 4.
    body->AddFrames("stand_peace", "n", 6, 40, 70, 0, 0, 120, 90);
    boost::shared_ptr<CreaturePreview> p = MakePreview();
    ASSERT_TRUE(p);
    p->SetCurrentAction(CA_STAND_PEACE, true);
    p->OnDraw(Canvas(), XPoint(300, 300), 4);
    // Half the untrimmed width, and the width again for y.
    EXPECT_EQ(XPoint(60, 120), p->GetAnchor());
    ASSERT_FALSE(draws.empty());
    // The computed anchor is used in the same draw that finds it: 300 - 60 = 240 and 300 - 120 =
    // 180.
    EXPECT_EQ(240, draws[0].x);
    EXPECT_EQ(180, draws[0].y);
    // Read again, the new size would give (150, 300), so an unchanged anchor shows that it was
    // worked out once.
    body->AddFrames("stand_peace", "n", 6, 40, 70, 0, 0, 300, 300);
    p->OnDraw(Canvas(), XPoint(300, 300), 4);
    EXPECT_EQ(XPoint(60, 120), p->GetAnchor());  // kept from the first draw
}

TEST_F(PreviewTest, EffectsDrawInTheirPassesAndOneOfEachId) {
    const struct {
        const char* id;
        long mode;
    } rows[] = {{"over", 3}, {"after", 1}, {"never", 4}, {"before", 0}, {"ground", 2}};
    for (const auto& r : rows) AddMagic(r.id, 4).drawMode = r.mode;
    boost::shared_ptr<CreaturePreview> p = MakePreview();
    ASSERT_TRUE(p);
    const XRect clip(0, 0, 50, 50);
    p->SetDrawClip(&clip);
    for (const auto& r : rows) p->AddEffect(r.id, -1, 0.5f, 2);
    p->AddEffect("unknown", 1, 1.0f, 0);
    p->AddEffect("", 1, 1.0f, 0);
    // The unknown and the empty id add nothing, while the effect of mode 4 is kept although it is
    // not drawn.
    ASSERT_EQ(5u, p->GetEffects().size());
    const boost::shared_ptr<MagicObject> first = p->FindEffect("before");
    ASSERT_TRUE(first);
    // The clip was set before the effects were added, and they take it over together with the
    // scale given to AddEffect.
    EXPECT_EQ(Corners(clip), Corners(first->GetDrawCxt().clip));
    EXPECT_FLOAT_EQ(0.5f, first->GetDrawCxt().scaleX);
    EXPECT_EQ(static_cast<IEffectListener*>(p.get()), first->GetListener());

    p->SetCurrentAction(CA_STAND_PEACE, true);
    p->OnDraw(Canvas(), XPoint(100, 100), 4);
    EXPECT_EQ((std::vector<std::string>{"ground", "before", "hero_body", "hero_weapon", "after", "over"}), Drawn());

    // A second effect of an id ends the first.
    p->AddEffect("before", 1, 1.0f, 0);
    EXPECT_EQ(5u, p->GetEffects().size());
    // The pointer held in first keeps the replaced effect alive, so its end can be seen after the
    // preview has dropped it.
    EXPECT_EQ(MS_END, first->GetMagicState());
    EXPECT_NE(first, p->FindEffect("before"));

    p->RemoveEffect("after");
    EXPECT_FALSE(p->FindEffect("after"));
    p->RemoveEffect("");
    EXPECT_EQ(4u, p->GetEffects().size());
    // An effect is destroyed by object, not by id: first is no longer in the list, and the newer
    // "before" must stay.
    EXPECT_FALSE(p->DestoryEffect(first));

    // A follow-up is shown as a new effect at scale 1, direction 0.
    boost::shared_ptr<MagicObject> next = Make("after", 3);
    // The preview builds its own effect from the id and play count of the one passed in, so the
    // object shown is not next.
    p->AddEndMagicObject(next, first);
    const boost::shared_ptr<MagicObject> shown = p->FindEffect("after");
    ASSERT_TRUE(shown);
    EXPECT_NE(next, shown);
    EXPECT_EQ(3, shown->GetPlayNum());
    EXPECT_FLOAT_EQ(1.0f, shown->GetDrawCxt().scaleX);
    // The call an effect makes to its listener when it has played out; the preview answers by
    // dropping that effect.
    p->OnMagicPlayOver(shown);
    EXPECT_FALSE(p->FindEffect("after"));

    p->RemoveAllEffect();
    EXPECT_TRUE(p->GetEffects().empty());
}

TEST_F(PreviewTest, AnEffectThatOutlivesItsPreviewDoesNotCallBack) {
    AddMagic("glow", 2).drawMode = 1;
    // Made directly and not through MakePreview, whose list would hold a second reference and keep
    // the preview alive past the reset below.
    boost::shared_ptr<CreaturePreview> p(new CreaturePreview);
    ASSERT_TRUE(p->Create("hero"));
    p->AddEffect("glow", 1, 1.0f, 0);
    boost::shared_ptr<MagicObject> glow = p->FindEffect("glow");
    ASSERT_TRUE(glow);
    p->SetCurrentAction(CA_STAND_PEACE, true);
    p->OnDraw(Canvas(), XPoint(0, 0), 4);
    // The effect lives on through glow, so the preview has to take itself off as listener when it
    // goes. Otherwise the effect's end during the next 1000 ms would call into a destroyed object.
    p.reset();
    EXPECT_EQ(nullptr, glow->GetListener());
    Run(1000);  // the effect plays out and ends
    EXPECT_EQ(MS_END, glow->GetMagicState());
}

}  // namespace
