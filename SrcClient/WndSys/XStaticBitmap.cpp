/*
 * Paints a picture window and animates it in two independent ways. OnEraseBkgnd is the drawing
 * entry: it either hands over to one of the two scroll painters or draws the still picture
 * followed by the row of small pictures. Scrolling has no timer; each paint adds the speed to the
 * distance of the active axis, so its pace follows the paint rate. A flight is driven by a timer
 * instead: SetFlyImgEffectInfo places the window at the first stop, and StepFlight then changes
 * its position and m_drawCxt, which the draw calls read. The ends of distance moves and flights
 * are reported to the form's script object.
 */
#include "XStaticBitmap.h"

#include <algorithm>
#include <cmath>

#include "ICanvas.h"
#include "RenderSystem.h"
#include "TTick.h"
#include "ScriptCallbacks.h"
#include "ScriptMark.h"
#include "XMainWnd.h"
#include "script/IResScript.h"

namespace {

const unsigned long kFlyTimer = 0;

}  // namespace

XStaticBitmap::~XStaticBitmap() {
    // The time axis holds this window as a timer sink, so its timers must go first; one left
    // behind could fire into a destroyed object.
    if (ITimeAxis* axis = GetTimeAxis()) axis->KillAllTimer(this);
    m_group.clear();
    m_stops.clear();
    m_maskCanvas.reset();
}

bool XStaticBitmap::Create(XWindow* parent, IResObject* obj, int id) { return XWindow::Create(parent, obj, id); }

bool XStaticBitmap::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    m_xDistance = 0;
    m_yDistance = 0;
    // The switches are read before the speeds because each switch sets a default speed of 1, which
    // the speed property then replaces. A nonzero speed also turns scrolling on by itself:
    // xscrollspeed 2.5 without xscroll moves 2.5 pixels a paint. A speed of 0 leaves the switch as
    // it was.
    long flag = 0;
    if (obj->GetPropertyLong("xscroll", flag, 0)) {
        m_isXScroll = flag != 0;
        m_xSpeed = 1.0f;
    }
    if (obj->GetPropertyLong("yscroll", flag, 0)) {
        m_isYScroll = flag != 0;
        m_ySpeed = 1.0f;
    }
    double speed = 0;
    if (obj->GetPropertyFloat("xscrollspeed", speed, 0)) {
        m_xSpeed = float(speed);
        if (m_xSpeed != 0) m_isXScroll = true;
    }
    if (obj->GetPropertyFloat("yscrollspeed", speed, 0)) {
        m_ySpeed = float(speed);
        if (m_ySpeed != 0) m_isYScroll = true;
    }
    const std::string mask = obj->GetPropertyString("maskbmp", "");
    if (!mask.empty()) {
        // The canvas takes the window size of this moment, so the base configuration has to be
        // applied before it.
        m_maskCanvas = RenderSystem::GetInstance()->CreateICanvas(GetWidth(), GetHeight());
        if (m_maskCanvas) m_maskCanvas->BindMask(mask);
    }
    return true;
}

// Stores an end point rather than a count of steps. From distance 5, a speed of 2 and a distance
// of 10 give the target 15, while a speed of -2 gives -5. The sign of the speed alone carries the
// direction, so distance is meant to be non-negative. NotCenterIamge tests the target after each
// step.
float XStaticBitmap::StartDistanceMove(bool alongX, float speed, float distance) {
    (alongX ? m_xSpeed : m_ySpeed) = speed;
    (alongX ? m_isXScroll : m_isYScroll) = true;
    m_distanceMove = true;
    const float from = alongX ? m_xDistance : m_yDistance;
    m_distanceTarget = speed >= 0 ? from + distance : from - distance;
    return m_distanceTarget;
}

float XStaticBitmap::MoveScrollXDistance(float speed, float distance) { return StartDistanceMove(true, speed, distance); }

float XStaticBitmap::MoveScrollYDistance(float speed, float distance) {
    return StartDistanceMove(false, speed, distance);
}

