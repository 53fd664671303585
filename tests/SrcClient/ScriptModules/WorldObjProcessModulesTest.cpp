// The world, object and process script modules driven from Python on the shell's map:
// refusals of dead, stale and foreign marks from one table of calls, then one behaviour
// per operation.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcClient/Game/ShellTestSupport.h"
#include "IPY_GAMEOBJ.h"
#include "Magic/FlyMagicObject.h"
#include "Magic/HeadAniObject.h"
#include "ObjRefusals.h"
#include "ScreenEffect/ScreenEffect.h"
#include "ScriptMark.h"
#include "XDesktop.h"

namespace {

// Records the fades it is asked for.
class FadeRecorder : public IScreenEffectMgr {
public:
    // The name and pointer overloads answer false or do nothing and leave no line in the log, so a
    // test that compares the log sees just the calls made by effect group.
    bool AddEffect(const std::string&, XPoint, bool) override { return false; }
    bool RemoveEffect(const std::string&) override { return false; }
    // The context comes in as an untyped pointer and is cast to ScreenEffectFadeContext whatever
    // the type argument says, so only fades may be sent through here. The struct is copied because
    // a test reads it after the call has returned. The caller gets an empty pointer back and has
    // no effect object to hold.
    boost::shared_ptr<IScreenEffect> AddEffect(enScreenEffectType type, void* context, enScreenEffectGroup group,
                                               bool) override {
        log.push_back("add " + std::to_string(type) + " group " + std::to_string(group));
        fades.push_back(*static_cast<ScreenEffectFadeContext*>(context));
        return {};
    }
    void RemoveEffect(enScreenEffectGroup group) override { log.push_back("remove group " + std::to_string(group)); }
    void RemoveEffect(IScreenEffect*) override {}
    void OnDraw(ICanvas*, bool) override {}

    // Adds and removes by group share this one list in the order they were called, so a test can
    // check that an old fade went before the new one came.
    std::vector<std::string> log;
    // One entry per "add" line of the log, in the same order; removes add nothing here.
    std::vector<ScreenEffectFadeContext> fades;
};

// The shell's display with magic rows, recorded effect requests and recorded flights.
class ModuleDisplay : public ShellDisplay {
public:
    // Returns a pointer into the map itself, or null for an id without a row. Map entries do not
    // move when others are added, so the pointer holds until its own row is erased.
    MagicObjectConfig* GetMagicConfig(const std::string& id) override {
        auto it = magics.find(id);
        return it == magics.end() ? nullptr : &it->second;
    }
    // The request is counted before the lookup, so a name that has no animation is counted too.
    // PreloadEffect is tested through exactly such a name.
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool) override {
        ++effectRequests[id];
        auto it = effects.find(id);
        return it == effects.end() ? boost::shared_ptr<AniGroup>() : it->second;
    }
    boost::shared_ptr<IAnimationView> CreateMagicObject(const std::string& id, long loops) override {
        return MakeMagicObject(id, loops);
    }
    boost::shared_ptr<FlyMagicObject> PlayFlyMagicObject(const FlyMagicInfo& info) override {
        // The copy keeps the target pointer of the info, so an entry in this list keeps the target
        // object alive. A test that expects a destroyed target to be freed has to clear the list
        // first.
        flights.push_back(info);
        // The leading :: selects the free function. Without it the name would resolve to this
        // one-argument member and the call would not compile.
        return ::PlayFlyMagicObject(this, info);
    }
    // Group flights are recorded and go no further: no flight object is made for them.
    void PlayFlyGroupMagicObject(const FlyMagicGroupInfo& info) override { groups.push_back(info); }
    IScreenEffectMgr* GetScreenEffectMgr() override { return &screen; }
    // A magic row "id" of a one-frame animation.
    void AddMagic(const std::string& id) {
        // The index operator creates the row or reuses the one already there, so adding the same
        // id twice overwrites it.
        MagicObjectConfig& row = magics[id];
        row.id = id;
        row.aniPath = "Data/Effect/" + id + ".plist";
        row.frameInterval = 100;
        boost::shared_ptr<creaturetest::TestAniGroup> g(new creaturetest::TestAniGroup(id, nullptr));
        g->AddFrames("stand_peace", "s", 2, 20, 20);
        // The group gets its frames and is made ready before it goes into the table, so
        // RequestEffect hands out a finished one.
        g->Ready();
        effects[id] = g;
    }

    std::map<std::string, MagicObjectConfig> magics;
    std::map<std::string, boost::shared_ptr<AniGroup>> effects;
    // Requests per id, counting the ones that found nothing. Reading an id that was never
    // requested gives 0, so a missing request shows up as a failed comparison.
    std::map<std::string, int> effectRequests;
    std::vector<FlyMagicInfo> flights;
    std::vector<FlyMagicGroupInfo> groups;
    FadeRecorder screen;
};

// Sets up what the test scripts rely on: the module objects w, o and p, the helper pos that turns
// a position record into a plain tuple for comparing as text, and ints that fills an IntVector.
// The loop registers a small Python class for each of ten wrapped types, whose __swig_destroy__
// entry names the module's delete function for that type.
const char* kPrelude =
    "import _IPY_GAMEWORLD as W, _IPY_GAMEOBJ as O, _IPY_GAMEPROCESS as P\n"
    "w = W.new_IPY_GAMEWORLD()\n"
    "o = O.new_IPY_GAMEOBJ()\n"
    "p = P.new_IPY_GAMEPROCESS()\n"
    "def pos(r):\n"
    "    return (W.IpyPos_MapId_get(r), W.IpyPos_PosX_get(r), W.IpyPos_PosY_get(r))\n"
    "def proxy(mod, name):\n"
    "    cls = type(name, (object,), {'__swig_destroy__': getattr(mod, 'delete_' + name)})\n"
    "    getattr(mod, name + '_swigregister')(cls)\n"
    "for m, n in ((W, 'IPY_GAMEWORLD'), (O, 'IPY_GAMEOBJ'), (P, 'IPY_GAMEPROCESS'), (W, 'IpyPos'),\n"
    "             (W, 'tagIPYShowHeadAni'), (W, 'tagFlyMagicInfo'), (W, 'tagFlyGroupMagicInfo'),\n"
    "             (W, 'tagScreenEffectFadeInfo'), (W, 'tagIPYSocialShareContext'), (W, 'IntVector')):\n"
    "    proxy(m, n)\n"
    "def ints(*values):\n"
    "    v = W.new_IntVector()\n"
    "    for x in values: W.IntVector_push_back(v, x)\n"
    "    return v\n";

