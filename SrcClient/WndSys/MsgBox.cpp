/*
 * Shows a message with up to three buttons and can hide itself after a countdown. Create finds the
 * parts by position and hides the buttons, SetContext fills the body, watches the related window
 * and arms the timer, and SetButtonsText shows and places the buttons. Hiding the box stops the
 * timer and showing it does not restart it, so a countdown needs SetContext after the last hide.
 */
#include "MsgBox.h"

#include <algorithm>
#include <cstdio>

#include "FormParts.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XHtmlControl.h"
#include "XTagParser.h"
#include "script/IResScript.h"

namespace {

const unsigned long kCountdownTimer = 1;

}  // namespace

MsgBox::MsgBox(const std::string& name)
    : XMainWnd(std::string(), PyObjectPtr()), m_observer(this, &MsgBox::OnRelatedWindowChange) {
    m_name = name;
}

MsgBox::~MsgBox() {
    // The related window and the time axis were both handed pointers into this object, so both are
    // detached before it goes.
    WatchRelated(false);
    if (ITimeAxis* axis = GetTimeAxis()) axis->KillAllTimer(this);
}

bool MsgBox::Create(WndSystem* system, XWindow* parent, IResObject* obj, int) {
    if (!BuildFormWithParts(system, this, parent, obj)) return false;
    // Parts by position in the form (else by ID): buttons 0 to 2, body 3, countdown 4.
    m_body = dynamic_cast<XHtmlControl*>(WndSystem::GetCompositeChild(this, 3));
    for (int i = 0; i < 3; ++i) m_buttons[i] = WndSystem::GetCompositeChild(this, i);
    m_countdownLabel = WndSystem::GetCompositeChild(this, 4);
    for (XWindow* b : m_buttons)
        if (b) b->SetVisible(false);
    SetCountdownText("");
    SetMovable(false);
    SetTopmost(true);
    return true;
}

void MsgBox::SetCountdownText(const char* text) {
    if (m_countdownLabel) m_countdownLabel->SetWindowTextX(text);
}

void MsgBox::SetContext(const MsgBoxContext& context) {
    // The related window is watched from here on, so that its destruction is known
    // whether the box is shown or not.
    WatchRelated(false);
    m_context = context;
    WatchRelated(true);
    if (m_body) {
        m_body->Clear();
        XTagParser parser;
        parser.SetFontSize(14);
        parser.SetFont("system");
        parser.SetOutline(false);
        parser.SetColor(WPixel(129, 185, 254));
        parser.Parse(m_context.body, m_body, nullptr);
    }
    BringToTopLevel();
    SetCountdownText("");
    ITimeAxis* axis = GetTimeAxis();
    if (!axis) return;
    // The old timer is stopped even when the new context has no countdown, otherwise the previous
    // one would go on ticking.
    axis->KillTimer(kCountdownTimer, this);
    if (m_context.countdown != 0)
        axis->SetTimer(kCountdownTimer, this, 1000, "void MsgBox::SetContext(const MsgBoxContext&)", false);
}

bool MsgBox::SetButtonsText(const std::vector<std::string>& texts) {
    m_buttonTexts = texts;
    // Texts beyond the third are stored but not shown, and an empty list leaves the buttons as
    // they were.
    const size_t n = std::min<size_t>(texts.size(), 3);
    for (size_t i = 0; i < n; ++i)
        if (m_buttons[i]) m_buttons[i]->SetWindowTextX(texts[i].c_str());
    if (n > 0) LayOutButtons(n);
    return true;
}

void MsgBox::LayOutButtons(size_t n) {
    for (XWindow* b : m_buttons)
        if (!b) return;  // a form without all three buttons keeps them as they are
    XRect box;
    GetWindowRect(&box);
    const int L = box.left, W = box.Width();
    auto place = [](XWindow* b, int left) {
        XRect r;
        b->GetWindowRect(&r);
        const int w = r.Width();
        r.left = left;
        r.right = left + w;
        b->SetWindowRect(r);
    };
    const int w1 = m_buttons[0]->GetWidth(), w2 = m_buttons[1]->GetWidth();
    if (n == 1) {
        place(m_buttons[0], L + (W - w1) / 2);
    } else if (n == 2) {
        // Each half centres a button, then both move 30 inwards. With a width of 400 and buttons
        // of 80 the offsets are 90 and 230, not 60 and 260; the second is derived from the first
        // button's width.
        const int left1 = L + ((W / 2) - w1) / 2 + 30;
        place(m_buttons[0], left1);
        place(m_buttons[1], left1 + W / 2 - 60);
    } else {
        // The middle button is centred and the others sit a 32nd of the width away from it. With a
        // width of 320 and buttons of 80 the offsets are 30, 120 and 210.
        const int left2 = L + W / 2 - w2 / 2;
        place(m_buttons[1], left2);
        place(m_buttons[0], left2 - W / 32 - w1);
        place(m_buttons[2], left2 + w2 + W / 32);
    }
    for (size_t i = 0; i < 3; ++i) m_buttons[i]->SetVisible(i < n);
}

void MsgBox::WatchRelated(bool on) {
    // Unregistering goes through m_watched, not the context, so it reaches the window actually
    // registered with even if the context has changed since.
    if (m_watched) {
        m_watched->UnRegisterEvent(XWE_DESTROY, &m_observer);
        m_watched->UnRegisterEvent(XWE_HIDE, &m_observer);
        m_watched = nullptr;
    }
    if (on && m_context.related) {
        m_watched = m_context.related;
        m_watched->RegisterEvent(XWE_DESTROY, &m_observer);
        m_watched->RegisterEvent(XWE_HIDE, &m_observer);
    }
}

void MsgBox::SetVisible(bool show) {
    XWindow::SetVisible(show);
    SetCountdownText("");
    if (show) {
        if (XDesktop* desktop = GetDesktop()) desktop->CenterWindow(this, 0.5f, 0.3f);
        SetActive();
        BringToTopLevel();
    } else {
        if (ITimeAxis* axis = GetTimeAxis()) axis->KillTimer(kCountdownTimer, this);
    }
}

void MsgBox::OnRelatedWindowChange(const UIEvent& ev) {
    if (!m_context.related || ev.window != m_context.related) return;
    if (ev.code == XWE_DESTROY) {
        // The window is going away: forget it so nothing reaches it later.
        WatchRelated(false);
        m_context.related = nullptr;
        if (IsVisible()) SetVisible(false);
    } else if (ev.code == XWE_HIDE && IsVisible()) {
        SetVisible(false);
    }
}

void MsgBox::OnTimer(unsigned long timerId) {
    if (timerId != kCountdownTimer || m_context.countdown == 0) return;
    // A countdown of 3 shows 2, then 1, and the third tick hides the box. Nothing is shown before
    // the first tick.
    --m_context.countdown;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(m_context.countdown));
    SetCountdownText(text);
    if (m_context.countdown == 0) {
        SetCountdownText("");
        if (ITimeAxis* axis = GetTimeAxis()) axis->KillTimer(kCountdownTimer, this);
        SetVisible(false);
    }
}