// Drops a running distance move, so the scroll goes on without a target and no end event is raised
// for that move.
void XStaticBitmap::SetXScrollSpeed(float speed) {
    m_xSpeed = speed;
    m_isXScroll = true;
    m_distanceMove = false;
}

void XStaticBitmap::SetYScrollSpeed(float speed) {
    m_ySpeed = speed;
    m_isYScroll = true;
    m_distanceMove = false;
}

// The start is an offset into the picture, not a window position. Turning centring off also sends
// scrolling to NotCenterIamge, which uses the start of the axis that is not moving.
void XStaticBitmap::SetImageStartXPos(int x) {
    m_startX = x;
    m_showCenter = false;
}

void XStaticBitmap::SetImageStartYPos(int y) {
    m_startY = y;
    m_showCenter = false;
}

// A picture is pending while it needs a request and has no pic yet. The loop does not stop at the
// first pending one, so NeedRequest is called on every picture each time; an empty row counts as
// complete.
bool XStaticBitmap::LoadResComplete() {
    bool complete = true;
    for (PicResourceEx& p : m_group)
        if (p.NeedRequest(true, false) && !p.pic) complete = false;
    return complete;
}

// Each character names one picture file: "1 2" with the prefix "n" gives n1.png and n2.png. A
// space adds no picture and leaves no gap. The measured flag is cleared so that DrawGroup works
// out the size of the new row.
void XStaticBitmap::SetBmpGroupInfo(const std::string& chars, const std::string& prefix, AlignStyle_X align) {
    m_group.clear();
    m_groupMeasured = false;
    m_groupWidth = 0;
    m_groupHeight = 0;
    m_groupAlign = align;
    for (char c : chars) {
        if (c == ' ') continue;
        PicResourceEx p(prefix + c + ".png");
        p.NeedRequest(true, false);
        m_group.push_back(p);
    }
}

// Needs a non-null m_picture; OnEraseBkgnd tests it on each path that leads here.
void XStaticBitmap::DrawPart(ICanvas* canvas, int x, int y, int w, int h, int sx, int sy) {
    m_picture->Draw(canvas, x, y, w, h, sx, sy, &m_drawCxt);
}

long XStaticBitmap::OnEraseBkgnd(ICanvas* canvas, XRect& clip) {
    if (m_picture && !LoadResComplete()) return 0;
    m_drawCxt.clip = clip;
    const int picW = m_picture ? m_picture->GetWidth() : 0;
    const int picH = m_picture ? m_picture->GetHeight() : 0;
    const int winW = GetWidth(), winH = GetHeight();
    // A scrolling window returns from this branch, so the row of small pictures is not drawn with
    // it. If both axes are switched on, the painters move along x.
    if (m_isXScroll || m_isYScroll) {
        if (!m_picture) return 0;
        if (m_showCenter)
            CenterIamge(canvas, winW, winH, picW, picH);
        else
            NotCenterIamge(canvas, winW, winH, picW, picH);
        return 0;
    }
    if (m_picture) {
        int x = m_rect.left, y = m_rect.top;
        if (m_showCenter) {
            // Half sizes are subtracted, so a 40 wide picture in a 100 wide window starts 30 from
            // the left; a picture wider than the window starts left of it.
            x = m_rect.left + winW / 2 - picW / 2;
            y = m_rect.top + winH / 2 - picH / 2;
        }
        DrawPart(canvas, x, y, picW, picH, m_startX, m_startY);
    }
    DrawGroup(canvas);
    return 0;
}

