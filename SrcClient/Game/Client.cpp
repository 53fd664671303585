/*
 * Carries the game client from launch to process end around one heap-allocated Client. Stage 1
 * builds the low-level services through IClientSystems and enters the start-up screen; stage 2
 * adds fonts, scripts, the display manager and the controller. UpdateAndInitFinish then switches
 * the main loop from start-up updates to game frames, which run from deletions, network and queued
 * calls through timers and scripts to drawing. The instance pointer is shared between threads
 * under g_instanceMutex. An exit asked for inside a main-thread call into the client waits until
 * the outermost such call returns; then the client is released and the process ended.
 */
#include "Client.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "Android/AndroidLog.h"
#include "ClientNetHost.h"
#include "IBasicService.h"
#include "MainLoopQueue.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "PerfTimer.h"
#include "ScriptCallbacks.h"
#include "ScriptThread.h"
#include "TTick.h"
#include "XProfilerMgr.h"

namespace {

// The engine's log tag.
const char kEngineLogTag[] = "engine";

IClientSystems* g_systems = nullptr;
Client* g_instance = nullptr;
// Guards g_instance. It is not recursive, so nothing called while it is held may come back to
// GetInstance or HasInstance on the same thread.
std::mutex g_instanceMutex;

// Read once by each new Client, which keeps the pointer for its whole life. The real services are
// a function static, so that pointer stays valid after the client is deleted.
IClientSystems* Systems() {
    static IClientSystems real;
    return g_systems ? g_systems : &real;
}

// Text is dropped while g_pTrace is null.
void Trace(const std::string& text) {
    if (g_pTrace) g_pTrace->TraceLn(XStringData(text));
}
void TraceError(const std::string& text) {
    if (g_pTrace) g_pTrace->TraceErrorLn(XStringData(text));
}

}  // namespace

// --- holders

bool BasicServiceHelper::Create(IClientSystems* systems) {
    // A second call keeps the hub already made and still answers true.
    if (m_hub) return true;
    m_hub = systems->CreateHub();
    return m_hub != nullptr;
}

// Clearing the pointer lets the destructor call Close again after an explicit Close without a
// second Release.
void BasicServiceHelper::Close() {
    if (!m_hub) return;
    m_hub->Release();
    m_hub = nullptr;
}

bool ScriptHelper::Create(IClientSystems* systems, const std::string& scriptDir) {
    if (m_script) return true;
    m_script = systems->CreateScript(scriptDir);
    return m_script != nullptr;
}

void ScriptHelper::Close() {
    if (!m_script) return;
    m_script->Release();
    m_script = nullptr;
}

bool DisplayMgrHelper::Create(IClientSystems* systems) {
    // Kept because the manager is given back through the same services that made it.
    m_systems = systems;
    return systems->CreateDisplayMgr(&m_mgr);
}

void DisplayMgrHelper::Close() {
    if (!m_mgr) return;
    m_systems->ReleaseDisplayMgr(m_mgr);
    m_mgr = nullptr;
}

// --- the one client

Client* Client::GetInstance() {
    // The constructor runs under this lock, so two threads asking at once get the same client and
    // neither sees it half built.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new Client();
    return g_instance;
}

bool Client::HasInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance != nullptr;
}

bool Client::DeliverSDKMessage(const char* a, const char* b, const char* c) {
    if (IsScriptThread()) {
        // The scripts hear it at once: no lock may be held around them.
        Client* client = nullptr;
        {
            // Only the pointer is read under the lock. A script that reacts to the message may
            // call GetInstance or bring about a release, and both take this mutex.
            std::lock_guard<std::mutex> lock(g_instanceMutex);
            client = g_instance;
        }
        if (!client) return false;
        client->NotifySDKMessage(a, b, c);
        return true;
    }
    // Another thread only queues the call; the release waits for that.
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) return false;
    g_instance->NotifySDKMessage(a, b, c);
    return true;
}

void Client::SetSystems(IClientSystems* systems) { g_systems = systems; }

Client* InstanceClient() { return Client::GetInstance(); }

// A frame after the client's release builds no new one.
void __mainloop() {
    if (Client::HasInstance()) Client::GetInstance()->MainLoop();
}

// Starting on m_emptyLink makes IsConnected answer false and gives GetAppNL a link object before
// any connection. gp and g_pGlobal are set here, so code reached from later start-up steps can use
// them without going through GetInstance.
Client::Client() : m_systems(Systems()), m_mainThread(std::this_thread::get_id()), m_curLink(&m_emptyLink) {
    m_hubHolder.Create(m_systems);
    m_hub = m_hubHolder.GetBasicService();
    gp = g_pGlobal = this;
    InstallClientNetHost();
}

