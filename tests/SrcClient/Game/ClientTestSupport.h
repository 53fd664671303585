/*
 * Lets a test run the client's start-up, frames and shutdown while it decides what each outside
 * service answers. TestSystems hands out the hub, render system, fonts and script host, and writes
 * the steps whose order matters to one log that the hub shares. A test names a failing service in
 * a single fail field, which TestSystems reads directly and the hub reads through a pointer.
 * Several steps log first and then call the IClientSystems base, so the real work still happens.
 * ClientFixture installs the systems before the client can be built and exits the client before
 * they go away.
 */
#pragma once
// A client built over recording stand-ins: a hub whose services can fail one at a time,
// a render system without GL, and a systems seam that logs every call in order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Client.h"
#include "ClientSystems.h"
#include "FileSystem/IoServer.h"
#include "IBasicService.h"
#include "IRenderSystem.h"
#include "IScript.h"
#include "ScriptModuleList.h"
#include "ITTFont.h"
#include "TimeAxis.h"
#include "XProfilerMgr.h"
#include "script/IScriptUpdateManager.h"
#include "support/RecordingTrace.h"

// The script modules join the interpreter before any test starts it.
inline const bool kScriptModulesRegistered = (IPY_RegisterModules(), true);

// A script host that runs nothing, for tests that need stage 2 without Python.
class NullScript : public IScript {
public:
    // Starting reports success, so a caller that checks it goes on, while running code reports
    // false and each call gives back an empty PyObjectPtr.
    bool Create(const std::string&) override { return true; }
    void Release() override {}
    bool RunString(const std::string&) override { return false; }
    PyObjectPtr RunFuncByName(const std::string&, PyObjectPtr) override { return {}; }
    PyObjectPtr RunFunction(const std::string&, const std::string&, PyObjectPtr) override { return {}; }
    PyObjectPtr CreateClassObject(const std::string&) override { return {}; }
    void DestoryClass(PyObjectPtr) override {}
    PyObjectPtr RunClassFunction(PyObjectPtr, const std::string&, PyObjectPtr) override { return {}; }
    std::string GetClassNameFromInstance(PyObjectPtr) override { return {}; }
    PyObjectPtr GetPythonObjectPtr(PyObject*, bool) override { return {}; }
};

// Creating it and changing the display size succeed, but the canvases are null, so code under test
// must not draw through one. Only the event handler and the animation interval are remembered, for
// a test to read back.
class FakeRender : public IRenderSystem {
public:
    bool Create(const RSCreateContext&) override { return true; }
    void Release() override {}
    void BeginDraw() override {}
    void EndDraw() override {}
    boost::shared_ptr<ICanvas> CreateICanvas(long, long) override { return {}; }
    boost::shared_ptr<ICanvas> CreateTerrainBufferCanvas(long, long) override { return {}; }
    ICanvas* GetCanvas() override { return nullptr; }
    ICanvas* GetTerrainBufferCanvas() override { return nullptr; }
    void SetSystemEventHandler(ISystemEventeHandler* h) override { handler = h; }
    XRect AdjustScreenRectByScaleFactor(const XRect& r) override { return r; }
    // The screen parameters say 1280 by 720, while the display size and the visible size say 960
    // by 640. A test can therefore tell which of the two sources a computed value came from.
    stScreeenContext GetScreenParams() override {
        stScreeenContext c;
        c.density = 1;
        c.width = 1280;
        c.height = 720;
        return c;
    }
    XSize GetDisplaySize() const override { return XSize(960, 640); }
    bool ChangeDisplaySize(const XSize&, bool) override { return true; }
    std::string GetDeviceTextureCompressionType() override { return "etc1tc"; }
    XSize GetScreenVisibleSize() override { return XSize(960, 640); }
    XPoint GetScreenVisibleOrigin() override { return XPoint(0, 0); }
    float GetScal() override { return 1; }
    void SetAnimationInterval(double s) override { interval = s; }
    void SetShowFps(bool) override {}

    ISystemEventeHandler* handler = nullptr;
    double interval = 0;
};

