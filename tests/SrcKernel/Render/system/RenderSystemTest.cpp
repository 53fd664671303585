// The render system on the headless GL: device capabilities, design resolution and the
// terrain buffer canvas, input through the engine's dispatchers, frame pacing, and the
// screen-parameter entry point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Android/AndroidLog.h"
#include "Engine/DeviceOrientation.h"
#include "Engine/Director.h"
#include "InputEventReceiver.h"
#include "Platform/GlTestSupport.h"
#include "RenderSystem.h"
#include "support/RecordingTrace.h"
#include "SrcKernel/Render/WritableHub.h"
#include "SpriteBitmap.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

// Matches a whole line exactly, so expected text that ends in a comma and a space must be all that
// was traced.
bool HasLine(RecordingTrace& trace, const std::string& line) {
    const std::vector<std::string> texts = trace.Texts();
    return std::find(texts.begin(), texts.end(), line) != texts.end();
}

class CountingHandler : public ISystemEventeHandler {
public:
    void OnSystemEvent(seSystemEvent* e) override { types.push_back(e->type); }
    const char* getContentText() override { return "typed"; }
    std::vector<int> types;
};

class RenderSystemTest : public gltest::GlTest {
protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        // A skipped base SetUp still returns here, so the rest must be left out by hand.
        if (IsSkipped()) return;
        engine::SetDeviceOrientation(engine::kOrientationLandscapeLeft);
        stScreeenContext screen;
        screen.density = 1.5f;
        screen.width = 800;
        screen.height = 480;
        // Given before Create, which takes the size of the view's frame from these parameters.
        rs.SetScreenParams(screen);
    }
    // Releases the render system while the base fixture's GL is still up. It also runs after tests
    // that never called Create or have already released, so Release must accept both. The
    // orientation is global and the portrait test changes it.
    void TearDown() override {
        rs.Release();
        engine::SetDeviceOrientation(engine::kOrientationLandscapeLeft);
        gltest::GlTest::TearDown();
    }

    RSCreateContext GameMode() {
        RSCreateContext ctx;
        // Must be cleared explicitly, because a default context means editor mode.
        ctx.editorMode = false;
        ctx.showFps = true;
        return ctx;
    }

    RecordingTrace trace;
    RenderSystem rs;
};

TEST_F(RenderSystemTest, CapabilitiesComeFromTheRealGl) {
    ASSERT_TRUE(rs.Create(GameMode()));
    const stDeviceCaps& caps = rs.GetDeviceCaps();
    // Compared with what GL itself reports, so the test holds on any driver.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VENDOR))), caps.vendor);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))), caps.renderer);
    // The count starts at -1 so that a query that writes nothing cannot pass for an empty list.
    GLint maxSize = 0, count = -1;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
    EXPECT_EQ(maxSize, caps.maxTextureSize);
    EXPECT_EQ(size_t(count), caps.formats.size());
    // PVRTC is chosen only when ETC1 is absent; in all other cases the answer is etc1tc, even when
    // neither is supported.
    EXPECT_EQ(caps.IsSupportPVRTC() && !caps.IsSupportETC1TC() ? "pvrtc" : "etc1tc",
              rs.GetDeviceTextureCompressionType());

    EXPECT_TRUE(HasLine(trace, "screen width 800, height 480, density 1.500000"));
    EXPECT_TRUE(HasLine(trace, "GL_VENDOR:     " + caps.vendor));
    EXPECT_TRUE(HasLine(trace, "GL_MAX_TEXTURE_SIZE: " + std::to_string(maxSize)));
    EXPECT_TRUE(HasLine(trace, "Compressed texture formats supported:"));
    EXPECT_TRUE(HasLine(trace, "tctype:    " + rs.GetDeviceTextureCompressionType()));
    for (int32_t code : caps.formats) {
        char line[64];
        // Pads to eight digits, so 0x8D64 is expected as 0x00008d64.
        std::snprintf(line, sizeof line, "Support Texture Format:0x%.8x", unsigned(code));
        EXPECT_TRUE(trace.Has(TL_DEBUG, line)) << line;
    }

    // Probing again does not count the codes twice.
    rs.CheckDeviceCaps();
    // Doubled codes would do harm: the ETC1 test wants its code exactly once, so a second probe
    // that appended would turn it off.
    EXPECT_EQ(size_t(count), rs.GetDeviceCaps().formats.size());
}