Client::~Client() {}

bool Client::OnLaunch() {
    std::ostringstream tid;
    tid << std::this_thread::get_id();
    AndroidLogPrint(ALOG_DEBUG, kEngineLogTag, "game init begin... tid %s", tid.str().c_str());
    if (!CreateStage1("1.0.0.0")) {
        AndroidLogWrite(ALOG_DEBUG, kEngineLogTag, "game init error!");
        return false;
    }
    AndroidLogWrite(ALOG_DEBUG, kEngineLogTag, "CreateStage1 OK!");
    return true;
}

// Builds services in dependency order: the IO server and fonts first, the hub's trace and time
// axis next, then rendering, scripts and windows. A failed trace, resource manager, HTTP thread or
// window system is only traced and the start goes on; the other failures end the stage with false,
// and what was already built stays until the client is released.
bool Client::CreateStage1(const char* version) {
    PerfTimer watch;
    m_stage = eGameInit_Starting;
    // Taken again here because the client may have been constructed on another thread. Exit
    // handling compares against this id.
    m_mainThread = std::this_thread::get_id();
    InstallDeviceStorage();
    m_ioServer = m_hub ? m_hub->CreateIOServer() : nullptr;
    if (!m_ioServer) {
        TraceError("InitIoServer Failed!");
        return false;
    }
    if (!m_systems->CreateFontMgr()) {
        TraceError("fail to init fontmgr");
        return false;
    }
    // Only the low 32 bits of the tick count are used as the seed.
    std::srand(static_cast<unsigned>(XGetTickCount().ToInt64() & 0xFFFFFFFF));
    if (version == nullptr) return false;
    m_gameVersion = version;
    if (m_hub->CreateTrace("Log\\trace.log"))
        Trace("trace init ok!");
    else
        TraceError("Create Trace failed!");
    if (!m_hub->CreateTimeAxis(7500, 10, true)) {
        TraceError("Create Axis Failed!");
        return false;
    }
    Trace("timeaxis init ok.");
    if (!m_systems->CreateResourceMgr()) TraceError("ResourseMgr init failed, going on without it");
    Trace("ResourseMgr init ok.");
    if (!m_systems->CreateHttpRequestThread()) TraceError("Create HttpRequestThread Failed!");
    RSCreateContext ctx;
    ctx.basicService = m_hub;
    ctx.showFps = true;
    ctx.editorMode = false;
    m_renderSystem = m_systems->CreateRenderSystem(ctx);
    if (!m_renderSystem) {
        TraceError("fail to create render system");
        return false;
    }
    m_canvas = m_renderSystem->GetCanvas();
    Trace("render init ok.");
    if (!m_systems->CreateEffectCanvasMgr()) {
        TraceError("fail to init EffectCanvasMgr!");
        return false;
    }
    if (!m_hub->CreateScriptManager()) {
        TraceError("Create script Update Failed!");
        return false;
    }
    Trace("script mgr init ok.");
    if (!m_systems->CreateWndSys(this)) TraceError("fail to init wndsys");
    Trace("wnd sys init ok.");
    m_systems->InstallMainLoopHook(&__mainloop);
    m_renderSystem->SetSystemEventHandler(this);
    if (g_pTrace) g_pTrace->TraceLn("create stage1 %d ms", watch.GetMilliseconds());
    watch.Reset();
    // Id 99 lies just below m_nextTimerId, which starts at 100.
    if (g_pTimeAxis) g_pTimeAxis->SetTimer(99, this, 5000, "check blade", false);
    // Until m_stage passes 1, MainLoop only updates this start-up screen; Release leaves it again
    // if the client goes that early.
    m_systems->EnterStartup();
    return true;
}

// Needs the services of stage 1. The scripts come up before the display manager and controller,
// and the log-in callback comes last, when all of them exist.
bool Client::CreateStage2() {
    PerfTimer watch;
    m_defFont = m_systems->GetFont("system");
    m_outlineFont = m_systems->GetFont("system");
    if (!m_defFont) {
        TraceError("ClientGlobal Create, pDefFont is NULL!");
        return false;
    }
    if (!m_outlineFont) {
        TraceError("ClientGlobal Create, pDefFontWithOutline is NULL!");
        return false;
    }
    Trace("font init ok.");
    if (!m_script.Create(m_systems, "Data/Script")) {
        TraceError("Create Script Module Failed!");
        return false;
    }
    if (g_pTrace) g_pTrace->TraceLn("python script module init ok cost %d ms", watch.GetMilliseconds());
    watch.Reset();
    if (!m_displayMgr.Create(m_systems)) {
        TraceError("Create item factory Failed!");
        return false;
    }
    if (g_pTrace) g_pTrace->TraceLn("start  basicsys ok. %d ms", watch.GetMilliseconds());
    watch.Reset();
    m_controller = m_systems->CreateController();
    Trace("controller init ok.");
    ScriptCallbacks::GPLogInActivate();
    return true;
}