void XStaticBitmap::DrawGroup(ICanvas* canvas) {
    if (m_group.empty()) return;
    // The size is summed once and kept until SetBmpGroupInfo clears the flag, so repaints skip
    // this pass.
    if (!m_groupMeasured) {
        m_groupWidth = 0;
        m_groupHeight = 0;
        for (PicResourceEx& p : m_group) {
            if (!p.pic) continue;
            m_groupWidth += p.pic->GetWidth();
            m_groupHeight = std::max(m_groupHeight, int32_t(p.pic->GetHeight()));
        }
        m_groupMeasured = true;
    }
    // With a 100 wide window and a 60 wide row, centring starts 20 from the left and right
    // alignment starts 38 from it, keeping a 2 pixel margin.
    int x = m_rect.left;
    if (m_groupAlign == ASX_CENTER)
        x += (GetWidth() - m_groupWidth) / 2;
    else if (m_groupAlign == ASX_RIGHT)
        x += GetWidth() - m_groupWidth - 2;
    for (PicResourceEx& p : m_group) {
        if (!p.pic) continue;
        const int w = p.pic->GetWidth(), h = p.pic->GetHeight();
        // Lower pictures are centred on the tallest one: a height of 20 in a row of 30 is drawn 5
        // down.
        p.pic->Draw(canvas, x, m_rect.top + std::max(0, m_groupHeight - h) / 2, &m_drawCxt);
        x += w;
    }
}

// The IsMainWindow test is what makes the static_cast valid; an ordinary window has no form object
// to give.
PyObjectPtr XStaticBitmap::FormObject() {
    XWindow* w = GetMainWnd();
    if (!w || !w->IsMainWindow()) return PyObjectPtr();
    return static_cast<XMainWnd*>(w)->GetPyClassObject();
}

// The flag and the speed are cleared before the script event, so a handler may start a new move
// without having it undone here. The scroll switch stays on, which keeps the picture shown at the
// offset it reached.
void XStaticBitmap::EndDistanceMove() {
    m_distanceMove = false;
    if (m_isXScroll)
        m_xSpeed = 0;
    else
        m_ySpeed = 0;
    if (PyObjectPtr form = FormObject()) ScriptCallbacks::ScrollDistance_MoveEnd(form, this, GetWindowName());
}

// Advances the distance by one step, paints the picture from that offset with wrap-around, and
// lastly checks for the end of a distance move, so the final position is painted before the event
// is raised.
void XStaticBitmap::NotCenterIamge(ICanvas* canvas, int winW, int winH, int picW, int picH) {
    const bool alongX = m_isXScroll;
    float& distance = alongX ? m_xDistance : m_yDistance;
    const float speed = alongX ? m_xSpeed : m_ySpeed;
    const int picLen = alongX ? picW : picH;
    distance += speed;
    if (distance < 0) distance = 0;
    int o = int(distance);
    // Only the source offset wraps. The stored distance keeps growing, so a target beyond one
    // picture length can still be reached. At distance 250 with length 100, the offset is 250 -
    // 100 * 2 = 50.
    if (picLen > 0 && distance > float(picLen)) o = int(distance - float(picLen) * float(o / picLen));
    const int x0 = m_rect.left, y0 = m_rect.top;
    if (alongX) {
        // When the window reaches past the picture's end, a second piece from its beginning fills
        // the rest. With picture 100, window 60 and offset 70, 30 pixels come from 70 and 30 more
        // from 0, placed at 30.
        if (o + winW < picW) {
            DrawPart(canvas, x0, y0, winW, picH, o, m_startY);
        } else {
            DrawPart(canvas, x0, y0, picW - o, picH, o, m_startY);
            DrawPart(canvas, x0 + picW - o, y0, winW - picW + o, picH, 0, m_startY);
        }
    } else {
        if (o + winH < picH) {
            DrawPart(canvas, x0, y0, picW, winH, m_startX, o);
        } else {
            DrawPart(canvas, x0, y0, picW, picH - o, m_startX, o);
            DrawPart(canvas, x0, y0 + picH - o, picW, winH - picH + o, m_startX, 0);
        }
    }
    if (!m_distanceMove) return;
    // The distance never goes below 0, so a backward move whose target lies before the
    // start ends at the start.
    if ((speed >= 0 && distance >= m_distanceTarget) || (speed < 0 && distance <= std::max(m_distanceTarget, 0.0f)))
        EndDistanceMove();
}

