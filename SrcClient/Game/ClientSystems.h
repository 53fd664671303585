#pragma once
// What the client object starts and drives, behind one seam: the base services it
// creates in its stages, and the subsystems its main loop steps call (window system,
// display manager and map view, start-up screen, world, camera, swipe trails). The
// defaults call the real services; a subsystem that is not part of the build yet (the
// start-up screen, world, camera, controller, trails) answers as
// "present and idle". Tests derive from it to record the calls or fail one service.
#include <string>

#include <boost/shared_ptr.hpp>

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

    // --- stage 2
    virtual boost::shared_ptr<ITTFont> GetFont(const char* name);
    virtual IScript* CreateScript(const std::string& scriptDir);
    // True when the display manager stands; `out` may stay null while none is built in.
    virtual bool CreateDisplayMgr(IDisplayMgr** out);
    virtual void ReleaseDisplayMgr(IDisplayMgr* mgr);
    virtual void CreateController() {}

    // --- start-up end, size change
    virtual void ClearFontTextureCache();
    virtual void ClearMouseMoveWndMap();
    virtual void ClearCaptureWindow();
    virtual void OnClientRectChanged(const XRect& rect);
    virtual void OnDisplaySizeChanged(IDisplayMgr* mgr, long width, long height);

    // --- main loop steps
    virtual void CheckDelete();
    virtual std::string TakeHttpResponse();
    virtual void UpdateCamera() {}
    virtual IMapView* GetMapView(IDisplayMgr* mgr);
    virtual ISoundEngine* GetSoundEngine(IDisplayMgr* mgr);
    // The listener follows the hero's tile and direction, the origin without a hero.
    virtual void UpdateSound(ISoundEngine* sound, const boost::shared_ptr<ICreatureView>& hero);
    virtual void DrawMapView(IMapView* view, ICanvas* canvas, ITTFont* font);
    virtual void RenderUI(ICanvas* canvas);
    // The screen effects of the pass true, over the interface.
    virtual void DrawFullScreen(IDisplayMgr* mgr, ICanvas* canvas);
    virtual void DrawTrails() {}
    virtual void PruneTrails() {}
    virtual void CheckCreate();
    virtual void UpdateStartup() {}
    virtual void LogProfiler();

    // --- world
    virtual void UnloadMap() {}
    virtual void SetEnviID(const std::string&) {}
    // True when the map loaded; with no world built in, nothing can load.
    virtual bool LoadMap(const std::string&, const XPoint&, const std::string&, long, bool) { return false; }

    // --- release
    virtual void ReleaseHeap();
    virtual void ReleaseResourceMgr();
    virtual void LeaveStartup() {}
    virtual void ReleaseWorld() {}
    virtual void CloseWndSys();
    // Ends the process; a non-zero status writes the reason on stderr first.
    virtual void EndProcess(int status, const std::string& reason);
};
