/*
 * Starts the display manager on a small hand-written data set and checks what it then hands out:
 * table records, a sound engine, map items, and hide decisions driven by draw flags. The fixture
 * writes the tables first, CreateDisplayMgr or Create reads them, and the getters, reloads and
 * item factory are exercised on the result. Two plain tests need no tables and cover
 * screen-to-world conversion and the flag masks on a local manager. The manager singleton and the
 * global gp outlive a single test, so what a test leaves in them can reach the next one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Display/DisplayMgr.h"
#include "Sound/SoundEngine.h"
#include "SrcClient/BasicSys/DisplayTestFixture.h"
#include "SrcClient/BasicSys/Map/FakeMapView.h"
#include "support/ScriptTestHost.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "StaticObject/StaticObject.h"
#include "memory/HeapMgr.h"

namespace {

class DisplayMgrTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // Three data rows, of which the middle one is bad: its OccType (column 7) is 2 but its
        // OccData (column 8) is just "1". Columns are counted from 0 and data rows from 1 after
        // the header, hence "row 2, column 8" in the expected trace. The box row has layer 0,
        // which is stored as 100.
        WriteData("Data/Configs/Static.txt", Head(9) +
                                                 "s\ttree\tData/Pic/tree.png\t10,20\t40\t-1,0\t1,0\t2\t0,0,1,1,128,1\n"
                                                 "s\tbad\tx.png\t\t\t\t\t2\t1\n"
                                                 "s\tbox\tData/Pic/box.png\t5,6\t0\t\t\t0\t\n");
        WriteData("Data/Configs/Magic.txt", Head(36) + "fire\tData/Effect/fire.plist\n");
        WriteData("Data/Configs/Part.txt", Head(4) + "b1\tData/Part/b1.plist\t0\t1\n");
        // Shares the id b1 with the Part.txt row above, and that is how this particle ends up in
        // the part's own particle list.
        WriteData("Data/Configs/Particle.txt", Head(4) + "b1\tp.plist\t1,2\n");
        WriteData("Data/Configs/ShakeScreen.txt", Head(8) + "x\t1\t2\t3\t4\t5\t0.5\t0.5\n");
        // The cell in column 3 is the sound for action 4, and it names the "die" row of Sound.txt
        // written next.
        WriteData("Data/Configs/CreatureActionSound.txt", Head(10) + "1\t\t\tdie\n");
        WriteData("Data/Configs/Sound.txt", Head(6) + "die\t0\tSound/die.ogg\t0\t0\t0\n");
        WriteData("Data/Configs/CreatureType.scp", "Object Hero:CreatureType = 1\n{\n}\n");
        WriteData("Data/Configs/Creature.scp",
                  "Object hero01:CreatureObj = 1\n{\ncreatureType = 1\nObject body:Part = 2\n{\nPartIndex = 0\nResID = b1\n}\n}\n");
    }
    void TearDown() override {
        HeapMgr::GetInstance()->Release();
        DataTest::TearDown();
    }
};

// The bad Static.txt row costs just itself: three rows are written, two are listed, and the tables
// checked below are all loaded by the same call.
TEST_F(DisplayMgrTest, CreateLoadsEveryTableAndABadRowDoesNotStopIt) {
    DisplayMgr* mgr = DisplayMgr::GetInstance();
    IDisplayMgr* out = nullptr;
    ASSERT_TRUE(CreateDisplayMgr(3, &out));
    EXPECT_EQ(out, mgr);
    EXPECT_TRUE(trace.Has(TL_NORMAL, "Create [Render Engine]"));
    EXPECT_TRUE(trace.Has(TL_NORMAL, "load creature ok"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "(Data/Configs/Static.txt row 2, column 8): row skipped"));
    EXPECT_EQ(mgr->GetStaticObjectList().size(), 2u);
    // Sound.txt is present here, so the manager hands out the real engine. The next test removes
    // that file and expects a different object.
    EXPECT_EQ(mgr->GetSoundEngine(), static_cast<ISoundEngine*>(SoundEngine::GetInstance()));
    EXPECT_TRUE(mgr->GetMagicConfig("fire"));
    EXPECT_EQ(mgr->GetCreaturePartConfig("b1")->particles.size(), 1u);
    EXPECT_TRUE(mgr->GetShakeInfo(1));
    EXPECT_EQ(mgr->GetCreatureActionSound(1, "hero01", 4), "die");
    EXPECT_TRUE(mgr->GetCreaturveViewConfig("hero01"));
    EXPECT_TRUE(mgr->GetCreatureTypeConfig(1));

    // A later change of a table reaches its loader again.
    WriteData("Data/Configs/Magic.txt", Head(36) + "ice\ti.plist\n");
    EXPECT_TRUE(mgr->OnScriptUpdate(nullptr, nullptr, "Data/Configs/Other.txt") == false);
    mgr->Release();
}

// The two missing files have different weight. Without Sound.txt the manager falls back to a
// silent engine and goes on; without Magic.txt the start fails and the out pointer stays null.
// Nothing is rolled back on failure, so the static objects read earlier can still be looked up.
TEST_F(DisplayMgrTest, AMissingTableFailsStartAndAMissingSoundTableGivesTheNullEngine) {
    boost::filesystem::remove(writable + "Data/Configs/Sound.txt");
    boost::filesystem::remove(writable + "Data/Configs/Magic.txt");
    IDisplayMgr* out = nullptr;
    EXPECT_FALSE(CreateDisplayMgr(3, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to load Magic.txt!"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to create display mgr!"));
    ISoundEngine* sound = DisplayMgr::GetInstance()->GetSoundEngine();
    ASSERT_TRUE(sound);
    EXPECT_NE(sound, static_cast<ISoundEngine*>(SoundEngine::GetInstance()));
    EXPECT_FALSE(sound->PlayXSound("die"));
    EXPECT_TRUE(DisplayMgr::GetInstance()->GetStaticObjectConfig("tree")->layer == 40) << "earlier tables stay";

    // This test frees the null engine itself, through its concrete type. The pointer is dead from
    // here on, so it is fetched again after the next start instead of being reused.
    delete static_cast<NullSoundEngine*>(sound);

    // The failure is not kept: once the file is there, a retried start reads it.
    WriteData("Data/Configs/Magic.txt", Head(36) + "fire\tData/Effect/fire.plist\n");
    ASSERT_TRUE(CreateDisplayMgr(3, &out));
    EXPECT_TRUE(DisplayMgr::GetInstance()->GetMagicConfig("fire"));
    sound = DisplayMgr::GetInstance()->GetSoundEngine();
    // Sound.txt is still missing, so the retried start succeeds with a null engine again, and that
    // one is freed here as well.
    EXPECT_NE(sound, static_cast<ISoundEngine*>(SoundEngine::GetInstance()));
    delete static_cast<NullSoundEngine*>(sound);
}

// A reload replaces the old contents instead of merging: tree and box give way to rock, and b1 is
// gone once b2 is read.
TEST_F(DisplayMgrTest, ReloadsReadTheChangedTablesFromDisk) {
    DisplayMgr* mgr = DisplayMgr::GetInstance();
    IDisplayMgr* out = nullptr;
    ASSERT_TRUE(CreateDisplayMgr(3, &out));
    ASSERT_EQ(mgr->GetStaticObjectList().size(), 2u);
    WriteData("Data/Configs/Static.txt", Head(9) + "s\trock\tData/Pic/rock.png\t1,2\t30\t\t\t0\t\n");
    WriteData("Data/Configs/Part.txt", Head(4) + "b2\tData/Part/b2.plist\t0\t1\n");
    WriteData("Data/Configs/Particle.txt", Head(4) + "b2\tq.plist\t3,4\n");
    ASSERT_TRUE(mgr->ReloadStaticObjectConfig());
    EXPECT_EQ(mgr->GetStaticObjectList().size(), 1u);
    EXPECT_EQ(mgr->GetStaticObjectConfig("rock")->layer, 30);
    // This one call reads both Part.txt and Particle.txt. If it read just the first, b2 would come
    // back with no particles.
    ASSERT_TRUE(mgr->ReloadCreaturePartConfig());
    EXPECT_FALSE(mgr->GetCreaturePartConfig("b1"));
    ASSERT_TRUE(mgr->GetCreaturePartConfig("b2"));
    EXPECT_EQ(mgr->GetCreaturePartConfig("b2")->particles.size(), 1u);

    // An editor's add, save and reload keeps what was saved.
    ASSERT_TRUE(mgr->SaveStaticObjectConfig());
    ASSERT_TRUE(mgr->ReloadStaticObjectConfig());
    EXPECT_EQ(mgr->GetStaticObjectConfig("rock")->anchor, XPoint(1, 2));
    mgr->Release();
}

// Shifts x and y by different amounts, so swapped axes or a point that was never converted show up
// in the result.
class ShiftedMapView : public FakeMapView {
public:
    XPoint ScreenToWorld(const XPoint& p) override { return XPoint(p.x + 1000, p.y + 500); }
};

// Walks through three states: no client global, a global without a map view, and a global with
// one. The first two give the input back with y unflipped. gp is shared by the whole program, so
// the old value is saved first and put back last, before the local objects it pointed to are
// destroyed.
TEST(ConvertScreenToWorldEntry, GoesThroughTheClientsMapViewOrGivesThePointBack) {
    IClientGlobal* previous = gp;
    gp = nullptr;
    int wx = 0, wy = 0;
    ConvertScreenToWorld(12, 34, wx, wy);
    EXPECT_EQ(XPoint(wx, wy), XPoint(12, 34));

    ShiftedMapView view;
    ScriptTestServices services;
    ScriptTestGlobal global(&services);
    gp = &global;
    ConvertScreenToWorld(12, 34, wx, wy);
    EXPECT_EQ(XPoint(wx, wy), XPoint(12, 34)) << "no map view";
    services.mapView = &view;
    ConvertScreenToWorld(12, 34, wx, wy);
    // y is counted down from the top of the screen canvas first.
    ICanvas* screen = GetRenderSystem() ? GetRenderSystem()->GetCanvas() : nullptr;
    // With a screen 600 high, y = 34 becomes 566 and the view then adds 500, giving 1066. Without
    // a render system or canvas, y reaches the view as it is and gives 534.
    const int top = screen ? int(screen->GetHeight()) - 34 : 34;
    EXPECT_EQ(XPoint(wx, wy), XPoint(1012, top + 500));
    gp = previous;
}

// A local manager is used so that the defaults are those of a fresh object. The default draw flag
// 0x808 is 0x800 and 0x8 together, and the exclude mask 0xC0000000 is the two top bits.
TEST(DisplayMgrFlags, DrawFlagsKeepTheHideMaskInStep) {
    DisplayMgr mgr;
    EXPECT_EQ(mgr.GetDrawFlag(), 0x808u);
    EXPECT_TRUE(mgr.IsDrawFlagSet(0x800) && mgr.IsDrawFlagSet(0x8));
    EXPECT_FALSE(mgr.IsDrawFlagSet(0x4));
    EXPECT_EQ(mgr.GetHideMask(), 0x40u);
    EXPECT_EQ(mgr.GetExcludeMask(), 0xC0000000u);

    // Draw flags and hide bits have different values: 0x20 drives 0x04, 0x10 drives 0x10, 0x40
    // drives 0x01 and 0x80 drives 0x08. The cases run on one manager, so each starts from the
    // state the one before left. The third passes 0x20 as both set and clear and expects it off,
    // which means clear wins.
    struct Case { unsigned long set, clear, flag, hideBit; bool on; } cases[] = {
        {0x20, 0, 0x20, 0x04, true}, {0, 0x20, 0x20, 0x04, false}, {0x20, 0x20, 0x20, 0x04, false},
        {0x10, 0, 0x10, 0x10, true}, {0x40, 0, 0x40, 0x01, true},  {0x80, 0, 0x80, 0x08, true},
        {0, 0x80, 0x80, 0x08, false},
    };
    for (const Case& c : cases) {
        mgr.SetDrawFlag(c.set, c.clear);
        EXPECT_EQ(mgr.IsDrawFlagSet(c.flag) != 0, c.on) << std::hex << c.set << " " << c.clear;
        EXPECT_EQ((mgr.GetHideMask() & c.hideBit) != 0, c.on) << std::hex << c.set << " " << c.clear;
    }
    EXPECT_TRUE(mgr.GetHideMask() & 0x40) << "bits no draw flag controls stay";

    // The cases above leave hide bits 0x01 and 0x10 on beside the initial 0x40. A new StaticObject
    // carries flag 1 and so is hidden until draw flag 0x40 takes bit 0x01 away. Adding object flag
    // 0x40 then meets the hide bit that no draw flag controls.
    StaticObject view;
    EXPECT_TRUE(mgr.IsMask(&view)) << "object flag 1 meets hide bit 1 of draw flag 0x40";
    mgr.SetDrawFlag(0, 0x40);
    EXPECT_FALSE(mgr.IsMask(&view));
    view.AddOjectFlag(0x40);
    EXPECT_TRUE(mgr.IsMask(&view));
    view.AddOjectFlag(0x40000000);
    EXPECT_FALSE(mgr.IsMask(&view)) << "the exclude mask wins";
    // Takes away one of the two exclude bits. The object keeps flag 0x40000000, but that no longer
    // protects it, so the hide mask applies again.
    mgr.RemoveExcludeMask(0x40000000);
    EXPECT_TRUE(mgr.IsMask(&view));
    EXPECT_FALSE(mgr.IsExistExcludeMask(0x40000000));
    EXPECT_TRUE(mgr.IsExistExcludeMask(0x80000000));
    EXPECT_FALSE(mgr.IsMask(nullptr));
    // This numbering differs from PartIndex in Creature.scp, where the body part has index 0. The
    // two must not be mixed.
    EXPECT_EQ(PartNameToIndex("Body"), 4);
    EXPECT_EQ(PartNameToIndex("rideEquip"), 3);
}

TEST_F(DisplayMgrTest, FactoryMakesStaticObjectsByClassIdAndTracesTheRest) {
    DisplayMgr* mgr = DisplayMgr::GetInstance();
    ASSERT_TRUE(mgr->Create());
    // Id 1 is MIC_REJECTED, a named class that still cannot be made; 11 and -1 are no class at
    // all. The trace is cleared in each round so that an earlier message cannot satisfy the check.
    for (int bad : {1, 11, -1}) {
        trace.Clear();
        EXPECT_FALSE(mgr->CreateMapObject(static_cast<enMapItemClassID>(bad)));
        EXPECT_TRUE(trace.Has(TL_ERROR, "invalid cls id " + std::to_string(bad))) << trace.Texts().size() << (trace.Texts().empty() ? "" : trace.Texts().back());
    }

    // Map-file records: a 46-byte static record per item.
    SStaticObjectCreateContext records[2];
    std::strcpy(records[0].ResID, "tree");
    records[0].anchorOffsetX = 3;
    records[0].anchorOffsetY = 4;
    // Fills the whole id field and leaves no terminator, so a reader has to stop by itself. The
    // trace expected further down shows 29 characters.
    std::memset(records[1].ResID, 'x', sizeof(records[1].ResID));
    basic_buffer buf(records, sizeof(records));

    trace.Clear();
    // An unknown class is refused before the buffer is touched. Here size() tells how many bytes
    // have been read, so 0 means the first record is still there for the next call.
    EXPECT_FALSE(mgr->CreateItem(static_cast<enMapItemClassID>(11), buf));
    EXPECT_TRUE(trace.Has(TL_NORMAL, "ERROR: DisplayMgr::CreateItem(archive) ,Unknow classID=11"));
    EXPECT_EQ(buf.size(), 0u) << "nothing read";

    boost::shared_ptr<IMapItemView> tree = mgr->CreateItem(MIC_STATIC_OBJECT, buf);
    ASSERT_TRUE(tree);
    EXPECT_EQ(buf.size(), 46u);
    EXPECT_EQ(tree->GetResID(), "tree");
    // The offset comes from the record, while layer 40, the anchor and the occupant data come from
    // the tree row of Static.txt.
    EXPECT_EQ(tree->GetAnchorOffset(), XPoint(3, 4));
    EXPECT_EQ(tree->GetLayerValue(), 40u);
    EXPECT_EQ(tree->GetOccupantValue(), 0x2000u);
    EXPECT_TRUE(tree->GetOccupantInfo());
    EXPECT_EQ(static_cast<StaticObject*>(tree.get())->GetAnchor(), XPoint(10, 20));

    // A record naming no row of the table is traced and not made.
    SStaticObjectCreateContext ghost;
    std::strcpy(ghost.ResID, "ghost");
    basic_buffer ghostBuf(&ghost, sizeof(ghost));
    trace.Clear();
    // The item is dropped but its 46 bytes are still consumed. Otherwise the next item in a map
    // file would be read from the wrong place.
    EXPECT_FALSE(mgr->CreateItem(MIC_STATIC_OBJECT, ghostBuf));
    EXPECT_TRUE(trace.Has(TL_ERROR, "ERROR: StaticObject::OnSerialize(bRead), unknown ResID 'ghost', item skipped"));
    EXPECT_EQ(ghostBuf.size(), 46u) << "the record is passed over";

    trace.Clear();
    EXPECT_FALSE(mgr->CreateItem(MIC_REJECTED, buf));
    EXPECT_TRUE(trace.Has(TL_ERROR, "invalid cls id 1"));
    EXPECT_TRUE(trace.Has(TL_NORMAL, "pItem(CID=1,RID=" + std::string(29, 'x') + ") == NULL"));

    // Run-time contexts; a ResID the table does not hold gives the default record.
    SStaticObjectCreateContext ctx;
    std::strcpy(ctx.ResID, "nothing");
    // An unknown ResID is no failure on this path, unlike in a map-file record: the box is made
    // with the shared default configuration, so its layer is 100 and it has no occupant.
    boost::shared_ptr<IMapItemView> box = mgr->CreateItem(MIC_RESOURCE_BOX, &ctx);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetClassID(), MIC_RESOURCE_BOX);
    EXPECT_EQ(box->GetObjectFlag(), 512u);
    EXPECT_EQ(box->GetLayerValue(), 100u);
    EXPECT_EQ(box->GetOccupantValue(), 0u);
    EXPECT_FALSE(box->GetOccupantInfo());
    EXPECT_FALSE(box->HitTest(XPoint())) << "no picture";
    EXPECT_FALSE(box->SetSelected(true));
    EXPECT_TRUE(box->OnEnterViewport(false));
    EXPECT_EQ(box->GetLocalBoundingBox().Width(), 0);

    trace.Clear();
    EXPECT_FALSE(mgr->CreateItem(static_cast<enMapItemClassID>(12), &ctx));
    EXPECT_TRUE(trace.Has(TL_NORMAL, "ERROR: DisplayMgr::CreateItem(buf) ,Unknow classID=12"));
    mgr->Release();
}

TEST_F(DisplayMgrTest, StaticObjectsWriteTheirRecordAndFollowTheirConfiguration) {
    ASSERT_TRUE(DisplayMgr::GetInstance()->Create());
    StaticObject o;
    EXPECT_EQ(o.GetLayerValue(), 38u) << "until the configuration is read";
    EXPECT_EQ(o.GetObjectFlag(), 1u);
    o.SetResID("box");
    EXPECT_EQ(o.GetLayerValue(), 100u);
    EXPECT_EQ(o.GetAnchor(), XPoint(5, 6));
    // Longer than the record's id field. The object keeps all 35 characters, and just the written
    // copy is cut to 29 plus a terminator.
    o.SetResID(std::string(35, 'r'));

    SStaticObjectCreateContext record;
    record.scriptObjId = 77;
    // Filled with a non-zero letter so that the zero at index 29 can come from nowhere but the
    // write.
    std::memset(record.ResID, 'z', sizeof(record.ResID));
    basic_buffer out(&record, sizeof(record));
    EXPECT_TRUE(o.OnSerialize(true, out));
    EXPECT_EQ(std::string(record.ResID), std::string(29, 'r'));
    EXPECT_EQ(record.ResID[29], 0);
    // Copied to a local because EXPECT_EQ binds its arguments by reference, which does not work
    // for an unaligned field of a tightly packed record.
    const int scriptObjId = record.scriptObjId;
    EXPECT_EQ(scriptObjId, 77) << "fields the object does not write keep what the buffer held";

    // Ten bytes cannot hold a 46-byte record. OnSerialize returns true all the same, in both
    // directions, so a caller has to look at the buffer's fail() to learn of it.
    char small[10] = {0};
    basic_buffer tooShort(small, sizeof(small));
    EXPECT_TRUE(o.OnSerialize(true, tooShort));
    EXPECT_TRUE(tooShort.fail());
    basic_buffer readShort(small, sizeof(small));
    EXPECT_TRUE(o.OnSerialize(false, readShort));
    EXPECT_TRUE(readShort.fail());
    EXPECT_EQ(o.GetResID(), std::string(35, 'r')) << "a short record is not read";

    StaticObject bare;
    EXPECT_FALSE(bare.ChangePalette(PT_SELECTED)) << "no picture";
    DisplayMgr::GetInstance()->Release();
}

}  // namespace