// Despite the name, the pieces are laid out from the window's top left corner. The distance
// advances by the size of the speed, and the sign selects the branch that sets the source offset.
void XStaticBitmap::CenterIamge(ICanvas* canvas, int winW, int winH, int picW, int picH) {
    const bool alongX = m_isXScroll;
    float& d = alongX ? m_xDistance : m_yDistance;
    const float speed = alongX ? m_xSpeed : m_ySpeed;
    const float step = std::fabs(speed);
    const int picLen = alongX ? picW : picH;
    const int winLen = alongX ? winW : winH;
    d += step;
    if (d > float(picLen))
        d = step - (d - float(picLen));
    else if (d == float(picLen))
        d = 0;
    const int t = int(d);
    const int s = int(alongX ? m_yDistance : m_xDistance);
    const int x0 = m_rect.left, y0 = m_rect.top;
    const bool twoPieces = d + float(winLen) >= float(picLen);
    // Pieces along the axis: (length, source offset, position offset).
    int len1, src1, len2 = 0, pos2 = 0;
    // Going forward with picture 100, window 60 and distance 70, the first piece is 30 long from
    // 70, and the second is 60 - 100 + 70 = 30 long at position 30.
    if (speed >= 0) {
        src1 = t;
        len1 = twoPieces ? picLen - t : winLen;
        if (twoPieces) {
            len2 = winLen - picLen + t;
            pos2 = picLen - t;
        }
    } else {
        src1 = picLen - t;
        len1 = twoPieces ? t : winLen;
        if (twoPieces) {
            len2 = winLen - t;
            pos2 = t;
        }
    }
    if (alongX) {
        DrawPart(canvas, x0, y0, len1, picH, src1, s);
        if (twoPieces) DrawPart(canvas, x0 + pos2, y0, len2, picH, 0, 0);
    } else {
        DrawPart(canvas, x0, y0, picW, len1, s, src1);
        if (twoPieces) DrawPart(canvas, x0, y0 + pos2, picW, len2, 0, 0);
    }
}

void XStaticBitmap::SetFlyImgEffectInfo(const std::vector<tagWndImageEffect>& stops) {
    m_stops = stops;
    // A flight needs a starting stop and at least one more to fly to.
    if (m_stops.size() < 2) return;
    m_flying = true;
    m_stopIndex = 0;
    m_arrived = false;
    m_finished = false;
    const tagWndImageEffect& first = m_stops[0];
    m_drawCxt.alpha = first.pointAlpha;
    m_drawCxt.rotation = first.pointRotation;
    m_drawCxt.scaleX = m_drawCxt.scaleY = first.pointScal;
    MoveWindowTo(first.posX, first.posY);
    // The index names the stop being flown to, so it starts at 1 and the stop before it is there
    // to supply the speeds.
    m_stopIndex = 1;
    if (ITimeAxis* axis = GetTimeAxis()) {
        axis->KillTimer(kFlyTimer, this);
        axis->SetTimer(kFlyTimer, this, 60, "fly bmp timer", false);
    }
}

void XStaticBitmap::OnTimer(unsigned long timerId) {
    if (timerId != kFlyTimer) return;
    // The fly-end event may delete the form: go on only while this window lives.
    const XWindowPtr keep = GetSharedPtr();
    const intptr_t mark = MakeMark(static_cast<const XWindow*>(this));
    if (m_flying && !m_stops.empty()) StepFlight();
    if (LookupMark(mark, "XWindow") == nullptr) return;
    if (!m_flying)
        if (ITimeAxis* axis = GetTimeAxis()) axis->KillTimer(kFlyTimer, this);
}

