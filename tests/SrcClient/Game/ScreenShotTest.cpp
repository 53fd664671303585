// Screen shots: the whole frame read back through GL and written as PNG, checked with
// libpng against the frame itself.
#include <png.h>

#include <cstdio>
#include <fstream>

#include "CEffectCanvasMgr.h"
#include "CWndEffect.h"
#include "ClientTestSupport.h"
#include "Engine/Sprite.h"
#include "Platform/GlTestSupport.h"
#include "ScriptMark.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "XWindow.h"

namespace {

// Adds nothing to the GL fixture; it only gives these tests their own suite name.
class ScreenShotTest : public gltest::GlTest {};

// The picture's pixels, top row first, as libpng reads the file; empty when it cannot.
std::vector<uint8_t> ReadPng(const std::string& path, int* w, int* h) {
    // Uses libpng's simplified API, which rejects an image whose version field is not set. On
    // failure w and h stay untouched, so callers start them at 0 and a size check then fails.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Must follow the begin call, which fills in the file's own format, and precede the size
    // macro, which depends on it. RGBA gives four bytes a pixel: 96 x 48 needs 18432.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first. No background colour is needed
    // because alpha is kept.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *w = int(image.width);
    *h = int(image.height);
    return pixels;
}

}  // namespace

TEST_F(ScreenShotTest, WholeScreenShotIsTheFrameReadBack) {
    UseFrame(96, 48, 96, 48);
    // Four colours, one per corner, so a flip or a shift shows.
    const gltest::Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // With the anchor at zero, k = 3 lands at (48, 24); the four 48 x 24 sprites fill the 96 x 48
    // frame without gaps.
    for (int k = 0; k < 4; ++k) {
        engine::Sprite* s = engine::Sprite::createWithTexture(gltest::SolidTexture(48, 24, colours[k]));
        s->setAnchorPoint(engine::Vec2(0, 0));
        s->setPosition(float((k % 2) * 48), float((k / 2) * 24));
        s->visit();
    }
    // Taken before the shot, with no drawing by the test in between, so both reads should see the
    // same frame.
    const std::vector<uint8_t> frame = engine::Director::getInstance()->getOpenGLView()->readFramePixels();
    ASSERT_EQ(96u * 48u * 4u, frame.size());

    ClientFixture f;
    Client* client = f.Make();
    const std::string path = gltest::TempPath("screen_shot.png");
    // Clears a file from an earlier run, which could otherwise pass for a fresh shot.
    std::remove(path.c_str());
    // Mark 0 asks for the whole frame instead of one window.
    client->ScreenShot(path, 0);
    int w = 0, h = 0;
    const std::vector<uint8_t> shot = ReadPng(path, &w, &h);
    ASSERT_EQ(96, w);
    ASSERT_EQ(48, h);
    EXPECT_EQ(frame, shot);
    std::remove(path.c_str());
}

TEST_F(ScreenShotTest, AWindowMarkThatIsNotALiveWindowWritesNothing) {
    ClientFixture f;
    Client* client = f.Make();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    const std::string path = gltest::TempPath("window_shot.png");
    std::remove(path.c_str());
    // Counted before the call so that a canvas taken and not given back would show.
    const int freeSlots = CEffectCanvasMgr::GetInstance()->FreeSlotCount();
    // 0x1234 is 4660, the decimal number the expected error line carries.
    client->ScreenShot(path, 0x1234);
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(freeSlots, CEffectCanvasMgr::GetInstance()->FreeSlotCount());
    EXPECT_FALSE(g_isScreenShot);
    EXPECT_TRUE(f.TraceHas(TL_ERROR, "ScreenShot: 4660 is not a live window"));
}

// A window shot takes the window's mark at its full width: a live window's mark lies far
// beyond an int.
TEST(WindowScreenShot, ALiveWindowsMarkPaintsItIntoAPoolCanvasAndSavesIt) {
    class SavingCanvas : public RecordingCanvas {
    public:
        // Records the path and reports success without touching the disk.
        bool SaveToFile(const std::string& path) override {
            saved.push_back(path);
            return true;
        }
        std::vector<std::string> saved;
    };
    SavingCanvas offscreen;
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    // The canvas is a local, so the deleter does nothing. The lambda ignores the requested size
    // and captures by reference, so it must not outlive this test.
    pool->SetCanvasMaker([&](long, long) { return boost::shared_ptr<ICanvas>(&offscreen, [](ICanvas*) {}); });
    const int freeSlots = pool->FreeSlotCount();
    ClientFixture f;
    // Set before Make, so that the client is built with the real window system.
    f.systems.realWndSys = true;
    Client* client = f.Make();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    boost::shared_ptr<XWindow> wnd(new XWindow());
    ASSERT_TRUE(wnd->Create(XDesktop::PeekInstance(), 77));
    wnd->SetWindowRect(XRect(0, 0, 40, 20));
    const intptr_t mark = MakeMark(wnd.get());
    // Proves the test is meaningful: a mark that fitted an int would survive being narrowed.
    ASSERT_GT(static_cast<long long>(mark), static_cast<long long>(INT32_MAX));
    client->ScreenShot("shot.png", mark);
    EXPECT_EQ(offscreen.saved, std::vector<std::string>{"shot.png"});
    EXPECT_EQ(freeSlots, pool->FreeSlotCount()) << "the canvas goes back to the pool";
    EXPECT_FALSE(g_isScreenShot);
    EXPECT_FALSE(f.TraceHas(TL_ERROR, "is not a live window"));
    wnd.reset();
    // The pool is shared, so the maker holding the local canvas is removed before that canvas goes
    // out of scope, and the pool is reset after it.
    pool->SetCanvasMaker(nullptr);
    pool->Reset();
}