// May run on the start-up screen's update thread. The exit deletes the client, so a failure there
// only raises an atomic flag for MainLoop to act on.
bool Client::RunStage2() {
    if (CreateStage2()) return true;
    if (std::this_thread::get_id() == m_mainThread)
        ExitWith(1, "stage 2 of the start-up failed (see the trace)");
    else
        m_stage2Failed = true;  // the main loop exits at its next frame
    return false;
}

void Client::UpdateAndInitFinish() {
    m_systems->ClearFontTextureCache();
    // From here on the scripts run on the main thread; script module functions refuse others.
    SetScriptThread();
    // Set before OnSizeChange, which passes on whether the stage is above 1.
    m_stage = eGameInit_Running;
    if (m_renderSystem) {
        const XSize size = m_renderSystem->GetDisplaySize();
        OnSizeChange(size.width, size.height);
    }
    m_systems->ClearMouseMoveWndMap();
    if (GetScript()) ScriptCallbacks::UpdateFinishInitGame();
    // A rate of 0 or below keeps the engine's 60 frames per second.
    const long fps = GetAnimationInterval();
    if (m_renderSystem) m_renderSystem->SetAnimationInterval(1.0 / (fps > 0 ? fps : 60));
}

// The real size goes only to the render system. If that refuses the change, nothing else is told;
// otherwise the window system and display manager get the fixed design size, not width and height.
void Client::OnSizeChange(int width, int height) {
    if (!m_renderSystem || !m_renderSystem->ChangeDisplaySize(XSize(width, height), m_stage > 1)) return;
    const XSize design = XGetOurDesignSize();
    m_systems->OnClientRectChanged(XRect(0, 0, design.width, design.height));
    m_systems->OnDisplaySizeChanged(m_displayMgr.Get(), design.width, design.height);
    if (g_pTrace) g_pTrace->TraceLn("on size change width: %d, height: %d", design.width, design.height);
}

void Client::OnEnterBackground() {
    // Scripts run inside this hook and may ask for an exit; the scope holds it until the hook is
    // done with the client.
    CallScope call(this);
    m_systems->SetAnimating(false);
    SetActive(false);
}
void Client::OnEnterForeground() {
    CallScope call(this);
    m_systems->SetAnimating(true);
    SetActive(true);
}

void Client::SetActive(bool active) {
    m_active = active;
    if (active) {
        resume();
    } else {
        // The capture is dropped before the scripts hear of the pause.
        m_systems->ClearCaptureWindow();
        pause();
    }
}

void Client::pause() {
    // Scripts are told only once they exist and the game stage is reached, so going to the
    // background during start-up calls none. resume keeps the same rule.
    if (GetScript() && m_stage > 1) ScriptCallbacks::Pause();
}

void Client::resume() {
    if (GetScript() && m_stage > 1) ScriptCallbacks::Resume();
}

void Client::ChangeScene(const std::string& mapFile, const XPoint& tile, const std::string& enviId, long value,
                         bool flag) {
    // The old map goes before the new one is tried, so a failed load leaves no map to return to
    // and ends the game.
    m_systems->UnloadMap(m_world);
    m_systems->SetEnviID(m_world, enviId);
    if (m_systems->LoadMap(m_world, mapFile, tile, enviId, value, flag)) return;
    // "Map" and the original (mis-decoded) words, then the map; cut to the line buffer.
    char line[100];
    std::snprintf(line, sizeof(line),
                  "Map\xE2\x80\x98\xC3\xBF\xC2\xBB\xC3\x8E\xC2\xA0\xC3\x9F\xE2\x88\x9E\xEF\xBD\xBF"
                  "mapFile = %s, x = %d, y = %d",
                  mapFile.c_str(), static_cast<int>(tile.x), static_cast<int>(tile.y));
    TraceError(line);
    // The exit reason carries the whole file name, even where the traced line was cut at 99
    // characters. Outside a counted call this deletes the client, so no member may be used after
    // it.
    ExitWith(1, "the map \"" + mapFile + "\" could not be loaded");
}

