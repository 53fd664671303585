// Animation groups loaded from a sheet made by the test (a property list and a PNG in
// the writable directory), through the resource manager in synchronous mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "Engine/FileUtils.h"
#include "Engine/PlistReader.h"
#include "FileSystem/IoServer.h"
#include "IBasicService.h"
#include "IRenderSystem.h"
#include "Gl/FrameCapture.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"
#include "anim/AniGroup.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

using gltest::kBlack;
using gltest::kBlue;
using gltest::kRed;

// The strings go into the property list unchanged, so they must already be in its notation: frame
// as {{x,y},{w,h}}, offset as {x,y} and sourceSize as {w,h}.
struct SheetFrame {
    std::string key, frame, offset, sourceSize;
    bool rotated = false;
};

class AniSheetTest : public rendertest::CanvasTest {
protected:
    void SetUp() override {
        rendertest::CanvasTest::SetUp();
        // When the base class skips the test, m_root stays empty, which tells TearDown that no
        // global state was replaced.
        if (IsSkipped()) return;
        const char* tmp = std::getenv("BRISK_TEST_TMP");
        // The process id and test name keep test programs running side by side out of each other's
        // folders.
        m_root = std::string(tmp ? tmp : "/tmp") + "/anim-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        boost::filesystem::remove_all(m_root);
        boost::filesystem::create_directories(m_root + "Data/Ani");
        engine::FileUtils::getInstance()->setWritablePath(m_root);
        g_useSimulateDirectory = true;
        // The render layer reads files through the hub's IO server.
        if (!__g_pBasicService) CreateBasicService(10, false, false);
        if (!__g_pBasicService->GetIOServer()) __g_pBasicService->CreateIOServer();
        // The hub and load mode are global, so the previous values are kept for TearDown to put
        // back.
        m_savedHub = __g_pRenderBasicService;
        __g_pRenderBasicService = __g_pBasicService;
        m_savedMode = ResourceLoadThread::GetInstance()->GetLoadMode();
        // In synchronous mode a request has finished loading when it returns, so the tests can
        // query the group at once without waiting for the load thread.
        ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    }
    void TearDown() override {
        if (!m_root.empty()) {
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(m_savedMode);
            __g_pRenderBasicService = m_savedHub;
            boost::system::error_code ec;
            // The overload with an error code does not throw, so a folder that cannot be removed
            // does not fail the test.
            boost::filesystem::remove_all(m_root, ec);
        }
        rendertest::CanvasTest::TearDown();
    }

    // A 16 x 8 texture: left half red, right half blue.
    void WriteTexture(const std::string& name) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool left = x < 8;
                rgba.insert(rgba.end(), {uint8_t(left ? 255 : 0), 0, uint8_t(left ? 0 : 255), 255});
            }
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(engine::SavePngRGBA(m_root + "Data/Ani/" + name, 16, 8, rgba.data()));
    }
    void WriteSheet(const std::string& name, const std::string& textureName, const std::vector<SheetFrame>& frames) {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
        for (const SheetFrame& f : frames) {
            xml += "<key>" + f.key + "</key>\n<dict>\n<key>frame</key><string>" + f.frame +
                   "</string>\n<key>offset</key><string>" + f.offset + "</string>\n<key>rotated</key>" +
                   (f.rotated ? "<true/>" : "<false/>") + "\n<key>sourceSize</key><string>" + f.sourceSize +
                   "</string>\n</dict>\n";
        }
        xml += "</dict>\n";
        // An empty texture name leaves the whole metadata block out, which is how a test makes a
        // sheet that names no texture.
        if (!textureName.empty())
            xml += "<key>metadata</key>\n<dict>\n<key>textureFileName</key><string>" + textureName +
                   "</string>\n</dict>\n";
        xml += "</dict>\n</plist>\n";
        // The temporary stream is closed at the end of this statement, so the sheet is complete on
        // disk before it is requested.
        std::ofstream(m_root + "Data/Ani/" + name) << xml;
    }
    // Writes base.png and base.plist into Data/Ani and requests the sheet.
    AniGroupPtr Sheet(const std::string& base, const std::vector<SheetFrame>& frames) {
        WriteTexture(base + ".png");
        WriteSheet(base + ".plist", base + ".png", frames);
        return Request("Data/Ani/" + base + ".plist");
    }
    AniGroupPtr Request(const std::string& path, const std::vector<SParticleFile>* particles = nullptr) {
        // The cast gives an empty pointer both when the request fails and when the resource is of
        // another type, so testing the result covers both.
        return boost::dynamic_pointer_cast<AniGroup>(
            ResourceMgr::GetInstance()->RequestResource(RT_PART_ANI, path, true, "", false, particles, false, false,
                                                        false));
    }

    std::string m_root;
    bool m_savedMode = false;
    IBasicService* m_savedHub = nullptr;
};

