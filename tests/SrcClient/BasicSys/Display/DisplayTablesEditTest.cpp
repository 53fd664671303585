/*
 * Covers the editing side of the display tables: changing records in memory, writing them back,
 * and reading the written files again. The fixture loads a few creature types and one creature,
 * and a test then loads further tables, edits them and compares the files byte by byte or through
 * the getters. Some edits need a separate save call, while deleting a type or creature and
 * renaming a creature reach the file by themselves. A creature type that a creature still uses
 * cannot be deleted, which sets the order of the last steps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "Display/DisplayTables.h"
#include "Map/OccupantTileDiamond.h"
#include "SrcClient/BasicSys/DisplayTestFixture.h"
#include "script/IResScript.h"
#include "tables/ICsvScript.h"

namespace {

// The UTF-8 byte order mark. The writers put it at the start of a table, and the loader must
// accept it, since saved files are read back here.
const std::string kBom = "\xEF\xBB\xBF";

// Sets up three types: 7 is used by hero01, while 8 and 9 belong to no creature. The delete tests
// depend on that difference.
class EditTest : public TablesTestBase {
protected:
    void SetUp() override {
        TablesTestBase::SetUp();
        WriteData(DisplayTables::kCreatureTypeScript,
                  "Object Hero:CreatureType = 7\n{\n}\nObject Orc:CreatureType = 8\n{\n}\n"
                  "Object Free:CreatureType = 9\n{\n}\n");
        WriteData(DisplayTables::kCreatureScript,
                  "Object hero01:CreatureObj = 1\n{\ncreatureType = 7\n"
                  "Object body:Part = 2\n{\nPartIndex = 0\nResID = b1\n}\n"
                  "Object weapon:Part = 3\n{\nPartIndex = 1\nResID = w1\nPal = 4,5,6\n}\n}\n");
        ASSERT_TRUE(tables.LoadCreatureTypeConfig());
        ASSERT_TRUE(tables.LoadCreatureConfig());
    }
    // Sorted so that comparisons do not depend on the order in which the part table is walked.
    std::vector<std::string> PartIds() {
        std::vector<std::string> ids;
        for (const auto& p : tables.GetPartTable()) ids.push_back(p.first);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Chosen to differ from what the writer produces: empty pairs, layers of 0 or nothing, lists
// without a closing comma, and a quoted category with a tab inside, which must not be taken for a
// column break.
const std::string kStatic =
    Head(9) +
    "zz\tz9\tz.png\t1,2\t0\t\t\t0\t\n"
    "tree\tt1\tData\\Pic\\t1.png\t10,20\t7\t1,2\t3,4\t2\t0,0,2,1,129,1\n"
    "\"two\twords\"\tab\tq.png\t\t\t\t\t1\t\n";

TEST_F(EditTest, StaticWriterIsByteExactAndReadsBack) {
    ASSERT_TRUE(Load(DisplayTables::kStaticTable, kStatic));
    ASSERT_TRUE(tables.SaveStaticObjectConfig());
    // Saving normalises the text. An empty pair becomes "0,0,", other lists gain a closing comma,
    // and layer 0 comes out as 100 because that is what loading stored. The rows also leave in
    // another order than they came in, here ab, t1, z9. The fifth heading stays empty.
    const std::string expected = kBom +
                                 "Category\tResID\tPath\tAnchor\t\tSortOff1\tSortOff2\tOccType\tOccData\n"
                                 "\t\t\t\t\t\t\t\t\n"
                                 "\"two\twords\"\tab\tq.png\t0,0,\t100\t0,0,\t0,0,\t1\t\n"
                                 "tree\tt1\tData\\Pic\\t1.png\t10,20,\t7\t1,2,\t3,4,\t2\t0,0,2,1,129,1,\n"
                                 "zz\tz9\tz.png\t1,2,\t100\t0,0,\t0,0,\t0\t\n";
    EXPECT_EQ(ReadData(DisplayTables::kStaticTable), expected);

    // What the writer wrote is what the loader reads.
    ASSERT_TRUE(tables.ReloadStaticObjectConfig(&sink));
    ASSERT_EQ(tables.GetStaticObjectList().size(), 3u);
    const StaticObjectConfig* t1 = tables.GetStaticObjectConfig("t1");
    EXPECT_EQ(t1->anchor, XPoint(10, 20));
    EXPECT_EQ(t1->sortOff2, XPoint(3, 4));
    ASSERT_TRUE(t1->occupant);
    EXPECT_EQ(t1->occupant->GetOccupantTileList().size(), 2u);
    EXPECT_EQ(tables.GetStaticObjectConfig("z9")->layer, 100);
    EXPECT_EQ(tables.GetStaticObjectConfig("ab")->category, "two\twords");
}

// The writer fills a ".tmp" file beside the table and puts it in place after success. That is why
// the old contents survive when something goes wrong on the way.
TEST_F(EditTest, WritersThatCannotWriteAnswerFalseAndKeepTheOldFile) {
    ASSERT_TRUE(Load(DisplayTables::kStaticTable, kStatic));
    // The writer's scratch file cannot be made.
    boost::filesystem::create_directories(writable + DisplayTables::kStaticTable + ".tmp");
    EXPECT_FALSE(tables.SaveStaticObjectConfig());
    EXPECT_EQ(ReadData(DisplayTables::kStaticTable), kStatic);
    boost::filesystem::remove_all(writable + DisplayTables::kStaticTable + ".tmp");

    // Every byte written is lost: the disk is full.
    if (access("/dev/full", W_OK) == 0) {
        ASSERT_EQ(symlink("/dev/full", (writable + DisplayTables::kPartTable + ".tmp").c_str()), 0);
        WriteData(DisplayTables::kPartTable, "old");
        EXPECT_FALSE(tables.SaveCreaturePartConfig());
        EXPECT_EQ(ReadData(DisplayTables::kPartTable), "old");
        EXPECT_TRUE(trace.Has(TL_ERROR, "table writer: failed to write Data/Configs/Part.txt"));
    }
    EXPECT_FALSE(tables.SaveStaticObjectConfig("/nonexistent-dir/x/Static.txt"));
}

// Follows the part table through a save, an update of one type's parts, and the deletion of
// another type. The type lists decide which parts survive: a part whose last type is taken away is
// removed.
TEST_F(EditTest, PartWriterAndPartMapUpdates) {
    ASSERT_TRUE(Load(DisplayTables::kPartTable, Head(4) + 
                                                "b1\tData/Part/hero01.plist\t0\t7,8\n"
                                                "w1\tData/Part/w1.plist\t1\t7\n"
                                                "o1\tData/Part/orc.plist\t0\t8\n"));
    ASSERT_TRUE(tables.SaveCreaturePartConfig());
    // Type lists are written with a closing comma, and the commas are why the cell is quoted. The
    // two header lines hold nothing but tabs.
    EXPECT_EQ(ReadData(DisplayTables::kPartTable), kBom +
                                                       "\t\t\t\n"
                                                       "\t\t\t\n"
                                                       "b1\tData/Part/hero01.plist\t0\t\"7,8,\"\n"
                                                       "w1\tData/Part/w1.plist\t1\t\"7,\"\n"
                                                       "o1\tData/Part/orc.plist\t0\t\"8,\"\n");
    ASSERT_TRUE(Load(DisplayTables::kParticleTable, Head(8) + "b1\ta.plist\t1,2\n"));
    ASSERT_TRUE(tables.ReloadCreaturePartConfig());
    EXPECT_EQ(tables.GetCreaturePartConfig("b1")->creatureTypes, (std::vector<long>{7, 8})) << "read back";
    EXPECT_EQ(tables.GetCreaturePartConfig("b1")->particles.size(), 1u);

    // Type 7 gets a known body path (joins b1) and a new weapon path (a new part).
    std::map<int, std::vector<std::string>> parts{{0, {"Data/Part/hero01.plist"}}, {1, {"Data/Part/axe/hero02.plist"}}};
    ASSERT_TRUE(tables.UpdatePartMap(7, &parts));
    // Repeating the call must change nothing. Type 7 is first taken out of its parts and then
    // added again, so b1 goes from 7,8 to 8,7 and stays there, and the type still has two parts.
    ASSERT_TRUE(tables.UpdatePartMap(7, &parts));
    EXPECT_EQ(PartIds(), (std::vector<std::string>{"b1", "hero02_weapon", "o1"})) << "w1 served only type 7";
    EXPECT_EQ(tables.GetCreaturePartConfig("b1")->creatureTypes, (std::vector<long>{8, 7}));
    const SCreaturePartParam* axe = tables.GetCreaturePartConfig("hero02_weapon");
    EXPECT_EQ(axe->creatureTypes, (std::vector<long>{7}));
    EXPECT_EQ(axe->baseName, "hero02");
    EXPECT_EQ(axe->partType, 1);
    EXPECT_EQ(tables.GetTypePartParam(7)->size(), 2u);

    std::map<int, std::vector<std::string>> bad{{5, {"x.plist"}}};
    // A refused kind is traced and skipped, but the call as a whole still returns true, so the
    // return value does not reveal it.
    EXPECT_TRUE(tables.UpdatePartMap(9, &bad));
    EXPECT_TRUE(trace.Has(TL_ERROR, "UpdatePartMap: part kind 5 refused"));

    // Type 8 is used by no creature: it goes, with o1, and Part.txt is rewritten.
    EXPECT_FALSE(tables.DeleteCreatureType(7)) << "hero01 still uses it";
    EXPECT_TRUE(tables.GetCreatureTypeConfig(7));
    EXPECT_FALSE(tables.DeleteCreatureType(42));
    // b1 served types 8 and 7 and stays with 7 alone, while o1 served just 8 and goes. Both files
    // are rewritten without a separate save call.
    ASSERT_TRUE(tables.DeleteCreatureType(8));
    EXPECT_FALSE(tables.GetCreatureTypeConfig(8));
    EXPECT_EQ(PartIds(), (std::vector<std::string>{"b1", "hero02_weapon"}));
    EXPECT_EQ(ReadData(DisplayTables::kPartTable), kBom +
                                                       "\t\t\t\n\t\t\t\n"
                                                       "b1\tData/Part/hero01.plist\t0\t\"7,\"\n"
                                                       "hero02_weapon\tData/Part/axe/hero02.plist\t1\t\"7,\"\n");
    EXPECT_EQ(ReadData(DisplayTables::kCreatureTypeScript).find("Orc"), std::string::npos);
}

TEST_F(EditTest, CreatureTypesAndCreaturesAreEditedAndSaved) {
    FrameDrawOrder order;
    order.order[0] = 3, order.order[1] = 2, order.order[2] = 1, order.order[3] = 0;
    EXPECT_FALSE(tables.SetFrameSort(42, 6, 2, 3, order));
    // The three numbers make up the property name: 6, 2 and 3 are stored under "s6d2f3". An
    // unknown type, 42 above, is refused.
    ASSERT_TRUE(tables.SetFrameSort(7, 6, 2, 3, order));
    EXPECT_EQ(tables.GetFrameSort(7, 6, 2, 3).order[0], 3);
    ASSERT_TRUE(tables.SaveCreatureTypeConfig(7));
    // The save writes the whole record, defaults included. The script gave type 7 no Anchor or
    // actionDelayLevel, yet both are present afterwards.
    IResObject* hero = tables.GetCreatureTypeScript()->GetResObject(7);
    EXPECT_STREQ(hero->GetPropertyString("s6d2f3", ""), "3,2,1,0");
    EXPECT_STREQ(hero->GetPropertyString("Anchor", ""), "327,259");
    EXPECT_EQ(std::string(hero->GetPropertyString("actionDelayLevel", "")).substr(0, 8), "130,130,");
    EXPECT_NE(ReadData(DisplayTables::kCreatureTypeScript).find("s6d2f3"), std::string::npos);

    long id = 0;
    // The id comes back through the second argument and lies above 9, the highest one in use. A
    // new type starts with the non-zero values checked below, whereas a type loaded without these
    // properties reads 0 for blood length and run speed.
    ASSERT_TRUE(tables.AddCreatureType("Slime", id));
    EXPECT_GT(id, 9);
    const CreatureTypeConfig* slime = tables.GetCreatureTypeConfig(id);
    EXPECT_EQ(slime->name, "Slime");
    EXPECT_EQ(slime->bloodLength, 50);
    EXPECT_EQ(slime->corpseTime, 5);
    EXPECT_FLOAT_EQ(slime->runSpeed, 360.0f);
    EXPECT_EQ(slime->anchor, XPoint(327, 259));
    EXPECT_TRUE(tables.SetCreatureTypeName(id, "Jelly"));
    EXPECT_EQ(tables.GetCreatureTypeConfig(id)->name, "Jelly");
    EXPECT_FALSE(tables.SetCreatureTypeName(4242, "x"));

    // A creature with only a body gets exactly one part object, without "Pal".
    CreatureViewConfig c;
    c.resId = "slime01";
    c.creatureType = id;
    c.parts[0].resId = "slime_body";
    // AddCreature fills in c.scriptId, and the calls below find the script object by it. It must
    // run before SaveCreatureSetting, which refuses a creature that was never added.
    ASSERT_TRUE(tables.AddCreature(c));
    EXPECT_NE(c.scriptId, 0);
    ASSERT_TRUE(tables.SaveCreatureSetting(c));
    IResObject* o = tables.GetCreatureScript()->GetResObject(static_cast<unsigned long>(c.scriptId));
    ASSERT_TRUE(o);
    EXPECT_STREQ(o->GetObjectName(), "slime01");
    EXPECT_STREQ(o->GetTypeName(), "CreatureObj");
    ASSERT_EQ(o->GetSubObjectCount(), 1);
    IResObject* body = o->GetSubObjectByIndex(0, false);
    EXPECT_STREQ(body->GetObjectName(), "body");
    EXPECT_STREQ(body->GetTypeName(), "Part");
    EXPECT_STREQ(body->GetPropertyString("ResID", ""), "slime_body");
    // Getting the caller's fallback "none" back proves that the property is absent and not merely
    // empty.
    EXPECT_STREQ(body->GetPropertyString("Pal", "none"), "none");
    EXPECT_FALSE(tables.DeleteCreatureType(id)) << "slime01 uses it";

    // Saved and read again by a loader over the files.
    ASSERT_TRUE(tables.SetCreatureName("slime01", "slime02"));
    EXPECT_FALSE(tables.GetCreatureIDList(id).empty());
    EXPECT_EQ(tables.GetCreatureIDList(id)[0], "slime02");
    EXPECT_FALSE(tables.SetCreatureName("nobody", "x"));
    const std::string saved = ReadData(DisplayTables::kCreatureScript);
    EXPECT_NE(saved.find("slime02"), std::string::npos);

    CreatureViewConfig unknown;
    unknown.resId = "ghost";
    EXPECT_FALSE(tables.SaveCreatureSetting(unknown));
    // The script id is unchanged by the rename, so c.scriptId still fits, although c.resId holds
    // the old name. Once this last user is gone, the type itself can be deleted.
    ASSERT_TRUE(tables.DeleteCreature("slime02", c.scriptId));
    EXPECT_FALSE(tables.GetCreaturveViewConfig("slime02"));
    EXPECT_EQ(ReadData(DisplayTables::kCreatureScript).find("slime02"), std::string::npos);
    EXPECT_TRUE(tables.DeleteCreatureType(id));
}

}  // namespace
