// The start-up screen on real GL: the client's stage 1 with the real render system,
// resource manager, fonts and window system, and ClientStartup on its hooks; the frames
// of the logo, the loading screen and the error box, checked by their pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <boost/filesystem.hpp>

#include "ClientStartup.h"
#include "Engine/FileUtils.h"
#include "Engine/TtfText.h"
#include "Platform/GlTestSupport.h"
#include "SrcClient/Game/ClientTestSupport.h"
#include "UpdateUtility.h"
#include "XButton.h"
#include "support/ImageEncoders.h"

// The display values come from the start-up configuration file; here straight into the
// block, under its lock.
class UpdateUtilityTestAccess {
public:
    static void Screen(UpdateUtility& u) {
        AutoLock lock(&u.m_lock);
        tagUpdateStatus& s = u.m_status;
        s.CompanyLogoAppearSpeed = 255;
        s.CompanyLogoDisAppearSpeed = 255;
        s.CompanyLogoLastTime = 0;
        s.IsCheckUpdate = 1;
        s.ShowUpdateContext = true;
        s.LogoPosAlign = 1;
        s.LogoPosOffsetY = 20;
        s.ProgressOffsetY = 100;
        s.LoadingEffectFrameX = 2;
        s.LoadingEffectFrameY = 1;
        s.LoadingEffectFrameTime = 1000000;
        s.TipsPicGroup = "StartupRes/tip.png";
        s.TipsChangeInterval = 0;
        s.TipsMoveSpeed = 10000;
        s.TipsAlphaSpeed = 255;
        s.TipsPicOffsetY = -200;
    }
};

namespace {

const char kFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

const gltest::Rgba kLogoRed{220, 30, 30, 255}, kBg{20, 30, 120, 255}, kGameLogo{0, 200, 0, 255},
    kBarFrame{128, 128, 128, 255}, kBarFill{255, 220, 0, 255}, kTip{200, 0, 200, 255}, kCellA{0, 200, 200, 255},
    kCellB{255, 128, 0, 255}, kBoxFrame{90, 60, 30, 255}, kButton{0, 0, 255, 255};

// An opaque PNG whose pixel (x, y) is colour(x, y).
template <class F>
std::string Png(int w, int h, F colour) {
    testimage::Bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const gltest::Rgba c = colour(x, y);
            px.insert(px.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        }
    const testimage::Bytes png = testimage::EncodePng(w, h, px);
    return std::string(png.begin(), png.end());
}
// Waits up to 10 s for the update thread to get somewhere.
template <class P>
bool PollFor(P pred) {
    for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return pred();
}

std::string Solid(int w, int h, gltest::Rgba c) {
    return Png(w, h, [c](int, int) { return c; });
}

// The updater's steps: nothing to fetch; the flow shows progress 50 until told to go on,
// then fails with an error.
class GlStartup : public ClientStartup {
public:
    bool LoadAppCfg() override {
        UpdateUtilityTestAccess::Screen(*UpdateUtility::GetInstance());
        return true;
    }
    bool CreateUpdater() override {
        UpdateUtility::GetInstance()->SetLocalResVersion("1.0.0.0");  // installed: no large download
        return true;
    }
    bool CheckSelfUpdate() override { return false; }
    bool RunUpdateFlow() override {
        UpdateUtility* u = UpdateUtility::GetInstance();
        u->SetCurStatusAndMsg(UpdateStatus_Progress, 50, "");
        while (!goOn) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        u->SetCurStatusAndMsg(UpdateStatus_Error, 0, "no update server");
        return false;
    }
    std::atomic<bool> goOn{false};
};

// The real render system, resource manager, fonts, window system and frame hook.
class GlSystems : public TestSystems {
public:
    GlSystems() { realWndSys = true; }
    bool CreateFontMgr() override { return IClientSystems::CreateFontMgr(); }
    bool CreateResourceMgr() override { return IClientSystems::CreateResourceMgr(); }
    IRenderSystem* CreateRenderSystem(const RSCreateContext& ctx) override { return IClientSystems::CreateRenderSystem(ctx); }
    void InstallMainLoopHook(void (*h)()) override { IClientSystems::InstallMainLoopHook(h); }
    void EnterStartup() override {
        startup.reset(new GlStartup());
        startup->Enter();
    }
    void UpdateStartup() override { startup->Update(); }
    void LeaveStartup() override { startup->Leave(); }
    void CheckCreate() override { IClientSystems::CheckCreate(); }
    void ReleaseResourceMgr() override { IClientSystems::ReleaseResourceMgr(); }