// Measures without looking at the text, so layouts come out the same on every machine.
class FakeFont final : public ITTFont {
public:
    long GetHeight() override { return 16; }
    bool IsBold() override { return false; }
    bool IsItalic() override { return false; }
    bool IsUnderline() override { return false; }
    enFontType GetFontType() override { return FONT_TYPE_SYSTEM; }
    long GetLength(const char*) override { return 0; }
    // The width depends on the count alone: n = 5 gives 40, whatever the characters are.
    long GetTextWidth(const char*, long n) override { return n * 8; }
    int DrawString(int, int, const char*, WPixel, const XRect*, int) override { return 0; }
    int DrawString(int, int, const char*, WPixel, WPixel, const XRect*, int) override { return 0; }
};

// The hub's trace; final, so owning it by pointer deletes the right object.
class HubTrace final : public RecordingTrace {};

// Which service of the start-up fails.
enum class Fail { None, IoServer, FontMgr, Trace, TimeAxis, ResourceMgr, HttpThread, Render, EffectCanvas,
                  ScriptMgr, WndSys, Font, Script, DisplayMgr };

// Owns the time axis and the trace; the I/O server and the script manager are process-wide objects
// that it only passes on. The fail and log pointers are borrowed and must outlive the hub. The
// fail value is read anew at each call, so a test may change it between calls.
class FakeHub : public IBasicService {
public:
    FakeHub(Fail* fail, std::vector<std::string>* log) : m_fail(fail), m_log(log) {}
    // The axis is a member and dies with the hub, so a global still pointing at it would dangle.
    // The comparison leaves the global alone when it already points at another axis.
    ~FakeHub() {
        if (g_pTimeAxis == &axis) g_pTimeAxis = nullptr;
    }
    bool Create(int, bool, bool) override { return true; }
    // Only the global pointer is cleared here, and only if it points at this hub's trace. The
    // trace object stays until the hub dies or CreateTrace replaces it, so a test can still read
    // its lines after the release.
    void Release() override {
        m_log->push_back("hub release");
        if (g_pTrace == trace.get()) g_pTrace = nullptr;
    }
    // The singleton is handed out only if its own Create succeeds, so null can mean either a
    // requested failure or a real one.
    IIoServer* CreateIOServer() override {
        if (*m_fail == Fail::IoServer) return nullptr;
        return IoServer::GetInstance()->Create() ? IoServer::GetInstance() : nullptr;
    }
    // Once axis.Create has succeeded, a later call skips it: the new slots, tick and flag have no
    // effect, and the caller gets the same axis again.
    ITimeAxis* CreateTimeAxis(unsigned long slots, unsigned long tick, bool flag) override {
        if (*m_fail == Fail::TimeAxis) return nullptr;
        if (!m_axisMade) m_axisMade = axis.Create(slots, tick, flag);
        g_pTimeAxis = &axis;
        return &axis;
    }
    IEventServer* CreateEventServer(IScriptUpdateManager*, const char*) override { return nullptr; }
    // A second call destroys the earlier trace, so pointers handed out before it become invalid.
    // The global g_pTrace is not set here.
    ITrace* CreateTrace(const char*) override {
        if (*m_fail == Fail::Trace) return nullptr;
        trace.reset(new HubTrace());
        return trace.get();
    }
    IScriptUpdateManager* CreateScriptManager() override {
        return *m_fail == Fail::ScriptMgr ? nullptr : ::GetScriptManager();
    }
    ITimeAxis* GetTimeAxis() override { return m_axisMade ? &axis : nullptr; }
    IEventServer* GetEventServer() override { return nullptr; }
    ITrace* GetTrace() override { return trace.get(); }
    IIoServer* GetIOServer() override { return IoServer::GetInstance(); }
    // The leading :: matters: a bare GetScriptManager() would find this member and recurse without
    // end.
    IScriptUpdateManager* GetScriptManager() override { return ::GetScriptManager(); }
    HeapMgr* GetMemoryManager() override { return nullptr; }
    IKeywordFilter* CreateKeywordFilter(const std::string&, const std::string&, IScriptUpdateManager*) override {
        return nullptr;
    }
    IKeywordFilter* GetKeywordFilter() override { return nullptr; }
    ICryptService* GetCryptService() override { return nullptr; }
    void Dump() override {}

    TimeAxis axis;
    std::unique_ptr<HubTrace> trace;

private:
    Fail* m_fail;
    std::vector<std::string>* m_log;
    bool m_axisMade = false;
};