// Runs one frame. m_exiting is tested again after steps that can run scripts or handlers, since
// any of them may ask for an exit; the remaining steps are then skipped and CallScope finishes the
// exit on return.
void Client::MainLoop() {
    // Declared first, so it ends last: an exit asked for in this frame runs after every step.
    CallScope call(this);
    if (m_exiting) return;
    // exchange reads and clears the flag in one step, so a failure reported by another thread is
    // acted on once.
    if (m_stage2Failed.exchange(false)) {
        ExitWith(1, "stage 2 of the start-up failed (see the trace)");
        return;
    }
    {
        ScopeProfile mainLoop("main_loop", 0);
        if (m_stage > 1) {
            // After an exit was asked for, the rest of the frame does nothing.
            {
                ScopeProfile p("check_delete", 0);
                m_systems->CheckDelete();
            }
            {
                ScopeProfile p("network", 0);
                // The loop is shared: a closing socket needs its own poll only without a link.
                if (IClientSocketPtr socket = m_socket)
                    socket->Poll();
                else if (IClientSocketPtr closing = m_closingSocket)
                    closing->Poll();
                // Tested in both cases, because polling the live link also advances the closing
                // socket.
                if (m_closingSocket && !m_closingSocket->IsClosePending()) m_closingSocket.reset();
                if (m_exiting) return;
                ProcNetRecvPack();
            }
            if (m_exiting) return;
            // Script calls raised on other threads since the last frame.
            ScriptCallbacks::RunQueued();
            if (m_exiting) return;
            RunMainLoopQueue();
            if (m_exiting) return;
            {
                ScopeProfile p("timeaxis", 0);
                OnCheck();
            }
            if (m_exiting) return;
            if (m_perFrameCall) {
                ScopeProfile p("perFrameCallPy", 0);
                ScriptCallbacks::PerFrameCallPy();
            }
            if (m_exiting) return;
            {
                ScopeProfile p("HttpRequestThread", 0);
                // At most one response is taken per frame, and an empty string calls no script.
                const std::string response = m_systems->TakeHttpResponse();
                if (!response.empty()) ScriptCallbacks::HttpRecv(response.c_str());
            }
            if (m_exiting) return;
            {
                ScopeProfile p("camera", 0);
                m_systems->UpdateCamera(m_camera);
            }
            {
                ScopeProfile p("sound", 0);
                if (ISoundEngine* sound = GetSoundEngine()) m_systems->UpdateSound(sound, m_hero);
            }
            if (IMapView* view = GetMapView()) {
                ScopeProfile p("mapview ondraw", 0);
                m_systems->DrawMapView(view, m_canvas, m_defFont.get());
            }
            {
                ScopeProfile p("ui_draw", 0);
                m_systems->RenderUI(m_canvas);
            }
            {
                ScopeProfile p("full_screen", 0);
                m_systems->DrawFullScreen(m_displayMgr.Get(), m_canvas);
            }
            DrawBlades();
        } else {
            // During start-up no network, timer or drawing step above runs; only the start-up
            // screen advances.
            m_systems->UpdateStartup();
        }
        if (m_exiting) return;
        {
            ScopeProfile p("check_create", 0);
            m_systems->CheckCreate();
        }
        const long long now = XGetTickCount().ToInt64();
        // The first frame only sets the starting point. If it came at tick 1000, the profiler is
        // logged in the first frame at 31001 or later, and the count restarts from there.
        if (m_lastProfilerLog < 0) m_lastProfilerLog = now;
        if (now - m_lastProfilerLog > 30000) {
            m_systems->LogProfiler();
            m_lastProfilerLog = now;
        }
    }
}

void Client::OnCheck() {
    if (ITimeAxis* axis = GetTimeAxis()) axis->OnCheck();
}

void Client::Exit() { ExitWith(0, std::string()); }

void Client::ExitWith(int status, const std::string& reason) {
    if (m_exiting) return;  // an exit asked for again while one runs ("OnGameExit" among them)
    m_exiting = true;
    Trace("recv exit signal...");
    // The depth is kept for the main thread only, so both tests are needed to know that a caller
    // is still inside the client.
    if (std::this_thread::get_id() == m_mainThread && m_callDepth > 0) {
        // Inside a call into the client: carried out when the outermost one returns.
        m_exitPending = true;
        m_exitStatus = status;
        m_exitReason = reason;
        return;
    }
    FinishExit(status, reason);
}