// Runs a client with a live Python host, a recording display and a fake clock. A test starts
// without a map and calls LoadTown if it needs one. Members are declared so that the client's
// fixture comes after the clock, host and display it uses, and so is destroyed before them.
class ModulesTest : public ::testing::Test {
protected:
    // The order matters: the host must run before it is handed over, and the services are filled
    // in before Running is called. The prelude comes last because its module objects stay in the
    // script's globals for the whole test.
    void SetUp() override {
        ASSERT_TRUE(host.Start());
        fixture.reset(new ClientFixture());
        fixture->systems.script = &host.Host();
        fixture->systems.displayMgr = &display;
        // Several tests take marks of the desktop window or load cloud forms from disk, which
        // needs the real window system.
        fixture->systems.realWndSys = true;
        client = fixture->Running();
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(host.Host().RunString(kPrelude));
    }
    // The script's globals are cleared while the client still exists, because they may hold
    // wrapped objects. Then the client goes, and the display drops its map view last.
    void TearDown() override {
        host.Host().RunString("import gc\nglobals().clear()\ngc.collect()\n");
        fixture.reset();
        display.ReleaseMapView();
    }
    // The result comes back as Python would print it in a tuple or at the prompt: True, 41, (0, 3,
    // -4), and strings with their quotes, so an empty string is compared with two quote
    // characters.
    std::string Eval(const std::string& e) { return host.Eval(e); }
    bool Run(const std::string& code) { return host.Host().RunString(code.c_str()); }
    // A failed assertion in this helper ends the helper, and the calling test carries on from the
    // next line.
    void LoadTown() {
        ASSERT_EQ(Eval("P.IPY_GAMEPROCESS_ChangeScene(p, 'town.map', 100, 100, 'town', 0, False)"), "True");
        ASSERT_NE(client->GetMapView(), nullptr);
    }
    RecordingTrace* Trace() { return fixture->Trace(); }
    // Looks only at lines of error level. The trace keeps growing through a test, so clear it
    // before a call whose own message is to be checked.
    bool Traced(const std::string& text) { return Trace()->Has(TL_ERROR, text); }
    static std::string Replace(std::string text, const std::string& mark) {
        // Each pass searches from the start again and swaps the three characters {m} for the mark:
        // with mark 0, "f(o, {m}, 2)" becomes "f(o, 0, 2)". The inserted text must not contain {m}
        // itself or the loop would not end; marks are numbers.
        for (size_t at; (at = text.find("{m}")) != std::string::npos;) text.replace(at, 3, mark);
        return text;
    }

    FakeClock clock;
    ScriptTestHost host;
    ModuleDisplay display;
    std::unique_ptr<ClientFixture> fixture;
    // Borrowed from the fixture and not to be used once TearDown has reset it.
    Client* client = nullptr;
};

}  // namespace

TEST(ObjRefusalTable, EveryRefusalHasItsText) {
    // OR_COUNT is one past the last refusal. Each value below it must have a text, so adding a
    // refusal without one fails here with its number; OR_COUNT itself must give the empty string.
    for (int k = 0; k < OR_COUNT; ++k) EXPECT_STRNE(ObjRefusals::Text(ObjRefusal(k)), "") << k;
    EXPECT_STREQ(ObjRefusals::Text(OR_COUNT), "");
}

TEST(HeadAniText, SplitsPerUtf8Character) {
    // A lead byte tells how many bytes belong together: E4 starts a group of three and F0 a group
    // of four, so the seven bytes of the fourth row give two parts. The third row's literal is
    // written in two pieces because a hex escape swallows each hex digit that follows, and the
    // letter b is one.
    struct Case {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"12", {"1", "2"}},
        {"", {}},
        {"a\xC3\xA9" "b", {"a", "\xC3\xA9", "b"}},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80"}},
        {"\x80x", {"\x80", "x"}},        // a stray continuation byte stands alone
        {"\xE4\xB8", {"\xE4\xB8"}},      // a cut character at the end stays one piece
    };
    for (const Case& c : cases) EXPECT_EQ(SplitUtf8(c.text), c.parts) << c.text;
}

// Mark 0, a stale mark (its creature destroyed) and a mark of another kind are refused
// alike: the operation's text and its neutral result, no exception.
TEST_F(ModulesTest, DeadStaleAndForeignMarksAreRefusedWithTheOperationsText) {
    LoadTown();
    // Creature 40 is made and destroyed at once, yet the script keeps its number: that is the
    // stale mark. Creature 41 stays alive to the end, as a mark of the wrong kind for the process
    // module and as the witness that the refused calls changed nothing.
    ASSERT_TRUE(Run("stale = O.IPY_GAMEOBJ_CreateNpc(o, 40, 'wolf', 6, 6, '')\n"
                    "O.IPY_GAMEOBJ_DestoryObj(o, 2, 40)\n"
                    "npc = O.IPY_GAMEOBJ_CreateNpc(o, 41, 'wolf', 8, 8, '')\n"));
    // Were the stale mark 0, its rows would only repeat the ones for mark 0.
    ASSERT_NE(Eval("stale"), "0");
    // A live window's mark: valid in itself, but not a map item, which makes it the foreign mark
    // for the object module.
    const std::string window = std::to_string(static_cast<long long>(MakeMark(XDesktop::PeekInstance())));
    const std::string npc = Eval("npc");
    // The {m} in a call is filled in for each mark. The texts are compared as they are traced,
    // down to the two spaces before IPY_GAMEOBJ::Move, so they must not be tidied up here alone.
    struct Case {
        const char* call;
        const char* neutral;
        const char* text;  // null: nothing traced
    } objCases[] = {
        {"O.IPY_GAMEOBJ_DestoryObjByMark(o, {m})", "None", "invalid mark. Function: IPY_GAMEOBJ::DestoryObjByMark"},
        {"O.IPY_GAMEOBJ_SetObjTopTheView(o, {m})", "None", "invalid mark. Function: IPY_GAMEOBJ::SetObjTopTheView"},
        {"O.IPY_GAMEOBJ_RemoveObjTopTheView(o, {m})", "None", "invalid mark. Function: IPY_GAMEOBJ::RemoveObjTopTheView"},
        {"O.IPY_GAMEOBJ_GetObjIDByMark(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::GetObjIDByMark"},
        {"O.IPY_GAMEOBJ_GetObjTypeByMark(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::GetObjTypeByMark"},
        {"pos(O.IPY_GAMEOBJ_Move(o, {m}, 3, 3))", "(0, 0, 0)", "invalid mark. Function:  IPY_GAMEOBJ::Move"},
        {"O.IPY_GAMEOBJ_StopMove(o, {m})", "None", "invalid mark. Function: IPY_GAMEOBJ::StopMove"},
        {"O.IPY_GAMEOBJ_IsMoving(o, {m})", "False", "invalid mark. Function: IPY_GAMEOBJ::IsMoving"},
        {"O.IPY_GAMEOBJ_PosX(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::PosX"},
        {"O.IPY_GAMEOBJ_GetPosY(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::GetPosY"},
        {"O.IPY_GAMEOBJ_SetObjPos(o, {m}, 2, 2)", "None", "invalid mark. Function: IPY_GAMEOBJ::SetObjPos"},
        {"pos(O.IPY_GAMEOBJ_GetDrawOffset(o, {m}))", "(0, 0, 0)", "invalid mark. Function: IPY_GAMEOBJ::GetDrawOffset"},
        {"O.IPY_GAMEOBJ_SetObjDir(o, {m}, 2)", "None", "invalid mark. Function: IPY_GAMEOBJ::SetObjDir"},
        {"O.IPY_GAMEOBJ_GetObjDir(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::GetObjDir"},
        {"O.IPY_GAMEOBJ_SetCanSelect(o, {m}, False)", "None", "invalid mark. Function: IPY_GAMEOBJ::SetCanSelect"},
        {"O.IPY_GAMEOBJ_SetObjAnimation(o, {m}, 1, 0)", "None", "invalid mark. Function: IPY_GAMEOBJ::SetObjAnimation"},
        {"O.IPY_GAMEOBJ_GetObjAnimation(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::GetObjAnimation"},
        {"O.IPY_GAMEOBJ_IsRealPlayAction(o, {m})", "False", "invalid mark. Function: IPY_GAMEOBJ::IsRealPlayAction"},
        {"O.IPY_GAMEOBJ_SetObjModelScal(o, {m})", "None", "invalid mark. Function: IPY_GAMEOBJ::SetObjModelScal"},
        {"O.IPY_GAMEOBJ_ChangObjPartRes(o, {m}, 0, 'x')", "None", "invalid mark. Function: IPY_GAMEOBJ::ChangObjPartRes"},
        {"O.IPY_GAMEOBJ_AddNoneActEffect(o, {m}, 'fire')", "None", "invalid mark. Function: IPY_GAMEOBJ::AddNoneActEffect"},
        {"O.IPY_GAMEOBJ_AddShadowEffect(o, {m})", "None", "invalid mark. Function: IPY_GAMEOBJ::AddShadowEffect"},
        {"O.IPY_GAMEOBJ_AddHurtEffect(o, {m}, 1.0, 1.0, 255, 0, 0, 5)", "None", "invalid mark. Function: IPY_GAMEOBJ::AddHurtEffect"},
        {"O.IPY_GAMEOBJ_ShowHeadTextureAni(o, {m}, W.new_tagIPYShowHeadAni())", "None", "invalid mark. Function: IPY_GAMEOBJ::ShowHeadTextureAni"},
        {"O.IPY_GAMEOBJ_GetObjHeadFormMark(o, {m})", "0", "invalid mark. Function: IPY_GAMEOBJ::GetObjHeadFormMark"},
        {"O.IPY_GAMEOBJ_SetHeadFormPosOffset(o, {m}, 1, 1)", "None", "invalid mark. Function: IPY_GAMEOBJ::SetHeadFormPosOffset"},
    };
    // With three marks, each of the 26 calls runs three times, 78 in all, and has to give the same
    // answer each time.
    const std::string marks[] = {"0", Eval("stale"), window};
    for (const Case& c : objCases)
        for (const std::string& mark : marks) {
            // One operation traces the same text for all three marks, so without clearing, the
            // line from the first mark would also satisfy the checks of the other two.
            Trace()->Clear();
            const std::string call = Replace(c.call, mark);
            EXPECT_EQ(Eval(call), c.neutral) << call;
            EXPECT_TRUE(Traced(c.text)) << call;
        }

    // The process module's marks: effects and windows; a creature is neither.
    Case processCases[] = {
        {"P.IPY_GAMEPROCESS_RemoveProcessEffectObj(p, {m})", "None", "IPY_GAMEPROCESS::RemoveProcessEffectObj:invalid mark!"},
        {"P.IPY_GAMEPROCESS_SetLayerScrollConfficent(p, {m}, 1.0, 2.0)", "None", "Function SetLayerScrollConfficent: param mark = 0!"},
    };
    // The desktop's mark is left out here because a window is a proper argument for
    // SetLayerScrollConfficent; the live creature stands in as the foreign mark. The text "param
    // mark = 0!" is traced for the nonzero stale and creature marks as well.
    for (const Case& c : processCases)
        for (const std::string& mark : {std::string("0"), Eval("stale"), npc}) {
            Trace()->Clear();
            const std::string call = Replace(c.call, mark);
            EXPECT_EQ(Eval(call), c.neutral) << call;
            EXPECT_TRUE(Traced(c.text)) << call;
        }

    // A fade around a window that is not there removes the old fade and adds none.
    for (const std::string& mark : {std::string("0"), Eval("stale")}) {
        Trace()->Clear();
        // Each round builds a fresh record, and the traced text carries the mark's own number, so
        // the expected line differs between 0 and the stale mark.
        ASSERT_TRUE(Run("f = W.new_tagScreenEffectFadeInfo()\nW.tagScreenEffectFadeInfo_wndMark_set(f, " + mark +
                        ")\nW.IPY_GAMEWORLD_AddScreenEffectShowWnd(w, f)\n"));
        EXPECT_TRUE(Traced("Function : AddScreenEffectShowWnd;   current operation window " + mark + " not find"));
    }
    // Every refusal leaves the live creature alone.
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjIDByMark(o, npc)"), "41");
}

