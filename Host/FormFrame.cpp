/*
 * Builds the HostForm script form, waits for its pictures and saves a single painted frame.
 * DrawFormFrame owns the whole life of the window system, from CreateWndSys to CloseWndSys.
 * PicturesReady is shared with the host's other form frames.
 */
#include "FormFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "IClientGlobal.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "IWndSystemServiceProvider.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"
#include "script/IScriptUpdateManager.h"

// Walks the tree depth first and stops at the first missing picture. A window without a path
// counts as ready; a picture that never loads keeps the answer false, so callers must limit their
// wait.
bool PicturesReady(XWindow* w) {
    if (!w->GetResPath().empty() && !(w->GetBitmap() && w->GetBitmap()->GetBitmap())) return false;
    for (auto& c : w->GetChildWindowList())
        if (!PicturesReady(c.get())) return false;
    return true;
}

bool DrawFormFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png) {
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    if (!canvas) return false;
    // The provider and the canvas are locals made before the window system and so outlive it; it
    // is closed before they go.
    HostWndProvider provider(hub, canvas.get());
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostForm");
    if (form) {
        form->LoadAllImage();
        if (XWindow* scaled = form->FindWindowByName("Scaled")) scaled->SetBkImgAutoScal(true);
        // Frames of the main loop until the pictures are in.
        for (int frame = 0; frame < 200 && !PicturesReady(form.get()); ++frame) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Reached after about one second at the latest, with or without all pictures; the result
        // depends only on the save.
        canvas->BeginDraw(WPixel(20, 24, 36));
        WndSystem::GetInstance()->RenderUI(canvas.get());
        canvas->EndDraw();
        saved = canvas->SaveToFile(png);
        if (g_pTrace) g_pTrace->TraceLn("host form frame: %d windows", static_cast<int>(form->GetChildWindowList().size()) + 1);
    }
    form.reset();
    // The tree goes before the render system and the engine.
    WndSystem::CloseWndSys();
    return saved;
}
