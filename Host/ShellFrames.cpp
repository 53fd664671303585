/*
 * Drives a client through simulated input and saves PNG frames along the way. RunShellFrames loads
 * a map, places a hero, taps a tile and walks him towards it, types into a form and swipes a
 * trail. The steps build on each other, so the first failure ends the run with its reason in why.
 * RunScriptScene instead lets a Python script build the scene and checks how many things it made.
 * Both use ShellRun to run frames of the main loop.
 */
#include "ShellFrames.h"

#include <Python.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "Client.h"
#include "IScript.h"
#include "ScriptThread.h"
#include "Creature/ICreatureView.h"
#include "Engine/BladeTrail.h"
#include "Engine/Director.h"
#include "Engine/InputMethodDispatcher.h"
#include "Engine/TouchDispatcher.h"
#include "IMapView.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "Map/PathFinder.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XWindow.h"
#include "resource/ResourceLoadThread.h"

namespace {

const char kTyped[] = "Brisk hero";

// Keeps the client and the output folder for one run. File names are appended to root directly, so
// it must end with a slash: "out/" gives "out/frames/shell_map.png".
class ShellRun {
public:
    ShellRun(Client* c, const std::string& r) : client(c), root(r) {}

    void Frame() { DrawClientFrame(); }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) Frame();
    }
    bool Save(const std::string& name, std::string* why) {
        // One more frame is drawn first, so the picture shows changes made just before the call.
        Frame();
        return SaveClientFrame(root + "frames/" + name, why);
    }
    // Takes the dispatcher method as a member pointer, so began, moved and ended share one helper.
    // The list holds a single touch.
    static void Touch(void (engine::TouchDispatcher::*fn)(const engine::TouchList&), float x, float y) {
        (engine::TouchDispatcher::getInstance()->*fn)(engine::TouchList{engine::Touch{0, x, y}});
    }
    static void Tap(float x, float y) {
        Touch(&engine::TouchDispatcher::touchesBegan, x, y);
        Touch(&engine::TouchDispatcher::touchesEnded, x, y);
    }
    // False when the file is missing or doesn't begin with two numbers, which is how a tap that
    // never reached the script is noticed.
    bool ReadClick(XPoint& tile) {
        std::ifstream in(root + "shell_click.txt");
        return bool(in >> tile.x >> tile.y);
    }

    Client* client;
    std::string root;
};

}  // namespace

// Writes why only on failure, and the pointer must not be null then.
bool SaveClientFrame(const std::string& png, std::string* why) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view || !view->saveFrameToPng(png)) {
        *why = "the client frame could not be saved to " + png;
        return false;
    }
    std::printf("brisk_host: client frame saved to %s\n", png.c_str());
    return true;
}

