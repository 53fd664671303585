// The shell's map items, world and camera, input routing and swipe trails, on a small
// map view over a stepped clock, with the real script host recording what it is told.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "ShellTestSupport.h"
#include "Creature/CreatureView.h"
#include "Crypt/DistanceService.h"
#include "Engine/BladeTrail.h"
#include "Engine/InputMethodDispatcher.h"
#include "Engine/KeypadDispatcher.h"
#include "Engine/TouchDispatcher.h"
#include "Goods/GoodsArticle.h"
#include "InputEventReceiver.h"
#include "MapView/MapView.h"
#include "ScriptMark.h"
#include "Sound/ISoundEngine.h"
#include "SrcClient/BasicSys/Creature/CreatureTestSupport.h"
#include "SrcClient/BasicSys/Map/MapTestItems.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "SystemEvent.h"
#include "XDesktop.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    // The script host starts before the client that is handed it, and the display stands in for
    // the real display manager. The window system is the real one, so presses travel through the
    // desktop. Its size of 960 by 640 is the viewport the expected numbers below are worked out
    // from. Calls made while starting are cleared.
    void SetUp() override {
        host.RecordKeys({"BeginLoadMap", "EndLoadMap", "OnMouseDownObject", "OnClickObject", "OnMouseMoveObject",
                         "OnBackKeyDown"});
        ASSERT_TRUE(host.Start());
        fixture.reset(new ClientFixture());
        fixture->systems.script = &host.Host();
        fixture->systems.displayMgr = &display;
        fixture->systems.realWndSys = true;
        client = fixture->Running();
        ASSERT_NE(client, nullptr);
        desktop = XDesktop::PeekInstance();
        ASSERT_NE(desktop, nullptr);
        desktop->OnClientRectChanged(XRect(0, 0, 960, 640));
        host.ClearCalls();
    }
    // The dispatchers are process-wide, so the receiver leaves all three while the client it hands
    // events to still lives. The display gives up its map view after the client is gone.
    void TearDown() override {
        if (receiver) {
            engine::TouchDispatcher::getInstance()->removeDelegate(receiver.get());
            engine::KeypadDispatcher::getInstance()->removeDelegate(receiver.get());
            engine::InputMethodDispatcher::getInstance()->removeDelegate(receiver.get());
        }
        fixture.reset();
        display.ReleaseMapView();
    }
    // A loaded map: scene "town.map" centred on world (100, 100).
    void LoadTown() {
        client->ChangeScene("town.map", XPoint(100, 100), "town_music", 10, false);
        ASSERT_NE(client->GetMapView(), nullptr);
    }
    // The render layer's receiver on the engine's dispatchers, handing events to the client.
    void WireDispatchers() {
        // The keyboard needs the attach besides the registration: inserted text goes to the
        // attached delegate.
        receiver.reset(new InputEventReceiver());
        receiver->SetSystemEventHandler(client);
        engine::TouchDispatcher::getInstance()->addStandardDelegate(receiver.get(), 0);
        engine::KeypadDispatcher::getInstance()->addDelegate(receiver.get());
        engine::InputMethodDispatcher::getInstance()->addDelegate(receiver.get());
        ASSERT_TRUE(engine::InputMethodDispatcher::getInstance()->attachDelegateWithIME(receiver.get()));
    }
    // Takes the dispatcher's method as a pointer, so pressing, moving and lifting share the
    // building of a list with one touch.
    void Touch(void (engine::TouchDispatcher::*fn)(const engine::TouchList&), int id, float x, float y) {
        (engine::TouchDispatcher::getInstance()->*fn)(engine::TouchList{engine::Touch{id, x, y}});
    }
    void Down(float x, float y, int id = 0) { Touch(&engine::TouchDispatcher::touchesBegan, id, x, y); }
    void Move(float x, float y, int id = 0) { Touch(&engine::TouchDispatcher::touchesMoved, id, x, y); }
    void Up(float x, float y, int id = 0) { Touch(&engine::TouchDispatcher::touchesEnded, id, x, y); }
    // Gives the tile under a screen point in the form in which the recorded calls print it, so the
    // expected lines need no fixed tile numbers.
    std::string TileText(float x, float y) {
        XPoint tile;
        client->GetMapView()->ScreenToTile(XPoint(int(x), int(y)), tile, false);
        return std::to_string(tile.x) + ", " + std::to_string(tile.y);
    }
    // Ten 16 ms frames of the camera.
    void Frames(int n, int ms = 16) {
        // The clock steps before the camera looks at it; the other way round, the first frame
        // would see no time pass.
        for (int k = 0; k < n; ++k) {
            clock.Advance(ms);
            client->GetCamera().UpdateCamera();
        }
    }

    // The clock, host and display are declared before the fixture, so they outlive the client that
    // uses them.
    FakeClock clock;
    ScriptTestHost host;
    ShellDisplay display;
    std::unique_ptr<ClientFixture> fixture;
    Client* client = nullptr;
    XDesktop* desktop = nullptr;
    struct ReceiverDelete {
        // The receiver is reference counted, so the pointer gives back its reference and does not
        // delete the object.
        void operator()(InputEventReceiver* r) { r->release(); }
    };
    std::unique_ptr<InputEventReceiver, ReceiverDelete> receiver;
};

}  // namespace

