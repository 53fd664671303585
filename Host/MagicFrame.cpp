/*
 * Draws a magic object in the middle of the view, and beside it a creature that carries the same
 * magic and a picture over its head, until everything has loaded and one frame is saved.
 * DrawMagicFrame supplies the services through gp and leaves the work to DrawMagic. There each
 * round steps the timers, draws both objects and then lets the loader make what has arrived.
 */
#include "MagicFrame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "BasicClientGlobal.h"
#include "Creature/CreatureView.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "Magic/AttachMagicObject.h"
#include "Magic/HeadAniObject.h"
#include "Magic/MagicObject.h"
#include "WCanvas.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"

namespace {

// An empty list counts as not ready, so a magic without attached particles never reaches the save.
bool ParticlesReady(MagicObject& magic) {
    for (ParticleInfo& p : magic.GetAttachedParticle())
        if (!p.particle || !p.particle->GetSystem()) return false;
    return !magic.GetAttachedParticle().empty();
}

bool DrawMagic(const std::string& png);

// The sample creature off the map, carrying the arrow as an attached magic and a picture
// over its head. With no map view its screen place is its tile offset, so its passes are
// drawn at (0, 0).
boost::shared_ptr<CreatureView> MakeCarrier(const XPoint& at) {
    SCreateCreatureViewContext context;
    std::strncpy(context.ResID, "walker01", sizeof(context.ResID) - 1);
    context.thingClass = gotNPC;
    boost::shared_ptr<CreatureView> walker =
        boost::dynamic_pointer_cast<CreatureView>(DisplayMgr::GetInstance()->CreateItem(MIC_CREATURE, &context));
    if (!walker) return walker;
    walker->SetTileOffset(at);
    ResourceLoadThread* loader = ResourceLoadThread::GetInstance();
    // The shared loader is switched to synchronous loading for the creature's body only, then
    // returns to its former mode.
    const bool mode = loader->GetLoadMode();
    loader->SetSyncLoadMode(true);
    walker->RequestRes();
    loader->SetSyncLoadMode(mode);
    walker->SetDirection(CD_RIGHT);
    walker->CreateAttachObject("arrow", true, true, false, -1, 0.6f, 2);
    HeadAniInfo ball;
    ball.AddPicture("Data/Pic/ball.png");
    ball.scale = 0.2f;
    ball.scaleSpeed = 0.02f;
    ball.ySpeed = -1.0f;
    ball.existTime = 60000;
    walker->AddHeadAni(&ball);
    return walker;
}

// The passes run from back to front: attached objects on the ground, the creature itself, then
// what lies on top of it. Another order would cover the wrong parts.
void DrawCarrier(CreatureView& walker, ICanvas* canvas) {
    const XPoint origin(0, 0);
    walker.OnDrawGrdAttachObj(canvas, origin, 0);
    walker.OnDraw(canvas, origin, 0);
    walker.OnDrawTopmostObject(canvas, origin, 0);
}

// The shell's services a magic object asks for.
class MagicFrameGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    ITrace* GetTrace() override { return g_pTrace; }
};

}  // namespace

// DrawMagic has more than one return; swapping gp out here restores it after each of them, before
// the local global goes away.
bool DrawMagicFrame(const std::string& png) {
    MagicFrameGlobal global;
    IClientGlobal* previous = gp;
    gp = &global;
    bool saved = DrawMagic(png);
    gp = previous;
    return saved;
}

namespace {

bool DrawMagic(const std::string& png) {
    boost::shared_ptr<MagicObject> magic =
        boost::dynamic_pointer_cast<MagicObject>(DisplayMgr::GetInstance()->CreateMagicObject("arrow", -1));
    if (!magic) {
        std::printf("brisk_host: the sample magic \"arrow\" could not be made\n");
        return false;
    }
    magic->SetDirection(2);  // the sample sheet is directional: east
    // Played by its holder, off the map: the frames step on the main loop's timers.
    magic->PlayAni(true);
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* gl = director->getOpenGLView();
    const engine::Size win = director->getWinSize();
    // In a 320 x 240 view the magic is drawn at (160, 120) and the carrier stands at (40, 180).
    const XPoint at(int(win.width / 2), int(win.height / 2));
    boost::shared_ptr<CreatureView> carrier = MakeCarrier(XPoint(at.x - 120, at.y + 60));
    WCanvas screen;
    // Counts only the frames in which both the sheet and the particles are there. The save is
    // tried when it equals 30, so a failed save is not repeated; the loop then runs to its end and
    // the result is false.
    int readyFrames = 0;
    bool saved = false;
    // At most 400 rounds of 31 ms, about 12.4 seconds, so a resource that never loads cannot hold
    // the host for good.
    for (int frame = 0; frame < 400 && !saved; ++frame) {
        if (g_pTimeAxis) g_pTimeAxis->OnCheck();
        glClearColor(0.05f, 0.05f, 0.1f, 1);
        director->beginFrame();
        magic->OnDraw(&screen, at, 4);
        if (carrier) DrawCarrier(*carrier, &screen);
        director->endFrame();
        // Some frames once loaded, so the particles have spread.
        if (magic->GetResourceObject() && ParticlesReady(*magic) && ++readyFrames == 30)
            saved = gl && gl->saveFrameToPng(png);
        // Comes after the drawing, so what it makes is first seen in the next round.
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(31));
    }
    if (g_pTrace)
        g_pTrace->TraceLn("host magic frame: %d frames, %d particles", long(magic->GetTotalFrame()),
                          long(magic->GetAttachedParticle().size()));
    // Takes back the PlayAni(true) from above before the magic is let go.
    magic->PlayAni(false);
    if (carrier) {
        if (g_pTrace)
            g_pTrace->TraceLn("host magic frame: carrier with %d attached, %d head animations",
                              long(carrier->GetAttachList().size()), long(carrier->GetHeadAniList().size()));
        // Tells the carrier that it has left the view before its last pointer here is dropped.
        carrier->OnEnterViewport(false);
    }
    return saved;
}

}  // namespace
