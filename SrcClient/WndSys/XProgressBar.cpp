// Progress bars: fill, digits, caption and the timed walk to a target.
#include "XProgressBar.h"

#include "ICanvas.h"
#include "StringUtil.h"
#include "font/XFontMgr.h"
#include "script/IResScript.h"

XProgressBar::XProgressBar() : XWindow() { InitBar(); }

XProgressBar::XProgressBar(XWindow* parent) : XWindow(parent) { InitBar(); }

XProgressBar::~XProgressBar() {
    // The timers are registered on this object, so they must end with it, or the time axis would
    // call a destroyed bar.
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

void XProgressBar::InitBar() {
    m_min = 0;
    m_max = 100;
    m_pos = 0;
    m_digitsShown = false;
    m_digitAuto = false;
    m_digitAlign = 0;
    m_lastDigitLength = 0;
    m_vertical = false;
    m_needMin = true;
    m_digitMaxLength = 16;
    m_digitColour = WPixel(255, 255, 255);
    m_digitOutColour = WPixel(0, 0, 0);
    m_flashEnabled = false;
    m_flashFrame = 0;
    m_autoStep = 0;
    m_autoTarget = 0;
    m_reverse = false;
}

bool XProgressBar::Create(XWindow* parent, IResObject* obj, int id) {
    XWindow::Create(parent, obj, id);
    // The images are loaded first because LoadProperty compares the window's size with m_picture.
    LoadAllImage();
    return LoadProperty(obj);
}

namespace {

long ReadLong(IResObject* obj, const char* key, long def) {
    long v = def;
    obj->GetPropertyLong(key, v, def);
    return v;
}

bool ReadXY(IResObject* obj, const char* key, XPoint& out) {
    long n[2];
    // Unless exactly two numbers are read, out is left alone and the caller's value stands.
    // ReadColour keeps the same rule with three, which is how the default colours in LoadProperty
    // survive a missing key.
    if (obj->GetArrayLong(key, n, 2) != 2) return false;
    out = XPoint(int(n[0]), int(n[1]));
    return true;
}

bool ReadColour(IResObject* obj, const char* key, WPixel& out) {
    long n[3];
    if (obj->GetArrayLong(key, n, 3) != 3) return false;
    out = WPixel(int(n[0]), int(n[1]), int(n[2]));
    return true;
}

}  // namespace

bool XProgressBar::LoadProperty(IResObject* obj) {
    if (!obj) return true;
    m_bar.path = obj->GetPropertyString("BarBitmap", "");
    m_bar.NeedRequest(true, false);
    ReadXY(obj, "FlashBmpOffset", m_flashOffset);
    ReadLong(obj, "flash", 0);
    const char* tail = obj->GetPropertyString("tailAni", "");
    if (tail && *tail) m_tail.AddEffect(tail, -1, XPoint(0, 0), 1.0f, 0);
    ReadXY(obj, "tailAniOffset", m_tailOffset);
    // The range has to be set before the position, because SetPos raises its value to the minimum
    // in force at that moment.
    SetRange(ReadLong(obj, "XMIN", 0), ReadLong(obj, "XMAX", 100));
    SetPos(ReadLong(obj, "pos", 100));
    // The window grows to the background picture, or to the fill picture without one, and never
    // shrinks: 80 wide with a picture of 120 becomes 120.
    boost::shared_ptr<PicResource> ref = m_picture ? m_picture : m_bar.pic;
    if (ref) {
        m_rect.right = m_rect.left + std::max(m_rect.Width(), ref->GetWidth());
        m_rect.bottom = m_rect.top + std::max(m_rect.Height(), ref->GetHeight());
    }
    m_vertical = ReadLong(obj, "vertical", 0) != 0;
    m_needMin = ReadLong(obj, "needMinValue", 1) != 0;
    // A vertical bar stops here and keeps the digit settings of InitBar; OnEraseBkgnd draws
    // neither digits nor caption for it.
    if (m_vertical) return true;
    SetDigitalMaxLength((unsigned long)ReadLong(obj, "digitalLength", 20));
    const long h = ReadLong(obj, "hDigitalAlign", 0), v = ReadLong(obj, "vDigitalAlign", 0);
    unsigned long align = 0;
    if (h == 1) align |= DA_CENTRE;
    if (h == 2) align |= DA_RIGHT;
    if (v == 1) align |= DA_MIDDLE;
    if (v == 2) align |= DA_BOTTOM;
    WPixel c(255, 255, 255), oc(0, 0, 0);
    ReadColour(obj, "digitalColor", c);
    ReadColour(obj, "digitalOutColor", oc);
    SetDigitalColor(c);
    SetDigitalOutColor(oc);
    // When no font comes back, the present one is kept.
    if (boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont(obj->GetPropertyString("font", "system")))
        SetFont(font);
    SetDigitalAlign(align);
    return true;
}

void XProgressBar::SetDigitalFont(const char* name, int, bool, bool, bool, bool, int) {
    SetDigitalFont(XFontMgr::GetInstance()->GetFont(name));
}

void XProgressBar::SetRange(long long min, long long max) {
    // A reversed range is refused and the old one stays in force. Equal ends are accepted, and
    // FillRatio handles them separately to avoid dividing by zero.
    if (max < min) return;
    m_min = min;
    m_max = max;
    ValidatePos();
}

void XProgressBar::SetPos(long long pos) {
    if (pos == m_pos) return;
    m_pos = pos;
    ValidatePos();
}

void XProgressBar::ValidatePos() {
    // Only the lower end is enforced. A position of 150 in 0 to 100 is kept and shown as
    // "150/100", while FillRatio limits the fill to 1.
    if (m_pos < m_min) m_pos = m_min;
}

float XProgressBar::FillRatio() const {
    // An empty range is empty at its minimum and full above it.
    if (m_max == m_min) return m_pos > m_min ? 1.0f : 0.0f;
    float m = float(m_pos - m_min) / float(m_max - m_min);
    if (m > 1.0f) m = 1.0f;
    if (m < 0.0f) m = 0.0f;
    return m;
}

void XProgressBar::PlaceDigits(ITTFont* font) {
    const int W = GetWidth(), H = GetHeight();
    const int tw = font ? int(font->GetLength(m_digitText.c_str())) : 0;
    const int th = font ? int(font->GetHeight()) : 0;
    // Text wider than the bar starts at its left edge instead of at a negative offset; otherwise a
    // width of 40 in 100 is centred at 30. An axis with none of its flags set keeps its previous
    // offset.
    if (m_digitAlign & DA_CENTRE) m_digitOffset.x = tw > W ? 0 : (W - tw) / 2;
    else if (m_digitAlign & DA_RIGHT) m_digitOffset.x = tw > W ? 0 : W - tw;
    else if (m_digitAlign & DA_LEFT) m_digitOffset.x = 0;
    if (m_digitAlign & DA_MIDDLE) m_digitOffset.y = th > H ? 0 : (H - th) / 2;
    else if (m_digitAlign & DA_BOTTOM) m_digitOffset.y = th > H ? 0 : H - th;
    else if (m_digitAlign & DA_TOP) m_digitOffset.y = 0;
}

long XProgressBar::OnEraseBkgnd(ICanvas* canvas, XRect& clip) {
    m_bar.NeedRequest(true, false);
    // With neither a path nor a picture for the fill, nothing at all is painted. With a path but
    // no picture yet, the fill alone is left out, and the sizes below count as 0.
    if (m_bar.path.empty() && !m_bar.pic) return 0;
    m_drawCxt.clip = clip;
    XRect area = m_rect;
    const int W = m_rect.Width(), H = m_rect.Height();
    const int bw = m_bar.pic ? m_bar.pic->GetWidth() : 0, bh = m_bar.pic ? m_bar.pic->GetHeight() : 0;
    if (m_picture) {
        m_picture->Draw(canvas, m_rect.left, m_rect.top, W, H, 0, 0, &m_drawCxt);
        // The fill is centred on the background: a 180 x 20 bar in a 200 x 30 window leaves 10 at
        // each side and 5 above and below. Without a background the area is the whole window.
        area.DeflateRect((W - bw) / 2, (H - bh) / 2);
    }
    const float m = FillRatio();
    const int w = area.Width(), h = area.Height();
    if (m_bar.pic) {
        if (!m_vertical && !m_reverse) {
            m_bar.pic->Draw(canvas, area.left, area.top, int(w * m), h, 0, 0, &m_drawCxt);
        } else if (!m_vertical) {
            // A reversed bar keeps its right end fixed. With w = 200 and m = 0.25, 50 pixels are
            // drawn 150 to the right and also read from 150 in the picture, so the image is
            // uncovered in place rather than sliding.
            const int skip = int(w * (1 - m));
            m_bar.pic->Draw(canvas, area.left + skip, area.top, int(w * m), h, skip, 0, &m_drawCxt);
        } else if (!m_reverse) {
            // A vertical bar grows from the bottom: h = 100 and m = 0.25 put the top 25 above it,
            // and the source starts three quarters down the picture for the same reason as above.
            const int top = area.bottom - int(h * m);
            m_bar.pic->Draw(canvas, area.left, top, w, area.bottom - top, 0, int(bh * (1 - m)), &m_drawCxt);
        } else {
            m_bar.pic->Draw(canvas, area.left, area.top, w, int(h * m), 0, 0, &m_drawCxt);
        }
    }
    // The tail effect sits at the moving end of the fill. The point starts in the middle of the
    // area, and only the coordinate along the bar is then replaced.
    XPoint edge((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    if (!m_vertical)
        edge.x = m_reverse ? area.left + int(w * (1 - m)) : area.left + int(w * m);
    else
        edge.y = m_reverse ? area.top + int(h * m) : area.bottom - int(h * m);
    m_tail.OnDraw(canvas, XPoint(edge.x + m_tailOffset.x, edge.y + m_tailOffset.y), &clip);
    if (m_vertical) return 0;
    boost::shared_ptr<ITTFont> font = GetFont();
    if (m_digitsShown) {
        m_digitText = StringUtil::FormatString("%s/%s", StringUtil::ToStringInt64(m_pos).c_str(),
                                               StringUtil::ToStringInt64(m_max).c_str());
        // The digits are placed again only when their text changes length, as from "99/100" to
        // "100/100", so values of equal length do not shift the text.
        if (int(m_digitText.size()) != m_lastDigitLength && m_digitAuto) {
            PlaceDigits(font.get());
            m_lastDigitLength = int(m_digitText.size());
        }
        canvas->DrawClipTextEx(font.get(), m_rect.left + m_digitOffset.x, m_rect.top + m_digitOffset.y,
                               m_digitText.c_str(), m_digitColour, m_digitOutColour, clip, m_alpha);
    }
    if (!m_text.empty()) {
        const int tw = font ? int(font->GetLength(m_text.c_str())) : 0;
        const int th = font ? int(font->GetHeight()) : 0;
        // Unlike the digits, a caption wider than the bar hangs over both sides equally: 120 on a
        // bar of 100 starts 10 to the left. The clip cuts off the rest.
        const int x = m_rect.left + (W - tw) / 2, y = m_rect.top + (H - th) / 2;
        XRect r(x, y, x + tw, y + th);
        r.IntersectRect(clip);
        canvas->DrawClipTextEx(font.get(), x, y, m_text.c_str(), m_foreColor, m_backColor, r, m_alpha);
    }
    return 0;
}

bool XProgressBar::StartAutoChangePos(long intervalMs, int step, int target) {
    // The target must lie in the range and differ from the position, and the interval must be at
    // least 100 ms. The step must also point at the target: from 20 to 50, 5 is accepted and -5
    // refused. A refusal leaves a walk already running as it was.
    if (target < m_min || target > m_max || step == 0 || intervalMs <= 99 || target == m_pos) return false;
    if ((step > 0 && !(m_pos < target)) || (step < 0 && !(m_pos > target))) return false;
    m_autoStep = step;
    m_autoTarget = target;
    if (g_pTimeAxis) g_pTimeAxis->SetTimer(TIMER_AUTO, this, (unsigned long)intervalMs,
                                           "XProgressBar::StartAutoChangePos", false);
    return true;
}

void XProgressBar::StopAutoChangePos() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(TIMER_AUTO, this);
}

bool XProgressBar::SetFlashRun(bool on) {
    if (!m_flashEnabled) return false;
    if (on) {
        // The first flash image is put up at once, so the count starts at 2 and the first tick
        // goes on to the second image.
        m_flashFrame = 2;
        m_bar = m_flashA;
        if (g_pTimeAxis) {
            // The old timer is removed first, so that switching on twice restarts the one-second
            // beat.
            g_pTimeAxis->KillTimer(TIMER_FLASH, this);
            g_pTimeAxis->SetTimer(TIMER_FLASH, this, 1000, "XProgressBar::Timer_Callback1", false);
        }
    } else {
        if (g_pTimeAxis) g_pTimeAxis->KillTimer(TIMER_FLASH, this);
        m_bar = m_normalBar;
    }
    return true;
}

void XProgressBar::OnTimer(unsigned long id) {
    if (id == TIMER_AUTO) {
        const long long next = m_pos + m_autoStep;
        // A step that would pass the target ends on it: 48 plus 5 with target 50 gives 50 and
        // stops the timer. Landing on it exactly does not stop; from 45 the bar reaches 50, and
        // the next tick, computing 55, ends the walk.
        if ((m_autoStep < 0 && next < m_autoTarget) || (m_autoStep > 0 && next > m_autoTarget)) {
            m_pos = m_autoTarget;
            StopAutoChangePos();
        } else {
            m_pos = next;
        }
    } else if (id == TIMER_FLASH) {
        // Counts 2 and 1 alternate: at 2 the second image is shown and the count becomes 1 after
        // the increment, at 1 the first is shown and it becomes 2. Any other count shows the
        // normal bar.
        if (m_flashFrame == 1) {
            m_bar = m_flashA;
        } else if (m_flashFrame == 2) {
            m_bar = m_flashB;
            m_flashFrame = 0;
        } else {
            m_bar = m_normalBar;
        }
        ++m_flashFrame;
    }
}