// --- world

TEST(ClientWorldPaths, MapPathTerrainFolderAndFirstViewport) {
    // The folder stays in the map path but is dropped from the terrain folder. A name with the
    // _Dungeons ending has no terrain folder at all.
    EXPECT_EQ(ClientWorld::MapPath("sub/town.map"), "Data/Map/sub/town.map");
    EXPECT_EQ(ClientWorld::TerrainDir("sub/town.map"), "Data\\Terrain\\town\\");
    EXPECT_EQ(ClientWorld::TerrainDir("cave_Dungeons.map"), "");
    const std::string longName(300, 'm');
    EXPECT_EQ(ClientWorld::MapPath(longName).size(), 9u + 300u) << "no fixed buffer cuts or overruns";
    // Thirteen characters of prefix, the name without its extension and one closing backslash.
    EXPECT_EQ(ClientWorld::TerrainDir(longName + ".map").size(), 13u + 300u + 1u);
    struct Case {
        XPoint at;
        XRect expect;
    } cases[] = {{XPoint(100, 100), XRect(0, 0, 960, 640)},
                 {XPoint(1000, 500), XRect(520, 180, 1480, 820)},
                 {XPoint(1000, 100), XRect(520, 0, 1480, 640)}};
    for (const Case& c : cases) {
        // The viewport is centred on the point and then kept from going below zero: 1000 - 480 =
        // 520 and 500 - 320 = 180, while 100 - 320 would be negative and becomes 0. The window is
        // shifted, not cut, so it keeps its full size.
        const XRect r = ClientWorld::InitialViewport(c.at, XSize(960, 640));
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.right, c.expect.right);
        EXPECT_EQ(r.bottom, c.expect.bottom);
    }
}

TEST_F(ShellTest, SceneChangeBracketsTheLoadPlaysMusicAndFollowsTheHero) {
    LoadTown();
    // The world is passed to the script as a mark, so the expected text is built from the same
    // address.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{
                                "('BeginLoadMap', " + std::to_string(MakeMark(&client->GetWorld())) + ")",
                                "('EndLoadMap',)"}));
    EXPECT_EQ(display.asked.mapFile, "Data/Map/town.map");
    EXPECT_EQ(display.asked.terrainDir, "Data\\Terrain\\town\\");
    EXPECT_EQ(display.asked.number, 10);
    EXPECT_EQ(display.askedViewport.right, 960);
    EXPECT_EQ(display.sounds.log, (std::vector<std::string>{"play town_music"}));
    EXPECT_EQ(client->GetCamera().GetMode(), 0);
    EXPECT_EQ(client->GetCamera().GetSpeed(), 2000.0f);
    EXPECT_EQ(client->GetClientWorld(), static_cast<IClientWorld*>(&client->GetWorld()));

    // Same music name: not restarted; another: the old one stops first.
    client->GetWorld().SetBackgoundMusic("town_music");
    client->GetWorld().SetBackgoundMusic("battle");
    client->GetWorld().SetBackgoundSoundPause(true);
    // Restoring goes back to the music the scene was loaded with: the paused one is stopped first,
    // then town_music plays again.
    client->GetWorld().RestoreDefaultBackgroundMusic();
    EXPECT_EQ(display.sounds.log, (std::vector<std::string>{"play town_music", "stop town_music", "play battle",
                                                            "pause battle", "stop battle", "play town_music"}));

    // The next scene unloads the map and the music before loading.
    display.sounds.log.clear();
    client->ChangeScene("cave_Dungeons.map", XPoint(1000, 500), "cave", 0, false);
    EXPECT_EQ(display.sounds.log, (std::vector<std::string>{"stop town_music", "play cave"}));
    EXPECT_EQ(display.asked.terrainDir, "");
    EXPECT_EQ(display.askedViewport.left, 520);
    EXPECT_EQ(display.askedViewport.top, 180);
}

