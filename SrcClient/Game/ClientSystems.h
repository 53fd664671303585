#pragma once
// What the client object starts and drives, behind one seam: the base services it
// creates in its stages, and the subsystems its main loop steps call (window system,
// display manager and map view, start-up screen, world, camera, swipe trails). The
// defaults call the real services; the start-up screen, not part of the build yet,
// answers as "present and idle". Tests derive from it to record the calls or fail one
// service.
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "EngineObjectPtr.h"
#include "XGeometry.h"

class IBasicService;
class IRenderSystem;
class ITTFont;
class IScript;
class IDisplayMgr;
class IMapView;
class ISoundEngine;
class ICanvas;
class ICreatureView;
class IWndSystemServiceProvider;
struct RSCreateContext;
class ClientWorld;
class CameraControl;
class ControllerMode3;
namespace engine {
class BladeTrail;
class Texture;
}
typedef std::vector<EngineObjectPtr<engine::BladeTrail>> BladeList;

class IClientSystems {
public:
    virtual ~IClientSystems() {}

    // --- stage 1
    virtual IBasicService* CreateHub();
    virtual bool CreateFontMgr();
    virtual bool CreateResourceMgr();
    virtual bool CreateHttpRequestThread();
    virtual IRenderSystem* CreateRenderSystem(const RSCreateContext& ctx);
    virtual bool CreateEffectCanvasMgr() { return true; }
    virtual bool CreateWndSys(IWndSystemServiceProvider* provider);
    // Installs the per-frame hook on the engine's director.
    virtual void InstallMainLoopHook(void (*hook)());
    virtual void EnterStartup() {}
    // Stops or starts the director's frame animation.
    virtual void SetAnimating(bool on);

    // --- stage 2
    virtual boost::shared_ptr<ITTFont> GetFont(const char* name);
    virtual IScript* CreateScript(const std::string& scriptDir);
    // True when the display manager stands; `out` may stay null while none is built in.
    virtual bool CreateDisplayMgr(IDisplayMgr** out);
    virtual void ReleaseDisplayMgr(IDisplayMgr* mgr);
    virtual std::unique_ptr<ControllerMode3> CreateController();

    // --- start-up end, size change
    virtual void ClearFontTextureCache();
    virtual void ClearMouseMoveWndMap();
    virtual void ClearCaptureWindow();
    virtual void OnClientRectChanged(const XRect& rect);
    virtual void OnDisplaySizeChanged(IDisplayMgr* mgr, long width, long height);

    // --- main loop steps
    virtual void CheckDelete();
    virtual std::string TakeHttpResponse();
    virtual void UpdateCamera(CameraControl& camera);
    virtual IMapView* GetMapView(IDisplayMgr* mgr);
    virtual ISoundEngine* GetSoundEngine(IDisplayMgr* mgr);
    // The listener follows the hero's tile and direction, the origin without a hero.
    virtual void UpdateSound(ISoundEngine* sound, const boost::shared_ptr<ICreatureView>& hero);
    virtual void DrawMapView(IMapView* view, ICanvas* canvas, ITTFont* font);
    virtual void RenderUI(ICanvas* canvas);
    // The screen effects of the pass true, over the interface.
    virtual void DrawFullScreen(IDisplayMgr* mgr, ICanvas* canvas);
    // Ages every trail by dt seconds, then draws them in list order.
    virtual void DrawTrails(BladeList& trails, float dt);
    // Drops the trails whose points are all gone.
    virtual void PruneTrails(BladeList& trails);
    virtual void CheckCreate();
    virtual void UpdateStartup() {}
    virtual void LogProfiler();

    // A texture of the resource manager; empty when it cannot be had.
    virtual EngineObjectPtr<engine::Texture> GetTexture(const std::string& path);

    // --- world
    virtual void UnloadMap(ClientWorld& world);
    virtual void SetEnviID(ClientWorld& world, const std::string& id);
    // True when the map loaded.
    virtual bool LoadMap(ClientWorld& world, const std::string& mapFile, const XPoint& position,
                         const std::string& enviId, long value, bool flag);

    // --- release
    virtual void ReleaseHeap();
    virtual void ReleaseResourceMgr();
    virtual void LeaveStartup() {}
    virtual void ReleaseWorld(ClientWorld& world);
    virtual void CloseWndSys();
    // Ends the process; a non-zero status writes the reason on stderr first.
    virtual void EndProcess(int status, const std::string& reason);
};
