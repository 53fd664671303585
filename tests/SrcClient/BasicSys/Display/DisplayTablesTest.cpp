/*
 * Checks how the display tables turn text files and object scripts into records, and what the
 * getters answer for broken, missing or repeated input. A test puts text under a table's path,
 * loads it and compares the records; bad rows are traced and left out while the later ones still
 * load. Order matters between some tables: parts come before their particles, and creature types
 * before the lists of available parts. The last test follows the records one step further, to the
 * paths requested from the resource manager.
 */
#include <gtest/gtest.h>

#include "Display/DisplayTables.h"
#include "Map/OccupantTileDiamond.h"
#include "SrcClient/BasicSys/DisplayTestFixture.h"
#include "script/IResScript.h"

namespace {

// Adds nothing to the base fixture; it just gives these tests a suite name of their own.
class TablesTest : public TablesTestBase {};

// Two header lines, both skipped by the loader: the trace expected below counts the third line
// after them as row 3.
const std::string kStaticHead = "Category\tResID\tPath\tAnchor\tLayer\tSortOff1\tSortOff2\tOccType\tOccData\n"
                           "c\tr\tp\ta\tl\ts1\ts2\tot\tod\n";

TEST_F(TablesTest, StaticObjectsDefaultsShapesAndABadRowSkipped) {
    // The four rows cover OccData given without OccType 2, a valid shape, a shape with too few
    // numbers, and a row that ends after the path, which is still accepted with defaults for the
    // rest.
    ASSERT_TRUE(Load(DisplayTables::kStaticTable,
                     std::string(kStaticHead) +
                         "tree\tt1\tData\\Pic\\t1.png\t10,20\t0\t1,2\t3\t0\t9,9,9,9\n"
                         "rock\tr1\tr1.png\t\t55\t\t\t2\t0,0,2,1,129,1\n"
                         "rock\tbad\tbad.png\t1,1\t0\t\t\t2\t1,2\n"
                         "rock\tr2\tr2.png\n"));
    ASSERT_EQ(tables.GetStaticObjectList().size(), 3u) << "the bad row is skipped, the rows after it load";
    EXPECT_TRUE(trace.Has(TL_ERROR, "(Data/Configs/Static.txt row 3, column 8): row skipped"));

    const StaticObjectConfig* t1 = tables.GetStaticObjectConfig("t1");
    EXPECT_EQ(t1->category, "tree");
    EXPECT_EQ(t1->path, "Data\\Pic\\t1.png");
    EXPECT_EQ(t1->anchor, XPoint(10, 20));
    EXPECT_EQ(t1->layer, 100) << "layer 0 is stored as 100";
    EXPECT_EQ(t1->sortOff1, XPoint(1, 2));
    // A pair with one number keeps it and takes 0 for the other. Particle offsets treat a single
    // number differently.
    EXPECT_EQ(t1->sortOff2, XPoint(3, 0));
    EXPECT_FALSE(t1->occupant) << "OccData is read only for OccType 2";

    const StaticObjectConfig* r1 = tables.GetStaticObjectConfig("r1");
    EXPECT_EQ(r1->layer, 55);
    ASSERT_TRUE(r1->occupant);
    // The third number of "0,0,2,1,129,1" is the width.
    EXPECT_EQ(r1->occupant->GetHeader().width, 2);
    EXPECT_EQ(r1->occupant->GetOccupantTileList().size(), 2u);

    // An unknown id gives a shared default record and not null, so callers can read from it
    // directly. The magic, part and shake getters return null instead.
    const StaticObjectConfig* none = tables.GetStaticObjectConfig("missing");
    EXPECT_EQ(none, tables.GetStaticObjectConfig("other")) << "one shared default record";
    EXPECT_EQ(none->path, "");
    EXPECT_EQ(none->anchor, XPoint());
    EXPECT_EQ(none->layer, 100);
    EXPECT_EQ(none->occType, 0);
    EXPECT_FALSE(none->occupant);
}

TEST_F(TablesTest, MagicColumnsParticlesScaleAndARepeatedId) {
    std::string row1 = "fire\tData/Effect/fire.plist\t4\t5,6\t80\t3\t1\t0\t-1\t1,2\t7\t9\tsnd_fire\t120\t1\t1\tsmoke,ash\t2\t1";
    // The first 19 cells fill columns 0 to 18, and from column 19 on, names and offsets of
    // particles alternate. The text added here ends at the start of column 23.
    row1 += "\tp1.plist\t3,4\t\t\t";
    // Twelve more tabs lead from column 23 to column 35, the last of the 36, where the scale is
    // read.
    for (int i = 0; i < 12; ++i) row1 += "\t";
    row1 += "1.5\n";
    // The offset of q1.plist is the single number 7. That ends the particle list at once, so
    // neither q1 nor the well-formed q2 after it is kept.
    std::string row2 = "ice\t\t0\t\t0\t0\t0\t1\t0\t\t0\t0\t\t0\t0\t0\t\t0\t0\tq1.plist\t7\tq2.plist\t1,1";
    row2 += "\n";  // no scale cell: scale stays 1
    // Four rows give three records, because the second "fire" is refused. The "wind" row behind it
    // shows that loading goes on.
    ASSERT_TRUE(Load(DisplayTables::kMagicTable, Head(36) + row1 + row2 + "fire\tdup.plist\n" + "wind\tw.plist\n"));
    ASSERT_EQ(tables.GetMagicConfigMap().size(), 3u);
    EXPECT_TRUE(trace.Has(TL_ERROR, "magic config exist id [fire] (Data/Configs/Magic.txt row 3, column 0)"));

    const MagicObjectConfig* f = tables.GetMagicConfig("fire");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->aniPath, "Data/Effect/fire.plist") << "the first row of a repeated id is kept";
    EXPECT_EQ(f->value, 4);
    EXPECT_EQ(f->picOffset, XPoint(5, 6));
    EXPECT_EQ(f->frameInterval, 80);
    EXPECT_EQ(f->drawMode, 3);
    EXPECT_TRUE(f->directional);
    EXPECT_FALSE(f->rotated);
    EXPECT_EQ(f->playCount, -1);
    EXPECT_EQ(f->tileOffset, XPoint(1, 2));
    EXPECT_EQ(f->shakeFrame, 7);
    EXPECT_EQ(f->shakeId, 9);
    EXPECT_EQ(f->soundKey, "snd_fire");
    EXPECT_EQ(f->fallSpeed, 120);
    EXPECT_TRUE(f->halfHeight && f->fullHeight && f->drawWhileHidden);
    EXPECT_EQ(f->endEffects, (std::vector<std::string>{"smoke", "ash"}));
    EXPECT_EQ(f->startFrame, 2);
    EXPECT_EQ(f->layer, 100);
    ASSERT_EQ(f->particles.size(), 1u) << "an empty second name ends the list";
    EXPECT_EQ(f->particles[0].fileName, "p1.plist");
    EXPECT_EQ(f->particles[0].offset, XPoint(3, 4));
    EXPECT_FLOAT_EQ(f->scale, 1.5f);

