/*
 * Binds the client's start-up, frame and release steps to the singletons and factories that do the
 * work. The class keeps no data: state lives in those managers, or in the world, camera, trail
 * list and display manager that the caller passes in. Creation steps report success as a pointer
 * or a bool, which lets the caller stop at the first failure. The release steps are separate calls
 * that enforce no order among themselves, so the order is the caller's responsibility.
 */
#include "ClientSystems.h"

#include <cstdio>
#include <cstdlib>

#include "BasicService.h"
#include "ClientWorld.h"
#include "ControllerMode3.h"
#include "Creature/ICreatureView.h"
#include "Engine/BladeTrail.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "ScreenEffect/ScreenEffect.h"
#include "Sound/ISoundEngine.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "Engine/Director.h"
#include "IRenderSystem.h"
#include "IScript.h"
#include "ScriptModuleList.h"
#include "XProfilerMgr.h"
#include "font/XFontMgr.h"
#include "memory/HeapMgr.h"
#include "network/HttpRequestThread.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

IBasicService* IClientSystems::CreateHub() { return CreateBasicService(10, false, false); }
bool IClientSystems::CreateFontMgr() { return XFontMgr::GetInstance()->Create(); }
bool IClientSystems::CreateResourceMgr() { return ResourceMgr::GetInstance()->Create(); }
bool IClientSystems::CreateHttpRequestThread() { return HttpRequestThread::GetInstance()->Create(); }
IRenderSystem* IClientSystems::CreateRenderSystem(const RSCreateContext& ctx) { return XCreateRenderSystem(ctx); }

void IClientSystems::InstallMainLoopHook(void (*hook)()) { engine::Director::getInstance()->setMainLoopHook(hook); }

boost::shared_ptr<ITTFont> IClientSystems::GetFont(const char* name) { return XFontMgr::GetInstance()->GetFont(name); }

IScript* IClientSystems::CreateScript(const std::string& scriptDir) {
    // Registration stays ahead of creation: Python accepts additions to its table of built-in
    // modules only before the interpreter starts.
    IPY_RegisterModules();
    return CreateScriptModule(scriptDir);
}

bool IClientSystems::CreateWndSys(IWndSystemServiceProvider* provider) {
    // The pointer serves only as the success test. Later calls reach the window system through
    // WndSystem::GetInstance().
    return WndSystem::CreateWndSys(provider) != nullptr;
}
void IClientSystems::CloseWndSys() { WndSystem::CloseWndSys(); }
void IClientSystems::RenderUI(ICanvas* canvas) { WndSystem::GetInstance()->RenderUI(canvas); }

void IClientSystems::ClearMouseMoveWndMap() {
    // The game desktop can be absent, in which case this and the next two calls do nothing.
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop()) desktop->ClearMouseMoveWndMap();
}
void IClientSystems::ClearCaptureWindow() {
    // Setting null ends a capture without naming a new window.
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop()) desktop->SetCaptureWindow(nullptr);
}
void IClientSystems::OnClientRectChanged(const XRect& rect) {
    if (XDesktop* desktop = WndSystem::GetInstance()->GetGameDesktop()) desktop->OnClientRectChanged(rect);
}

bool IClientSystems::CreateDisplayMgr(IDisplayMgr** out) {
    *out = nullptr;
    // The leading colons select the free function; without them the name would find this method
    // itself. Success needs both a non-zero result and a pointer, so a null manager counts as
    // failure.
    return ::CreateDisplayMgr(3, out) != 0 && *out != nullptr;
}
// The manager must not be null here, nor in GetMapView and GetSoundEngine. OnDisplaySizeChanged
// and DrawFullScreen accept null and do nothing.
void IClientSystems::ReleaseDisplayMgr(IDisplayMgr* mgr) { mgr->Release(); }
void IClientSystems::OnDisplaySizeChanged(IDisplayMgr* mgr, long width, long height) {
    if (mgr) mgr->OnDisplaySizeChanged(width, height, nullptr);
}
IMapView* IClientSystems::GetMapView(IDisplayMgr* mgr) { return mgr->GetMapView(); }
ISoundEngine* IClientSystems::GetSoundEngine(IDisplayMgr* mgr) { return mgr->GetSoundEngine(); }
void IClientSystems::UpdateSound(ISoundEngine* sound, const boost::shared_ptr<ICreatureView>& hero) {
    if (hero)
        sound->Update(hero->GetTile(), hero->GetDirection());
    else
        sound->Update(XPoint(0, 0), 0);
}

