#include "MagicFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Display/DisplayMgr.h"
#include "Engine/Director.h"
#include "BasicClientGlobal.h"
#include "ITimeAxis.h"
#include "ITrace.h"
#include "Magic/MagicObject.h"
#include "WCanvas.h"
#include "particle/AniParticle.h"
#include "resource/ResourceLoadThread.h"

namespace {

bool ParticlesReady(MagicObject& magic) {
    for (ParticleInfo& p : magic.GetAttachedParticle())
        if (!p.particle || !p.particle->GetSystem()) return false;
    return !magic.GetAttachedParticle().empty();
}

bool DrawMagic(const std::string& png);

// The shell's services a magic object asks for.
class MagicFrameGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    ITrace* GetTrace() override { return g_pTrace; }
};

}  // namespace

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
    const XPoint at(int(win.width / 2), int(win.height / 2));
    WCanvas screen;
    int readyFrames = 0;
    bool saved = false;
    for (int frame = 0; frame < 400 && !saved; ++frame) {
        if (g_pTimeAxis) g_pTimeAxis->OnCheck();
        glClearColor(0.05f, 0.05f, 0.1f, 1);
        director->beginFrame();
        magic->OnDraw(&screen, at, 4);
        director->endFrame();
        // Some frames once loaded, so the particles have spread.
        if (magic->GetResourceObject() && ParticlesReady(*magic) && ++readyFrames == 30)
            saved = gl && gl->saveFrameToPng(png);
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(31));
    }
    if (g_pTrace)
        g_pTrace->TraceLn("host magic frame: %d frames, %d particles", long(magic->GetTotalFrame()),
                          long(magic->GetAttachedParticle().size()));
    magic->PlayAni(false);
    return saved;
}

}  // namespace