TEST_F(AniSheetTest, OffsetsSizesAndAnchorsFromTheSheet) {
    WriteTexture("hero.png");
    WriteSheet("hero.plist", "hero.png",
               {{"attack/e/0", "{{0,0},{8,4}}", "{1,-1}", "{12,8}"},
                {"attack/e/1", "{{0,0},{8,4}}", "{1.5,2.5}", "{13,9}"},
                {"die/n/0", "{{0,0},{4,4}}", "{0,0}", "{30,50}"}});
    // Asked for with backslashes on purpose: the group's name below has forward slashes.
    AniGroupPtr group = Request("Data\\Ani\\hero.plist");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetResourceType(), RT_PART_ANI);
    EXPECT_EQ(group->GetName(), "Data/Ani/hero.plist");
    EXPECT_EQ(group->GetAniCount(), 3);  // attack e, its w copy, die n
    EXPECT_EQ(group->GetAniList(), (std::vector<int32_t>{MakeAniKey(4, 0), MakeAniKey(6, 2), MakeAniKey(6, 6)}));

    // Starting at -1 shows that GetOffset really writes its results, including the zeros for an
    // unknown action further down.
    int x = -1, y = -1;
    // The sheet's y offset points up, so -1 moves the frame one pixel down and is added here.
    group->GetOffset(6L, 2L, 0, x, y);  // (12 - 8) / 2 + 1, (8 - 4) / 2 + 1
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    // The offset {1.5,2.5} is cut to 1 and 2 before use; kept whole, x would be 2.5 + 1.5 = 4.
    // Direction 6 answers with the east frame's offset as it stands, not turned round for the
    // mirrored copy.
    group->GetOffset(6L, 6L, 1, x, y);  // trunc(2.5 + 1), trunc(2.5 - 2)
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    group->GetOffset(9L, 2L, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // GetWidth and GetHeight report the trimmed rectangle, GetOriginalSize the untrimmed
    // sourceSize.
    EXPECT_EQ(group->GetWidth(6L, 2L, 0), 8);
    EXPECT_EQ(group->GetHeight(6L, 2L, 0), 4);
    XSize size(-1, -1);
    group->GetOriginalSize(size, 6, 2, 1);
    EXPECT_EQ(size.width, 13);
    EXPECT_EQ(size.height, 9);
    // die/n has a single frame, so the anchor comes from it: 30 / 2 = 15 across and the width 30
    // again down.
    const XPoint anchor = group->GetDefaultAnchor(MakeAniKey(4, 0));
    EXPECT_EQ(anchor.x, 15);
    EXPECT_EQ(anchor.y, 30);

    boost::shared_ptr<IBitmap> bitmap = group->GetBitmap(6, 6, 0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetName(), "attack/e/0");  // the mirrored copy keeps its sheet key
    EXPECT_FALSE(group->GetBitmap(5, 5, 0));
}

TEST_F(AniSheetTest, MirroredDirectionDrawsTheEastFrameFlipped) {
    AniGroupPtr group = Sheet("walk", {{"run_fight/e/0", "{{0,0},{16,8}}", "{0,0}", "{16,8}"},
                                       {"4/0", "{{0,0},{16,8}}", "{0,0}", "{16,8}"}});
    ASSERT_TRUE(group);

    // The untrimmed box's top-left corner lands on the canvas point.
    group->Draw(&m_screen, 10, 20, 3, 2, 0, nullptr, false);
    // The 16 x 8 box covers x 10 to 25 and y 20 to 27. The checks take its two opposite corner
    // pixels and the first pixels outside it at the left and below.
    EXPECT_CANVAS("east, left half", 10, 20, kRed);
    EXPECT_CANVAS("east, right half", 25, 27, kBlue);
    EXPECT_CANVAS("left of the box", 9, 20, kBlack);
    EXPECT_CANVAS("below the box", 10, 28, kBlack);
    EXPECT_FALSE(group->IsMirrored());

    group->Draw(&m_screen, 10, 40, 3, 6, 0, nullptr, false);
    Reread();
    EXPECT_TRUE(group->IsMirrored());
    EXPECT_CANVAS("west, left half", 10, 40, kBlue);
    EXPECT_CANVAS("west, right half", 25, 47, kRed);

    // Two-part keys: 4 is drawn as it is, its copy 27 mirrored.
    group->Draw(&m_screen, 40, 0, 0, 4, 0, nullptr, true);
    // The copy of direction 4 sits at 31 - 4 = 27. The last argument selects the two-part reading,
    // under which 27 counts as mirrored.
    group->Draw(&m_screen, 40, 30, 0, 27, 0, nullptr, true);
    Reread();
    EXPECT_CANVAS("two-part key 4", 40, 0, kRed);
    EXPECT_CANVAS("two-part copy 27", 40, 30, kBlue);

    // The key form keeps the flag the direction form left.
    group->Draw(&m_screen, 10, 52, long(MakeAniKey(3, 2)), 0, nullptr);
    Reread();
    EXPECT_CANVAS("key form after a mirrored draw", 10, 52, kBlue);
}