// Works on hand-made format lists and needs no GL, hence no fixture.
TEST(DeviceCapsTest, FormatTestsCountExactly) {
    struct Case {
        const char* name;
        std::vector<int32_t> formats;
        bool dxtc, atitc, pvrtc, etc1;
        const char* tctype;
    };
    // The flags follow the order of the struct: S3TC, ATC, PVRTC, ETC1. S3TC with three of its
    // four codes is not supported, and ETC1 listed twice is not either, although the fallback type
    // is still etc1tc.
    const Case cases[] = {
        {"nothing listed", {}, false, false, false, false, "etc1tc"},
        {"ETC1 once", {0x8D64}, false, false, false, true, "etc1tc"},
        {"ETC1 twice is not ETC1", {0x8D64, 0x8D64}, false, false, false, false, "etc1tc"},
        {"PVRTC 4 and 2 bits", {0x8C02, 0x8C03}, false, false, true, false, "pvrtc"},
        {"other PVRTC codes only", {0x8C00, 0x8C01}, false, false, false, false, "etc1tc"},
        {"ETC1 wins over PVRTC", {0x8C02, 0x8D64, 0x8C03}, false, false, true, true, "etc1tc"},
        {"S3TC and ATC are only reported", {0x83F0, 0x83F1, 0x83F2, 0x83F3, 0x8C92, 0x8C93, 0x87EE}, true, true,
         false, false, "etc1tc"},
        {"three of four S3TC codes", {0x83F0, 0x83F1, 0x83F2}, false, false, false, false, "etc1tc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stDeviceCaps caps;
        caps.formats = c.formats;
        EXPECT_EQ(c.dxtc, caps.IsSupportDXTC());
        EXPECT_EQ(c.atitc, caps.IsSupportATITC());
        EXPECT_EQ(c.pvrtc, caps.IsSupportPVRTC());
        EXPECT_EQ(c.etc1, caps.IsSupportETC1TC());
        caps.ChooseCompressionType();
        EXPECT_EQ(c.tctype, caps.tctype);
    }
}

TEST_F(RenderSystemTest, GameModeUsesTheDesignSizeAndMakesTheTerrainCanvasOnce) {
    ASSERT_TRUE(rs.Create(GameMode()));
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ("Brisk", view->getViewName());
    EXPECT_TRUE(engine::Size(800, 480) == view->getFrameSize());
    EXPECT_TRUE(engine::Size(960, 640) == view->getDesignResolutionSize());
    // No border: scale by the larger ratio 800/960; the visible part is 960 x 576.
    EXPECT_EQ(960, rs.GetDisplaySize().width);
    EXPECT_EQ(576, rs.GetDisplaySize().height);
    EXPECT_EQ(0, rs.GetScreenVisibleOrigin().x);
    // The design is 640 high and 576 of it is visible, so the remaining 64 is split into 32 below
    // and 32 above. The width fits exactly and its origin stays 0.
    EXPECT_EQ(32, rs.GetScreenVisibleOrigin().y);
    EXPECT_NEAR(800.0f / 960.0f, rs.GetScal(), 1e-5);
    EXPECT_EQ(960, rs.GetCanvas()->GetWidth());
    // In game mode Create makes no terrain canvas; the first display change does.
    EXPECT_EQ(nullptr, rs.GetTerrainBufferCanvas());

    EXPECT_TRUE(rs.ChangeDisplaySize(XSize(1024, 768), true));
    ICanvas* terrain = rs.GetTerrainBufferCanvas();
    ASSERT_NE(nullptr, terrain);
    // The canvas takes the design size of 960 x 640; the requested 1024 x 768 shows up only in the
    // trace.
    EXPECT_EQ(960, terrain->GetWidth());
    EXPECT_EQ(640, terrain->GetHeight());
    EXPECT_TRUE(HasLine(trace, "create terrain buffer canvas width 960, height 640, "));
    EXPECT_TRUE(HasLine(trace, "adjusted display width 1024, height 768, "));

    EXPECT_TRUE(rs.ChangeDisplaySize(XSize(1024, 768), true));
    // A second display change must keep the same canvas, so pointers to it stay valid in game
    // mode.
    EXPECT_EQ(terrain, rs.GetTerrainBufferCanvas());
    // The context asked for the frame rate display, yet the director's statistics stay off.
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
}

TEST_F(RenderSystemTest, PortraitDesignAndEditorMode) {
    engine::SetDeviceOrientation(engine::kOrientationPortrait);
    // Portrait swaps the two sides of the design size.
    EXPECT_EQ(640, XGetOurDesignSize().width);
    EXPECT_EQ(960, XGetOurDesignSize().height);

    RSCreateContext editor;  // editor mode by default
    ASSERT_TRUE(rs.Create(editor));
    EXPECT_TRUE(rs.IsEditorMode());
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Editor mode uses the screen size as the design resolution, yet the canvas below still takes
    // its width from the portrait design. It exists straight after Create, unlike in game mode.
    EXPECT_TRUE(engine::Size(800, 480) == view->getDesignResolutionSize());
    ICanvas* first = rs.GetTerrainBufferCanvas();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(640, first->GetWidth());
    rs.ChangeDisplaySize(XSize(800, 480), false);
    EXPECT_NE(nullptr, rs.GetTerrainBufferCanvas());
    // The display change replaced the canvas, so in editor mode a pointer fetched earlier has to
    // be fetched again.
    EXPECT_NE(first, rs.GetTerrainBufferCanvas());
}

TEST_F(RenderSystemTest, MaskPicturesBindTheNewTerrainCanvas) {
    WritableHub files("terrain_mask");
    ASSERT_TRUE(files.ok);
    ASSERT_TRUE(files.WritePng("Data/Terrain/mask/t.png", 8, 8));
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    // Sync mode makes the picture ready inside the request. The earlier mode is restored right
    // after, because the loader is shared by the whole process.
    loader->SetSyncLoadMode(true);
    boost::shared_ptr<PicResource> picture =
        ResourceMgr::GetInstance()->RequestPic("Data\\Terrain\\mask\\t.png", false);
    loader->SetSyncLoadMode(mode);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->GetBitmap()->IsMaskPic());
    // A raw pointer into the picture's bitmap, usable only while the picture is held.
    SpriteBitmap* bitmap = dynamic_cast<SpriteBitmap*>(picture->GetBitmap().get());
    ASSERT_NE(nullptr, bitmap);

    ASSERT_TRUE(rs.Create(GameMode()));
    // The picture was loaded before any terrain canvas existed, so it has no mask yet. Making the
    // canvas must therefore reach pictures that are already loaded.
    EXPECT_EQ(nullptr, bitmap->GetSprite()->getMaskTexture());
    rs.ChangeDisplaySize(XSize(800, 480), true);
    WCanvas* terrain = static_cast<WCanvas*>(rs.GetTerrainBufferCanvas());
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ(terrain->GetRenderTexture()->getTexture(), bitmap->GetSprite()->getMaskTexture());

    // The test's reference has to go first, since collection spares held resources even when
    // forced. The manager is shared, so the picture would otherwise outlast this test.
    picture.reset();
    ResourceMgr::GetInstance()->CollectGarbage(true);
}

