/*
 * Drives the client through its life on scripted system services: the two creation stages, the
 * switch to running, frames, scene changes and the exit. Most tests take a client from
 * ClientFixture, through Make before any stage has run or through Running once frames are live,
 * and inject a failure by setting systems.fail ahead of the stage that should meet it. Results are
 * read from three records: the order of service steps in systems.log, the trace lines, and the
 * Python calls kept by ScriptTestHost. The client is a process-wide singleton also reached through
 * gp, so its teardown matters as much as its creation. Logs are usually cleared just before the
 * step under test, because the comparisons are against whole lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "IDisplayMgr.h"
#include "INetClientHost.h"
#include "ScreenEffect/ScreenEffect.h"
#include "ScriptCallbacks.h"
#include "ScriptThread.h"
#include "support/ScriptTestHost.h"

namespace {

// Lists direct children in their stored order and goes no deeper, so a comparison against it
// checks the order of sections as well as their presence.
std::vector<std::string> Names(const XProfilerMgr::ProfilerNode& node) {
    std::vector<std::string> out;
    for (const XProfilerMgr::ProfilerNode* c : node.children) out.push_back(c->name);
    return out;
}

// Looks at direct children and returns the first match, or null when there is none, so callers
// must check before dereferencing.
const XProfilerMgr::ProfilerNode* Child(const XProfilerMgr::ProfilerNode& node, const std::string& name) {
    for (const XProfilerMgr::ProfilerNode* c : node.children)
        if (c->name == name) return c;
    return nullptr;
}

// Compares first occurrences. An entry missing from the log gives false, so a step that did not
// run fails the check instead of passing unnoticed. For a log of x, y, x, Before(x, y) is true and
// Before(y, x) is false.
bool Before(const std::vector<std::string>& log, const std::string& a, const std::string& b) {
    auto ia = std::find(log.begin(), log.end(), a), ib = std::find(log.begin(), log.end(), b);
    return ia != log.end() && ib != log.end() && ia < ib;
}

}  // namespace

TEST(ClientStage1, EachFailingServiceStopsOrIsTracedAndPassed) {
    struct Case {
        Fail fail;
        // The result expected from CreateStage1. True together with an errorLine means the failure
        // is reported and creation still goes on, as for ResourceMgr, HttpThread and WndSys.
        bool ok;
        const char* errorLine;  // null: the failure reaches no trace
    };
    const Case cases[] = {
        {Fail::None, true, nullptr},
        {Fail::IoServer, false, nullptr},
        {Fail::FontMgr, false, nullptr},
        {Fail::Trace, true, nullptr},
        {Fail::TimeAxis, false, "Create Axis Failed!"},
        {Fail::ResourceMgr, true, "ResourseMgr init failed"},
        {Fail::HttpThread, true, "Create HttpRequestThread Failed!"},
        {Fail::Render, false, "fail to create render system"},
        {Fail::EffectCanvas, false, "fail to init EffectCanvasMgr!"},
        {Fail::ScriptMgr, false, "Create script Update Failed!"},
        {Fail::WndSys, true, "fail to init wndsys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fail));
        // A new fixture per case keeps the log, the trace and the singleton of one failure from
        // leaking into the next.
        ClientFixture f;
        f.systems.fail = c.fail;
        Client* client = f.Make();
        EXPECT_EQ(client->CreateStage1("1.0.0.0"), c.ok);
        // The stage reads Starting after a failed creation too, so it cannot be used to tell
        // success from failure; the return value does that.
        EXPECT_EQ(client->GetCurStage(), eGameInit_Starting);
        // A null errorLine skips this check; it does not assert that the trace is empty.
        if (c.errorLine) {
            EXPECT_TRUE(f.TraceHas(TL_ERROR, c.errorLine));
        }
        if (c.ok) {
            // The main-loop hook, the input handler and the start-up screen come last.
            EXPECT_EQ(f.systems.log.back(), "enter startup");
            EXPECT_TRUE(Before(f.systems.log, "wnd sys", "hook"));
            // The cast picks the ISystemEventeHandler base of the client. With several bases that
            // address can differ from the Client pointer itself.
            EXPECT_EQ(f.systems.render.handler, static_cast<ISystemEventeHandler*>(client));
            EXPECT_TRUE(f.systems.context.showFps);
            EXPECT_FALSE(f.systems.context.editorMode);
            // With the trace service failing, stage 1 still succeeds but there is nowhere to look
            // for these lines. In the other passing cases they are expected even beside an error:
            // a ResourceMgr failure leaves both "ResourseMgr init failed" and "ResourseMgr init
            // ok." in the trace.
            if (c.fail != Fail::Trace) {
                EXPECT_TRUE(f.TraceHas(TL_NORMAL, "trace init ok!"));
                EXPECT_TRUE(f.TraceHas(TL_NORMAL, "ResourseMgr init ok."));
                EXPECT_TRUE(f.TraceHas(TL_NORMAL, "wnd sys init ok."));
                EXPECT_TRUE(f.TraceHas(TL_NORMAL, "create stage1 "));
            }
        } else {
            // A stage that answers false must not have shown the start-up screen.
            EXPECT_EQ(std::count(f.systems.log.begin(), f.systems.log.end(), "enter startup"), 0);
        }
    }
}

TEST(ClientStage1, NullVersionFailsSilentlyAfterIoServerAndFonts) {
    ClientFixture f;
    Client* client = f.Make();
    EXPECT_FALSE(client->CreateStage1(nullptr));
    // The I/O server leaves no entry in the log, so its creation is checked through the getter,
    // while the font manager shows up as the single log entry below.
    EXPECT_NE(client->GetIoServer(), nullptr);
    EXPECT_EQ(f.systems.log, (std::vector<std::string>{"font mgr"}));
    // The failure comes before a trace exists, which is why no error line can be expected here.
    EXPECT_EQ(f.Trace(), nullptr);
}

// Checks that stage 2 stops at a failing service: the error is traced and the later "controller"
// step is absent from the log.
TEST(ClientStage2, EachFailingServiceAnswersFalseWithItsLine) {
    struct Case {
        Fail fail;
        const char* errorLine;
    };
    const Case cases[] = {
        {Fail::Font, "ClientGlobal Create, pDefFont is NULL!"},
        {Fail::Script, "Create Script Module Failed!"},
        {Fail::DisplayMgr, "Create item factory Failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorLine);
        ClientFixture f;
        Client* client = f.Make();
        ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
        // Set after stage 1 has succeeded, so that the failure belongs to stage 2 alone.
        f.systems.fail = c.fail;
        EXPECT_FALSE(client->CreateStage2());
        EXPECT_TRUE(f.TraceHas(TL_ERROR, c.errorLine));
        EXPECT_EQ(std::count(f.systems.log.begin(), f.systems.log.end(), "controller"), 0);
    }
}

TEST(ClientStages, ServicesAppearWithTheirStageAndTheEndSetsTheFrameRate) {
    ScriptTestHost host;
    // Calls to these keys are recorded as the text of a Python tuple, the key first and then its
    // arguments, which is the form compared at the end.
    host.RecordKeys({"GPLogInActivate", "UpdateFinishInitGame", "Pause", "Resume"});
    ASSERT_TRUE(host.Start());
    ClientFixture f;
    f.systems.script = &host.Host();
    Client* client = f.Make();
    // The global pointers are already set by construction, before either stage has run.
    EXPECT_EQ(gp, static_cast<IClientGlobal*>(client));
    EXPECT_EQ(g_pGlobal, gp);
    EXPECT_EQ(client->GetCurStage(), eGameInit_Constructed);
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    EXPECT_STREQ(client->GetGameVer(), "1.0.0.0");
    EXPECT_EQ(client->GetScript(), nullptr);
    EXPECT_EQ(client->GetTTFont(), nullptr);
    EXPECT_EQ(client->GetTTFontWithOutline(), nullptr);
    EXPECT_EQ(client->GetMapView(), nullptr);
    EXPECT_EQ(client->GetSoundEngine(), nullptr);
    // Called while GetScript is still null. It must leave no "Pause" entry, which the exact call
    // list below would reveal.
    client->pause();
    ASSERT_TRUE(client->CreateStage2());
    EXPECT_NE(client->GetTTFont(), nullptr);
    EXPECT_EQ(client->GetScript(), &host.Host());
    EXPECT_EQ(client->GetCurStage(), eGameInit_Starting);
    client->resume();  // still starting: no script call
    // The argument is frames per second, while the renderer receives seconds per frame: 30 becomes
    // 1.0 / 30, about 0.033, checked once initialisation has finished.
    client->SetAnimationInterval(30);
    client->UpdateAndInitFinish();
    EXPECT_EQ(client->GetCurStage(), eGameInit_Running);
    EXPECT_DOUBLE_EQ(f.systems.render.interval, 1.0 / 30);
    EXPECT_TRUE(f.TraceHas(TL_NORMAL, "on size change width: "));
    // Once running, losing and regaining activity reaches the scripts as "Pause" and "Resume".
    client->SetActive(false);
    client->SetActive(true);
    // One "Pause" and one "Resume" are expected, both from SetActive. The pause and resume made
    // while starting would otherwise add entries.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('GPLogInActivate',)", "('UpdateFinishInitGame',)",
                                                      "('Pause',)", "('Resume',)"}));
    EXPECT_EQ(client->GetMaxDisplayWidth(), 1280);
    EXPECT_EQ(client->GetDisplayHeight(), 640);
}

TEST(ClientStages, NonPositiveFrameRateKeepsFramesGoing) {
    ClientFixture f;
    Client* client = f.Make();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    // Zero has no usable reciprocal, so the expected interval falls back to 60 frames per second,
    // 1.0 / 60.
    client->SetAnimationInterval(0);
    client->UpdateAndInitFinish();
    EXPECT_DOUBLE_EQ(f.systems.render.interval, 1.0 / 60);
}

TEST(ClientMainLoop, RunningFrameRunsItsSectionsInOrder) {
    ScriptTestHost host;
    host.RecordKeys({"PerFrameCallPy", "HttpRecv", "Pause"});
    ASSERT_TRUE(host.Start());
    ClientFixture f;
    f.systems.script = &host.Host();
    Client* client = f.Running();
    ASSERT_NE(client, nullptr);
    // A call raised on another thread waits for the next frame.
    std::thread([] { ScriptCallbacks::Pause(); }).join();
    // The thread has been joined, so the call was already raised; an empty list shows it was
    // queued and not run on that thread.
    EXPECT_TRUE(host.Calls().empty());
    // Three responses for the three frames below: "first" and "second" reach HttpRecv and the
    // empty one in between is dropped.
    f.systems.responses = {"first", "", "second"};
    client->SetPerFrameCallPY(true);
    XProfilerMgr& profiler = XProfilerMgr::GetInstance();
    // Profiling is on for a single frame, so the tree under main_loop describes that frame.
    profiler.EnableProfileMgr(true);
    f.systems.log.clear();
    client->MainLoop();
    profiler.EnableProfileMgr(false);
    const XProfilerMgr::ProfilerNode* loop = Child(profiler.Root(), "main_loop");
    // Must stop the test on null, since the node is dereferenced next.
    ASSERT_NE(loop, nullptr);
    // No map view: its section is skipped; the trails have none of their own. The queued call
    // runs between the network and the time axis.
    EXPECT_EQ(Names(*loop), (std::vector<std::string>{"check_delete", "network", "RunFuncByName:Pause", "timeaxis", "perFrameCallPy",
                                                       "HttpRequestThread", "camera", "sound", "ui_draw",
                                                       "full_screen", "check_create"}));
    // The log shows service steps, not profiler sections, so "trails" appears here although the
    // profiler has no section for it.
    EXPECT_EQ(f.systems.log, (std::vector<std::string>{"check_delete", "http", "camera", "ui_draw", "full_screen",
                                                        "trails", "check_create"}));
    // Switched off so that "PerFrameCallPy" is recorded once, from the first frame, while the next
    // two deliver the remaining responses.
    client->SetPerFrameCallPY(false);
    client->MainLoop();  // the empty response is not passed on
    client->MainLoop();
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('Pause',)", "('PerFrameCallPy',)", "('HttpRecv', 'first')",
                                                      "('HttpRecv', 'second')"}));
}

// The screen effects reach the display manager's manager through the real step, after
// the interface and with the pass true.
TEST(ClientMainLoop, FullScreenStepDrawsTheScreenEffectsOverTheInterface) {
    // The overrides that add or remove effects do nothing. OnDraw writes the value of pass into
    // the shared log, so both its place in the frame and its argument can be checked.
    struct Effects : IScreenEffectMgr {
        bool AddEffect(const std::string&, XPoint, bool) override { return false; }
        bool RemoveEffect(const std::string&) override { return false; }
        boost::shared_ptr<IScreenEffect> AddEffect(enScreenEffectType, void*, enScreenEffectGroup, bool) override {
            return {};
        }
        void RemoveEffect(enScreenEffectGroup) override {}
        void RemoveEffect(IScreenEffect*) override {}
        void OnDraw(ICanvas*, bool pass) override { log->push_back(pass ? "effects, pass true" : "effects, pass false"); }
        // Must point at a log before the first frame, because OnDraw dereferences it without a
        // check.
        std::vector<std::string>* log = nullptr;
    };
    struct Display : IDisplayMgr {
        boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID, basic_buffer&) override { return {}; }
        IScreenEffectMgr* GetScreenEffectMgr() override { return effects; }
        // Null stands for a display manager that has no screen effects, the second case tested
        // below.
        IScreenEffectMgr* effects = nullptr;
    };
    // Replaces two services: creation hands out the local Display, and the full-screen step runs
    // the real code.
    struct Systems : TestSystems {
        bool CreateDisplayMgr(IDisplayMgr** out) override {
            *out = &display;
            return Step("display mgr", Fail::DisplayMgr);
        }
        // Calls the IClientSystems implementation by name, bypassing the TestSystems one that
        // would log "full_screen". That is why the expected log has the effects entry in that
        // place.
        void DrawFullScreen(IDisplayMgr* mgr, ICanvas* canvas) override { IClientSystems::DrawFullScreen(mgr, canvas); }
        Display display;
    };
    Effects effects;
    Systems systems;
    effects.log = &systems.log;
    systems.display.effects = &effects;
    // There is no fixture here, so the test installs its services itself, before the first
    // GetInstance.
    Client::SetSystems(&systems);
    Client* client = Client::GetInstance();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    ASSERT_TRUE(client->CreateStage2());
    client->UpdateAndInitFinish();
    systems.log.clear();
    client->MainLoop();
    EXPECT_EQ(systems.log, (std::vector<std::string>{"check_delete", "http", "camera", "ui_draw", "effects, pass true",
                                                      "trails", "check_create"}));
    // The frame must skip the effects and still run its other steps in the same order.
    systems.display.effects = nullptr;  // a display manager without screen effects
    systems.log.clear();
    client->MainLoop();
    EXPECT_EQ(systems.log, (std::vector<std::string>{"check_delete", "http", "camera", "ui_draw", "trails",
                                                      "check_create"}));
    // Exit goes through the installed services, so it has to come before they are removed and
    // before the local objects are destroyed.
    client->Exit();
    Client::SetSystems(nullptr);
}

TEST(ClientMainLoop, StartingFramesRunOnlyTheStartupAndLoads) {
    ClientFixture f;
    Client* client = f.Make();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    ASSERT_TRUE(client->CreateStage2());
    // A timer registered while starting fires only once running frames check the axis
    // (its empty function makes each firing an error line).
    ASSERT_TRUE(client->RegisterPyTimer("early", 10, "Mod", "", 0, -1, false));
    const char* firing = "Client::OnTimer Error! PyModuleName or PyFuncName Is Empty";
    f.systems.log.clear();
    // Gives the timer time to fall due, so that the missing error line proves the starting frames
    // leave the axis alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    client->MainLoop();
    client->MainLoop();
    // Two starting frames give the same pair of steps twice; the network, camera and drawing steps
    // of a running frame are absent.
    EXPECT_EQ(f.systems.log,
              (std::vector<std::string>{"startup update", "check_create", "startup update", "check_create"}));
    EXPECT_EQ(f.systems.hook, &__mainloop);
    EXPECT_FALSE(f.TraceHas(TL_ERROR, firing));
    client->UpdateAndInitFinish();
    client->MainLoop();
    // Lets the timer fall due again between two running frames, so the check does not depend on
    // the first of them firing it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client->MainLoop();
    EXPECT_TRUE(f.TraceHas(TL_ERROR, firing));
}

// The start-up screen is left before anything else goes: its update thread may still use
// the heap and the resources.
TEST(ClientExit, ReleasesInOrderAndTellsTheScriptsOnlyWhenRunning) {
    // The release order depends on the stage: a starting client leaves the start-up screen first,
    // a running one releases the world after the heap and the resources.
    struct Case {
        bool running;
        const char* stageStep;  // what the stage's release step is
        std::vector<std::string> scriptCalls;
        std::vector<std::string> releases;
    };
    const Case cases[] = {
        {false, "leave startup", {}, {"leave startup", "release heap", "release resource mgr"}},
        {true, "release world", {"('OnGameExit',)"}, {"release heap", "release resource mgr", "release world"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stageStep);
        ScriptTestHost host;
        host.RecordKeys({"OnGameExit"});
        ASSERT_TRUE(host.Start());
        ClientFixture f;
        f.systems.script = &host.Host();
        Client* client = f.Make();
        ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
        ASSERT_TRUE(client->CreateStage2());
        if (c.running) client->UpdateAndInitFinish();
        f.systems.log.clear();
        // Fetched before the exit because the lines are read after the client is gone. Clearing it
        // drops the creation lines, so the exact list below holds the exit's own.
        RecordingTrace* trace = f.Trace();
        trace->Clear();
        client->Exit();
        EXPECT_FALSE(Client::HasInstance());
        EXPECT_EQ(gp, nullptr);
        EXPECT_EQ(g_pGlobal, nullptr);
        // The stage's own releases are followed by a common tail. The running case therefore
        // expects release heap, release resource mgr, release world, hub release, close wnd sys,
        // end process 0.
        std::vector<std::string> log = c.releases;
        log.insert(log.end(), {"hub release", "close wnd sys", "end process 0"});
        EXPECT_EQ(f.systems.log, log);
        EXPECT_EQ(trace->Texts(),
                  (std::vector<std::string>{"recv exit signal...", "begin close ...", "close bcs ok"}));
        EXPECT_EQ(host.Calls(), c.scriptCalls);
    }
}

TEST(ClientExit, StageTwoFailureOnAnotherThreadExitsOnTheMainThread) {
    ClientFixture f;
    Client* client = f.Make();
    ASSERT_TRUE(client->CreateStage1("1.0.0.0"));
    f.systems.fail = Fail::Font;
    std::thread update([client] { client->RunStage2(); });
    // Joining first makes sure the failure has happened, so a surviving instance shows that the
    // exit was put off.
    update.join();
    EXPECT_TRUE(Client::HasInstance()) << "never released on the update thread";
    // Still -1, as the process end has not been asked for yet; the status turns to 1 after the
    // next main-thread frame.
    EXPECT_EQ(f.systems.exitStatus, -1);
    // The frame on the main thread picks up the pending exit and carries it out.
    client->MainLoop();
    EXPECT_FALSE(Client::HasInstance());
    // A failed stage ends with status 1, unlike an ordinary exit, which logs "end process 0".
    EXPECT_EQ(f.systems.exitStatus, 1);
    EXPECT_NE(f.systems.exitReason.find("stage 2"), std::string::npos);
}

TEST(ClientScene, FailedLoadTracesABoundedLineAndExitsWithAnError) {
    ClientFixture f;
    Client* client = f.Running();
    ASSERT_NE(client, nullptr);
    f.systems.mapLoads = false;
    RecordingTrace* trace = f.Trace();
    // Far longer than the traced line may be, so the cut falls inside the name.
    const std::string longName(300, 'm');
    client->ChangeScene(longName, XPoint(7, 9), "env", 0, false);
    EXPECT_EQ(f.systems.exitStatus, 1);
    std::string line;
    // Keeps the last matching error line. The "mapFile = " label comes before the long name, so it
    // survives the cut.
    for (const auto& l : trace->Lines())
        if (l.first == TL_ERROR && l.second.find("mapFile = ") != std::string::npos) line = l.second;
    ASSERT_FALSE(line.empty());
    // The limit counts bytes, not characters: the prefix has multi-byte characters and takes 22 of
    // the 99 bytes, 3 for "Map" and 19 for what follows.
    EXPECT_EQ(line.size(), 99u);
    EXPECT_EQ(line.compare(0, 3, "Map"), 0);
    EXPECT_EQ(line.substr(3, 19), "\xE2\x80\x98\xC3\xBF\xC2\xBB\xC3\x8E\xC2\xA0\xC3\x9F\xE2\x88\x9E\xEF\xBD\xBF");
}

TEST(ClientScene, ShortNameLineNamesTheTile) {
    ClientFixture f;
    Client* client = f.Running();
    ASSERT_NE(client, nullptr);
    f.systems.mapLoads = false;
    RecordingTrace* trace = f.Trace();
    // A short name leaves room for the rest of the line, so the coordinates passed as XPoint(7, 9)
    // must appear after it.
    client->ChangeScene("a.map", XPoint(7, 9), "env", 0, false);
    EXPECT_TRUE(trace->Has(TL_ERROR, "mapFile = a.map, x = 7, y = 9"));
}

TEST(ClientNetHost, DownloadersReachTheShellThroughTheServiceInterface) {
    {
        // The inner scope destroys the fixture, and the client with it, before the second half of
        // the test.
        ClientFixture f;
        Client* client = f.Running();
        ASSERT_NE(client, nullptr);
        INetClientHost* host = GetNetClientHost();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->GetTimeAxis(), client->GetTimeAxis());
        EXPECT_NE(host->GetTimeAxis(), nullptr);
        EXPECT_TRUE(host->HasScript());
        EXPECT_EQ(host->GetNetStatus(), 0);
    }
    // The host is still available without a client; it answers with a null time axis and no script
    // instead of failing.
    INetClientHost* host = GetNetClientHost();
    EXPECT_EQ(host->GetTimeAxis(), nullptr) << "no client, no services";
    EXPECT_FALSE(host->HasScript());
}

namespace {
// Set around the exit under test; while it is null, exit_again does nothing.
Client* g_exitingClient = nullptr;
// Calls Exit from inside the script callback that the first Exit is running, which is the re-entry
// being tested.
PyObject* ExitAgain(PyObject*, PyObject*) {
    if (g_exitingClient) g_exitingClient->Exit();
    Py_RETURN_NONE;
}
// Has static lifetime because the Python function object keeps a pointer to this definition
// instead of copying it.
PyMethodDef g_exitAgain = {"exit_again", ExitAgain, METH_NOARGS, nullptr};
}  // namespace

// "OnGameExit" asking for the exit again: the exit under way goes on once, nothing nests.
TEST(ClientExit, AnExitAskedForDuringTheExitDoesNothing) {
    ScriptTestHost host;
    // The script does not import exit_again; the name is found because the test places it in the
    // builtins.
    host.AddScript("Bye.py",
                   "import Recorder\n"
                   "def on_exit():\n"
                   "    Recorder.calls.append(('exit',))\n"
                   "    exit_again()\n");
    host.AddFunction("OnGameExit", "Bye.py", "on_exit");
    ASSERT_TRUE(host.Start());
    {
        // Python API calls need the interpreter lock. The scope gives it back before the client is
        // created.
        ScriptGil gil;
        PyObject* fn = PyCFunction_New(&g_exitAgain, nullptr);
        PyObject* builtins = PyEval_GetBuiltins();  // borrowed
        ASSERT_EQ(PyDict_SetItemString(builtins, "exit_again", fn), 0);
        // The dictionary took its own reference, so the one from PyCFunction_New has to be dropped
        // here.
        Py_DECREF(fn);
    }
    ClientFixture f;
    f.systems.script = &host.Host();
    Client* client = f.Running();
    ASSERT_NE(client, nullptr);
    g_exitingClient = client;
    f.systems.log.clear();
    // Called outside a frame, so the exit is carried out before this returns, with the script's
    // nested request made on the way.
    client->Exit();
    g_exitingClient = nullptr;
    EXPECT_FALSE(Client::HasInstance());
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('exit',)"}));
    // A nested exit that ran through would log the end of the process a second time.
    EXPECT_EQ(std::count(f.systems.log.begin(), f.systems.log.end(), "end process 0"), 1);
    ScriptGil gil;
    // The builtins outlast this test, so the added name is removed again, under the lock.
    PyDict_DelItemString(PyEval_GetBuiltins(), "exit_again");
}

namespace {

// Quit.py: a script that asks for the exit and goes on; every call is recorded.
const char* kQuit =
    "import Recorder, _IPY_GAMEWORLD as W\n"
    "w = W.new_IPY_GAMEWORLD()\n"
    "def quit(*args):\n"
    "    Recorder.calls.append(('quit',) + args)\n"
    "    W.IPY_GAMEWORLD_ExitGame(w)\n"
    "    Recorder.calls.append(('after exit',))\n"
    "def per_frame():\n"
    "    Recorder.calls.append(('per frame',))\n"
    "def bye():\n"
    "    Recorder.calls.append(('bye',))\n";

}  // namespace

// A script's exit inside a frame is taken at once and carried out when the frame returns:
// the script goes on, the frame's later steps do nothing, and the release comes last.
TEST(ClientExit, AnExitAskedForInAFrameRunsWhenTheFrameReturns) {
    ScriptTestHost host;
    host.AddScript("Quit.py", kQuit);
    // Binds the callback to the quitting function, so that an SDK message makes the script ask for
    // the exit.
    host.AddFunction("NotifySDKMessage", "Quit.py", "quit");
    host.AddFunction("PerFrameCallPy", "Quit.py", "per_frame");
    host.AddFunction("OnGameExit", "Quit.py", "bye");
    ASSERT_TRUE(host.Start());
    ClientFixture f;
    f.systems.script = &host.Host();
    Client* client = f.Running();
    ASSERT_NE(client, nullptr);
    client->SetPerFrameCallPY(true);
    // Raised on another thread, the call waits in the queue and so runs inside the next MainLoop,
    // which is what puts the exit request in the middle of a frame.
    std::thread([] { ScriptCallbacks::NotifySDKMessage("sdk", "", ""); }).join();
    f.systems.log.clear();
    client->MainLoop();
    EXPECT_FALSE(Client::HasInstance());
    // "after exit" shows that the script carried on past its request, and "bye" after it that
    // OnGameExit waited for the script to return. There is no "per frame" entry although that call
    // was enabled.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('quit', 'sdk', '', '')", "('after exit',)", "('bye',)"}));
    // Of the frame's own steps only "check_delete" is logged, since it precedes the queued call.
    // The http, camera and drawing steps are missing, and the releases follow directly.
    EXPECT_EQ(f.systems.log, (std::vector<std::string>{"check_delete", "release heap", "release resource mgr",
                                                        "release world", "hub release", "close wnd sys",
                                                        "end process 0"}))
        << "no step after the exit's; the release once the frame has returned";
    // The director's next frame builds no new client.
    ASSERT_NE(f.systems.hook, nullptr);
    // The hook outlives the client, so it may be called once more and must not bring the singleton
    // back.
    f.systems.hook();
    EXPECT_FALSE(Client::HasInstance());
}