void IClientSystems::SetAnimating(bool on) {
    if (on)
        engine::Director::getInstance()->startAnimation();
    else
        engine::Director::getInstance()->stopAnimation();
}

std::unique_ptr<ControllerMode3> IClientSystems::CreateController() {
    return std::unique_ptr<ControllerMode3>(new ControllerMode3());
}
void IClientSystems::UpdateCamera(CameraControl& camera) { camera.UpdateCamera(); }
void IClientSystems::DrawTrails(BladeList& trails, float dt) {
    for (EngineObjectPtr<engine::BladeTrail>& t : trails) {
        t->update(dt);
        t->visit();
    }
}
void IClientSystems::PruneTrails(BladeList& trails) {
    // The survivors are gathered in a new list in their old order, then swapped in. The former
    // list dies at the end of the method and drops its references to the emptied trails. With A,
    // an empty B and C, the result is A, C. Client::OnTimer calls this for timer id 99.
    BladeList kept;
    for (EngineObjectPtr<engine::BladeTrail>& t : trails)
        if (!t->isEmpty()) kept.push_back(t);
    trails.swap(kept);
}
EngineObjectPtr<engine::Texture> IClientSystems::GetTexture(const std::string& path) {
    return ResourceMgr::GetInstance()->GetTexture(path);
}
void IClientSystems::UnloadMap(ClientWorld& world) { world.UnloadMap(); }
void IClientSystems::SetEnviID(ClientWorld& world, const std::string& id) { world.SetEnviID(id); }
bool IClientSystems::LoadMap(ClientWorld& world, const std::string& mapFile, const XPoint& position,
                             const std::string& enviId, long value, bool flag) {
    return world.LoadMap(mapFile, position, enviId, value, flag);
}
void IClientSystems::ReleaseWorld(ClientWorld& world) { world.Release(); }
void IClientSystems::DrawMapView(IMapView* view, ICanvas* canvas, ITTFont* font) { view->OnDraw(canvas, font); }
void IClientSystems::DrawFullScreen(IDisplayMgr* mgr, ICanvas* canvas) {
    if (IScreenEffectMgr* effects = mgr ? mgr->GetScreenEffectMgr() : nullptr) effects->OnDraw(canvas, true);
}

void IClientSystems::ClearFontTextureCache() { XFontMgr::GetInstance()->ClearFontTextureCache(); }
void IClientSystems::CheckDelete() { HeapMgr::GetInstance()->CheckDelete(); }
std::string IClientSystems::TakeHttpResponse() { return HttpRequestThread::GetInstance()->GetHttpResponse(); }
void IClientSystems::CheckCreate() { ResourceLoadThread::GetInstance()->CheckCreate(); }
void IClientSystems::LogProfiler() { XProfilerMgr::GetInstance().Log(); }
void IClientSystems::ReleaseHeap() { HeapMgr::GetInstance()->Release(); }
void IClientSystems::ReleaseResourceMgr() { ResourceMgr::GetInstance()->Release(); }

void IClientSystems::EndProcess(int status, const std::string& reason) {
    // Status 0 prints nothing, even if a reason was given. An empty reason is replaced by a
    // general text.
    if (status != 0) std::fprintf(stderr, "brisk: %s\n", reason.empty() ? "the client failed" : reason.c_str());
    std::fflush(nullptr);
    // Does not return. Exit handlers and destructors of static objects run, but those of locals
    // still on the stack do not, so anything they guard must be released before this call.
    std::exit(status);
}