// Hands out members by address, among them the hub, the render system and the null script, so the
// client may release them but must not delete them. Overrides with empty bodies leave no log
// entry.
class TestSystems : public IClientSystems {
public:
    // The hub keeps both addresses. fail and log are declared above hub, so they are built before
    // it and destroyed after it; moving them below would break the destruction order.
    TestSystems() : hub(&fail, &log) {}

    IBasicService* CreateHub() override { return &hub; }
    bool CreateFontMgr() override { return Step("font mgr", Fail::FontMgr); }
    bool CreateResourceMgr() override { return Step("resource mgr", Fail::ResourceMgr); }
    bool CreateHttpRequestThread() override { return Step("http thread", Fail::HttpThread); }
    // The context is stored before the failure check, so a test can inspect what the client asked
    // for even when the render system is made to fail.
    IRenderSystem* CreateRenderSystem(const RSCreateContext& ctx) override {
        context = ctx;
        return Step("render", Fail::Render) ? &render : nullptr;
    }
    bool CreateEffectCanvasMgr() override { return Step("effect canvas", Fail::EffectCanvas); }
    // With realWndSys false this reports success without building a window system. CloseWndSys
    // tests the same flag, so it must keep its value between the two calls.
    bool CreateWndSys(IWndSystemServiceProvider* provider) override {
        if (!Step("wnd sys", Fail::WndSys)) return false;
        return !realWndSys || IClientSystems::CreateWndSys(provider);
    }
    // The hook is kept but not called; a test runs it through the hook field when it wants a
    // frame.
    void InstallMainLoopHook(void (*h)()) override {
        hook = h;
        log.push_back("hook");
    }
    void EnterStartup() override { log.push_back("enter startup"); }
    // A failing font leaves no log entry, unlike the steps that go through Step. Otherwise each
    // call makes a new FakeFont owned by the returned pointer.
    boost::shared_ptr<ITTFont> GetFont(const char*) override {
        if (fail == Fail::Font) return {};
        return boost::shared_ptr<ITTFont>(new FakeFont());
    }
    // A script host set by the test wins over nullScript. It is borrowed, so it has to stay alive
    // as long as the client uses it.
    IScript* CreateScript(const std::string&) override {
        if (fail == Fail::Script) return nullptr;
        return script ? script : &nullScript;
    }
    // The out pointer is written before the result is known, so it is set on failure too. It is
    // null unless the test has filled displayMgr.
    bool CreateDisplayMgr(IDisplayMgr** out) override {
        *out = displayMgr;
        return Step("display mgr", Fail::DisplayMgr);
    }
    // The test owns the display manager it gives.
    void ReleaseDisplayMgr(IDisplayMgr*) override {}
    std::unique_ptr<ControllerMode3> CreateController() override {
        log.push_back("controller");
        return IClientSystems::CreateController();
    }
    void CheckDelete() override { log.push_back("check_delete"); }
    // Responses come out in the order they were put in, one a call: with "a" and "b" queued, two
    // calls give "a" and "b" and a third gives an empty string. The log entry is made each time,
    // so a poll that finds nothing shows too.
    std::string TakeHttpResponse() override {
        log.push_back("http");
        if (responses.empty()) return std::string();
        std::string r = responses.front();
        responses.erase(responses.begin());
        return r;
    }
    void UpdateCamera(CameraControl& camera) override {
        log.push_back("camera");
        IClientSystems::UpdateCamera(camera);
    }
    void RenderUI(ICanvas*) override { log.push_back("ui_draw"); }
    void DrawFullScreen(IDisplayMgr*, ICanvas*) override { log.push_back("full_screen"); }
    void DrawTrails(BladeList& trails, float dt) override {
        log.push_back("trails");
        if (drawTrails) IClientSystems::DrawTrails(trails, dt);
    }
    // Unlike DrawTrails, this runs the base version regardless of drawTrails, so pruning takes
    // place in tests that draw nothing.
    void PruneTrails(BladeList& trails) override {
        log.push_back("prune trails");
        IClientSystems::PruneTrails(trails);
    }
    // A path the test did not register gives an empty pointer. Using find instead of [] keeps a
    // miss from adding an entry to the map.
    EngineObjectPtr<engine::Texture> GetTexture(const std::string& path) override {
        auto it = textures.find(path);
        return it == textures.end() ? EngineObjectPtr<engine::Texture>() : it->second;
    }
    void SetAnimating(bool on) override { log.push_back(on ? "start animation" : "stop animation"); }
    void CheckCreate() override { log.push_back("check_create"); }
    void ClearMouseMoveWndMap() override {}
    void ClearCaptureWindow() override {}
    void OnClientRectChanged(const XRect&) override {}
    void OnDisplaySizeChanged(IDisplayMgr*, long, long) override {}
    void UpdateStartup() override { log.push_back("startup update"); }
    void LogProfiler() override {}
    void ClearFontTextureCache() override {}
    // With mapLoads false the base is not called, so the load fails without touching the world.
    // The attempt is logged in both cases.
    bool LoadMap(ClientWorld& world, const std::string& file, const XPoint& pos, const std::string& env, long value,
                 bool flag) override {
        log.push_back("load map " + file);
        return mapLoads && IClientSystems::LoadMap(world, file, pos, env, value, flag);
    }
    void ReleaseHeap() override { log.push_back("release heap"); }
    void ReleaseResourceMgr() override { log.push_back("release resource mgr"); }
    void LeaveStartup() override { log.push_back("leave startup"); }
    // The entry is written before the real release, so whatever that release logs comes after it.
    void ReleaseWorld(ClientWorld& world) override {
        log.push_back("release world");
        IClientSystems::ReleaseWorld(world);
    }
    void CloseWndSys() override {
        log.push_back("close wnd sys");
        if (realWndSys) IClientSystems::CloseWndSys();
    }
    // Records the request and returns. Code after the call therefore keeps running, and the test
    // process survives to check the status and the reason.
    void EndProcess(int status, const std::string& why) override {
        exitStatus = status;
        exitReason = why;
        log.push_back("end process " + std::to_string(status));
    }