// LoadTown is deliberately not called: the client runs but has no map view.
TEST_F(ModulesTest, NoMapGivesNeutralResultsAndTheMapViewText) {
    // The neutral result does not tell whether a message was written, so the last column does:
    // GetEmptyTile and CreateNpc return theirs without the map view text.
    struct Case {
        const char* call;
        const char* neutral;
        bool traced;
    } cases[] = {
        {"P.IPY_GAMEPROCESS_IsTerrainBlock(p, 1, 1)", "False", true},
        {"P.IPY_GAMEPROCESS_SetTerrainBlock(p, 1, 1)", "None", true},
        {"P.IPY_GAMEPROCESS_ClearTerrainBlock(p, 1, 1)", "None", true},
        {"pos(P.IPY_GAMEPROCESS_ScreenToTile(p, 10, 10))", "(0, 0, 0)", true},
        {"pos(P.IPY_GAMEPROCESS_TileToScreen(p, 3, 3))", "(0, 0, 0)", true},
        {"P.IPY_GAMEPROCESS_GetCloudFormMark(p)", "0", true},
        {"pos(W.IPY_GAMEWORLD_GetEmptyTile(w, 5, 5, 3))", "(0, 0, 0)", false},
        {"O.IPY_GAMEOBJ_CreateNpc(o, 1, 'wolf', 3, 3, '')", "0", false},
    };
    for (const Case& c : cases) {
        Trace()->Clear();
        EXPECT_EQ(Eval(c.call), c.neutral) << c.call;
        EXPECT_EQ(Traced("MapView Is NULL!"), c.traced) << c.call;
    }
    // The effect name is made known first, so the missing map is what refuses the call and not an
    // unknown name, which has its own text.
    display.AddMagic("spark");
    Trace()->Clear();
    EXPECT_EQ(Eval("P.IPY_GAMEPROCESS_CreateProcessEffectObj(p, 'spark', 3, 3)"), "0");
    EXPECT_TRUE(Traced("MapView Is NULL!"));
}