TEST_F(RenderSystemTest, InputReachesTheHandlerThroughTheEngineDispatchers) {
    ASSERT_TRUE(rs.Create(GameMode()));
    CountingHandler handler;
    rs.SetSystemEventHandler(&handler);

    // Events enter at the dispatchers, not at the receiver, which proves that Create registered
    // the receiver with all three.
    engine::TouchDispatcher::getInstance()->touchesBegan({{1, 5.5f, 6.5f}, {2, 7.0f, 8.0f}});
    engine::KeypadDispatcher::getInstance()->keyBackClicked();
    EXPECT_TRUE(engine::InputMethodDispatcher::getInstance()->insertText("ok", 2));
    EXPECT_TRUE(engine::InputMethodDispatcher::getInstance()->deleteBackward());
    EXPECT_STREQ("typed", engine::InputMethodDispatcher::getInstance()->getContentText());
    // Two touches give 16 twice and the back key gives 32. Typing and deleting both arrive as text
    // events, 48.
    EXPECT_EQ((std::vector<int>{16, 16, 32, 48, 48}), handler.types);

    // The receiver stays registered but has no handler, so the touch adds nothing and the content
    // falls back to an empty string. The handler is a local, so nothing may keep pointing at it.
    rs.SetSystemEventHandler(nullptr);
    engine::TouchDispatcher::getInstance()->touchesEnded({{1, 5.5f, 6.5f}});
    EXPECT_EQ(5u, handler.types.size());
    EXPECT_STREQ("", engine::InputMethodDispatcher::getInstance()->getContentText());

    // Fetched before Release and afterwards used only as a key to look for leftover registrations.
    InputEventReceiver* receiver = rs.GetInputEventReceiver();
    rs.Release();
    EXPECT_FALSE(engine::TouchDispatcher::getInstance()->hasDelegate(receiver));
    EXPECT_FALSE(engine::KeypadDispatcher::getInstance()->hasDelegate(receiver));
    EXPECT_FALSE(engine::InputMethodDispatcher::getInstance()->hasDelegate(receiver));
    EXPECT_EQ(nullptr, engine::InputMethodDispatcher::getInstance()->attachedDelegate());
}