TEST_F(AniSheetTest, DrawContextClipsAndIsKeptByALaterDrawWithout) {
    AniGroupPtr group = Sheet("clip", {{"stand_peace/e/0", "{{0,0},{16,8}}", "{0,0}", "{16,8}"}});
    ASSERT_TRUE(group);
    XDrawCxt cxt;
    // The box starts at x 10, so a clip ending at 14 leaves four of its columns: 13 is painted and
    // 20 is not.
    cxt.clip = XRect(0, 0, 14, 64);  // cuts the box's right part
    cxt.alpha = 200;
    group->Draw(&m_screen, 10, 10, 0, 2, 0, &cxt, false);
    // Full red at opacity 200 over black gives 255 * 200 / 255 = 200.
    EXPECT_CANVAS("inside the clip, at opacity 200", 13, 12, gltest::Rgba{200, 0, 0, 255});
    EXPECT_CANVAS("outside the clip", 20, 12, kBlack);
    // The clip is taken off the sprite once the draw is done, whereas the opacity stays: the draw
    // without a context below still runs at 200.
    EXPECT_TRUE(group->GetSprite()->getClipRect().empty());
    group->Draw(&m_screen, 10, 30, 0, 2, 0, nullptr, false);
    EXPECT_EQ(group->GetSprite()->getOpacity(), 200);
}

TEST_F(AniSheetTest, ReopeningReloadsTheSheet) {
    AniGroupPtr group = Sheet("re", {{"attack/e/0", "{{0,0},{8,4}}", "{0,0}", "{8,4}"},
                                     {"die/n/0", "{{0,0},{8,4}}", "{0,0}", "{8,4}"}});
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetAniCount(), 3);
    // The new sheet drops attack/e and widens die/n from 8 to 16. A count of 1 shows that the old
    // entries and the mirrored copy were cleared, and the width that the file was read again.
    WriteSheet("re.plist", "re.png", {{"die/n/0", "{{0,0},{16,8}}", "{0,0}", "{16,8}"}});
    EXPECT_TRUE(group->Open(false));
    EXPECT_EQ(group->GetResourceState(), RS_READY);
    EXPECT_EQ(group->GetAniCount(), 1);
    EXPECT_EQ(group->GetWidth(4L, 0L, 0), 16);
    // A pending load is not queued again.
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
    // The state is set by hand to stand for a load still waiting. Open has to report success and
    // leave the filed frames alone.
    group->SetResourceState(RS_QUEUED);
    EXPECT_TRUE(group->Open(false));
    // The count reads 0 in any state but ready, so the state is restored before checking that the
    // entry is still there.
    group->SetResourceState(RS_READY);
    EXPECT_EQ(group->GetAniCount(), 1);  // not emptied
}