// The script on the sample map: creatures and goods, a walk, a flight, a head
// animation, a fade, a scene change, the camera and terrain blocks.
TEST_F(ModulesTest, ScriptBuildsAndDrivesTheMapScene) {
    LoadTown();
    // CreateNpc takes the id first, then the name and tile. CreateObjModel takes the class before
    // the id, so the goods are class 3 with id 9, which is how they are looked up further down.
    ASSERT_TRUE(Run("npc = O.IPY_GAMEOBJ_CreateNpc(o, 17, 'wolf', 16, 16, '')\n"
                    "goods = O.IPY_GAMEOBJ_CreateObjModel(o, 3, 9, 'wolf', 18, 18, '')\n"
                    "hero = O.IPY_GAMEOBJ_CreateHeroModel(o, 1, 'hero', 14, 14, '')\n"));
    EXPECT_NE(Eval("npc"), "0");
    EXPECT_NE(Eval("goods"), "0");
    EXPECT_NE(Eval("hero"), "0");
    // The 2 is the class number of an NPC, the same number DestoryObj takes as its first argument.
    EXPECT_EQ(Eval("(O.IPY_GAMEOBJ_GetObjIDByMark(o, npc), O.IPY_GAMEOBJ_GetObjTypeByMark(o, npc))"), "(17, 2)");
    EXPECT_EQ(Eval("(O.IPY_GAMEOBJ_PosX(o, npc), O.IPY_GAMEOBJ_GetPosY(o, npc))"), "(16, 16)");
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjTypeByMark(o, goods)"), "3");
    // A mark is turned back into a pointer by its number and the name of the kind expected. The
    // hero's mark must lead to the very object the map keeps as its hero, not to a copy.
    EXPECT_EQ(client->GetMapView()->GetHeroMapView().get(),
              LookupMarkAs<IMapItemView>(std::stoll(Eval("hero")), "IMapItemView"));

    // Walking: the last tile of the path; own tile and speed 0 give zeros.
    Trace()->Clear();
    EXPECT_EQ(Eval("pos(O.IPY_GAMEOBJ_Move(o, npc, 16, 16))"), "(0, 0, 0)") << "its own tile";
    EXPECT_EQ(Eval("pos(O.IPY_GAMEOBJ_Move(o, npc, 20, 16))"), "(0, 20, 16)");
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_IsMoving(o, npc)"), "True");
    // The last argument is the speed. The creature is still walking from the previous Move, so
    // this shows that speed 0 also stops a walk under way.
    EXPECT_EQ(Eval("pos(O.IPY_GAMEOBJ_Move(o, npc, 20, 20, 0))"), "(0, 0, 0)");
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_IsMoving(o, npc)"), "False") << "speed 0 stands";
    EXPECT_EQ(Eval("pos(O.IPY_GAMEOBJ_Move(o, goods, 20, 20))"), "(0, 0, 0)");
    EXPECT_TRUE(Trace()->lines.empty()) << "goods do not walk, quietly";

    // Items that are not creatures.
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjDir(o, goods)"), "-1");
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjAnimation(o, goods)"), "0");
    Trace()->Clear();
    Run("O.IPY_GAMEOBJ_SetObjModelScal(o, goods, 2.0)\n");
    // The goods' mark is alive, yet this operation words its refusal as an invalid mark;
    // ShowHeadTextureAni below uses a different text that names the mark.
    EXPECT_TRUE(Traced("invalid mark. Function: IPY_GAMEOBJ::SetObjModelScal"));
    Run("O.IPY_GAMEOBJ_ShowHeadTextureAni(o, goods, W.new_tagIPYShowHeadAni())\n");
    EXPECT_TRUE(Traced("objmark " + Eval("goods") + " wrong: is not a obj."));

    // Looks and flags.
    IMapItemView* npcItem = LookupMarkAs<IMapItemView>(std::stoll(Eval("npc")), "IMapItemView");
    ASSERT_NE(npcItem, nullptr);
    Run("O.IPY_GAMEOBJ_SetCanSelect(o, npc, False)\n");
    // The flag works the other way round from the call: bit 2 set means the item cannot be
    // selected.
    EXPECT_TRUE(npcItem->GetFlag() & 2);
    Run("O.IPY_GAMEOBJ_SetCanSelect(o, npc, True)\n");
    EXPECT_FALSE(npcItem->GetFlag() & 2);
    Run("O.IPY_GAMEOBJ_SetDrawOffset(o, npc, 3, -4)\n");
    // The offset travels in the position record's X and Y fields, and the map id stays 0. The
    // negative Y checks that the sign survives.
    EXPECT_EQ(Eval("pos(O.IPY_GAMEOBJ_GetDrawOffset(o, npc))"), "(0, 3, -4)");
    Run("O.IPY_GAMEOBJ_SetObjDir(o, npc, 6)\n");
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjDir(o, npc)"), "6");
    Run("O.IPY_GAMEOBJ_SetObjPos(o, goods, 19, 17)\n");
    EXPECT_EQ(Eval("(O.IPY_GAMEOBJ_PosX(o, goods), O.IPY_GAMEOBJ_PosY(o, goods))"), "(19, 17)");
    Run("O.IPY_GAMEOBJ_SetObjAnimationByName(o, npc, 'jump')\n");  // a plain creature ignores it
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_MoveToObj(o, 1, 2, 3, 4) is not None"), "True");

    // Head animations: an empty record adds one without pictures; a flow text gives one
    // picture per character, multi-byte ones whole.
    CreatureView* npcView = dynamic_cast<CreatureView*>(npcItem);
    ASSERT_NE(npcView, nullptr);
    Trace()->Clear();
    // The second record names a picture, a directory and a text. The picture comes first, then one
    // path per character made of directory, character and ".png". The é is an escape in the Python
    // source and reaches the path as its two UTF-8 bytes, C3 A9, kept together.
    Run("O.IPY_GAMEOBJ_ShowHeadTextureAni(o, npc, W.new_tagIPYShowHeadAni())\n"
        "h = W.new_tagIPYShowHeadAni()\n"
        "W.tagIPYShowHeadAni_pTexResPath_set(h, 'num/crit.png')\n"
        "W.tagIPYShowHeadAni_pFlowDirectory_set(h, 'num/')\n"
        "W.tagIPYShowHeadAni_pFlowText_set(h, '1\\u00e9')\n"
        "O.IPY_GAMEOBJ_ShowHeadTextureAni(o, npc, h)\n");
    EXPECT_TRUE(Trace()->lines.empty());
    ASSERT_EQ(npcView->GetHeadAniList().size(), 2u);
    EXPECT_TRUE(npcView->GetHeadAniList()[0]->GetInfo().pictures.empty());
    std::vector<std::string> paths;
    for (const PicResourceEx& pic : npcView->GetHeadAniList()[1]->GetInfo().pictures) paths.push_back(pic.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"num/crit.png", "num/1.png", "num/\xC3\xA9.png"}));

    // Flights: a direction above 31 is refused; an odd last number of the path is dropped.
    display.AddMagic("arrow");
    Trace()->Clear();
    // The same record is played twice. With direction 32 the call returns 0 and nothing is
    // recorded; direction -1 is accepted. The path numbers are read in pairs, so 1, 2, 3 gives the
    // single tile (1, 2) and the lone 3 is dropped.
    ASSERT_TRUE(Run("f = W.new_tagFlyMagicInfo()\n"
                    "W.tagFlyMagicInfo_effectMark_set(f, 'arrow')\n"
                    "W.tagFlyMagicInfo_dir_set(f, 32)\n"
                    "bad = O.IPY_GAMEOBJ_PlayFlyEffect(o, f)\n"
                    "W.tagFlyMagicInfo_dir_set(f, -1)\n"
                    "W.tagFlyMagicInfo_destObjMark_set(f, npc)\n"
                    "W.tagFlyMagicInfo_flyPath_set(f, ints(1, 2, 3))\n"
                    "good = O.IPY_GAMEOBJ_PlayFlyEffect(o, f)\n"));
    EXPECT_EQ(Eval("bad"), "0");
    EXPECT_TRUE(Traced("invalid mark. Function: IPY_GAMEOBJ::PlayFlyEffect dir:32 error"));
    // Exactly one flight, although two were asked for: the refused one never got as far as the
    // display.
    ASSERT_EQ(display.flights.size(), 1u);
    ASSERT_EQ(display.flights[0].path.size(), 1u);
    EXPECT_EQ(display.flights[0].path[0], XPoint(1, 2));
    EXPECT_EQ(display.flights[0].target.get(), npcItem->LockCreatureView().get());
    // Only the X of the destination is set, so the end is (9, 0) and the walk distance of 2 comes
    // from the record's defaults.
    ASSERT_TRUE(Run("g = W.new_tagFlyGroupMagicInfo()\nW.tagFlyGroupMagicInfo_destPosX_set(g, 9)\n"
                    "O.IPY_GAMEOBJ_PlayFlyGroupMagicEffect(o, g)\n"));
    ASSERT_EQ(display.groups.size(), 1u);
    EXPECT_EQ(display.groups[0].end, XPoint(9, 0));
    EXPECT_EQ(display.groups[0].walkDistance, 2);

    display.flights.clear();  // the recorded flight held its target

    // Destroying: class first, then id; the wrong order removes nothing.
    Run("O.IPY_GAMEOBJ_DestoryObj(o, 17, 2)\n");
    EXPECT_TRUE(client->Find(17, gotNPC));
    Run("O.IPY_GAMEOBJ_DestoryObj(o, 2, 17)\n");
    EXPECT_FALSE(client->Find(17, gotNPC));
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjIDByMark(o, npc)"), "0") << "the mark is stale now";
    Run("O.IPY_GAMEOBJ_DestoryObjByMark(o, goods)\n");
    EXPECT_FALSE(client->Find(9, gotItem));

    // An item made again under its id replaces the first; the first mark goes stale.
    ASSERT_TRUE(Run("a = O.IPY_GAMEOBJ_CreateNpc(o, 30, 'wolf', 3, 3, '')\n"
                    "b = O.IPY_GAMEOBJ_CreateNpc(o, 30, 'wolf', 4, 4, '')\n"));
    // Both marks were made for id 30, but a mark belongs to the object and not to the id: the
    // second answers 30 and the first answers 0.
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjIDByMark(o, b)"), "30");
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjIDByMark(o, a)"), "0");
}

