/*
 * Builds the HostButtons script form in a window system of its own and paints it frame by frame
 * into an off-screen canvas. DrawControlsFrames first points gp at a local global and creates the
 * window system, then sets three buttons to fixed looks and saves the opening effect, the settled
 * form and the ring animation through Paint. Its loops play the part of the main loop: between
 * paints they call the resource loader's CheckCreate and the timer axis by hand. The teardown runs
 * in a fixed order and ends by putting gp back.
 */
#include "ControlsFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "BasicClientGlobal.h"
#include "CEffectCanvasMgr.h"
#include "Display/DisplayMgr.h"
#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITimeAxis.h"
#include "WndSystem.h"
#include "XAnimate.h"
#include "XButton.h"
#include "XDesktop.h"
#include "XMainWnd.h"
#include "font/XFontMgr.h"
#include "resource/ResourceLoadThread.h"

namespace {

// The window animation makes its effect through the display manager; the effect steps on
// the timer axis.
class ControlsProvider : public HostWndProvider {
public:
    using HostWndProvider::HostWndProvider;
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
};

class ControlsGlobal : public BasicClientGlobal {
public:
    IDisplayMgr* GetDisplayMgr() override { return DisplayMgr::GetInstance(); }
    ITimeAxis* GetTimeAxis() override { return g_pTimeAxis; }
    ITrace* GetTrace() override { return g_pTrace; }
};

// An empty png paints without writing a file and counts as success, so a caller can step the
// effect between saved frames.
bool Paint(ICanvas* canvas, const std::string& png) {
    canvas->BeginDraw(WPixel(20, 24, 36));
    WndSystem::GetInstance()->RenderUI(canvas);
    canvas->EndDraw();
    return png.empty() || canvas->SaveToFile(png);
}

}  // namespace

bool DrawControlsFrames(IBasicService* hub, IRenderSystem* rs, const std::string& folder) {
    XFontMgr* fonts = XFontMgr::GetInstance();
    if (!fonts->GetDefaultFont()) fonts->Create();
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    CEffectCanvasMgr* pool = CEffectCanvasMgr::GetInstance();
    if (!canvas || !pool->Create()) return false;
    ControlsProvider provider(hub, canvas.get());
    ControlsGlobal global;
    // From here gp points at a local object, so each way out must pass the line that restores it;
    // the early return above comes before the swap.
    IClientGlobal* previous = gp;
    gp = &global;
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostButtons");
    if (form) {
        form->LoadAllImage();
        // Waits at most 200 rounds of 5 ms, about one second. Pictures still missing after that do
        // not change the result; the form is painted as it is.
        for (int frame = 0; frame < 200 && !PicturesReady(form.get()); ++frame) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One button of each look: pressed (darkened), hovered (caption colour), disabled (grey).
        if (auto* dark = dynamic_cast<XButtonCore*>(form->FindWindowByName("Dark"))) dark->DownButtonState();
        if (auto* hover = dynamic_cast<XButtonCore*>(form->FindWindowByName("Hover"))) hover->OnMouseEnter();
        if (XWindow* grey = form->FindWindowByName("Grey")) grey->SetEnabled(false);
        form->SetVisible(true);
        // The cast is unchecked: the root window of HostButtons has to be an XMainWnd.
        XMainWnd* main = static_cast<XMainWnd*>(form.get());
        saved = true;
        int frame = 0;
        // Ends when the effect leaves EC_OPEN, or after 60 paints. Every third frame is written
        // (00, 03, 06, up to 57), the others are only painted.
        for (; frame < 60 && main->GetWndEffect().GetCommand() == EC_OPEN; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "controls_open_%02d.png", frame);
            // Paint stands left of the && so that it still runs after an earlier save has failed.
            saved = Paint(canvas.get(), frame % 3 == 0 ? folder + name : std::string()) && saved;
        }
        // The animation's sheet loads on the loader thread; then four of its frames in turn.
        XAnimate* ring = dynamic_cast<XAnimate*>(form->FindWindowByName("Ring"));
        AnimationViewPtr view = ring ? ring->GetView() : AnimationViewPtr();
        for (int wait = 0; wait < 200 && view && !view->GetResourceObject(); ++wait) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            if (g_pTimeAxis) g_pTimeAxis->OnCheck();
            Paint(canvas.get(), std::string());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        saved = Paint(canvas.get(), folder + "controls.png") && saved;
        if (!view || !view->GetResourceObject()) {
            std::fprintf(stderr, "brisk_host: the sample ring animation of %sHostButtons.scp did not load (magic \"ring\", "
                                 "Data/Ani/ring.plist)\n", "Data/Forms/");
            saved = false;
        }
        // Each round waits until the view reports a frame other than the one just shown, for at
        // most 100 times 10 ms. After a timeout the same frame is saved again under the next
        // number.
        for (int k = 0; k < 4 && view && view->GetResourceObject(); ++k) {
            const long shown = view->GetCurrentFrame();
            for (int wait = 0; wait < 100 && view->GetCurrentFrame() == shown; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (g_pTimeAxis) g_pTimeAxis->OnCheck();
            }
            char name[32];
            std::snprintf(name, sizeof name, "controls_ring_%02d.png", k);
            saved = Paint(canvas.get(), folder + name) && saved;
        }
        if (g_pTrace)
            g_pTrace->TraceLn("host controls: opening effect drew %d frames, animation %s", frame,
                              view && view->GetResourceObject() ? "loaded" : "not loaded");
    }
    // The form goes before the window system it was built in, and gp stays on the local global
    // until the windows and the canvas pool are done with.
    form.reset();
    WndSystem::CloseWndSys();
    pool->Reset();
    gp = previous;
    return saved;
}