// With a Java VM the value reaches the Java renderer too (the shell's JVM tests).
TEST_F(RenderSystemTest, AnimationIntervalGoesToTheDirectorWithoutAJavaRenderer) {
    // The director gets the value first; the Java call then fails for want of a method, and its
    // error is the last line traced.
    rs.SetAnimationInterval(0.025);
    EXPECT_DOUBLE_EQ(0.025, engine::Director::getInstance()->getAnimationInterval());
    ASSERT_FALSE(trace.Lines().empty());
    EXPECT_EQ(TL_ERROR, trace.Lines().back().first);
    EXPECT_NE(std::string::npos, trace.Texts().back().find(":error to get methodInfo"));
    // The director is shared by the whole process, so the interval is set back for later tests.
    engine::Director::getInstance()->setAnimationInterval(1.0 / 60);
}

TEST_F(RenderSystemTest, SmallOperations) {
    // Turned on first, so that the later check proves SetShowFps switches the statistics off even
    // when passed true.
    engine::Director::getInstance()->setDisplayStats(true);
    rs.SetShowFps(true);
    EXPECT_FALSE(engine::Director::getInstance()->isDisplayStats());
    const XRect r(-3, 4, 100, 7);
    // The rectangle must come back unchanged, negative left edge included.
    const XRect back = rs.AdjustScreenRectByScaleFactor(r);
    EXPECT_EQ(r.left, back.left);
    EXPECT_EQ(r.top, back.top);
    EXPECT_EQ(r.right, back.right);
    EXPECT_EQ(r.bottom, back.bottom);
    EXPECT_EQ(800, rs.GetScreenParams().width);

    boost::shared_ptr<ICanvas> canvas = rs.CreateICanvas(16, 8);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(16, canvas->GetWidth());
    // A zero side gives an empty pointer rather than a canvas. The terrain variant reports failure
    // and leaves its pointer null.
    EXPECT_FALSE(rs.CreateICanvas(0, 8));
    EXPECT_FALSE(rs.CreateTerrainBufferCanvas(0, 0));
    EXPECT_EQ(nullptr, rs.GetTerrainBufferCanvas());
}

TEST(ScreenParamsEntryTest, LogsAndStoresTheParameters) {
    // Capture is on and emptied before the call, so the count of one line covers only this call.
    AndroidLogSetCapture(true);
    AndroidLogClearCapture();
    // Both Java arguments are null, so the entry point must not use them for this test to run
    // without a VM.
    Java_com_tessel_lib_Helper_nativeSetScreenParams(nullptr, nullptr, 1280, 720, 2.0f);
    const std::vector<AndroidLogEntry> log = AndroidLogCaptured();
    AndroidLogSetCapture(false);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(ALOG_DEBUG, log[0].prio);
    EXPECT_EQ("brisk", log[0].tag);
    EXPECT_EQ("native set screen. w = 1280, h = 720, density = 2", log[0].text);
    // Read from the global render system, not a fixture's own, because that is where the entry
    // point stores the values.
    const stScreeenContext s = GetRenderSystem()->GetScreenParams();
    EXPECT_EQ(1280, s.width);
    EXPECT_EQ(720, s.height);
    EXPECT_FLOAT_EQ(2.0f, s.density);
}

}  // namespace
