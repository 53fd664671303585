/*
 * Builds the scripted form "HostControls" in a window system made for this one call, paints it
 * forty times so that pictures loaded late can arrive, and saves the canvas as a PNG. The window
 * system draws through a provider on this function's stack, so it is closed before the function
 * returns.
 */
#include "SimpleControlsFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <thread>

#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "WndSystem.h"
#include "XCheckBox.h"
#include "XDesktop.h"
#include "XPicViewer.h"
#include "font/XFontMgr.h"
#include "resource/ResourceLoadThread.h"

bool DrawSimpleControlsFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png) {
    XFontMgr* fonts = XFontMgr::GetInstance();
    if (!fonts->GetDefaultFont()) fonts->Create();
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    if (!canvas) return false;
    HostWndProvider provider(hub, canvas.get());
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostControls");
    if (form) {
        form->LoadAllImage();
        if (auto* check = dynamic_cast<XCheckBox*>(form->FindWindowByName("Check"))) check->SetState(1);
        // Pictures of their own (block, radio strip) are asked for on the first paints.
        for (int frame = 0; frame < 40; ++frame) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            canvas->BeginDraw(WPixel(20, 24, 36));
            WndSystem::GetInstance()->RenderUI(canvas.get());
            canvas->EndDraw();
            // Runs once, after the paint of frame 20, which leaves 19 paints (21 to 39) to show
            // the centred picture.
            if (frame == 20)
                if (auto* view = dynamic_cast<XPicViewer*>(form->FindWindowByName("View"))) view->CenterImage();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The && skips the save when PicturesReady is false, so no PNG is written then.
        saved = PicturesReady(form.get()) && canvas->SaveToFile(png);
        if (g_pTrace) g_pTrace->TraceLn("host simple controls: frame %s", saved ? "saved" : "not saved");
    }
    // The form goes before the window system it was built in.
    form.reset();
    WndSystem::CloseWndSys();
    return saved;
}
