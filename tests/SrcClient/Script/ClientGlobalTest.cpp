/*
 * Checks what callers get from interface operations that an implementation leaves at their default
 * bodies: false, zero, null or an empty string, and no effect where there is no result. One test
 * calls them through interface references to two minimal objects, and the other expects the two
 * global pointers to be null.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BasicClientGlobal.h"

namespace {

// Implements just the four size queries, so the other IDisplayMode operations called below run
// their default bodies.
class BareDisplay : public IDisplayMode {
public:
    int GetDisplayWidth() const override { return 1; }
    int GetDisplayHeight() const override { return 1; }
    int GetMaxDisplayWidth() override { return 1; }
    int GetMaxDisplayHeight() override { return 1; }
};

TEST(ClientGlobalTest, DefaultBodiesAnswerNeutralValues) {
    BasicClientGlobal g;  // serves only the operations without a default body
    IRenderServiceProvider& p = g;
    const XPoint tile(3, 4);
    EXPECT_EQ(p.GetClientWorld(), nullptr);
    EXPECT_FALSE(p.RegisterPythonNetEvent(1, nullptr, nullptr, true));
    EXPECT_FALSE(p.BuildHeroModel(1, "r", tile, "h"));
    EXPECT_FALSE(p.CreateObjModel(static_cast<enThing_Class>(1), 1, "r", tile, "h"));
    EXPECT_FALSE(p.RegisterPyTimer("t", 10, "m", "f", 0, 1, false));
    EXPECT_FALSE(p.RegisterClassTimer("t", 10, nullptr, "f", 0, 1, false));
    EXPECT_FALSE(p.DeleteTimer("t"));
    EXPECT_FALSE(p.Connect("h", 1));
    EXPECT_FALSE(p.Send("x", 1));
    EXPECT_FALSE(p.SetCameraFollowCreature(1, 1));
    EXPECT_FALSE(p.SetCameraMoveToPos(tile, 1));
    EXPECT_FALSE(p.CreateBlade("t", 1, 1, 1, 1, 1));
    EXPECT_EQ(p.GetAnimationInterval(), 0);
    EXPECT_EQ(p.GetNetStatus(), 0);
    EXPECT_EQ(p.GetKeyboardHeight(), 0);
    EXPECT_EQ(p.GetPasteboardContext(), "");
    EXPECT_EQ(p.GetAppVersion(), "");
    EXPECT_EQ(p.GetDeviceID(), "");
    // Null and an empty C string are different answers here. ASSERT ends the test on null, before
    // the text comparison.
    ASSERT_NE(p.GetPhoneModel(), nullptr);
    EXPECT_STREQ(p.GetPhoneModel(), "");
    ASSERT_NE(p.GetOpenUDID(), nullptr);
    EXPECT_STREQ(p.GetOpenUDID(), "");
    // Operations without a result change nothing and return.
    p.Exit();
    p.UmengGameAnalytics_Use("item", 1, 2.f);
    p.UmengEvent("e");
    p.UmengEvent("e", "v");
    p.setTesselAppIDAndAppKey("id", "key");
    p.showTesselWebAdvertisement();

    BareDisplay d;
    IDisplayMode& m = d;
    EXPECT_FALSE(m.ChangeDisplaySize(1, 1));
    EXPECT_FALSE(m.IsFullScreen());
    EXPECT_TRUE(m.GetSupportedDisplaySize().empty());
    EXPECT_EQ(m.GetAdvisedDisplaySize().width, 0);
}

// Holds as long as nothing in this test process has assigned either pointer, so a test that sets
// one must put null back.
TEST(ClientGlobalTest, GlobalPointersStartEmpty) {
    EXPECT_EQ(gp, nullptr);
    EXPECT_EQ(g_pGlobal, nullptr);
}

}  // namespace