TEST_F(ShellTest, FailedLoadLeavesMusicAndCameraAndEndsTheClient) {
    LoadTown();
    // A speed that loading does not use. A successful load sets 2000, so finding 77 afterwards
    // shows that the camera was left alone.
    client->GetCamera().SetCameraFollowCreature(0, 77);
    display.failMaps = true;
    display.sounds.log.clear();
    host.ClearCalls();
    RecordingTrace* trace = fixture->Trace();
    // Loading through the world just answers false, and the scripts hear the beginning without an
    // end. ChangeScene further down turns the same failure into the end of the client, with exit
    // status 1.
    ASSERT_FALSE(client->GetWorld().LoadMap("gone.map", XPoint(0, 0), "gone", 0, false));
    EXPECT_TRUE(trace->Has(TL_ERROR, "CCommonFunc LoadMap() [Data/Map/gone.map] failed!"));
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{
                                "('BeginLoadMap', " + std::to_string(MakeMark(&client->GetWorld())) + ")"}));
    EXPECT_TRUE(display.sounds.log.empty());
    EXPECT_EQ(client->GetCamera().GetSpeed(), 77.0f);
    client->ChangeScene("gone.map", XPoint(3, 4), "gone", 0, false);
    EXPECT_EQ(fixture->systems.exitStatus, 1);
    // The client has been released by now, so the question goes to the class and not through the
    // old pointer.
    EXPECT_FALSE(Client::HasInstance());
}

TEST_F(ShellTest, DistanceBetweenCreatures) {
    LoadTown();
    boost::shared_ptr<ICreatureView> a = client->BuildHeroModel(1, "hero", XPoint(5, 5), "");
    boost::shared_ptr<IMapItemView> b = client->CreateObjModel(gotNPC, 2, "wolf", XPoint(9, 5), "");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(client->GetWorld().GetDistance(a, a), 0);
    const OccupantTileDiamond* shape = a->GetOccupantInfo();
    // Half of the larger side, rounded up: a shape of 3 by 3 gives (3 + 1) / 2 = 2. A creature
    // without a shape counts as a point.
    const int radius = shape ? (std::max(shape->GetHeader().width, shape->GetHeader().height) + 1) / 2 : 0;
    EXPECT_EQ(client->GetWorld().GetDistance(a, b->LockCreatureView()),
              std::max(0, DistanceService::Distance(a->GetTile(), b->GetTile()) - 2 * radius));
    // With one creature missing the answer is the largest int, so a check for being near fails by
    // itself.
    EXPECT_EQ(client->GetWorld().GetDistance(a, boost::shared_ptr<ICreatureView>()), 2147483647);
}

// --- camera

TEST_F(ShellTest, FollowCameraApproachesInTruncatedStepsThenLocksOn) {
    LoadTown();
    IMapView* view = client->GetMapView();
    XPoint inside;
    // The hero stands well away from the first view's centre, so the camera has a way to go.
    view->WorldToTile(XPoint(1000, 500), inside);
    boost::shared_ptr<ICreatureView> hero = client->BuildHeroModel(1, "hero", inside, "");
    ASSERT_TRUE(hero);
    CameraControl& camera = client->GetCamera();

    // Speed 50: a 16 ms frame (0.8 px) moves nothing, the next moves 1.6 px, truncated.
    camera.SetCameraFollowCreature(0, 50);
    const XPoint start = camera.GetCameraPoint();
    Frames(1);
    EXPECT_EQ(camera.GetCameraPoint(), start);
    // Time that moved nothing is not lost: after two frames 32 ms have gathered, and 50 * 0.032 =
    // 1.6.
    Frames(1);
    const XPoint target = hero->GetPreciseWorld();
    EXPECT_EQ(camera.GetCameraPoint(), GetNextPoint(start, target, 1.6f));

    // Speed 2000: 32 px a 16 ms frame, until within 3 px, then locked on.
    camera.SetCameraFollowCreature(0, 2000);
    const XPoint from = camera.GetCameraPoint();
    Frames(1);
    EXPECT_EQ(camera.GetCameraPoint(), GetNextPoint(from, target, 32.0f));
    // At 32 pixels a frame, 200 frames cover 6400 pixels, far more than the way left.
    Frames(200);
    EXPECT_EQ(camera.GetFollowState(), 1);
    EXPECT_EQ(camera.GetCameraPoint(), target);
    // The view has to be centred on the hero too, not just the camera's own point.
    EXPECT_EQ(view->GetCameraCenter(), target);
}

