// Pictures through the resource manager: both load steps, accessors before ready,
// failures, mask pictures and the terrain buffer canvas, the lazy holder, the
// synchronous texture cache, 9-slice bitmaps and the atlas path.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ICanvas.h"
#include "IRenderSystem.h"
#include "Scale9Bitmap.h"
#include "SpriteBitmap.h"
#include "WCanvas.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "resource/TextureResource.h"

using namespace texfix;

namespace {

// Pictures are written as files, loaded and then checked by state, trace lines and drawn pixels. A
// load has two steps, reading the file into memory and making a bitmap from it, and a picture
// whose step fails keeps the state it had reached. Tests load outside the cache through
// LoadDirect, through the cache with the manager, or lazily with a holder that asks the manager
// when needed. Synchronous loading is a switch on the one shared loader, so code that turns it on
// also has to turn it back.
const gltest::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// The manager and the loader are single objects shared by all tests of the process. Emptying them
// after each test keeps a picture cached by one test from answering a request in the next.
class PictureTest : public TextureFileTest {
protected:
    void TearDown() override {
        // A skipped test has loaded nothing. Otherwise the cache is emptied before the base class
        // takes down what lies beneath it.
        if (!IsSkipped()) {
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
            ResourceMgr::GetInstance()->Release();  // empties the cache and the loader
        }
        TextureFileTest::TearDown();
    }

    static ResourceMgr* Mgr() { return ResourceMgr::GetInstance(); }

    // A picture loaded in synchronous mode, outside the cache.
    boost::shared_ptr<PicResource> LoadDirect(const std::string& path) {
        boost::shared_ptr<PicResource> pic(new PicResource("", path));
        pic->SetSelf(pic);
        // The mode is on just around Open and is off afterwards, whatever it was before. A test
        // that wants it on must set it after calling this.
        ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
        pic->Open(false);
        ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
        return pic;
    }