void DrawClientFrame() {
    IRenderSystem* rs = GetRenderSystem();
    rs->BeginDraw();
    engine::Director::getInstance()->mainLoop();
    rs->EndDraw();
    // The sleep comes on top of the drawing time, so 30 frames take at least 480 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

bool RunShellFrames(Client* client, const std::string& root, bool mapOnly, std::string* why) {
    ShellRun run(client, root);
    // A file left by an earlier run would let ReadClick succeed although the tap never arrived.
    std::remove((root + "shell_click.txt").c_str());

    // The sample map through the world, the hero on it, the camera following him.
    client->ChangeScene("sample.map", XPoint(300, 250), "sample_music", 0, false);
    IMapView* view = client->GetMapView();
    if (!view) {
        *why = "the sample map did not load through the world";
        return false;
    }
    XPoint start;
    view->WorldToTile(XPoint(260, 230), start);
    boost::shared_ptr<ICreatureView> hero = client->BuildHeroModel(1, "walker01", start, "");
    if (!hero) {
        *why = "the hero walker01 could not be put on the sample map";
        return false;
    }
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    // The hero's own request is loaded synchronously so that he is there for the first picture;
    // the former mode returns right after it.
    loader->SetSyncLoadMode(true);
    hero->RequestRes();
    loader->SetSyncLoadMode(mode);
    run.Frames(30);
    if (!run.Save("shell_map.png", why)) return false;
    if (mapOnly) return true;

    // A tap on bare map through the touch path; the script names the tile.
    const XPoint heroScreen = hero->GetScreenPrecisePosition();
    // With the hero at (400, 300) on the screen the tap lands at (560, 360), clear of his own
    // position.
    run.Tap(float(heroScreen.x + 160), float(heroScreen.y + 60));
    XPoint target;
    if (!run.ReadClick(target)) {
        *why = "the tap on the map reached no OnClickObject of the sample script";
        return false;
    }
    PathFinderStat stat;
    const std::vector<XPoint>* path = view->FindPath(hero->GetTile(), target, stat);
    // No path and a refused move end with the same message.
    if (!path || !hero->Move(path, CD_DOWN, 0)) {
        *why = "no walk to the tapped tile";
        return false;
    }
    hero->SetCurrentAction(CA_RUN_PEACE, ALM_LOOP, 1.0f);
    for (int k = 0; k < 4; ++k) {
        // Save draws a frame of its own, so the four pictures are 13 frames apart: after frames
        // 13, 26, 39 and 52.
        run.Frames(12);
        if (!run.Save("shell_walk_" + std::to_string(k) + ".png", why)) return false;
    }
    // Waits at most 240 more frames. A hero still on his way after that is no failure: he keeps
    // the running action and the trace says "still walking".
    for (int k = 0; k < 240 && hero->IsMoving(); ++k) run.Frame();
    if (!hero->IsMoving()) hero->SetCurrentAction(CA_STAND_PEACE, ALM_LOOP, 1.0f);
    if (g_pTrace)
        g_pTrace->TraceLn("host shell: hero %s at tile (%d,%d), tapped (%d,%d)",
                          hero->IsMoving() ? "still walking" : "arrived", long(hero->GetTile().x),
                          long(hero->GetTile().y), long(target.x), long(target.y));

    // Text through the input method into the edit the tap focuses.
    XDesktop* desktop = XDesktop::PeekInstance();
    // Without a desktop the form stays empty, and the check on edit below reports that the same
    // way as a form that didn't load.
    XWindowPtr form =
        desktop ? WndSystem::GetInstance()->CreateXWindow(desktop, "Data\\Forms\\HostShellEdit.scp", nullptr, true)
                : XWindowPtr();
    XWindow* edit = form ? form->FindWindowByName("Name") : nullptr;
    if (!edit) {
        *why = "the sample form Data/Forms/HostShellEdit.scp did not load";
        return false;
    }
    form->LoadAllImage();
    const XRect r = edit->GetWindowXRect();
    // Six pixels inside the corner, so the tap hits the edit and not its border; the text typed
    // next goes to whatever has the focus.
    run.Tap(float(r.left + 6), float(r.top + 6));
    engine::InputMethodDispatcher* ime = engine::InputMethodDispatcher::getInstance();
    ime->setKeyboardShown(true);
    // sizeof counts the terminating zero, so the - 1 passes just the ten characters of "Brisk
    // hero".
    ime->insertText(kTyped, sizeof(kTyped) - 1);
    // The extra character is typed and deleted again, so the comparison below fails if either
    // insertText or deleteBackward doesn't do its part.
    ime->insertText("x", 1);
    ime->deleteBackward();
    const std::string content = ime->getContentText();
    ime->setKeyboardShown(false);
    if (content != kTyped) {
        *why = "the edit holds \"" + content + "\" after typing \"" + kTyped + "\"";
        return false;
    }
    run.Frames(10);
    if (!run.Save("shell_text.png", why)) return false;
    form->SetVisible(false);

    // A swipe across the map draws a trail; its points stay a second on the slow renderer.
    engine::BladeTrail::setDefaultFadeTime(1.0f);
    client->SetBladeInfo(120, 220, 255, 230, 18);
    client->SwitchBlade(true);
    run.Touch(&engine::TouchDispatcher::touchesBegan, 120, 420);
    for (int k = 1; k <= 12; ++k) {
        // The first point is (170, 404) and the last (720, 156). The k % 3 term shifts y by 0, 6
        // or 12, so the swipe isn't a straight line. A frame after each point lets the trail grow
        // as it would under a finger.
        run.Touch(&engine::TouchDispatcher::touchesMoved, 120.0f + 50.0f * k, 420.0f - 22.0f * k + (k % 3) * 6.0f);
        run.Frame();
    }
    // Checked and saved before touchesEnded, while the swipe is still under way.
    const bool drawn = client->GetCurrentBlade() && !client->GetCurrentBlade()->isEmpty();
    if (!drawn) {
        *why = "the swipe made no trail";
        return false;
    }
    if (!run.Save("shell_trail.png", why)) return false;
    run.Touch(&engine::TouchDispatcher::touchesEnded, 720, 160);
    client->SwitchBlade(false);
    return true;
}

bool RunScriptScene(Client* client, const std::string& root, std::string* why) {
    IScript* script = client ? client->GetScript() : nullptr;
    if (!script) {
        *why = "no script host for the scene of Data/Script/BootScene.py";
        return false;
    }
    // Five things: the form, two creatures, the goods and the magic.
    constexpr long kMade = 5;
    // Starts at -1, so the message can tell a script that answered no integer (-1 of 5) from one
    // that made nothing (0 of 5).
    long made = -1;
    {
        PyObjectPtr result = script->RunFunction("BootScene.py", "build", PyObjectPtr());
        ScriptGil gil;
        PyObject* value = result;
        if (value && PyLong_Check(value)) made = PyLong_AsLong(value);
        if (PyErr_Occurred()) PyErr_Clear();
    }
    if (made != kMade) {
        *why = "the scripts' scene (Data/Script/BootScene.py) made " + std::to_string(made) + " of " +
               std::to_string(kMade) + " things (see " + root + "Log/trace.log)";
        return false;
    }
    if (g_pTrace) g_pTrace->TraceLn("brisk_host: the scripts built the scene: %d things", int(made));
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    ShellRun run(client, root);
    // The first ten frames run in synchronous mode, so what they request is loaded on the spot.
    // The next twenty run in the former mode and give the scene time to settle before the picture.
    run.Frames(10);
    loader->SetSyncLoadMode(mode);
    run.Frames(20);
    return run.Save("running_scene.png", why);
}