TEST_F(ShellTest, GlideEndsExactlyOnItsTileAndStays) {
    LoadTown();
    IMapView* view = client->GetMapView();
    CameraControl& camera = client->GetCamera();
    RecordingTrace* trace = fixture->Trace();
    // A refused target leaves a trace and does not touch the running mode, here following.
    EXPECT_FALSE(client->SetCameraMoveToPos(XPoint(-1, 500), 200));
    EXPECT_TRUE(trace->Has(TL_ERROR, "bad target tile -1 500"));
    EXPECT_EQ(camera.GetMode(), 0) << "the camera keeps its mode";

    // A tile 400 px right of the centre.
    const XPoint centre = view->GetCameraCenter();
    XPoint tile, world;
    view->WorldToTile(XPoint(centre.x + 400, centre.y), tile);
    // A tile's own world point need not be the point it was found from, so the glide is measured
    // to this one.
    view->TileToWorld(tile, world);
    // A speed of 0 or less never arrives (a negative one glides away for ever): refused.
    for (long speed : {0L, -400L}) {
        trace->Clear();
        EXPECT_FALSE(client->SetCameraMoveToPos(tile, speed)) << speed;
        EXPECT_TRUE(trace->Has(TL_ERROR, "SetCameraMoveToPos: speed " + std::to_string(speed) + " is not above 0"));
        EXPECT_EQ(camera.GetMode(), 0) << "the camera keeps its mode";
    }
    ASSERT_TRUE(client->SetCameraMoveToPos(tile, 200));
    const float length = std::sqrt(float((world.x - centre.x) * (world.x - centre.x) +
                                         (world.y - centre.y) * (world.y - centre.y)));
    // Rounded up so that the time is enough for the whole way: 400 pixels at 200 a second take
    // 2000 ms.
    const int ms = int(std::ceil(length * 1000.0f / 200.0f));
    clock.Advance(ms / 2);
    camera.UpdateCamera();
    EXPECT_NE(view->GetCameraCenter(), world);
    // The rest and not a second half, since halving an odd number drops one: 2001 is 1000 and then
    // 1001.
    clock.Advance(ms - ms / 2);
    camera.UpdateCamera();
    EXPECT_EQ(view->GetCameraCenter(), world);
    // Further frames must not carry the camera past the tile.
    Frames(10);
    EXPECT_EQ(view->GetCameraCenter(), world);
}

// --- map items

TEST_F(ShellTest, ItemsAreKeyedByIdWithinTheirClass) {
    EXPECT_FALSE(client->CreateObjModel(gotPlayer, 1, "hero", XPoint(3, 3), "")) << "no map yet";
    LoadTown();
    struct Case {
        enThing_Class cls;
        bool made;
    } cases[] = {{gotNone, false}, {gotPlayer, true}, {gotNPC, true}, {gotItem, true}, {gotFlyObj, true},
                 {gotMax, false}};
    // The same id is used for each class, so a table keyed by id alone would mix the items up. For
    // the two end values nothing is made and the search has to come back empty as well.
    for (const Case& c : cases) {
        boost::shared_ptr<IMapItemView> item = client->CreateObjModel(c.cls, 7, "wolf", XPoint(4, 4), "");
        EXPECT_EQ(bool(item), c.made) << c.cls;
        EXPECT_EQ(client->Find(7, c.cls), item) << c.cls;
    }
    EXPECT_NE(client->Find(7, gotPlayer), client->Find(7, gotNPC));
    EXPECT_TRUE(client->GetActor(7));
    EXPECT_TRUE(client->GetMonster(7));
    EXPECT_TRUE(client->GetStaticModel(7));
    EXPECT_TRUE(client->GetCreatureView(7, gotNPC));
    EXPECT_FALSE(client->GetCreatureView(7, gotItem)) << "goods are no creature";
    // An item with id 0 can be made and found; it is the creature lookup that refuses the id.
    ASSERT_TRUE(client->CreateObjModel(gotPlayer, 0, "wolf", XPoint(4, 4), ""));
    EXPECT_TRUE(client->Find(0, gotPlayer));
    EXPECT_FALSE(client->GetCreatureView(0, gotPlayer)) << "id 0 is nobody";
    EXPECT_FALSE(client->CreateObjModel(gotNPC, 8, "nobody", XPoint(4, 4), "")) << "unknown look";
    EXPECT_FALSE(client->Find(8, gotNPC));

    // The resource id is cut to 29 characters in the record.
    display.records.clear();
    // The request carries 40 characters and the record the display receives keeps the first 29.
    client->CreateObjModel(gotFlyObj, 9, std::string(40, 'r'), XPoint(4, 4), "");
    ASSERT_EQ(display.records.size(), 1u);
    EXPECT_EQ(display.records[0], std::string(29, 'r'));
}

