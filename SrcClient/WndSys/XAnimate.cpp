/*
 * Wraps a single effect in a window. Create reads the effect's name and may start it, PlayAni
 * makes it on demand, and OnPaint draws it only while the window is visible and m_playing is set.
 */
#include "XAnimate.h"

#include "IDisplayMgr.h"
#include "IWndSystemServiceProvider.h"
#include "script/IResScript.h"

XAnimate::~XAnimate() {
    // The heap manager holds the effect until its next check: stop its frames with us.
    if (m_view && m_playing) m_view->OnEnterViewport(false);
    m_view.reset();
}

bool XAnimate::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    if (obj) {
        const char* resId = obj->GetPropertyString("ResID", "");
        m_resId = resId ? resId : "";
        long play = 0;
        obj->GetPropertyLong("Play", play, 0);
        if (play != 0) PlayAni(true, 0);
    }
    return true;
}

// The count matters only when the effect is made; later starts reuse m_view and ignore it. If the
// effect cannot be made, m_playing stays false and the next start tries again.
void XAnimate::PlayAni(bool play, long playCount) {
    if (!play) {
        if (m_view) m_view->OnEnterViewport(false);
        m_playing = false;
        return;
    }
    if (!m_view) {
        IDisplayMgr* display = g_pwsProvider ? g_pwsProvider->GetDisplayMgr() : nullptr;
        if (display) m_view = display->CreateEffectObject(m_resId, playCount);
        if (!m_view) return;
    }
    m_view->OnEnterViewport(true);
    m_playing = true;
}

long XAnimate::OnPaint(ICanvas* canvas, XRect*) {
    if (!IsVisible() || !m_view || !m_playing) return 0;
    XRect r;
    GetWindowRect(&r);
    // The effect is anchored at the middle of the window: edges at 100 and 180 give x = 140.
    m_view->OnDraw(canvas, XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), 4);
    return 0;
}
