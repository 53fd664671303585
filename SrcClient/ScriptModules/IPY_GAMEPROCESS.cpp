/*
 * Passes script calls on to the global shell gp or to the map view it supplies, turning plain
 * coordinates into XPoint and results back into IpyPos. Windows and effects travel to the script
 * as marks, and each mark coming back is resolved through ObjRefusals before use. A missing shell,
 * view or object ends the call early with false, 0, a default position or no action, and the map
 * view and mark failures are traced.
 */
#include "IPY_GAMEPROCESS.h"

#include <string>

#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "Magic/IAnimationView.h"
#include "ObjRefusals.h"
#include "ScriptMark.h"
#include "StringUtil.h"
#include "WndSystem.h"
#include "memory/HeapMgr.h"
#include "XWindow.h"

namespace {

// The map view, or null with "MapView Is NULL!" traced.
IMapView* MapViewOrTrace() {
    IMapView* view = gp ? gp->GetMapView() : nullptr;
    if (view == nullptr) ObjRefusals::Trace(OR_NO_MAP_VIEW);
    return view;
}

IpyPos Pos(const XPoint& p) {
    IpyPos pos;
    pos.PosX = p.x;
    pos.PosY = p.y;
    return pos;
}

}  // namespace

void IPY_GAMEPROCESS::LoadScene(int, const char*, const char*) {}

// Null texts become empty ones before they reach the shell. The result is true even when gp is
// null, so it does not tell whether the scene changed.
bool IPY_GAMEPROCESS::ChangeScene(const char* mapFile, int x, int y, const char* enviId, int value, bool flag) {
    if (gp) gp->ChangeScene(mapFile ? mapFile : "", XPoint(x, y), enviId ? enviId : "", value, flag);
    return true;
}

bool IPY_GAMEPROCESS::SetCameraMoveToPos(int x, int y, int speed) {
    return gp && gp->SetCameraMoveToPos(XPoint(x, y), speed);
}

void IPY_GAMEPROCESS::SetCameraFollowHero(int speed) {
    if (gp) gp->SetCameraFollowCreature(0, speed);
}

void IPY_GAMEPROCESS::SwitchBlade(bool on) {
    if (gp) gp->SwitchBlade(on);
}

void IPY_GAMEPROCESS::SetBladeInfo(int red, int green, int blue, int alpha, int stroke) {
    if (gp) gp->SetBladeInfo(red, green, blue, alpha, stroke);
}

void IPY_GAMEPROCESS::SwitchAutoCallPyMouseMsg(bool on) {
    if (gp) gp->SwitchAutoCallPyMouseMsg(on);
}

void IPY_GAMEPROCESS::SetCloudForm(const char* name) {
    if (name == nullptr || *name == '\0') return;
    const std::string path = StringUtil::ChangeFileExtension(std::string("Data\\Forms\\") + name, "scp");
    // The form is created before the map view is looked up, so a failed creation is traced under
    // its own refusal with the name as the script gave it.
    XWindowPtr form = WndSystem::GetInstance()->CreateXWindow(nullptr, path, nullptr, true);
    if (!form) {
        ObjRefusals::Trace(OR_CLOUD_FORM, name);
        return;
    }
    IMapView* view = MapViewOrTrace();
    if (view == nullptr) return;  // the form goes with its last holder
    view->SetCloudWnd(form);
}

intptr_t IPY_GAMEPROCESS::GetCloudFormMark() {
    IMapView* view = MapViewOrTrace();
    return view ? MakeMark(view->GetCloudWnd().get()) : 0;
}

intptr_t IPY_GAMEPROCESS::CreateProcessEffectObj(const char* name, int x, int y, int value) {
    const std::string id = name ? name : "";
    IDisplayMgr* display = gp ? gp->GetDisplayMgr() : nullptr;
    // A missing display and a failed creation both leave effect null, so they share the refusal
    // below.
    boost::shared_ptr<IAnimationView> effect = display ? display->CreateEffectObject(id, value) : nullptr;
    if (!effect) {
        ObjRefusals::Trace(OR_EFFECT_CREATE);
        return 0;
    }
    IMapView* view = MapViewOrTrace();
    if (view == nullptr) return 0;
    XPoint world;
    // Start takes world coordinates while the script gives a tile, so the conversion has to come
    // first.
    view->TileToWorld(XPoint(x, y), world);
    if (!effect->Start(world)) {
        ObjRefusals::Trace(OR_EFFECT_PLAY, id.c_str());
        return 0;
    }
    return MakeMark(effect.get());
}

void IPY_GAMEPROCESS::RemoveProcessEffectObj(intptr_t mark) {
    IAnimationView* effect = ObjRefusals::Effect(mark);
    if (effect == nullptr) {
        ObjRefusals::Trace(OR_EFFECT_MARK);
        return;
    }
    // Off the map, its mark dead at once, and freed as soon as no caller holds it.
    const boost::shared_ptr<IMapItemView> held = effect->GetSharedPtr();
    // held keeps the object alive through this call. Without it, leaving the map could drop the
    // last reference while effect is still needed to unregister the mark. With no view the removal
    // is skipped, but the mark is still unregistered and the heap manager still told.
    if (IMapView* view = MapViewOrTrace()) view->RemoveItem(held);
    UnregisterMark(effect);
    HeapMgr::GetInstance()->Forget(held.get());
}

void IPY_GAMEPROCESS::SetLayerScrollConfficent(intptr_t mark, float x, float y) {
    XWindow* window = ObjRefusals::Window(mark);
    if (window == nullptr) {
        ObjRefusals::Trace(OR_LAYER_MARK);
        return;
    }
    window->SetLayerScrollConfficentX(x);
    window->SetLayerScrollConfficentY(y);
}

bool IPY_GAMEPROCESS::IsTerrainBlock(int x, int y) {
    IMapView* view = MapViewOrTrace();
    if (view == nullptr) return false;
    const XPoint tile(x, y);
    // An invalid tile counts as blocked, and the short circuit means the view is asked only about
    // valid tiles. With no view the answer above is false, that is, not blocked.
    return !view->IsValidTile(tile) || view->IsTerrainBlock(tile);
}

void IPY_GAMEPROCESS::SetTerrainBlock(int x, int y) {
    if (IMapView* view = MapViewOrTrace()) view->SetTerrainBlock(XPoint(x, y));
}

void IPY_GAMEPROCESS::ClearTerrainBlock(int x, int y) {
    if (IMapView* view = MapViewOrTrace()) view->ClearTerrainBlock(XPoint(x, y));
}

IpyPos IPY_GAMEPROCESS::ScreenToTile(int x, int y) {
    IMapView* view = MapViewOrTrace();
    if (view == nullptr) return IpyPos();
    XPoint tile;
    view->ScreenToTile(XPoint(x, y), tile, false);
    return Pos(tile);
}

IpyPos IPY_GAMEPROCESS::TileToScreen(int x, int y) {
    IMapView* view = MapViewOrTrace();
    if (view == nullptr) return IpyPos();
    XPoint screen;
    view->TileToScreen(XPoint(x, y), screen);
    return Pos(screen);
}