    const MagicObjectConfig* ice = tables.GetMagicConfig("ice");
    EXPECT_TRUE(ice->particles.empty()) << "an offset with one value ends the list there";
    EXPECT_FLOAT_EQ(ice->scale, 1.0f);
    EXPECT_FALSE(tables.GetMagicConfig("nothing"));
}

TEST_F(TablesTest, PartsParticlesShakesAndActionSounds) {
    // The base name is the file name without folder and last extension. The sword row uses
    // backslashes and a second dot, so "sword.x" shows that both separators work and that just
    // ".plist" is cut off.
    ASSERT_TRUE(Load(DisplayTables::kPartTable, Head(4) + 
                                                "hero_body\tData/Part/hero01.plist\t0\t1,2\n"
                                                "sword\tData\\Part\\sword.x.plist\t1\t2\n"
                                                "wing\tData/Part/wing.plist\t2\t\n"));
    // Particles are attached to parts that are already loaded, so this table comes second. An
    // offset counts if it has exactly two numbers; otherwise the particle stays, at 0,0. The
    // "nobody" row names no part and does no harm.
    ASSERT_TRUE(Load(DisplayTables::kParticleTable, Head(8) + 
                                                    "hero_body\ta.plist\t1,2\tb.plist\t5\tc.plist\t1,2,3\n"
                                                    "nobody\tz.plist\t1,1\n"));
    const SCreaturePartParam* body = tables.GetCreaturePartConfig("hero_body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->baseName, "hero01");
    EXPECT_EQ(tables.GetCreaturePartConfig("sword")->baseName, "sword.x");
    EXPECT_EQ(body->creatureTypes, (std::vector<long>{1, 2}));
    ASSERT_EQ(body->particles.size(), 3u);
    EXPECT_EQ(body->particles[0].offset, XPoint(1, 2));
    EXPECT_EQ(body->particles[1].offset, XPoint(0, 0)) << "one value: no offset";
    EXPECT_EQ(body->particles[2].offset, XPoint(0, 0)) << "three values: no offset";
    ASSERT_TRUE(tables.GetTypePartParam(2));
    // Both hero_body and sword list type 2. Their entries were copied when Part.txt was loaded,
    // before the particles existed, so whoever needs particles has to ask for the part by its id.
    EXPECT_EQ(tables.GetTypePartParam(2)->size(), 2u);
    EXPECT_TRUE(tables.GetTypePartParam(2)->at(0).particles.empty()) << "the per-type lists are copies taken earlier";
    EXPECT_FALSE(tables.GetTypePartParam(7));

    ASSERT_TRUE(Load(DisplayTables::kShakeTable, Head(8) + "x\t4\t10\t6\t3\t30\t0.5\t0.25\n"));
    const ScreenShakeConfig* s = tables.GetShakeInfo(4);
    ASSERT_TRUE(s);
    // The vertical value comes first in the file: 10 then 6 is read as x = 6, y = 10. The two
    // decay columns follow the same order.
    EXPECT_EQ(s->amplitude, XPoint(6, 10));
    EXPECT_EQ(s->holdTicks, 3);
    EXPECT_EQ(s->interval, 30);
    EXPECT_FLOAT_EQ(s->decayY, 0.5f);
    EXPECT_FLOAT_EQ(s->decayX, 0.25f);
    EXPECT_FALSE(tables.GetShakeInfo(5));

    // Column 1 lists resources that make no sound at all. The sounds sit one column before their
    // action number: "die" in column 3 is action 4, "atk" in column 5 is action 6 and "miss" in
    // column 9 is action 10. The second row has no type and is skipped.
    ASSERT_TRUE(Load(DisplayTables::kActionSoundTable, Head(10) + 
                                                       "3\tquiet1,quiet2\tx\tdie\tbehit\tatk\tm1\tm2\tag\tmiss\n"
                                                       "\tbad\n"
                                                       "4\t\t\tdie4\n"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "(Data/Configs/CreatureActionSound.txt row 2, column 0): row skipped"));
    // The empty answers cover action 3, whose cell holds "x" but is not used, a silenced resource,
    // actions outside the table on both sides, and an unknown type. None of these is an error.
    struct Case { long type; const char* res; int action; const char* sound; } cases[] = {
        {3, "hero", 4, "die"}, {3, "hero", 6, "atk"}, {3, "hero", 10, "miss"}, {3, "hero", 3, ""},
        {3, "quiet2", 4, ""}, {3, "hero", 33, ""}, {3, "hero", -1, ""}, {9, "hero", 4, ""}, {4, "x", 4, "die4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tables.GetCreatureActionSound(c.type, c.res, c.action), c.sound) << c.type << " " << c.res << " " << c.action;

    EXPECT_FALSE(tables.LoadByPath(nullptr, "Data/Configs/Other.txt"));
}

// The Hero type fills in its properties and Bare has none, to tell given values from defaults. Id
// 7 stands before 3 so that the sorted id list proves something.
const char kTypes[] =
    "Object Hero:CreatureType = 7\n{\nAnchor = 10,20\nnBloodLength = 80\ncorpseTime = 3\nEnableShadow = 1\n"
    "is_armature = 2\nrunSpeed = 250.5\nactionDelayLevel = 200,210\ndirEnable = 1,1,1,1,1,1,1,1\n"
    "KeyFrame2 = 5,6\ns6d2f3 = 2,0\n}\n"
    "Object Bare:CreatureType = 3\n{\n}\n";

TEST_F(TablesTest, CreatureTypesCreaturesAndFrameOrders) {
    WriteData(DisplayTables::kCreatureTypeScript, kTypes);
    // Two creatures are broken in different ways: one has PartIndex 9, outside the valid range,
    // and the other has a part without ResID. The creature "mob" comes after them and must still
    // load.
    WriteData(DisplayTables::kCreatureScript,
              "Object hero01:CreatureObj = 1\n{\ncreatureType = 7\n"
              "Object body:Part = 2\n{\nPartIndex = 0\nResID = hero_body\nPal = 1,2,3\n}\n"
              "Object weapon:Part = 3\n{\nPartIndex = 1\nResID = sword\n}\n}\n"
              "Object broken:CreatureObj = 4\n{\ncreatureType = 7\nObject x:Part = 5\n{\nPartIndex = 9\nResID = a\n}\n}\n"
              "Object noid:CreatureObj = 6\n{\ncreatureType = 3\nObject y:Part = 7\n{\nPartIndex = 2\n}\n}\n"
              "Object mob:CreatureObj = 8\n{\ncreatureType = 3\n}\n");
    ASSERT_TRUE(tables.LoadCreatureTypeConfig());
    ASSERT_TRUE(tables.LoadCreatureConfig());

    EXPECT_EQ(tables.GetCreatureTypeIDList(), (std::vector<long>{3, 7}));
    const CreatureTypeConfig* hero = tables.GetCreatureTypeConfig(7);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name, "Hero");
    EXPECT_EQ(hero->anchor, XPoint(10, 20));
    EXPECT_EQ(hero->bloodLength, 80);
    EXPECT_TRUE(hero->shadow);
    EXPECT_FALSE(hero->armature) << "true only for exactly 1";
    EXPECT_FLOAT_EQ(hero->runSpeed, 250.5f);
    // A short list replaces just the leading entries: 200 and 210 come from the script, and the
    // third keeps the default 130.
    EXPECT_EQ(hero->actionDelayLevel[0], 200);
    EXPECT_EQ(hero->actionDelayLevel[1], 210);
    EXPECT_EQ(hero->actionDelayLevel[2], 130);
    EXPECT_TRUE(hero->IsDirEnable(1));
    // Key frame properties are numbered from 1 and the array from 0, so KeyFrame2 lands in
    // keyFrames[1]. Unset slots hold -1.
    EXPECT_EQ(hero->keyFrames[1][0], 5);
    EXPECT_EQ(hero->keyFrames[1][2], -1);
    EXPECT_EQ(hero->keyFrames[0][0], -1);

    const CreatureTypeConfig* bare = tables.GetCreatureTypeConfig(3);
    EXPECT_EQ(bare->anchor, XPoint(327, 259));
    EXPECT_EQ(bare->bloodLength, 0) << "a missing property reads 0, not the new-type default";
    EXPECT_FLOAT_EQ(bare->runSpeed, 0.0f);
    // Without dirEnable, directions 0 and 6 are on and 1 is off, while the Hero type switches 1 on
    // with its list of ones.
    EXPECT_TRUE(bare->IsDirEnable(0) && bare->IsDirEnable(6));
    EXPECT_FALSE(bare->IsDirEnable(1));
    EXPECT_FALSE(tables.GetCreatureTypeConfig(99));

    // Bad parts leave their creature out, the other creatures load.
    EXPECT_TRUE(trace.Has(TL_ERROR, "ERROR: Init Filesystem, load PartIndex failed[] (Data/Configs/Creature.scp creature [broken]"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "ERROR: Init Filesystem, load ResID failed[] (Data/Configs/Creature.scp creature [noid]"));
    CreatureViewConfig* c = tables.GetCreaturveViewConfig("hero01");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->creatureType, 7);
    EXPECT_EQ(c->scriptId, 1);
    EXPECT_EQ(c->parts[0].resId, "hero_body");
    EXPECT_TRUE(c->parts[0].HavePalSetting());
    EXPECT_EQ(c->parts[0].pal[2], 3);
    EXPECT_TRUE(c->parts[1].IsValid());
    EXPECT_FALSE(c->parts[1].HavePalSetting());
    EXPECT_FALSE(c->parts[2].IsValid());
    // A failed lookup returns null and also leaves the trace checked next.
    EXPECT_FALSE(tables.GetCreaturveViewConfig("broken"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "ERROR: DisplayMgr CreatureViewConfig, creatureID:broken"));
    // The creature "noid" has type 3 as well but was left out as a whole, so it is missing from
    // this list too.
    EXPECT_EQ(tables.GetCreatureIDList(3), (std::vector<std::string>{"mob"}));

    // Frame orders: read once from the script, missing entries by index.
    const FrameDrawOrder& o = tables.GetFrameSort(7, 6, 2, 3);
    // The script gives "2,0" and the last two slots fall back to their own index, which makes
    // 2,0,2,3. A number can therefore appear twice; the loader does not force a permutation.
    EXPECT_EQ(std::vector<int>(o.order, o.order + 4), (std::vector<int>{2, 0, 2, 3}));
    EXPECT_EQ(&tables.GetFrameSort(7, 6, 2, 3), &o) << "cached";
    // An unknown type and a known type without such a property both give the plain order 0 to 3.
    for (const FrameDrawOrder* d : {&tables.GetFrameSort(99, 6, 2, 3), &tables.GetFrameSort(7, 1, 1, 1)})
        EXPECT_EQ(std::vector<int>(d->order, d->order + 4), (std::vector<int>{0, 1, 2, 3}));
    // One byte for each number: 6 shifted by 16, 2 shifted by 8, and 3.
    EXPECT_EQ(MakeKey(6, 2, 3), 0x60203ul);
}

// Unlike a bad row, a missing script makes the load call itself fail, and the trace names the
// file.
TEST_F(TablesTest, MissingObjectScriptsFail) {
    EXPECT_FALSE(tables.LoadCreatureTypeConfig());
    EXPECT_TRUE(trace.Has(TL_ERROR, "ERROR: Init Filesystem, script load failed[Data/Configs/CreatureType.scp]"));
    EXPECT_FALSE(tables.LoadCreatureConfig());
    EXPECT_TRUE(trace.Has(TL_ERROR, "ERROR: Init Filesystem, script load failed[Data/Configs/Creature.scp]"));
}

TEST_F(TablesTest, AvailablePartsNeedAKnownType) {
    WriteData(DisplayTables::kCreatureTypeScript, kTypes);
    ASSERT_TRUE(tables.LoadCreatureTypeConfig());
    // b1 names type 7 twice, and repeats are kept, so two bodies are returned for it. The types
    // have to be loaded first, because parts of an unknown type such as 8 are not offered.
    ASSERT_TRUE(Load(DisplayTables::kPartTable, Head(4) + 
                                                "b1\tData/Part/b1.plist\t0\t7,3,7\n"
                                                "w1\tData/Part/w1.plist\t1\t7\n"
                                                "b2\tData/Part/b2.plist\t0\t8\n"));
    std::vector<PartResParam> bodies = tables.GetAvailPartList(7, 0);
    ASSERT_EQ(bodies.size(), 2u) << "one entry per occurrence of the type";
    EXPECT_EQ(bodies[0].resId, "b1");
    EXPECT_EQ(bodies[0].baseName, "b1");
    EXPECT_TRUE(tables.GetAvailPartList(8, 0).empty()) << "type 8 is in Part.txt but not a creature type";
    EXPECT_EQ(tables.GetAvailPartList(7, 1).size(), 1u);
}

// Records what is asked of the resource manager.
struct RecordingRequester : IResourceRequester {
    RecordingRequester() : previous(GetResourceRequester()) { SetResourceRequester(this); }
    ~RecordingRequester() { SetResourceRequester(previous); }
    boost::shared_ptr<IResource> RequestResource(enResourceType type, const std::string& path, bool, const std::string& id,
                                                 bool flag, const std::vector<SParticleFile>* particles, bool, bool,
                                                 bool) override {
        // Joins a request into one line: type number, path, id, then the flag and the particle
        // count if given. An empty path shows up as two spaces in a row. The unnamed arguments are
        // not recorded.
        asked.push_back(std::to_string(type) + " " + path + " " + id + (flag ? " flag" : "") +
                        (particles ? " particles=" + std::to_string(particles->size()) : ""));
        // A null resource is enough, since the test looks at the requests and not at what they
        // return.
        return boost::shared_ptr<IResource>();
    }
    IResourceRequester* previous;
    std::vector<std::string> asked;
};

TEST_F(TablesTest, AnimationRequestsBuildSafePaths) {
    ASSERT_TRUE(Load(DisplayTables::kPartTable, Head(4) + "hero_body\tData/Part/hero01.plist\t0\t1\n"));
    ASSERT_TRUE(Load(DisplayTables::kParticleTable, Head(8) + "hero_body\ta.plist\t1,2\n"));
    ASSERT_TRUE(Load(DisplayTables::kMagicTable, Head(36) + "fire\tData/Effect/f.plist\nnopath\t\n"));
    RecordingRequester rec;
    // An empty id is turned down before any request is made, which is why the list below has no
    // entry for it.
    EXPECT_FALSE(tables.RequestAniGroup(""));
    tables.RequestAniGroup("hero_body");
    // An id without a row gets a path built from it, here Data\Part\orc_body.plist. A row with an
    // empty path is different: "nopath" below is requested with the empty path as it stands.
    tables.RequestAniGroup("orc_body");
    tables.RequestEffect("fire", true);
    tables.RequestEffect("nopath", false);
    tables.RequestEffect("spark", false);
    // The explicit std::string matters: a plain "x" would convert to bool more readily than to a
    // string, and the call would go to the other overload.
    tables.RequestEffect(std::string("Data/x.plist"), std::string("x"));
    EXPECT_EQ(rec.asked, (std::vector<std::string>{
                             "2 Data/Part/hero01.plist hero_body particles=1",
                             "2 Data\\Part\\orc_body.plist orc_body",
                             "1 Data/Effect/f.plist fire flag",
                             "1  nopath",
                             "1 Data\\Effect\\spark.plist spark",
                             "1 Data/x.plist x",
                         }));

    rec.asked.clear();
    // Unknown ids become part of a file path, so those that could lead out of the data folder are
    // refused: parent steps with either slash, a leading slash or backslash, and a drive letter.
    for (const char* bad : {"../../etc/passwd", "a/../../b", "/abs", "\\abs", "C:\\x", "..\\up"}) {
        EXPECT_FALSE(tables.RequestAniGroup(bad));
        EXPECT_FALSE(tables.RequestEffect(std::string(bad), false));
        EXPECT_TRUE(trace.Has(TL_ERROR, std::string("refused part id [") + bad + "]")) << bad;
        EXPECT_TRUE(trace.Has(TL_ERROR, std::string("refused magic id [") + bad + "]")) << bad;
    }
    EXPECT_TRUE(rec.asked.empty()) << "a bad id never reaches the resource manager";
    // A subfolder within the id is allowed, so a forward slash alone is no reason to refuse it.
    EXPECT_TRUE(IsSafeResourceId("monsters/orc_01"));
}

}  // namespace