TEST_F(ShellTest, BlockedTilesPlaceOnTheInnermostFreeRing) {
    LoadTown();
    IMapView* view = client->GetMapView();
    const XPoint centre(16, 16);
    // Block the tile and the rings up to `rings` around it.
    auto block = [&](int rings) {
        // A square of 2 * rings + 1 tiles a side, so 0 blocks just the centre tile.
        for (int dy = -rings; dy <= rings; ++dy)
            for (int dx = -rings; dx <= rings; ++dx) view->SetTerrainBlock(XPoint(centre.x + dx, centre.y + dy));
    };
    block(0);
    boost::shared_ptr<IMapItemView> a = client->CreateObjModel(gotNPC, 1, "wolf", centre, "");
    ASSERT_TRUE(a);
    const XPoint at = a->GetTile();
    // The ring is the larger of the two axis distances. Which tile of ring 1 is taken is left
    // open; it must not be the centre.
    EXPECT_LE(std::max(std::abs(at.x - centre.x), std::abs(at.y - centre.y)), 1) << "ring 1";
    EXPECT_NE(at, centre);

    block(3);
    boost::shared_ptr<IMapItemView> b = client->CreateObjModel(gotNPC, 2, "wolf", centre, "");
    ASSERT_TRUE(b);
    // Rings 0 to 3 are blocked, so the nearest free tile lies on ring 4 exactly.
    EXPECT_EQ(std::max(std::abs(b->GetTile().x - centre.x), std::abs(b->GetTile().y - centre.y)), 4);

    // Rings 1 to 16 all blocked: nothing is made.
    block(16);
    EXPECT_FALSE(client->CreateObjModel(gotNPC, 3, "wolf", centre, ""));
    EXPECT_FALSE(client->Find(3, gotNPC));
}

TEST_F(ShellTest, HeroDestructionAndReplacedItems) {
    LoadTown();
    IMapView* view = client->GetMapView();
    RecordingTrace* trace = fixture->Trace();
    boost::shared_ptr<ICreatureView> hero = client->BuildHeroModel(1, "hero", XPoint(5, 5), "");
    ASSERT_TRUE(hero);
    EXPECT_EQ(client->GetHero(), hero);
    EXPECT_EQ(view->GetHeroMapView().get(), static_cast<IMapItemView*>(hero.get()));
    // The hero is a player too, so destroying another player has to compare more than the class.
    boost::shared_ptr<IMapItemView> other = client->CreateObjModel(gotPlayer, 2, "wolf", XPoint(6, 6), "");
    ASSERT_TRUE(other);
    client->DestroyThing(2, gotPlayer);
    EXPECT_EQ(client->GetHero(), hero) << "another player leaves the hero alone";
    EXPECT_FALSE(view->IsExistItem(other));
    client->DestroyThing(1, gotPlayer);
    EXPECT_FALSE(client->GetHero());
    EXPECT_FALSE(view->GetHeroMapView());
    // The test still holds the hero, so it can ask the map about a view that the client has let
    // go.
    EXPECT_FALSE(view->IsExistItem(hero->GetSharedPtr()));
    // Destroying the same id again finds nothing and leaves a trace.
    client->DestroyThing(1, gotPlayer);
    EXPECT_TRUE(trace->Has(TL_ERROR, "fail to destroy thing 1 is not found!"));
    client->RemoveThingTop(5, gotNPC);
    EXPECT_TRUE(trace->Has(TL_ERROR, "fail to remove thing 5"));

    // Re-created under the same (id, class): the old view leaves the map too.
    boost::shared_ptr<IMapItemView> first = client->CreateObjModel(gotNPC, 4, "wolf", XPoint(8, 8), "");
    boost::shared_ptr<IMapItemView> second = client->CreateObjModel(gotNPC, 4, "wolf", XPoint(9, 9), "");
    ASSERT_TRUE(first && second);
    // The newer item takes over the key, and the count of 1 shows that the older one is not kept
    // beside it.
    EXPECT_EQ(client->Find(4, gotNPC), second);
    EXPECT_FALSE(view->IsExistItem(first));
    EXPECT_TRUE(view->IsExistItem(second));
    EXPECT_EQ(client->GetItemCount(gotNPC), 1u);

    // A head form that does not load: traced, the creature is made without it.
    ASSERT_TRUE(client->CreateObjModel(gotNPC, 6, "wolf", XPoint(10, 10), "NoSuchHead"));
    EXPECT_TRUE(trace->Has(TL_ERROR, "create obj[6] head form [NoSuchHead]faild!, please check it!"));
}