TEST_F(AniSheetTest, FailedLoadsTraceAndStayUnready) {
    RecordingTrace trace;
    // Two kinds of broken sheet: one names no texture, the other names lost.png, which is not
    // written. A sheet that does not exist at all fails without a trace.
    WriteSheet("notex.plist", "", {{"attack/e/0", "{{0,0},{8,4}}", "{0,0}", "{8,4}"}});
    WriteSheet("lost.plist", "lost.png", {{"attack/e/0", "{{0,0},{8,4}}", "{0,0}", "{8,4}"}});
    EXPECT_FALSE(Request("Data/Ani/missing.plist"));
    EXPECT_TRUE(trace.Lines().empty());
    EXPECT_FALSE(Request("Data/Ani/notex.plist"));
    EXPECT_TRUE(trace.Lines().size() == 1 && trace.Lines()[0].first == TL_ERROR &&
                trace.Lines()[0].second == "fail to load ani texture Data/Ani/notex.plist")
        << (trace.Lines().empty() ? "" : trace.Lines()[0].second);
    // Lines from the earlier failure are dropped so that the search below sees just those of the
    // lost.plist request.
    trace.Clear();
    EXPECT_FALSE(Request("Data/Ani/lost.plist"));
    // The request may trace several lines, so a single error line has to hold all three pieces of
    // text.
    bool traced = false;
    for (const auto& line : trace.Lines())
        traced |= line.first == TL_ERROR && line.second.find("AniGroup::__AsyncLoadIntoMemory") != std::string::npos &&
                  line.second.find(" fail to open ") != std::string::npos &&
                  line.second.find("Data/Ani/lost.png") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(AniSheetTest, ParticleFilesAttachAtTheirOffsets) {
    WriteTexture("fx.png");
    WriteSheet("fx.plist", "fx.png", {{"0.png", "{{0,0},{16,8}}", "{0,0}", "{16,8}"}});
    const std::vector<SParticleFile> particles = {{"fire.plist", XPoint(3, -4)}, {"fx/smoke.plist", XPoint(0, 7)}};
    // Request always asks for RT_PART_ANI, so this test goes to the resource manager itself to
    // load the sheet as RT_MAGIC_ANI.
    AniGroupPtr group = boost::dynamic_pointer_cast<AniGroup>(ResourceMgr::GetInstance()->RequestResource(
        RT_MAGIC_ANI, "Data/Ani/fx.plist", true, "", false, &particles, false, false, false));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetResourceType(), RT_MAGIC_ANI);
    // A reference into the group, so its elements must not be used after RemoveAllParticle.
    std::vector<ParticleInfo>& attached = group->GetAttachedParticle();
    ASSERT_EQ(attached.size(), 2u);
    // A bare file name gets the particle folder put in front, while a name that already has a
    // folder, such as fx/smoke.plist, is kept as given. Neither file is written by this test, yet
    // both effects attach.
    EXPECT_EQ(attached[0].particle->GetName(), "Data/Effect/Particle/fire.plist");
    EXPECT_EQ(attached[0].offset.x, 3);
    EXPECT_EQ(attached[0].offset.y, -4);
    EXPECT_EQ(attached[1].particle->GetName(), "fx/smoke.plist");
    EXPECT_FALSE(attached[0].stopped);
    // Each request makes its own effects.
    EXPECT_NE(ResourceMgr::GetInstance()->RequestParticle("fire.plist"), attached[0].particle);
    group->DrawByFrame(&m_screen, 0, 0, 0, nullptr);  // effects without a system draw nothing
    group->RemoveAllParticle();
    EXPECT_TRUE(group->GetAttachedParticle().empty());
}

}  // namespace

namespace {

TEST_F(AniSheetTest, SampleSheetAndParticleListOfTheHostLoad) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "BRISK_SOURCE_DIR not set";
    // Moves the root from the test's own folder to the samples. TearDown deletes m_root, not the
    // current writable path, so the samples are not removed.
    engine::FileUtils::getInstance()->setWritablePath(std::string(source) + "/samples/");
    AniGroupPtr group = Request("Data/Ani/arrow.plist");
    ASSERT_TRUE(group);
    // Direction 6 is the mirrored copy of direction 2, so both report the same two frames.
    EXPECT_EQ(group->GetTotalFrames(0L, 2L), 2);
    EXPECT_EQ(group->GetTotalFrames(0L, 6L), 2);
    EXPECT_EQ(group->GetWidth(0L, 6L, 1), 16);

    EngineObjectPtr<EngineDictionary> particles =
        engine::ReadPlistFromFile(std::string(source) + "/samples/Data/Effect/Particle/spark.plist");
    ASSERT_TRUE(particles.Get());
    EXPECT_EQ(particles->getString("textureFileName"), "spark.png");
    EXPECT_EQ(particles->getInt("maxParticles"), 40);
}

TEST_F(AniSheetTest, AttachedEffectsDrawAtTheFrameCentreMovedByTheirOffset) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "BRISK_SOURCE_DIR not set";
    engine::FileUtils::getInstance()->setWritablePath(std::string(source) + "/samples/");
    // Put in place before the sheet is requested, so that the effect's time runs on the fake clock
    // from the start.
    FakeClock clock;
    const std::vector<SParticleFile> files = {{"spark.plist", XPoint(3, -4)}};
    AniGroupPtr group = Request("Data/Ani/arrow.plist", &files);
    ASSERT_TRUE(group);
    // at() throws if no effect was attached, where an index into an empty list would be undefined.
    AniParticle* effect = group->GetAttachedParticle().at(0).particle.get();
    clock.Advance(40);  // past the effect's 30 ms step
    // The 16 x 16 box at canvas (10, 20) on a 64-high canvas: centre (18, 28), moved by (3, -4).
    group->Draw(&m_screen, 10, 20, 0, 2, 0, nullptr, false);
    ASSERT_NE(effect->GetSystem(), nullptr);
    const engine::Size box = effect->GetSystem()->getContentSize();
    // The moved centre is (21, 24) on the canvas. The engine counts y from the bottom, so 24
    // becomes 64 - 24 = 40. Half the effect's box is then taken off and the result cut to whole
    // pixels, making the position the box's lower left corner.
    EXPECT_EQ(effect->GetSystem()->getPosition(),
              engine::Vec2(float(int(21 - box.width / 2)), float(int((64 - 24) - box.height / 2))));
}

}  // namespace