void Client::FinishExit(int status, const std::string& reason) {
    const std::string why = reason;  // the client and its members go before the process ends
    // Runs while the script host still stands. m_exiting is already set, so an Exit called from
    // this callback returns at once.
    if (m_stage > 1 && gp && !gp->IsEditorMode()) ScriptCallbacks::OnGameExit();
    // Release deletes this client, so the services pointer is copied out for the last call.
    IClientSystems* systems = m_systems;
    Release();
    systems->EndProcess(status, why);
}

// m_counted records the decision once, so the destructor takes back exactly what was added, even
// if m_mainThread changes in between.
Client::CallScope::CallScope(Client* client)
    : m_client(client), m_counted(std::this_thread::get_id() == client->m_mainThread) {
    if (m_counted) ++client->m_callDepth;
}

Client::CallScope::~CallScope() {
    // With one counted call inside another, the inner end takes the depth from 2 to 1 and does
    // nothing; the outer end reaches 0 and carries out a waiting exit.
    if (!m_counted || --m_client->m_callDepth > 0 || !m_client->m_exitPending) return;
    // Cleared first, because a scope opened and closed from the OnGameExit callback would
    // otherwise start the exit a second time.
    m_client->m_exitPending = false;
    const int status = m_client->m_exitStatus;
    const std::string reason = m_client->m_exitReason;
    // Deletes the client, so nothing may touch m_client after this.
    m_client->FinishExit(status, reason);
}

// Takes the client apart in dependency order and deletes it; the caller may not use the object
// afterwards.
void Client::Release() {
    Trace("begin close ...");
    // The start-up screen goes first: its update thread may still be in a transfer or in
    // stage 2, which use the heap and the resources released below.
    if (m_stage < 2) m_systems->LeaveStartup();
    m_systems->ReleaseHeap();
    m_systems->ReleaseResourceMgr();
    if (m_socket) m_socket->CloseConnect();
    if (m_stage >= 2) m_systems->ReleaseWorld(m_world);
    // Item views and trails go while the services they were made from still stand.
    for (auto& table : m_items) table.clear();
    m_hero.reset();
    m_blades.clear();
    // Closed by hand, as is the script host below. Members are destroyed in reverse order of
    // declaration, so left to the destructor the hub would go before both of them.
    m_displayMgr.Close();
    // Timer records hold script objects: they go before the script host.
    m_timersById.clear();
    m_timersByName.clear();
    ClearMainLoopQueue();
    // Script calls raised on other threads and not yet run go with the client.
    ScriptCallbacks::ClearQueued();
    m_script.Close();
    // No input reaches the released client.
    if (m_renderSystem) m_renderSystem->SetSystemEventHandler(nullptr);
    Trace("close bcs ok");
    IClientSystems* systems = m_systems;
    {
        // Waits for a DeliverSDKMessage call that holds the lock on another thread; later ones
        // find null and answer false.
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance == this) g_instance = nullptr;
    }
    // Destroys the remaining members, the hub holder among them. Only globals and the local
    // systems pointer are used from here on.
    delete this;
    g_pGlobal = nullptr;
    gp = nullptr;
    systems->CloseWndSys();
}

// --- plain accessors

IScriptUpdateManager* Client::GetScriptManager() { return m_hub ? m_hub->GetScriptManager() : nullptr; }
// Null when the hub could not be made, so callers must test the result. The other hub accessors
// follow the same rule.
ITimeAxis* Client::GetTimeAxis() { return m_hub ? m_hub->GetTimeAxis() : nullptr; }
ITrace* Client::GetTrace() { return m_hub ? m_hub->GetTrace() : nullptr; }
IEventServer* Client::GetEventServer() { return m_hub ? m_hub->GetEventServer() : nullptr; }
// The map view and sound engine are reached through the display manager, so both are null until
// stage 2 has made it and again once Release has closed it.
IMapView* Client::GetMapView() { return m_displayMgr.Get() ? m_systems->GetMapView(m_displayMgr.Get()) : nullptr; }
ISoundEngine* Client::GetSoundEngine() {
    return m_displayMgr.Get() ? m_systems->GetSoundEngine(m_displayMgr.Get()) : nullptr;
}

// Sizes are 0 until stage 1 has made the render system, so check before dividing by them.
int Client::GetDisplayWidth() const { return m_renderSystem ? m_renderSystem->GetDisplaySize().width : 0; }
int Client::GetDisplayHeight() const { return m_renderSystem ? m_renderSystem->GetDisplaySize().height : 0; }
int Client::GetMaxDisplayWidth() { return m_renderSystem ? m_renderSystem->GetScreenParams().width : 0; }
int Client::GetMaxDisplayHeight() { return m_renderSystem ? m_renderSystem->GetScreenParams().height : 0; }