// A destroyed creature's mark is dead at once, though a flight still targets it and the
// test's display still holds its record; the flight flies its path out and ends as one
// whose target is missing.
TEST_F(ModulesTest, ADestroyedTargetsMarkDiesAtOnceAndItsFlightFliesOn) {
    LoadTown();
    display.AddMagic("arrow");
    // The ten numbers make five tiles, from (20, 20) to the wolf's own tile (16, 16), so the
    // flight has a path to finish without its target.
    ASSERT_TRUE(Run("npc = O.IPY_GAMEOBJ_CreateNpc(o, 17, 'wolf', 16, 16, '')\n"
                    "f = W.new_tagFlyMagicInfo()\n"
                    "W.tagFlyMagicInfo_effectMark_set(f, 'arrow')\n"
                    "W.tagFlyMagicInfo_destObjMark_set(f, npc)\n"
                    "W.tagFlyMagicInfo_flyPath_set(f, ints(20, 20, 19, 19, 18, 18, 17, 17, 16, 16))\n"
                    "fly = O.IPY_GAMEOBJ_PlayFlyEffect(o, f)\n"));
    ASSERT_EQ(display.flights.size(), 1u);
    IAnimationView* flight = LookupMarkAs<IAnimationView>(std::stoll(Eval("fly")), "IAnimationView");
    ASSERT_NE(flight, nullptr);
    // Weak pointers here and for the creature, so that the test itself does not keep alive the
    // objects whose end it is checking.
    const boost::weak_ptr<IMapItemView> flying = flight->GetSharedPtr();
    IMapItemView* npcItem = LookupMarkAs<IMapItemView>(std::stoll(Eval("npc")), "IMapItemView");
    ASSERT_NE(npcItem, nullptr);
    const boost::weak_ptr<IMapItemView> npc = npcItem->GetSharedPtr();
    Run("O.IPY_GAMEOBJ_DestoryObj(o, 2, 17)\n");
    EXPECT_FALSE(client->Find(17, gotNPC));
    // One clearing serves the next three calls because each refusal names its own operation.
    Trace()->Clear();
    EXPECT_EQ(Eval("O.IPY_GAMEOBJ_GetObjIDByMark(o, npc)"), "0");
    EXPECT_TRUE(Traced("invalid mark. Function: IPY_GAMEOBJ::GetObjIDByMark"));
    Run("O.IPY_GAMEOBJ_SetObjPos(o, npc, 3, 3)\n");
    EXPECT_TRUE(Traced("invalid mark. Function: IPY_GAMEOBJ::SetObjPos"));
    EXPECT_EQ(Eval("pos(O.IPY_GAMEOBJ_Move(o, npc, 5, 5))"), "(0, 0, 0)");
    EXPECT_TRUE(Traced("invalid mark. Function:  IPY_GAMEOBJ::Move"));
    ASSERT_FALSE(npc.expired()) << "the test's record of the flight holds it";
    EXPECT_FALSE(client->GetMapView()->IsExistItem(npc.lock())) << "nothing put it back on the map";
    // Once the recorded info is gone nothing else may own the creature, so the weak pointer must
    // expire right here, with the flight still in the air.
    display.flights.clear();
    EXPECT_TRUE(npc.expired()) << "the flight itself does not hold its target";

    ASSERT_FALSE(flying.expired());
    EXPECT_TRUE(client->GetMapView()->IsExistItem(flying.lock())) << "the flight goes on";
    // At most 200 frames of 50 ms, ten seconds on the fake clock, so a flight that never ends
    // fails the test instead of hanging it. Expiry is tested before the pointer is locked and
    // handed to the map.
    for (int frame = 0; frame < 200 && !flying.expired() && client->GetMapView()->IsExistItem(flying.lock()); ++frame) {
        clock.Advance(50);
        client->MainLoop();
    }
    // Either way of ending counts: the object has been freed, or it still exists but is off the
    // map.
    EXPECT_TRUE(flying.expired() || !client->GetMapView()->IsExistItem(flying.lock())) << "it ended";
}