TEST_F(ShellTest, SoundListenerFollowsTheHero) {
    LoadTown();
    // A frame without a hero still sets the listener, at tile (0, 0).
    client->MainLoop();
    ASSERT_FALSE(display.sounds.listeners.empty());
    EXPECT_EQ(display.sounds.listeners.back(), XPoint(0, 0));
    boost::shared_ptr<ICreatureView> hero = client->BuildHeroModel(1, "hero", XPoint(5, 6), "");
    ASSERT_TRUE(hero);
    // The position and direction are passed on by the frame, so one has to run after the hero is
    // built.
    client->MainLoop();
    EXPECT_EQ(display.sounds.listeners.back(), hero->GetTile());
    EXPECT_EQ(display.sounds.dirs.back(), int(hero->GetDirection()));
}

// --- input

TEST_F(ShellTest, PressesMovesAndReleasesReachTheScriptsThroughTheDispatchers) {
    LoadTown();
    WireDispatchers();
    host.ClearCalls();
    // The arguments that come before the tile when no item lies under the pointer.
    const std::string noItem = "0, 1, ";
    Down(100, 100);
    EXPECT_EQ(client->GetController()->GetPressPoint(), XPoint(100, 100));
    // Within 15 px on both axes: a click; 16 on one axis: none; moves: never reported.
    Move(110, 110);
    Up(115, 115);
    Down(100, 100);
    // Sixteen pixels along x are too far for a click, though y has not moved, so this press stays
    // without one.
    Up(116, 100);
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnMouseDownObject', " + noItem + TileText(100, 100) + ")",
                                                      "('OnClickObject', " + noItem + TileText(115, 115) + ")",
                                                      "('OnMouseDownObject', " + noItem + TileText(100, 100) + ")"}));

    // With the flag off every move is reported with the pointer, every release clicks.
    host.ClearCalls();
    // The release below is 300 pixels from its press and still clicks, as the distance is not
    // looked at with the flag off.
    client->SwitchAutoCallPyMouseMsg(false);
    Down(100, 100);
    Move(300, 200);
    Up(400, 300);
    EXPECT_EQ(host.Calls(),
              (std::vector<std::string>{"('OnMouseDownObject', " + noItem + TileText(100, 100) + ")",
                                        "('OnMouseMoveObject', " + noItem + TileText(300, 200) + ", 300, 200)",
                                        "('OnClickObject', " + noItem + TileText(400, 300) + ")"}));

    // A second finger reaches nothing unless multi-touch is on.
    host.ClearCalls();
    Down(100, 100, 1);
    EXPECT_TRUE(host.Calls().empty());
    client->setMuchTouchOpen(true);
    // The same finger as before now gets through, so it was the switch that held it back.
    Down(100, 100, 1);
    EXPECT_EQ(host.Calls().size(), 1u);
    client->setMuchTouchOpen(false);

    // Outside the viewport, or with a window that takes the press: no script call.
    host.ClearCalls();
    // The desktop is 960 wide, so x = 970 falls outside it.
    Down(970, 100);
    boost::shared_ptr<XWindow> panel(new XWindow());
    panel->Create(desktop, 0);
    panel->SetWindowRect(XRect(0, 0, 200, 200));
    Down(50, 50);
    Up(50, 50);
    EXPECT_TRUE(host.Calls().empty());
    // Hidden, the panel no longer takes the press at the same point, and the script hears of it
    // again.
    panel->SetVisible(false);
    Down(50, 50);
    EXPECT_EQ(host.Calls().size(), 1u) << "bare desktop over the map";
}

