#include "ListsFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <thread>

#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XProgressBar.h"
#include "XTree.h"
#include "font/XFontMgr.h"
#include "resource/PicResource.h"
#include "resource/ResourceLoadThread.h"

bool DrawListsFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png) {
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    if (!canvas) return false;
    XFontMgr* fonts = XFontMgr::GetInstance();
    if (!fonts->GetDefaultFont()) fonts->Create();
    HostWndProvider provider(hub, canvas.get());
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostLists");
    if (form) {
        form->LoadAllImage();
        // The sample script filled the controls; what the module does not reach is set here.
        if (XTree* tree = dynamic_cast<XTree*>(form->FindWindowByName("Tree"))) tree->SetItemHeight(22);
        if (XProgressBar* bar = dynamic_cast<XProgressBar*>(form->FindWindowByName("Bar")))
            bar->SetDigitalPos(4, 24);  // inside the bar: digits outside it are clipped
        // Frames of the main loop until the pictures are in; list pictures are asked for
        // by the paints themselves.
        for (int frame = 0; frame < 200; ++frame) {
            canvas->BeginDraw(WPixel(20, 24, 36));
            WndSystem::GetInstance()->RenderUI(canvas.get());
            canvas->EndDraw();
            ResourceLoadThread::GetInstance()->CheckCreate();
            if (frame > 20 && PicturesReady(form.get())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        canvas->BeginDraw(WPixel(20, 24, 36));
        WndSystem::GetInstance()->RenderUI(canvas.get());
        canvas->EndDraw();
        saved = canvas->SaveToFile(png);
    }
    form.reset();
    WndSystem::CloseWndSys();
    return saved;
}