TEST_F(ModulesTest, ProcessModuleTerrainTilesCameraAndEffects) {
    LoadTown();
    // The rows run in order and build on each other: tile (15, 17) is free, then blocked, then
    // cleared again, and t is stored by one column and read by the next. Tiles outside the map,
    // such as -1 or 500, count as blocked. The screen position is checked by turning it back into
    // its tile, so no pixel values are fixed here.
    struct Case {
        const char* code;
        const char* expr;
        const char* expect;
    } cases[] = {
        {"", "P.IPY_GAMEPROCESS_IsTerrainBlock(p, -1, 3)", "True"},
        {"", "P.IPY_GAMEPROCESS_IsTerrainBlock(p, 500, 3)", "True"},
        {"", "P.IPY_GAMEPROCESS_IsTerrainBlock(p, 15, 17)", "False"},
        {"P.IPY_GAMEPROCESS_SetTerrainBlock(p, 15, 17)\n", "P.IPY_GAMEPROCESS_IsTerrainBlock(p, 15, 17)", "True"},
        {"P.IPY_GAMEPROCESS_ClearTerrainBlock(p, 15, 17)\n", "P.IPY_GAMEPROCESS_IsTerrainBlock(p, 15, 17)", "False"},
        {"t = P.IPY_GAMEPROCESS_TileToScreen(p, 16, 17)\n",
         "pos(P.IPY_GAMEPROCESS_ScreenToTile(p, W.IpyPos_PosX_get(t), W.IpyPos_PosY_get(t)))", "(0, 16, 17)"},
        {"", "P.IPY_GAMEPROCESS_SetCameraMoveToPos(p, 17, 17)", "True"},
        {"", "P.IPY_GAMEPROCESS_LoadScene(p, 1, 'a', 'b')", "None"},
        {"", "pos(W.IPY_GAMEWORLD_GetEmptyTile(w, 16, 16, 0))", "(0, 0, 0)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.code)) << c.code;
        EXPECT_EQ(Eval(c.expr), c.expect) << c.expr;
    }
    // With distance 0 there is no ring to search, which gave the zeros in the table above; with
    // distance 2 some tile is found. Which one is left open, but it cannot be the start tile.
    const std::string empty = Eval("pos(W.IPY_GAMEWORLD_GetEmptyTile(w, 16, 16, 2))");
    EXPECT_NE(empty, "(0, 0, 0)");
    EXPECT_NE(empty, "(0, 16, 16)") << "the rings start at distance 1";

    // Process effects: an unknown name is refused; a known one sits on the map until removed.
    Trace()->Clear();
    EXPECT_EQ(Eval("P.IPY_GAMEPROCESS_CreateProcessEffectObj(p, 'nothing', 3, 3)"), "0");
    EXPECT_TRUE(Traced("effectMark invalid.create effect falied!"));
    display.AddMagic("spark");
    ASSERT_TRUE(Run("e = P.IPY_GAMEPROCESS_CreateProcessEffectObj(p, 'spark', 16, 16)\n"));
    IAnimationView* effect = LookupMarkAs<IAnimationView>(std::stoll(Eval("e")), "IAnimationView");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(client->GetMapView()->IsExistItem(effect->GetSharedPtr()));
    EXPECT_EQ(effect->GetTile(), XPoint(16, 16));
    // Held weakly so that removing the effect is seen to free it. The script's variable e is only
    // a number and keeps nothing alive.
    const boost::weak_ptr<IMapItemView> held = effect->GetSharedPtr();
    Run("P.IPY_GAMEPROCESS_RemoveProcessEffectObj(p, e)\n");
    EXPECT_TRUE(held.expired()) << "removing frees it";
    EXPECT_EQ(LookupMark(std::stoll(Eval("e")), "IAnimationView"), nullptr) << "its mark is dead";
    Trace()->Clear();
    Run("P.IPY_GAMEPROCESS_RemoveProcessEffectObj(p, e)\n");
    EXPECT_TRUE(Traced("IPY_GAMEPROCESS::RemoveProcessEffectObj:invalid mark!")) << "a second remove is refused";

    // Layer-scroll coefficients of a live window.
    XDesktop* desktop = XDesktop::PeekInstance();
    ASSERT_NE(desktop, nullptr);
    Run("P.IPY_GAMEPROCESS_SetLayerScrollConfficent(p, " +
        std::to_string(static_cast<long long>(MakeMark(desktop))) + ", 0.5, 0.25)\n");
    // The values differ so that swapped axes would be noticed.
    EXPECT_FLOAT_EQ(desktop->GetLayerScrollConfficentX(), 0.5f);
    EXPECT_FLOAT_EQ(desktop->GetLayerScrollConfficentY(), 0.25f);

    // Scene change: a new map view; the old effects and cloud form went with the old one.
    EXPECT_EQ(Eval("P.IPY_GAMEPROCESS_ChangeScene(p, 'cave.map', 200, 200, 'cave', 0, False)"), "True");
    EXPECT_NE(client->GetMapView(), nullptr);
    EXPECT_EQ(Eval("P.IPY_GAMEPROCESS_GetCloudFormMark(p)"), "0");
    Trace()->Clear();
    Run("P.IPY_GAMEPROCESS_SetCloudForm(p, '')\nP.IPY_GAMEPROCESS_SetCloudForm(p, 'NoSuchCloud')\n");
    EXPECT_TRUE(Traced("CreateCloudFormj [NoSuchCloud]faild!, please check it!"));

    // Cloud forms: the second replaces the first; an empty name keeps it.
    for (const char* name : {"Cloud", "Fog"}) {
        const std::string path = host.WritableDir() + "Data/Forms/" + name + ".scp";
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the form file is complete
        // on disk before SetCloudForm asks for it. Binary mode keeps the line ends the same on
        // each platform.
        std::ofstream(path, std::ios::binary) << "Object " << name << ":window = 1\n{\nrect = 0,0,200,100\n}\n";
    }
    Run("P.IPY_GAMEPROCESS_SetCloudForm(p, 'Cloud')\n");
    const std::string first = Eval("P.IPY_GAMEPROCESS_GetCloudFormMark(p)");
    XWindow* cloud = LookupMarkAs<XWindow>(std::stoll(first), "XWindow");
    ASSERT_NE(cloud, nullptr);
    // The mark and the map view must lead to the same window object.
    EXPECT_EQ(cloud, client->GetMapView()->GetCloudWnd().get());
    Run("P.IPY_GAMEPROCESS_SetCloudForm(p, '')\n");
    // Comparing marks rather than names shows that the window was kept and not built again.
    EXPECT_EQ(Eval("P.IPY_GAMEPROCESS_GetCloudFormMark(p)"), first);
    Run("P.IPY_GAMEPROCESS_SetCloudForm(p, 'Fog')\n");
    const std::string second = Eval("P.IPY_GAMEPROCESS_GetCloudFormMark(p)");
    EXPECT_NE(second, "0");
    EXPECT_NE(second, first);
}

TEST_F(ModulesTest, WorldModuleSoundPreloadsAndScreenQueries) {
    LoadTown();
    // Sounds go to the display's sound log, where only the newest line is checked, so earlier
    // sounds do not matter.
    EXPECT_EQ(Eval("W.IPY_GAMEWORLD_PlaySound(w, 'boom', 1, 2)"), "True");
    EXPECT_EQ(display.sounds.log.back(), "play boom");
    EXPECT_EQ(Eval("(W.IPY_GAMEWORLD_IsPhoneVersion(w), W.IPY_GAMEWORLD_IsAndroid(w), W.IPY_GAMEWORLD_IsIOS(w))"),
              "(True, True, False)");
    EXPECT_EQ(Eval("W.IPY_GAMEWORLD_UmengGameAnalytics_Use(w, 'x', 1, 2.0)"), "None");
    EXPECT_EQ(Eval("W.IPY_GAMEWORLD_GetPhoneModel(w)"), "''") << "the default answer of the shell";
    Run("W.IPY_GAMEWORLD_PlayBackgroundSound(w, 'tune')\n");
    EXPECT_EQ(display.sounds.log.back(), "play tune");

    // Effect tables that list each other are preloaded once each.
    display.AddMagic("a");
    display.AddMagic("b");
    // The lists form a loop: a names b and itself, b names a and c. Starting from a, both mentions
    // of a are skipped as already done, b is requested once and then c, which ends the walk.
    // Without that check the preload would not finish.
    display.magics["a"].endEffects = {"b", "a"};
    display.magics["b"].endEffects = {"a", "c"};
    Run("W.IPY_GAMEWORLD_PreloadEffect(w, 'a')\n");
    EXPECT_EQ(display.effectRequests["a"], 1);
    EXPECT_EQ(display.effectRequests["b"], 1);
    EXPECT_EQ(display.effectRequests["c"], 1) << "a name without a row is requested and ends there";

    // A creature's four parts.
    display.creatures["wolf"].parts[1].resId = "wolf_weapon";
    // Cleared after the map is loaded, so only the two PreloadPart calls are counted.
    display.requests.clear();
    Run("W.IPY_GAMEWORLD_PreloadPart(w, 'wolf')\nW.IPY_GAMEWORLD_PreloadPart(w, 'nobody')\n");
    EXPECT_EQ(display.requests["wolf_body"], 1);
    EXPECT_EQ(display.requests["wolf_weapon"], 1);
}

TEST_F(ModulesTest, FadeSparesTheWindowMovedAndPadded) {
    XDesktop* desktop = XDesktop::PeekInstance();
    ASSERT_NE(desktop, nullptr);
    // The desktop gets its size before its rectangle is read, and the expected fade is worked out
    // from that rectangle.
    desktop->OnClientRectChanged(XRect(0, 0, 960, 640));
    XRect rect;
    desktop->GetWindowRect(&rect);
    ASSERT_TRUE(Run("f = W.new_tagScreenEffectFadeInfo()\n"
                    "W.tagScreenEffectFadeInfo_wndMark_set(f, " +
                    std::to_string(static_cast<long long>(MakeMark(desktop))) +
                    ")\n"
                    "W.tagScreenEffectFadeInfo_fFadeEnd_set(f, 0.5)\n"
                    "W.tagScreenEffectFadeInfo_nLastTime_set(f, 3)\n"
                    "W.tagScreenEffectFadeInfo_shape_set(f, 1)\n"
                    "W.tagScreenEffectFadeInfo_padding_set(f, 4)\n"
                    "W.tagScreenEffectFadeInfo_xoffset_set(f, 10)\n"
                    "W.tagScreenEffectFadeInfo_yoffset_set(f, -2)\n"
                    "W.IPY_GAMEWORLD_AddScreenEffectShowWnd(w, f)\n"
                    "W.IPY_GAMEWORLD_RemoveScreenEffect(w)\n"));
    // Adding a fade removes the old one of the same group first, so a single add and a single
    // remove give three lines.
    EXPECT_EQ(display.screen.log, (std::vector<std::string>{"remove group 1", "add 1 group 1", "remove group 1"}));
    ASSERT_EQ(display.screen.fades.size(), 1u);
    const ScreenEffectFadeContext& fade = display.screen.fades[0];
    // Each edge is shifted by the offset and then pushed outward by the padding. With offset (10,
    // -2) and padding 4, left moves 10 - 4 = 6, top -2 - 4 = -6, right 10 + 4 = 14 and bottom -2 +
    // 4 = 2.
    EXPECT_EQ(std::vector<int>({fade.window.left, fade.window.top, fade.window.right, fade.window.bottom}),
              std::vector<int>({rect.left + 6, rect.top - 6, rect.right + 14, rect.bottom + 2}));
    EXPECT_FLOAT_EQ(fade.toAlpha, 0.5f);
    EXPECT_EQ(fade.lifetime, 3);
    EXPECT_EQ(fade.shaderKind, 1);
    // A window that is gone: the old fade is removed, no new one is added.
    display.screen.log.clear();
    // The record f is reused with a mark number that was not handed out by the test, so everything
    // except the window is still valid.
    Run("W.tagScreenEffectFadeInfo_wndMark_set(f, 12345)\nW.IPY_GAMEWORLD_AddScreenEffectShowWnd(w, f)\n");
    EXPECT_EQ(display.screen.log, (std::vector<std::string>{"remove group 1"}));
}

namespace {

// Services that record what the forwarders hand them, for the operations the shell
// serves elsewhere (the Java side, the HTTP thread, the download manager, the camera).
class ForwardGlobal : public ScriptTestGlobal {
public:
    // Both global pointers are set to this object, which is how the script modules reach it
    // without a client. The base class receives only the address of services, since that member is
    // constructed after the base.
    ForwardGlobal() : ScriptTestGlobal(&services) { gp = g_pGlobal = this; }
    // Both pointers are cleared again so that nothing is left pointing at a destroyed object when
    // the next test starts.
    ~ForwardGlobal() { gp = g_pGlobal = nullptr; }
    IScript* GetScript() override { return &PythonScript::Instance(); }
    // Building a string from a null pointer is not allowed, and the marker also lets a test tell
    // null from an empty string.
    static std::string T(const char* text) { return text ? text : "<null>"; }
    void Note(const std::string& line) { calls.push_back(line); }

    void SentHttpRequest(const std::string& url, const std::string& fields, long timeout) override {
        Note("SentHttpRequest " + url + " " + fields + " " + std::to_string(timeout));
    }
    void HttpDownloaderInit(int tasks, int ms) override {
        Note("HttpDownloaderInit " + std::to_string(tasks) + " " + std::to_string(ms));
    }
    void SentHttpDownloadFileRequest(const char* id, const char* url, const char* path, int timeout) override {
        Note("SentHttpDownloadFileRequest " + T(id) + " " + T(url) + " " + T(path) + " " + std::to_string(timeout));
    }
    void CancelDownloadFile(const char* id) override { Note("CancelDownloadFile " + T(id)); }
    void SubmitLeaderboardNumberToIOSGameCenter(const char* board, long long value) override {
        Note("Submit " + T(board) + " " + std::to_string(value));
    }
    void UmengEvent(const char* event) override { Note("UmengEvent " + T(event)); }
    void UmengEvent(const char* event, const char* label) override { Note("UmengEvent " + T(event) + " " + T(label)); }
    // The strings are joined without separators: with one letter per argument, a swapped or lost
    // one shows up as anything other than abcde.
    void MIPay(int a, const char* b, const char* c, const char* d, const char* e, const char* f) override {
        Note("MIPay " + std::to_string(a) + " " + T(b) + T(c) + T(d) + T(e) + T(f));
    }
    void QQBuyItem(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                   const char* g, const char* h, const char* i, const char* j) override {
        Note("QQBuyItem " + T(a) + T(b) + T(c) + T(d) + T(e) + T(f) + T(g) + T(h) + T(i) + T(j));
    }
    // std::to_string prints six decimals for a float, hence 1.500000 and 4.000000 in the expected
    // line.
    void UmengGameAnalytics_PayItem(float a, int b, const char* c, int d, float e) override {
        Note("PayItem " + std::to_string(a) + " " + std::to_string(b) + " " + T(c) + " " + std::to_string(d) + " " +
             std::to_string(e));
    }
    // The bars keep empty fields visible, so an unset image or address shows as two bars in a row.
    void SetSocialShareContext(const char* text, const char* image, const char* url, int type, const char* sns,
                               const char* title) override {
        Note("Share " + T(text) + "|" + T(image) + "|" + T(url) + "|" + std::to_string(type) + "|" + T(sns) + "|" +
             T(title));
    }
    void setMuchTouchOpen(bool on) override { Note("setMuchTouchOpen " + std::to_string(on)); }
    void ScreenShot(const std::string& file, intptr_t value) override { Note("ScreenShot " + file + " " + std::to_string(value)); }
    void OpenUrlMyWebView1(const char* url, bool b, int x, int y, int w, int h) override {
        Note("WebView1 " + T(url) + " " + std::to_string(b) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
             std::to_string(w) + " " + std::to_string(h));
    }
    bool SetCameraFollowCreature(long id, long speed) override {
        Note("SetCameraFollowCreature " + std::to_string(id) + " " + std::to_string(speed));
        return true;
    }
    bool SetCameraMoveToPos(const XPoint& tile, long speed) override {
        Note("SetCameraMoveToPos " + std::to_string(tile.x) + " " + std::to_string(tile.y) + " " +
             std::to_string(speed));
        return true;
    }
    void SetBladeInfo(int r, int g, int b, int a, int stroke) override {
        Note("SetBladeInfo " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
             std::to_string(a) + " " + std::to_string(stroke));
    }
    void SwitchBlade(bool on) override { Note("SwitchBlade " + std::to_string(on)); }
    void SwitchAutoCallPyMouseMsg(bool on) override { Note("SwitchAutoCallPyMouseMsg " + std::to_string(on)); }
    // The shell takes the id first and the class second, the reverse of the script call:
    // DestoryObj(o, 2, 17) arrives as "DestroyThing 17 2".
    void DestroyThing(long id, enThing_Class cls) override {
        Note("DestroyThing " + std::to_string(id) + " " + std::to_string(int(cls)));
    }
    const char* GetPhoneModel() override { return "Pixel"; }

    ScriptTestServices services;
    std::vector<std::string> calls;
};

// Has no client and no map: the recording global stands in for the shell, so only the path from
// the Python call to the global's method is exercised.
class ForwardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Start());
        ASSERT_TRUE(host.Host().RunString(kPrelude));
    }
    // Script objects are dropped while the host and the global are still there, since both members
    // are destroyed only after this.
    void TearDown() override { host.Host().RunString("import gc\nglobals().clear()\ngc.collect()\n"); }

    ForwardGlobal global;  // before the host, which then leaves gp alone
    ScriptTestHost host;
};

}  // namespace