TEST_F(ShellTest, BackKeyFromStageTwoAndMenuKeyNever) {
    WireDispatchers();
    // Before the running stage the back key is swallowed.
    client->SetCurStage(eGameInit_Starting);
    engine::KeypadDispatcher::getInstance()->keyBackClicked();
    EXPECT_TRUE(host.Calls().empty());
    client->SetCurStage(eGameInit_Running);
    // The panel covers the whole screen, where it would catch any press on the map. The back key
    // is not held up by it.
    boost::shared_ptr<XWindow> panel(new XWindow());
    panel->Create(desktop, 0);
    panel->SetWindowRect(XRect(0, 0, 960, 640));
    engine::KeypadDispatcher::getInstance()->keyBackClicked();
    engine::KeypadDispatcher::getInstance()->keyMenuClicked();
    // Two keys were sent and one call came: the menu key reaches no script.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('OnBackKeyDown',)"}));
    // Pointer events before the map exist reach no script.
    host.ClearCalls();
    panel->SetVisible(false);
    Down(10, 10);
    EXPECT_TRUE(host.Calls().empty());
}

namespace {

// A focusable window that takes text into its own.
class TextWnd : public XWindow {
public:
    // Code 8 is backspace, and on empty text it does nothing. Characters from 0x80 up are ignored,
    // so the text stays plain ASCII. The result is also set as the window's text, which is where
    // the keyboard side reads it back.
    int OnChar(unsigned long c) override {
        if (c == 8) {
            if (!text.empty()) text.pop_back();
        } else if (c < 0x80) {
            text.push_back(char(c));
        }
        SetWindowTextX(text.c_str());
        return 0;
    }
    std::string text;
};

}  // namespace

TEST_F(ShellTest, TextReachesTheFocusedEditAndTheKeyboardAsksForIt) {
    WireDispatchers();
    boost::shared_ptr<TextWnd> edit(new TextWnd());
    edit->Create(desktop, 0);
    edit->SetWindowRect(XRect(10, 10, 300, 40));
    edit->SetWndTraits(XWT_FOCUSABLE, true);
    EXPECT_STREQ(client->getContentText(), "") << "no focus";
    // The press and release give the window the focus; being focusable alone does not.
    Down(20, 20);
    Up(20, 20);
    ASSERT_EQ(desktop->GetFocusWindow(), edit.get());
    // Focus is not enough for the keyboard: the window also has to accept input, and until then
    // the text reads as empty.
    EXPECT_STREQ(engine::InputMethodDispatcher::getInstance()->getContentText(), "") << "not accepting input";
    edit->SetAcceptInput(true);
    // The five characters arrive through OnChar and the delete takes back the last, which leaves
    // hell.
    EXPECT_TRUE(engine::InputMethodDispatcher::getInstance()->insertText("hello", 5));
    EXPECT_TRUE(engine::InputMethodDispatcher::getInstance()->deleteBackward());
    EXPECT_EQ(edit->text, "hell");
    EXPECT_STREQ(engine::InputMethodDispatcher::getInstance()->getContentText(), "hell");
}

TEST_F(ShellTest, TraceFormOfTheHandlerNamesBothNumbers) {
    seKeyEvent key;
    key.type = SE_KEY_MENU;
    key.keyCode = 0;
    key.param = 0;
    // The form with two extra numbers writes them to the trace.
    client->OnSystemEvent(&key, 3, 4);
    EXPECT_TRUE(fixture->Trace()->Has(TL_NORMAL, "num01 3"));
    EXPECT_TRUE(fixture->Trace()->Has(TL_NORMAL, "num02 4"));
}

// --- swipe trails

