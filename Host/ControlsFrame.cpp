#include "ControlsFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "CEffectCanvasMgr.h"
#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "WndSystem.h"
#include "XButton.h"
#include "XDesktop.h"
#include "XMainWnd.h"
#include "font/XFontMgr.h"
#include "resource/ResourceLoadThread.h"

namespace {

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
    HostWndProvider provider(hub, canvas.get());
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = WndSystem::GetInstance()->CreateXWindow(WndSystem::GetInstance()->GetGameDesktop(),
                                                              "Data\\Forms\\HostButtons.scp", nullptr, true);
    if (form) {
        form->LoadAllImage();
        for (int frame = 0; frame < 200 && !PicturesReady(form.get()); ++frame) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One button of each look: pressed (darkened), hovered (caption colour), disabled (grey).
        if (auto* dark = dynamic_cast<XButtonCore*>(form->FindWindowByName("Dark"))) dark->DownButtonState();
        if (auto* hover = dynamic_cast<XButtonCore*>(form->FindWindowByName("Hover"))) hover->OnMouseEnter();
        if (XWindow* grey = form->FindWindowByName("Grey")) grey->SetEnabled(false);
        form->SetVisible(true);
        XMainWnd* main = static_cast<XMainWnd*>(form.get());
        saved = true;
        int frame = 0;
        for (; frame < 60 && main->GetWndEffect().GetCommand() == EC_OPEN; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "controls_open_%02d.png", frame);
            saved = Paint(canvas.get(), frame % 3 == 0 ? folder + name : std::string()) && saved;
        }
        saved = Paint(canvas.get(), folder + "controls.png") && saved;
        if (g_pTrace) g_pTrace->TraceLn("host controls: opening effect drew %d frames", frame);
    }
    form.reset();
    WndSystem::CloseWndSys();
    pool->Reset();
    return saved;
}