    // The frame's pixel at a point of the screen canvas (top-left origin, y down).
    gltest::Rgba CanvasAt(int x, int y) { return At(x, kH - 1 - y); }
};

TEST_F(PictureTest, SynchronousHolderLoadsBothStepsAndDrawsAtTheCanvasPoint) {
    WriteGameFile("ui/p.png", Png(4, 3, kRed));
    PicResourceEx holder("ui\\p.png");
    // The first argument asks for the request to be made, the second for it to be synchronous. The
    // answer says whether a request was needed, not whether it succeeded.
    EXPECT_TRUE(holder.NeedRequest(true, true));
    ASSERT_TRUE(holder.pic);
    EXPECT_FALSE(ResourceLoadThread::GetInstance()->GetLoadMode()) << "the saved mode is restored";
    EXPECT_EQ(holder.pic->GetResourceState(), RS_READY);
    EXPECT_EQ(holder.pic->GetWidth(), 4);
    EXPECT_EQ(holder.pic->GetHeight(), 3);
    EXPECT_FALSE(holder.pic->IsTransparent(XPoint(3, 2)));
    // x 4 is one past the last column of a picture 4 wide, and points outside count as
    // transparent.
    EXPECT_TRUE(holder.pic->IsTransparent(XPoint(4, 0)));
    EXPECT_FALSE(holder.NeedRequest(true, true)) << "held: nothing to do";
    // The cache shares one picture between path spellings.
    EXPECT_EQ(Mgr()->RequestPic("UI/P.PNG", false), holder.pic);

    WCanvas screen;
    // 4 x 3 pixels from (10, 5) cover x 10 to 13 and y 5 to 7, so the probes at y 8 and x 9 lie
    // just outside.
    holder.pic->Draw(&screen, 10, 5);
    Reread();
    EXPECT_TRUE(Near("top-left", CanvasAt(10, 5), kRed));
    EXPECT_TRUE(Near("bottom-right", CanvasAt(13, 7), kRed));
    EXPECT_TRUE(Near("below", CanvasAt(10, 8), gltest::kBlack));
    EXPECT_TRUE(Near("left", CanvasAt(9, 5), gltest::kBlack));
}

TEST_F(PictureTest, ModeAlreadyOnStaysOn) {
    WriteGameFile("ui/on.png", Png(2, 2, kRed));
    // The holder has to put back the mode it found, so it may not simply switch it off after
    // loading.
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    PicResourceEx holder("ui/on.png");
    EXPECT_TRUE(holder.NeedRequest(true, true));
    EXPECT_TRUE(holder.pic);
    EXPECT_TRUE(ResourceLoadThread::GetInstance()->GetLoadMode());
}

TEST_F(PictureTest, PictureThatIsNotReadyAnswersNothing) {
    WriteGameFile("ui/n.png", Png(4, 4, kRed));
    boost::shared_ptr<PicResource> pic(new PicResource("", "ui/n.png"));
    WCanvas screen;
    // Run once before any step and once between the two, since the answers must be the same until
    // the bitmap exists.
    auto expectEmpty = [&](const char* when) {
        EXPECT_EQ(pic->GetWidth(), 0) << when;
        EXPECT_EQ(pic->GetHeight(), 0) << when;
        EXPECT_FALSE(pic->GetBitmap()) << when;
        // Before the picture is ready even this answers false, unlike a point outside a ready
        // picture.
        EXPECT_FALSE(pic->IsTransparent(XPoint(1, 1))) << when;
        EXPECT_EQ(pic->GetTextureFormat(), 0) << when;
        EXPECT_EQ(pic->GetResourceSize(), 0) << when;
        // The three forms of Draw each have to accept a picture without a bitmap and leave the
        // frame black.
        pic->Draw(&screen, 0, 0);
        pic->Draw(&screen, 0, 0, nullptr);
        pic->Draw(&screen, 0, 0, 4, 4, 0, 0, nullptr);
        Reread();
        EXPECT_TRUE(Near(when, CanvasAt(1, 1), gltest::kBlack));
    };
    expectEmpty("new");
    boost::shared_ptr<ResourceAsyncContext> ctx(new PicAsyncContext("ui/n.png", false));
    // The first step is called by hand and the second is never run, which holds the picture in the
    // middle state.
    ASSERT_TRUE(pic->__AsyncLoadIntoMemory(ctx));
    EXPECT_EQ(pic->GetResourceState(), RS_IN_MEMORY);
    expectEmpty("in memory");
}

TEST_F(PictureTest, FailedStepsLeaveTheirStateAndTrace) {
    boost::shared_ptr<PicResource> missing = LoadDirect("ui/missing.png");
    // The read itself failed, so the state never moved on.
    EXPECT_EQ(missing->GetResourceState(), RS_QUEUED);
    EXPECT_TRUE(TracedError("pic read error ui/missing.png"));

    WriteGameFile("ui/bad.png", "not a picture");
    boost::shared_ptr<PicResource> bad = LoadDirect("ui/bad.png");
    // The bytes were read, so the first step counts as done; decoding them is what failed.
    EXPECT_EQ(bad->GetResourceState(), RS_IN_MEMORY);
    EXPECT_TRUE(Traced(TL_DEBUG, "fail to load image ui/bad.png"));
    EXPECT_EQ(bad->GetWidth(), 0);

    // Through the cache: failed entries answer empty for good.
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    // Asked twice, so that the second answer comes from the entry the first one left in the cache.
    EXPECT_FALSE(Mgr()->RequestPic("ui/bad.png", false));
    EXPECT_FALSE(Mgr()->RequestPic("ui/bad.png", false));
}

TEST_F(PictureTest, BackgroundLoadReadyOnTheFirstRequestAfterTheSecondStep) {
    WriteGameFile("ui/bg.png", Png(2, 2, kGreen));
    // Starts the loader, without which the queued request would not be worked on.
    ASSERT_TRUE(Mgr()->Create());
    PicResourceEx holder("ui/bg.png");
    EXPECT_TRUE(holder.NeedRequest(true, false));
    EXPECT_FALSE(holder.pic) << "queued: empty while it loads";
    // Each round lets the loader's finished work be completed on this thread and then asks again,
    // since the holder stays empty until a request finds the picture ready.
    for (int i = 0; i < 2000 && !holder.pic; ++i) {
        ResourceLoadThread::GetInstance()->CheckCreate();
        holder.NeedRequest(true, false);
        if (!holder.pic) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(holder.pic);
    EXPECT_EQ(holder.pic->GetWidth(), 2);
}

TEST_F(PictureTest, HolderAnswersWhetherARequestWasNeeded) {
    PicResourceEx holder;
    EXPECT_FALSE(holder.NeedRequest(true, true)) << "no path";
    holder.path = "ui/nothing.png";
    // With the first argument false the holder reports that a request is needed but makes none.
    EXPECT_TRUE(holder.NeedRequest(false, false));
    EXPECT_TRUE(trace.Lines().empty()) << "nothing was requested";
    holder.Reset();
    EXPECT_TRUE(holder.path.empty());
    EXPECT_FALSE(holder.NeedRequest(true, false));
}

TEST_F(PictureTest, SecondStepTwiceKeepsTheFirstBitmap) {
    WriteGameFile("ui/twice.png", Png(2, 2, kRed));
    boost::shared_ptr<PicResource> pic = LoadDirect("ui/twice.png");
    boost::shared_ptr<IBitmap> first = pic->GetBitmap();
    ASSERT_TRUE(first);
    // This context has been through no first step, so the call can succeed only because the bitmap
    // is already there.
    boost::shared_ptr<PicAsyncContext> ctx(new PicAsyncContext("ui/twice.png", false));
    EXPECT_TRUE(pic->__AsyncLoadFromMemory(ctx));
    EXPECT_EQ(pic->GetBitmap(), first);
}

TEST_F(PictureTest, EtfSiblingIsDecodedAndItsTagsAnswered) {
    WriteGameFile("ui/e.png", Png(4, 4, kGreen));
    // The first image of the pair gives the colour, the second the alpha. The .png is green and
    // this is red, so the drawn colour tells which file was used.
    const Bytes pair = Etc1PairBytes(Pkm(4, 4, 4, 4, Etc1Block(15, 0, 0)), Pkm(4, 4, 4, 4, Etc1Block(15, 15, 15)));
    WriteEtf("ui/e.etf", Etf(3, 0, 0x8D64, Bytes(), pair));
    boost::shared_ptr<PicResource> pic = LoadDirect("ui/e.png");
    ASSERT_EQ(pic->GetResourceState(), RS_READY);
    EXPECT_EQ(pic->GetTextureFormat(), 0x8D64);
    // The size is that of the compressed pair as stored, not of the decoded pixels.
    EXPECT_EQ(pic->GetResourceSize(), int(pair.size()));
    EXPECT_EQ(pic->GetBitmap()->GetName(), "ui/e.etf");
    WCanvas screen;
    pic->Draw(&screen, 0, 0);
    Reread();
    // In ETC1 a 4-bit 15 widens to 255 and 0 stays 0; the block's modifier of 2 is then added and
    // clamped, giving 255, 2, 2.
    EXPECT_TRUE(Near("etc1 red, not the png's green", CanvasAt(1, 1), gltest::Rgba{255, 2, 2, 255}));
}

TEST_F(PictureTest, MaskPicturesBindTheTerrainBufferCanvas) {
    for (const char* path : {"Data/Terrain/mask/m.png", "Data/Terrain/Mask/m.png", "Data/Terrain/mask/late.png"})
        WriteGameFile(path, Png(4, 4, kRed));
    ICanvasPtr terrain = GetRenderSystem()->CreateTerrainBufferCanvas(32, 32);
    ASSERT_TRUE(terrain);

    boost::shared_ptr<PicResource> mask = LoadDirect("Data/Terrain/mask/m.png");
    MaskBitmap* maskBitmap = dynamic_cast<MaskBitmap*>(mask->GetBitmap().get());
    ASSERT_TRUE(maskBitmap);
    EXPECT_TRUE(maskBitmap->IsMaskPic());
    // The mask refers to the canvas's own bitmap, so what is drawn into the canvas later is what
    // the mask sees.
    EXPECT_EQ(maskBitmap->GetRefBitmap(), terrain->GetBitmap());

    boost::shared_ptr<PicResource> plain = LoadDirect("Data/Terrain/Mask/m.png");
    EXPECT_FALSE(dynamic_cast<MaskBitmap*>(plain->GetBitmap().get())) << "letter case counts";
    EXPECT_FALSE(plain->GetBitmap()->IsMaskPic());

    // Without the canvas the reference waits for the next change, which reaches cached masks.
    EXPECT_FALSE(GetRenderSystem()->CreateTerrainBufferCanvas(0, 0));
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    // Requested through the manager and not with LoadDirect, because the change below is passed on
    // only to masks in the cache.
    boost::shared_ptr<PicResource> late = Mgr()->RequestPic("Data/Terrain/mask/late.png", false);
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
    ASSERT_TRUE(late);
    MaskBitmap* lateBitmap = dynamic_cast<MaskBitmap*>(late->GetBitmap().get());
    ASSERT_TRUE(lateBitmap);
    EXPECT_FALSE(lateBitmap->GetRefBitmap());
    // The first canvas is still held by this test, so its bitmap can be handed over as the new
    // reference.
    Mgr()->OnMaskRefChanged(terrain->GetBitmap());
    EXPECT_EQ(lateBitmap->GetRefBitmap(), terrain->GetBitmap());
}

TEST_F(PictureTest, TextureCacheIsSynchronousAndKeyedByTheAskedPath) {
    WriteGameFile("ui/t.png", Png(2, 2, kGreen));
    WriteEtf("ui/t.etf", Etf(3, 0, 0x8D64,  Bytes(), Etc1PairBytes(Pkm(4, 4, 4, 4, Etc1Block(1, 2, 3)),
                                                                 Pkm(4, 4, 4, 4, Etc1Block(1, 2, 3)))));
    EngineObjectPtr<EngineTexture> t = Mgr()->GetTexture("ui\\t.png");
    ASSERT_TRUE(t.Get());
    EXPECT_EQ(t->pixelFormat(), 11) << "decoded from the .etf sibling";
    EXPECT_TRUE(Traced(TL_DEBUG, "create texture ui/t.etf"));
    // The .png is still there, so a second load would produce a different texture. Getting the
    // same pointer shows that the cache answered.
    boost::filesystem::remove(m_root + "/write/ui/t.etf");
    EXPECT_EQ(Mgr()->GetTexture("UI/T.png").Get(), t.Get()) << "a hit, no file read";

    EXPECT_FALSE(Mgr()->GetTexture("ui/none.png").Get());
    WriteGameFile("ui/junk.png", "junk");
    EXPECT_FALSE(Mgr()->GetTexture("ui/junk.png").Get());
    EXPECT_TRUE(TracedError("fail to find texture ui/junk.png"));
    // The same path now holds a real picture. A remembered failure, as pictures have, would still
    // answer empty here.
    WriteGameFile("ui/junk.png", Png(2, 2, kRed));
    EXPECT_TRUE(Mgr()->GetTexture("ui/junk.png").Get()) << "failures are not cached";
}

TEST_F(PictureTest, Scale9BitmapsNeedASpriteBitmap) {
    EXPECT_FALSE(Mgr()->CreateScale9Bitmap(boost::shared_ptr<IBitmap>(), XRect(1, 1, 3, 3)));
    EXPECT_FALSE(Mgr()->CreateAndGet9SpritePtr(boost::shared_ptr<IBitmap>(), XRect(1, 1, 3, 3)).Get());
    WriteGameFile("ui/box.png", Png(8, 8, kRed));
    boost::shared_ptr<PicResource> pic = LoadDirect("ui/box.png");
    // The rect holds edges, not a size: 2 to 6 in a picture 8 wide leaves borders of 2 and a
    // middle of 4.
    IScale9BitmapPtr box = Mgr()->CreateScale9Bitmap(pic->GetBitmap(), XRect(2, 2, 6, 6));
    ASSERT_TRUE(box);
    // The size does not come from the picture; a new 9-slice bitmap has none until it is given
    // one.
    EXPECT_EQ(box->GetSize().width, 0);
    EngineObjectPtr<EngineScale9Sprite> sprite = Mgr()->CreateAndGet9SpritePtr(pic->GetBitmap(), XRect(2, 2, 6, 6));
    EXPECT_TRUE(sprite.Get());
}

TEST_F(PictureTest, AtlasPathFindsTheSheetAndMakesReadyFramePictures) {
    WriteGameFile("a/b.plist", OneFramePlist("f1.png", "{{0,0},{2,2}}"));
    WriteGameFile("a/sheet.png", Png(4, 4, kRed));
    std::string path = "a/b/c/x.png";
    // The path is passed by reference and rewritten to the list that was found. The list of folder
    // a/b is a/b.plist, which also serves the deeper folder c; x.png itself does not exist.
    IResourcePtr sheet = Mgr()->LoadImageFromPList(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(path, "a/b.plist");
    EXPECT_EQ(sheet->GetResourceType(), RT_TEXTURE);

    std::string none = "q/r/x.png";
    EXPECT_FALSE(Mgr()->LoadImageFromPList(none));
    // When no list is found the caller's path is left as it was.
    EXPECT_EQ(none, "q/r/x.png");

    sheet->SetSelf(sheet);
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    sheet->Open(false);
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
    EXPECT_EQ(sheet->GetResourceState(), RS_READY);
    EXPECT_TRUE(Traced(TL_NORMAL, "request texture [a/b.plist]"));
    EXPECT_TRUE(Traced(TL_NORMAL, "complete loading [a/b.plist]"));
    // Synchronous mode is off and there is no file a/b/f1.png, so an immediate answer means that
    // loading the sheet put its frames into the cache, under the list's path without its
    // extension.
    boost::shared_ptr<PicResource> frame = Mgr()->RequestPic("a/b/f1.png", false);
    ASSERT_TRUE(frame);
    // The frame's own width of 2, not the sheet's 4.
    EXPECT_EQ(frame->GetWidth(), 2);
}

}  // namespace