TEST_F(ShellTest, TrailsAreMadeFedAndPrunedOnTimer99) {
    // Engine objects made below may be autoreleased, so a scope has to be open for them.
    engine::AutoreleaseScope scope;
    EngineObjectPtr<engine::Texture> blade(engine::Texture::create());
    // The texture is filed under the name the controller asks for. The file name tried below is
    // not filed, so no trail is made and the list stays empty.
    fixture->systems.textures[ControllerMode3::kBladeTexture] = blade;
    EXPECT_FALSE(client->GetCurrentBlade());
    EXPECT_FALSE(client->CreateBlade("Data/Effect/none.png", 8, 255, 1, 2, 3));
    EXPECT_TRUE(client->GetBlades().empty());

    // Red is given as 511 and comes out as 255. The next two numbers are green and blue, then come
    // the alpha and the stroke width.
    client->SetBladeInfo(255 + 256, 0, 0, 128, 12);
    EXPECT_EQ(client->GetController()->GetBladeStroke(), 12);
    const WPixel colour = client->GetController()->GetBladeColor();
    EXPECT_EQ(colour.red, 255);
    EXPECT_EQ(colour.alpha, 128);

    // Presses start trails, moves feed the newest at (x, canvas height - y).
    LoadTown();
    WireDispatchers();
    client->SwitchBlade(true);
    Down(100, 100);
    Move(120, 110);
    // A second press without a release starts another trail. The first keeps its two points, one
    // from its press and one from the move.
    Down(300, 300);
    ASSERT_EQ(client->GetBlades().size(), 2u);
    // The pointers hold a reference, so the first trail can still be looked at after it is pruned.
    EngineObjectPtr<engine::BladeTrail> first = client->GetBlades()[0];
    EngineObjectPtr<engine::BladeTrail> second = client->GetCurrentBlade();
    EXPECT_EQ(second.Get(), client->GetBlades()[1].Get());
    EXPECT_EQ(first->pointCount(), 2u);
    EXPECT_EQ(first->getOpacity(), 128);
    EXPECT_EQ(first->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_EQ(first->stroke(), 12.0f);
    EXPECT_EQ(first->pointLimit(), 50);
    EXPECT_TRUE(first->isAutoDim());
    EXPECT_TRUE(first->isRunning());

    // The first fades, the second keeps moving: timer 99 keeps the moving one.
    first->update(first->getFadeTime() + 0.01f);
    EXPECT_TRUE(first->isEmpty());
    client->OnTimer(99);
    ASSERT_EQ(client->GetBlades().size(), 1u);
    EXPECT_EQ(client->GetBlades()[0].Get(), second.Get());

    client->SwitchBlade(false);
    EXPECT_FALSE(client->GetController()->GetStartBlade());
}

TEST_F(ShellTest, BackgroundStopsTheFrameAnimationAndForegroundStartsIt) {
    std::vector<std::string>& log = fixture->systems.log;
    log.clear();
    client->OnEnterBackground();
    client->OnEnterForeground();
    // One entry for each change, so neither is reported twice.
    EXPECT_EQ(log, (std::vector<std::string>{"stop animation", "start animation"}));
}

// A script's exit asked for in a press on the map, with a host whose end of process
// returns: the press handler finishes on the live client and the release comes after it
// (under AddressSanitizer a release inside the press is a use after free).
TEST(ShellExit, AnExitInAPressIsCarriedOutWhenThePressReturns) {
    ScriptTestHost host;
    // The press handler notes itself and then asks for the exit while the client is still inside
    // the press. The exit handler notes that it ran, which gives the order checked below.
    host.AddScript("Quit.py",
                   "import Recorder, _IPY_GAMEWORLD as W\n"
                   "w = W.new_IPY_GAMEWORLD()\n"
                   "def down(*args):\n"
                   "    Recorder.calls.append(('down',))\n"
                   "    W.IPY_GAMEWORLD_ExitGame(w)\n"
                   "def bye():\n"
                   "    Recorder.calls.append(('bye',))\n");
    host.AddFunction("OnMouseDownObject", "Quit.py", "down");
    host.AddFunction("OnGameExit", "Quit.py", "bye");
    ASSERT_TRUE(host.Start());
    // Outside the inner block, because the client uses the display until the fixture is gone.
    ShellDisplay display;
    {
        ClientFixture f;
        f.systems.script = &host.Host();
        f.systems.displayMgr = &display;
        f.systems.realWndSys = true;
        Client* client = f.Running();
        ASSERT_NE(client, nullptr);
        XDesktop::PeekInstance()->OnClientRectChanged(XRect(0, 0, 960, 640));
        client->ChangeScene("town.map", XPoint(100, 100), "town_music", 10, false);
        ASSERT_NE(client->GetMapView(), nullptr);
        client->SwitchBlade(true);  // the press would go on to start a trail
        ASSERT_EQ(f.systems.render.handler, client);
        seMouseEvent press;
        press.type = SE_TOUCH_DOWN;
        press.touchId = 0;
        press.position = XPoint(100, 100);
        // Goes straight to the client and not through the dispatchers. When it returns the client
        // is already released, so the pointer must not be used again and the checks ask the class
        // and the fixture.
        client->OnSystemEvent(&press);
        EXPECT_FALSE(Client::HasInstance());
        EXPECT_EQ(f.systems.exitStatus, 0);
        // The exit handler runs once, after the press handler has recorded its call.
        EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('down',)", "('bye',)"}));
        EXPECT_EQ(f.systems.render.handler, nullptr) << "no input reaches the released client";
    }
    display.ReleaseMapView();
}