    // Logs before it decides, so a failed step still appears in the log. With fail set to
    // Fail::FontMgr, "font mgr" is logged and gives false, while the other steps give true;
    // Fail::None matches no step.
    bool Step(const std::string& name, Fail which) {
        log.push_back(name);
        return fail != which;
    }

    Fail fail = Fail::None;
    std::vector<std::string> log;
    FakeHub hub;
    FakeRender render;
    RSCreateContext context;
    IScript* script = nullptr;
    NullScript nullScript;
    void (*hook)() = nullptr;
    std::vector<std::string> responses;
    bool mapLoads = true;
    bool drawTrails = false;
    bool realWndSys = false;  // the window system itself, with its desktop  // trails draw only where a GL context stands
    IDisplayMgr* displayMgr = nullptr;
    std::map<std::string, EngineObjectPtr<engine::Texture>> textures;
    // Stays -1 until EndProcess runs, which sets an exit with status 0 apart from no exit at all.
    int exitStatus = -1;
    std::string exitReason;
};

// Owns a client over TestSystems; a client still alive at the end is exited.
class ClientFixture {
public:
    ClientFixture() { Client::SetSystems(&systems); }
    // The client has to exit while the systems are still installed, because its release steps go
    // through them. HasInstance is asked first so that a test which made no client does not get
    // one here.
    ~ClientFixture() {
        if (Client::HasInstance()) Client::GetInstance()->Exit();
        Client::SetSystems(nullptr);
    }
    // Gives the client with no stage run, for tests that walk through the stages themselves or
    // make one fail.
    Client* Make() { return Client::GetInstance(); }
    // A client through stage 1, stage 2 and the start-up's end.
    Client* Running() {
        Client* c = Make();
        // A failed stage gives null and the later steps are skipped. The half-started client
        // remains, and the fixture's destructor exits it.
        if (!c->CreateStage1("1.0.0.0")) return nullptr;
        if (!c->CreateStage2()) return nullptr;
        c->UpdateAndInitFinish();
        return c;
    }
    // Null until the hub has made a trace, so also after a start-up that was told to fail there.
    // It must not be kept past the fixture.
    RecordingTrace* Trace() { return systems.hub.trace.get(); }
    // A missing trace counts as a line not found, so the check fails instead of crashing.
    bool TraceHas(int level, const std::string& part) { return Trace() && Trace()->Has(level, part); }

    TestSystems systems;
};