    std::unique_ptr<GlStartup> startup;
};

class StartupGlTest : public gltest::GlTest {
protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        if (IsSkipped()) return;
        if (!boost::filesystem::exists(kFont)) GTEST_SKIP() << "no font " << kFont;
        m_root = gltest::TempPath("startup-gl-" + std::to_string(getpid()));
        boost::filesystem::remove_all(m_root);
        boost::filesystem::create_directories(m_root + "/write");
        boost::filesystem::create_directories(m_root + "/assets/StartupRes");
        engine::FileUtils::getInstance()->setWritablePath(m_root + "/write/");
        engine::FileUtils::getInstance()->setAssetsRoot(m_root + "/assets/");
        g_useSimulateDirectory = true;
        engine::SetStartupFontFile(kFont);
        UseFrame(960, 640, 960, 640);
        Java_com_tessel_lib_Helper_nativeSetScreenParams(nullptr, nullptr, 960, 640, 1.0f);
        Asset("company_logo.png", Solid(100, 60, kLogoRed));
        Asset("bg.png", Solid(64, 64, kBg));
        Asset("Logo.png", Solid(200, 80, kGameLogo));
        Asset("ProgressBg.png", Solid(400, 40, kBarFrame));
        Asset("ProgressFg.png", Solid(300, 20, kBarFill));
        Asset("tip.png", Solid(320, 40, kTip));
        Asset("loadingEffect.png", Png(200, 100, [](int x, int) { return x < 100 ? kCellA : kCellB; }));
        Asset("FrameBg.png", Solid(200, 150, kBoxFrame));
        Asset("Button.png", Solid(120, 40, kButton));
        // firstStartEffect.png is left out: it is traced, and the rest draws.
        Client::SetSystems(&systems);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            if (HasFailure() && systems.hub.trace)
                for (const std::string& l : systems.hub.trace->Texts()) std::fprintf(stderr, "trace: %s\n", l.c_str());
            if (Client::HasInstance()) Client::GetInstance()->Exit();
            systems.startup.reset();
            Client::SetSystems(nullptr);
            boost::system::error_code ec;
            boost::filesystem::remove_all(m_root, ec);
        }
        gltest::GlTest::TearDown();
    }
    void Asset(const std::string& name, const std::string& bytes) {
        std::ofstream(m_root + "/assets/StartupRes/" + name, std::ios::binary) << bytes;
    }
    // One frame as the engine runs it; the pixels are read afresh afterwards.
    void Frame() {
        IRenderSystem* rs = GetRenderSystem();
        rs->BeginDraw();
        engine::Director::getInstance()->mainLoop();
        rs->EndDraw();
        Reread();
    }
    // Pixel at canvas point (x, y), y down from the top.
    gltest::Rgba CanvasAt(int x, int y) { return At(x, 639 - y); }

    GlSystems systems;
    std::string m_root;
};

#define EXPECT_AT(name, x, y, colour) EXPECT_TRUE(Near(name, CanvasAt(x, y), colour))

}  // namespace

TEST_F(StartupGlTest, LogoLoadingScreenAndErrorBoxAreDrawn) {
    Client* client = Client::GetInstance();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    StartupState* state = systems.startup->GetState();
    ASSERT_NE(state, nullptr);
    UpdateUtility* u = UpdateUtility::GetInstance();

    // The logo, loaded at once, reaches full alpha on the first frame (speed 255) and is
    // drawn so on the second, centred on white (the canvas clears to the colour of the
    // frame before).
    Frame();
    EXPECT_TRUE(state->IsLogoShown());
    Frame();  // the fade-out ends: the update work starts
    EXPECT_AT("logo", 480, 320, kLogoRed);
    EXPECT_AT("logo's corner", 431, 291, kLogoRed);
    EXPECT_AT("left of the logo", 420, 320, gltest::kWhite);
    EXPECT_AT("screen corner", 5, 5, gltest::kWhite);
    ASSERT_TRUE(PollFor([&] { return u->GetUpdateStatus() == UpdateStatus_Progress; }));

    // The loading screen once its pictures have come in the background.
    for (int i = 0; i < 500 && !state->GetMsgBox(); ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(state->GetMsgBox(), nullptr) << "the box's pictures never loaded";
    Frame();
    Frame();
    EXPECT_FALSE(state->GetMsgBox()->IsVisible());
    EXPECT_AT("background", 100, 200, kBg);
    EXPECT_AT("game logo, centred at the top", 480, 60, kGameLogo);
    EXPECT_AT("left of the game logo", 370, 60, kBg);
    EXPECT_AT("bar frame", 290, 505, kBarFrame);
    EXPECT_AT("bar fill, start", 335, 520, kBarFill);
    EXPECT_AT("bar fill, middle of the half", 440, 520, kBarFill);
    EXPECT_AT("past half of the fill", 600, 520, kBarFrame);
    EXPECT_AT("tip", 480, 420, kTip);
    EXPECT_AT("animation cell 0", 910, 590, kCellA);
    EXPECT_AT("left of the animation", 850, 590, kBg);
    EXPECT_TRUE(systems.hub.trace->Has(TL_ERROR, "StartupRes/firstStartEffect.png is missing"));

    // The flow fails: the error box, centred, with its frame and OK button.
    systems.startup->goOn = true;
    ASSERT_TRUE(PollFor([&] { return u->GetUpdateStatus() == UpdateStatus_Error; }));
    Frame();
    ASSERT_TRUE(state->GetMsgBox()->IsVisible());
    EXPECT_EQ(state->GetMsgBox()->GetCurMsg(), "no update server");
    EXPECT_AT("box frame", 285, 220, kBoxFrame);
    EXPECT_AT("box frame, lower right", 675, 420, kBoxFrame);
    EXPECT_AT("left of the box", 275, 220, kBg);
    EXPECT_AT("OK button", 425, 380, kButton);
    EXPECT_AT("between button and frame edge", 410, 380, kBoxFrame);
    const std::string png = gltest::TempPath("startup_error_box.png");
    EXPECT_TRUE(engine::Director::getInstance()->getOpenGLView()->saveFrameToPng(png));
    std::remove(png.c_str());
}
