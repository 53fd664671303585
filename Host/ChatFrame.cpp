/*
 * Builds a scripted form off screen, checks that its script wrote to the log, parses a fixed
 * mark-up text into the chat window and saves the canvas. The window system is created and closed
 * within DrawChatFrame: it is set up on a local provider before the form is built, and closed
 * after the form is released. A step that fails in between leaves saved false and still reaches
 * that clean-up.
 */
#include "ChatFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <thread>

#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "WndSystem.h"
#include "XChat.h"
#include "XHtmlControl.h"
#include "XDesktop.h"
#include "XTagParser.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

namespace {

// A comma separates the parameters of a tag, so values that contain commas themselves, such as the
// colours, are wrapped in ^^ pairs.
const char* const kChatMarkup =
    "#(color,^^255,220,80^^)[World] #(color,restore)Welcome to the valley.#(br,1)"
    "#(color,^^120,200,255^^)Ann: #(color,restore)Meet me at #(link,the old tower,color=^^255,120,60^^,"
    "underline=1,userdata=tower)#(br,1)"
    "#(sep,Data/Pic/sep.png,sep_height=6)#(br,1)"
    "#(color,^^160,255,160^^)Loot: #(image,Data/Pic/ball.png)#(color,restore) a shining ball";

// A null picture counts as not ready, so a request that gave nothing uses up the wait below
// instead of being dereferenced.
bool Ready(const boost::shared_ptr<PicResource>& pic) { return pic && pic->__CheckLoad(); }

}  // namespace

bool DrawChatFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png) {
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    if (!canvas) return false;
    HostWndProvider provider(hub, canvas.get());
    WndSystem::CreateWndSys(&provider);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostChat");
    XChat* chat = form ? dynamic_cast<XChat*>(form->FindWindowByName("Chat")) : nullptr;
    // The log above the chat window is the form script's: it must have filled it.
    XHtmlControl* log = form ? dynamic_cast<XHtmlControl*>(form->FindWindowByName("Log")) : nullptr;
    if (!log || log->GetLineCount() < 2) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("brisk_host: the chat form's script did not fill its log (%d lines)",
                                   log ? log->GetLineCount() : -1);
        // Dropping chat skips the drawing block but not the clean-up, and the function returns
        // false.
        chat = nullptr;
    }
    if (chat && chat->GetHtmlControl()) {
        form->LoadAllImage();
        // The pictures the mark-up names are loaded first, so that they take their room.
        boost::shared_ptr<PicResource> ball = ResourceMgr::GetInstance()->RequestPic("Data/Pic/ball.png", false);
        boost::shared_ptr<PicResource> line = ResourceMgr::GetInstance()->RequestPic("Data/Pic/sep.png", false);
        // At most 200 rounds of 5 ms, about a second. Running out of rounds is no failure: the
        // frame is then drawn with whatever has loaded.
        for (int frame = 0; frame < 200 && !(PicturesReady(form.get()) && Ready(ball) && Ready(line)); ++frame) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        chat->SetMargin(4);
        // A log reads from the left; clearing measures the content width.
        chat->GetHtmlControl()->SetAlign(ASX_LEFT, ASY_TOP);
        chat->Clear();
        XTagParser parser;
        parser.Parse(kChatMarkup, chat->GetHtmlControl(), nullptr);
        canvas->BeginDraw(WPixel(20, 24, 36));
        WndSystem::GetInstance()->RenderUI(canvas.get());
        canvas->EndDraw();
        saved = canvas->SaveToFile(png);
        if (g_pTrace)
            g_pTrace->TraceLn("host chat frame: %d lines from the script, %d in the chat window", log->GetLineCount(),
                              chat->GetHtmlControl()->GetLineCount());
    }
    // chat and log are plain pointers to windows found through the form, so the trace above reads
    // them before this release.
    form.reset();
    WndSystem::CloseWndSys();
    return saved;
}
