/*
 * Plays a chat entry from tap to picture: a tap focuses the line, the input method dispatcher
 * types into it, and the resulting content is parsed into the chat window and rendered. While this
 * runs, a local handler passes the render system's events on to the desktop. The picture is
 * written only if the typing was accepted and the link still ends the line.
 */
#include "ChatLineFrame.h"
#include "ScriptFrame.h"

#include <chrono>
#include <thread>

#include "Engine/InputMethodDispatcher.h"
#include "FormFrame.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "ISystemEventeHandler.h"
#include "ITrace.h"
#include "SystemEvent.h"
#include "WndSystem.h"
#include "XChat.h"
#include "XDesktop.h"
#include "XLineEdit.h"
#include "XTagParser.h"
#include "font/XFontMgr.h"
#include "resource/ResourceLoadThread.h"

namespace {

// The shell's part of input: every event goes to the desktop.
class DesktopInput : public ISystemEventeHandler {
public:
    explicit DesktopInput(XDesktop* desktop) : m_desktop(desktop) {}
    void OnSystemEvent(seSystemEvent* ev) override {
        if (m_desktop) m_desktop->DispatchSystemEvent(ev);
    }

private:
    XDesktop* m_desktop;
};

// Press and release go out at the same point with the same touch id, so the desktop sees a tap
// without movement.
void Tap(XDesktop* desktop, XPoint at) {
    seMouseEvent e;
    e.touchId = 0;
    e.position = at;
    e.type = SE_TOUCH_DOWN;
    desktop->DispatchSystemEvent(&e);
    e.type = SE_TOUCH_UP;
    desktop->DispatchSystemEvent(&e);
}

const std::string kLink = "#(link,^^Sword^^,color=^^255,120,60^^,underline=1,userdata=^^item:12^^)";
// UTF-8, and insertText is given its length in bytes: 35 here, from 23 ASCII characters and four
// CJK characters of three bytes each.
const char* const kTyped = "Meet at the \xE5\x8C\x97\xE9\x97\xA8 gate, \xE5\xA5\xBD\xE5\x90\x97? #1";

}  // namespace

bool DrawChatLineFrame(IBasicService* hub, IRenderSystem* rs, const std::string& png) {
    XFontMgr* fonts = XFontMgr::GetInstance();
    if (!fonts->GetDefaultFont()) fonts->Create();
    boost::shared_ptr<ICanvas> canvas = rs->CreateICanvas(kHostFormWidth, kHostFormHeight);
    if (!canvas) return false;
    HostWndProvider provider(hub, canvas.get());
    XDesktop* desktop = WndSystem::CreateWndSys(&provider);
    DesktopInput input(desktop);
    rs->SetSystemEventHandler(&input);
    bool saved = false;
    XWindowPtr form = BuildScriptForm("HostChatLine");
    XChat* chat = form ? dynamic_cast<XChat*>(form->FindWindowByName("Log")) : nullptr;
    XLineEdit* line = form ? dynamic_cast<XLineEdit*>(form->FindWindowByName("Line")) : nullptr;
    engine::InputMethodDispatcher* ime = engine::InputMethodDispatcher::getInstance();
    if (chat && chat->GetHtmlControl() && line) {
        form->LoadAllImage();
        for (int frame = 0; frame < 200 && !PicturesReady(form.get()); ++frame) {
            ResourceLoadThread::GetInstance()->CheckCreate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const XRect r = line->GetWindowXRect();
        Tap(desktop, XPoint(r.left + 4, r.top + 4));
        // Typed as the input method hands it over, with one slip taken back.
        const bool typed = line->IsFocus() && ime->insertText(kTyped, std::string(kTyped).size()) &&
                           ime->insertText("x", 1) && ime->deleteBackward();
        line->OnTimer(XLineEdit::CARET_TIMER);  // the caret's visible half
        // The sample script put the link in; typing went in front of it.
        const std::string content = line->GetContent();
        // The strict size test means that something must stand in front of the link: a line
        // holding the link alone fails. It also guards the subtraction, since content one byte
        // shorter than kLink would wrap to npos, the very value rfind returns when nothing is
        // found.
        const bool linked = content.size() > kLink.size() && content.rfind(kLink) == content.size() - kLink.size();
        chat->SetMargin(4);
        chat->GetHtmlControl()->SetAlign(ASX_LEFT, ASY_TOP);
        chat->Clear();
        XTagParser parser;
        parser.Parse("#(color,^^120,200,255^^)Me: #(color,restore)" + content, chat->GetHtmlControl(), nullptr);
        canvas->BeginDraw(WPixel(20, 24, 36));
        WndSystem::GetInstance()->RenderUI(canvas.get());
        canvas->EndDraw();
        // The frame has been rendered by now in any case, but the file is written only when both
        // checks hold.
        saved = typed && linked && canvas->SaveToFile(png);
        if (g_pTrace) g_pTrace->TraceLn("host chat line: %s", content);
    }
    // input is a local that points at the desktop, so the render system must drop it before the
    // window system closes and this function returns.
    rs->SetSystemEventHandler(nullptr);
    form.reset();
    WndSystem::CloseWndSys();
    return saved;
}