// Each tick does one of three things: move towards the current stop, wait there, or, after the
// last stop, fade or shrink the picture away. The speeds of a leg come from the stop being left,
// so those of the last stop serve the fade.
void XStaticBitmap::StepFlight() {
    const uint32_t now = uint32_t(XGetTickCount().ToInt64());
    if (!m_finished && !m_arrived) {
        tagWndImageEffect& cur = m_stops[size_t(m_stopIndex)];
        const tagWndImageEffect& prev = m_stops[size_t(m_stopIndex - 1)];
        const XPoint stop(cur.posX, cur.posY);
        XPoint next = GetNextPoint(XPoint(m_rect.left, m_rect.top), stop, prev.flySpeed);
        int alpha = int(float(m_drawCxt.alpha) + prev.alphaSpeed);
        // The clamp keeps the step from passing the stop's value: alpha 100 with speed 30 and a
        // goal of 120 gives 120, not 130.
        alpha = prev.alphaSpeed > 0 ? std::min(alpha, int(cur.pointAlpha)) : std::max(alpha, int(cur.pointAlpha));
        m_drawCxt.alpha = alpha;
        m_drawCxt.rotation += prev.rotationSpeed;
        if (std::fabs(m_drawCxt.rotation) >= 360) m_drawCxt.rotation = 0;
        float scale = m_drawCxt.scaleX + prev.scalSpeed;
        scale = prev.scalSpeed > 0 ? std::min(scale, cur.pointScal) : std::max(scale, cur.pointScal);
        m_drawCxt.scaleX = m_drawCxt.scaleY = scale;
        const float dx = float(stop.x - next.x), dy = float(stop.y - next.y);
        // A remainder shorter than one step snaps to the stop, so the flight cannot circle around
        // it. With 3 and 4 pixels left the distance is 5, which snaps at speed 6.
        if (std::sqrt(dx * dx + dy * dy) < std::fabs(prev.flySpeed)) next = stop;
        if (next == stop) {
            m_arrived = true;
            cur.arriveTick = now;
            // Arrival is decided by position alone, so the other values are set to those of the
            // stop even if their speeds have not brought them there.
            m_drawCxt.alpha = cur.pointAlpha;
            m_drawCxt.scaleX = m_drawCxt.scaleY = cur.pointScal;
            m_drawCxt.rotation = cur.pointRotation;
        }
        MoveWindowTo(next.x, next.y);
        // Taken after the move, so the clip matches the window's new place.
        m_drawCxt.clip = m_rect;
    } else if (!m_finished) {
        const tagWndImageEffect& cur = m_stops[size_t(m_stopIndex)];
        // Unsigned subtraction keeps the elapsed time right when the 32-bit tick wraps: arrival at
        // 0xFFFFFFF0 and now 0x10 gives 32.
        if (int32_t(now - cur.arriveTick) > cur.pointStayTime) {
            m_arrived = false;
            ++m_stopIndex;
            if (m_stopIndex >= int32_t(m_stops.size())) {
                // The index is put back on the last stop so it stays valid, and m_finished is set
                // before the event so later ticks go to the fade.
                m_stopIndex = int32_t(m_stops.size()) - 1;
                m_finished = true;
                if (PyObjectPtr form = FormObject()) ScriptCallbacks::StaticBitmap_FlyEnd(form, this, GetWindowName());
            }
        }
    } else {
        const tagWndImageEffect& last = m_stops.back();
        // Without a negative alpha or scale speed nothing would ever reach zero, so the flight
        // ends here and OnTimer removes the timer.
        if (last.alphaSpeed >= 0 && last.scalSpeed >= 0) {
            m_flying = false;
            return;
        }
        const int alpha = int(float(m_drawCxt.alpha) + last.alphaSpeed);
        // Whichever of alpha and scale reaches zero first ends the flight. From alpha 255 at -20 a
        // tick, twelve ticks leave 15 and the thirteenth sets 0.
        if (alpha <= 0) {
            m_drawCxt.alpha = 0;
            m_flying = false;
        } else {
            m_drawCxt.alpha = alpha;
        }
        m_drawCxt.rotation += last.rotationSpeed;
        if (m_drawCxt.rotation >= 360) m_drawCxt.rotation = 0;
        const float scale = m_drawCxt.scaleX + last.scalSpeed;
        if (scale <= 0) {
            m_drawCxt.scaleX = m_drawCxt.scaleY = 0;
            m_flying = false;
        } else {
            m_drawCxt.scaleX = m_drawCxt.scaleY = scale;
        }
    }
}