// The forwarders hand their arguments on unchanged, with the defaults of the short forms.
TEST_F(ForwardTest, ArgumentsReachTheShellUnchanged) {
    // Short forms show the defaults filled in, such as timeout 30 for a request, 4 tasks and 1000
    // ms for the downloader, and 20 for a file. The star in the QQBuyItem row spreads ten letters
    // over ten arguments. The large ScreenShot value, 2^62 + 5, would come out changed if it
    // passed through 32 bits or a double on the way.
    struct Case {
        const char* call;
        const char* forwarded;
    } cases[] = {
        {"W.IPY_GAMEWORLD_SentHttpRequest(w, 'http://h/p', 'a=1&b=2')", "SentHttpRequest http://h/p a=1&b=2 30"},
        {"W.IPY_GAMEWORLD_SentHttpRequest(w, 'http://h/p', '', 5)", "SentHttpRequest http://h/p  5"},
        {"W.IPY_GAMEWORLD_HttpDownloaderInit(w)", "HttpDownloaderInit 4 1000"},
        {"W.IPY_GAMEWORLD_HttpDownloaderInit(w, 2, 50)", "HttpDownloaderInit 2 50"},
        {"W.IPY_GAMEWORLD_SentHttpDownloadFileRequest(w, 't1', 'http://h/f', 'Down/f')",
         "SentHttpDownloadFileRequest t1 http://h/f Down/f 20"},
        {"W.IPY_GAMEWORLD_CancelDownloadFile(w, 't1')", "CancelDownloadFile t1"},
        {"W.IPY_GAMEWORLD_SubmitLeaderboardNumberToIOSGameCenter(w, 'b', -5)", "Submit b -5"},
        {"W.IPY_GAMEWORLD_UmengEvent(w, 'e')", "UmengEvent e"},
        {"W.IPY_GAMEWORLD_UmengEvent(w, 'e', None)", "UmengEvent e <null>"},
        {"W.IPY_GAMEWORLD_MIPay(w, 7, 'a', 'b', 'c', 'd', 'e')", "MIPay 7 abcde"},
        {"W.IPY_GAMEWORLD_QQBuyItem(w, *'abcdefghij')", "QQBuyItem abcdefghij"},
        {"W.IPY_GAMEWORLD_UmengGameAnalytics_PayItem(w, 1.5, 2, 'gem', 3, 4)",
         "PayItem 1.500000 2 gem 3 4.000000"},
        {"W.IPY_GAMEWORLD_SetMuchTouchOpen(w, [1])", "setMuchTouchOpen 1"},
        {"W.IPY_GAMEWORLD_ScreenShot(w, 'f.png')", "ScreenShot f.png 0"},
        {"W.IPY_GAMEWORLD_ScreenShot(w, 'f.png', 2**62 + 5)", "ScreenShot f.png 4611686018427387909"},
        {"W.IPY_GAMEWORLD_OpenUrlMyWebView1(w, 'u', 0, 1, 2, 3, 4)", "WebView1 u 0 1 2 3 4"},
        {"P.IPY_GAMEPROCESS_SetCameraFollowHero(p)", "SetCameraFollowCreature 0 2000"},
        {"P.IPY_GAMEPROCESS_SetCameraMoveToPos(p, 3, 4)", "SetCameraMoveToPos 3 4 200"},
        {"P.IPY_GAMEPROCESS_SetBladeInfo(p)", "SetBladeInfo 0 0 0 255 8"},
        {"P.IPY_GAMEPROCESS_SwitchBlade(p)", "SwitchBlade 1"},
        {"P.IPY_GAMEPROCESS_SwitchAutoCallPyMouseMsg(p, 0)", "SwitchAutoCallPyMouseMsg 0"},
        {"O.IPY_GAMEOBJ_DestoryObj(o, 2, 17)", "DestroyThing 17 2"},
    };
    for (const Case& c : cases) {
        global.calls.clear();
        EXPECT_NE(host.Eval(c.call), "<error>") << c.call;
        // Compared as a whole list, so a call that is forwarded twice or also triggers another one
        // fails as well.
        EXPECT_EQ(global.calls, std::vector<std::string>{c.forwarded}) << c.call;
    }
    global.calls.clear();
    ASSERT_TRUE(host.Host().RunString("s = W.new_tagIPYSocialShareContext()\n"
                                      "W.tagIPYSocialShareContext_text_set(s, 'hi')\n"
                                      "W.tagIPYSocialShareContext_wxShareType_set(s, 2)\n"
                                      "W.tagIPYSocialShareContext_title_set(s, 'T')\n"
                                      "W.IPY_GAMEWORLD_SentSocialShareContext(w, s)\n"
                                      "del s\n"));
    // Fields the script left alone arrive as empty strings and not as null, which would print as
    // <null>: text, no image, no address, type 2, no sns, title.
    EXPECT_EQ(global.calls, std::vector<std::string>{"Share hi|||2||T"});
    EXPECT_EQ(host.Eval("W.IPY_GAMEWORLD_GetPhoneModel(w)"), "'Pixel'");
    global.calls.clear();
    EXPECT_EQ(host.Eval("W.IPY_GAMEWORLD_UmengGameAnalytics_Use(w, 'x', 1, 2.0)"), "None");
    // The call is accepted by the module and returns None, but it is not passed on to the shell.
    EXPECT_TRUE(global.calls.empty());
}

// A call that fits no form is told the accepted forms, the longest first.
TEST_F(ForwardTest, WrongArgumentsListTheLongestFormFirst) {
    // The message is copied into umeng because Python deletes e when the except block ends. If no
    // exception is raised umeng is None, and the comparison fails.
    ASSERT_TRUE(host.Host().RunString("try:\n"
                                      "    W.IPY_GAMEWORLD_UmengEvent(w, 'e', 'l', 'x')\n"
                                      "    umeng = None\n"
                                      "except NotImplementedError as e:\n"
                                      "    umeng = str(e)\n"));
    // Eval gives the printed form of the string: it is wrapped in double quotes because the
    // message contains single ones, and each line break appears as a backslash and an n.
    EXPECT_EQ(host.Eval("umeng"),
              "\"Wrong number or type of arguments for overloaded function 'IPY_GAMEWORLD_UmengEvent'.\\n"
              "  Possible C/C++ prototypes are:\\n"
              "    IPY_GAMEWORLD::UmengEvent(char const *,char const *)\\n"
              "    IPY_GAMEWORLD::UmengEvent(char const *)\\n\"");
    EXPECT_TRUE(global.calls.empty());
}
