// List box cell contents, painting and the scale effect through a pooled canvas.
#include <algorithm>
#include <cmath>

#include "CEffectCanvasMgr.h"
#include "CWndEffect.h"
#include "ICanvas.h"
#include "IDisplayMgr.h"
#include "ITrace.h"
#include "IWndSystemServiceProvider.h"
#include "ScriptCallbacks.h"
#include "WndScript.h"
#include "XListBox.h"
#include "XScrollBar.h"
#include "font/XFontMgr.h"

namespace {

// Without a trace object the miss goes unreported; callers still learn of it from their return
// value.
void TraceMiss(const char* format, long row, long col, const std::string& what) {
    if (g_pTrace) g_pTrace->TraceErrorLn(format, row, col, what.c_str());
}

const char* const kNoModel = "[%d] row [%d] can't find   %s model ; please check it!";
const char* const kNoWnd = "[%d] row [%d] can't find   %s wnd ; please check it!";

// Gives the first match in the order of adding, or end() when there is none, which callers must
// test before using it.
template <class V, class F>
typename V::iterator FindFirst(V& v, F match) {
    return std::find_if(v.begin(), v.end(), match);
}

// Erases the first entry that matches; a miss is traced with the format.
template <class V, class F>
bool EraseFirst(V& v, F match, const char* format, long row, long col, const std::string& what) {
    auto it = FindFirst(v, match);
    if (it == v.end()) {
        TraceMiss(format, row, col, what);
        return false;
    }
    // Duplicates stay: with the same text added twice, one delete removes the earlier entry and
    // leaves the later one.
    v.erase(it);
    return true;
}

}  // namespace

// Texts may repeat within a cell; they are drawn in the order added, so a later one lies over an
// earlier one.
bool XListBox::AddItemText(long row, long col, const tagDrawTextInfo& info) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    c->texts.push_back(info);
    return true;
}

bool XListBox::DeleteItemText(long row, long col, const std::string& text) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    // The whole text has to match, case included; position, font and colour play no part.
    return EraseFirst(c->texts, [&](const tagDrawTextInfo& t) { return t.text == text; },
                      "[%d] row [%d] can't find   %s text ; please check it!", row, col, text);
}

bool XListBox::DeleteItemAllText(long row, long col) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    c->texts.clear();
    return true;
}

bool XListBox::AddItemBmp(long row, long col, const tagDrawBmpInfo& info) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    c->bmps.push_back(info);
    return true;
}

bool XListBox::DeleteItemBmp(long row, long col, const std::string& path) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    // Matches the path held by the picture resource, so an entry can be removed before its picture
    // has loaded.
    return EraseFirst(c->bmps, [&](const tagDrawBmpInfo& b) { return b.pic.path == path; },
                      "[%d] row [%d] can't find   %s bmp ; please check it!", row, col, path);
}

// Places the window at once, so it sits in its cell even before the next paint. With the origin at
// x 100, a column pitch of 60 and dx 5, column 2 puts it at 100 + 120 + 5 = 225.
bool XListBox::AddItemWnd(long row, long col, const tagDrawWndInfo& info) {
    ColData* c = GetCell(row, col);
    if (!c || !info.wnd) return false;
    c->wnds.push_back(info);
    tagDrawWndInfo& kept = c->wnds.back();
    // The reference goes into the stored copy, not the caller's struct. A window that no shared
    // pointer holds gives an expired reference, and tracked then stays false.
    kept.ref = info.wnd->weak_from_this();
    kept.tracked = !kept.ref.expired();
    // From here on OnPaint walks every row, so that windows in rows out of view are moved as well.
    m_hasCellWnds = true;
    info.wnd->SetEventToWindow(this);
    const XPoint o = ContentOrigin();
    info.wnd->MoveWindowTo(o.x + col * long(GetColWidth()) + info.dx, o.y + row * GetFullLineHeight() + info.dy);
    return true;
}

bool XListBox::DeleteItemWnd(long row, long col, const std::string& name) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    // Live comes first because the name may be read only from a window that still exists; entries
    // of ended windows never match.
    return EraseFirst(c->wnds, [&](const tagDrawWndInfo& w) { return w.Live() && name == w.wnd->GetWindowName(); },
                      kNoWnd, row, col, name);
}

bool XListBox::SetItemWndPos(long row, long col, const std::string& name, long dx, long dy) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    auto it = FindFirst(c->wnds, [&](const tagDrawWndInfo& w) { return w.Live() && name == w.wnd->GetWindowName(); });
    if (it == c->wnds.end()) {
        TraceMiss(kNoWnd, row, col, name);
        return false;
    }
    // Only the offsets change here; the window moves when the next paint places it.
    it->dx = int32_t(dx);
    it->dy = int32_t(dy);
    return true;
}

bool XListBox::AddItemModel(long row, long col, const std::string& name, const std::string& resource,
                            const XPoint& pos, float scale) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    // Names must be unique within a cell, since the other model methods find a model by name
    // alone. The test comes before the creation, so a refused duplicate costs no new model.
    if (FindFirst(c->models, [&](const tagDrawModelInfo& m) { return m.name == name; }) != c->models.end()) {
        TraceMiss("[%d] row [%d] col Already have %s model ", row, col, name);
        return false;
    }
    // No provider or no display manager ends in the same way as a failed creation: a trace and
    // false, with the cell unchanged.
    IDisplayMgr* display = g_pwsProvider ? g_pwsProvider->GetDisplayMgr() : nullptr;
    boost::shared_ptr<ICreaturePreview> model = display ? display->CreateCreaturePreview(resource) : nullptr;
    if (!model) {
        TraceMiss("[%d] row [%d]    %s model create falied! ; please check it!", row, col, resource);
        return false;
    }
    model->SetModelScal(scale);
    model->SetDrawClip(&m_rect);
    model->SetNameMark(name);
    model->SetWndMgr(this);
    // Stored only once it is known not to be null; FindModel's callers rely on this when they use
    // the model untested.
    c->models.push_back(tagDrawModelInfo{name, model, pos});
    return true;
}

bool XListBox::DeleteItemMode(long row, long col, const std::string& name) {
    ColData* c = GetCell(row, col);
    if (!c) return false;
    return EraseFirst(c->models, [&](const tagDrawModelInfo& m) { return m.name == name; }, kNoModel, row, col,
                      name);
}

// The pointer leads into the cell's vector, so use it at once: adding or erasing a model in that
// cell may leave it dangling. A missing cell gives null without a trace, a missing name with one.
tagDrawModelInfo* XListBox::FindModel(long row, long col, const std::string& name) {
    ColData* c = GetCell(row, col);
    if (!c) return nullptr;
    auto it = FindFirst(c->models, [&](const tagDrawModelInfo& m) { return m.name == name; });
    if (it == c->models.end()) {
        TraceMiss(kNoModel, row, col, name);
        return nullptr;
    }
    return &*it;
}

// This and the setters after it do nothing when the cell or the name is not found.
void XListBox::SetItemModelAction(long row, long col, const std::string& name, enCreatureAction action, bool loop) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->SetCurrentAction(action, loop);
}
void XListBox::SetItemModelDir(long row, long col, const std::string& name, enCreatureDir dir) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->SetDirection(dir);
}
// Changes the offset within the cell; DrawCell works out the model's place from it at each draw.
void XListBox::SetItemModelPos(long row, long col, const std::string& name, const XPoint& pos) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->pos = pos;
}
void XListBox::AddItemModelEffect(long row, long col, const std::string& name, const std::string& effect, long count,
                                  float scale, int dir) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->AddEffect(effect, count, scale, dir);
}
void XListBox::RemoveItemModelEffect(long row, long col, const std::string& name, const std::string& effect) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->RemoveEffect(effect);
}
void XListBox::RemoveItemModelAllEffect(long row, long col, const std::string& name) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->RemoveAllEffect();
}
void XListBox::ChangeItemModelPartColor(long row, long col, const std::string& name, enCreaturePart part, WPixel& c) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->ChangePartColor(part, c);
}
void XListBox::ChangeItemModelPartRes(long row, long col, const std::string& name, enCreaturePart part,
                                      const std::string& res) {
    if (tagDrawModelInfo* m = FindModel(row, col, name)) m->model->ChangeModule(part, res);
}

// Draws the outline as four separate lines, going round from the top left corner back to it.
void XListBox::DrawRect(ICanvas* canvas, const XRect& r, WPixel colour) {
    canvas->DrawLine(r.TopLeft(), r.TopRight(), colour, 4, 255);
    canvas->DrawLine(r.TopRight(), r.BottomRight(), colour, 4, 255);
    canvas->DrawLine(r.BottomRight(), r.BottomLeft(), colour, 4, 255);
    canvas->DrawLine(r.BottomLeft(), r.TopLeft(), colour, 4, 255);
}

// Draws pictures, models, texts, windows and then the selection, so later kinds cover earlier
// ones. cr is the cell in the coordinates of the canvas passed in: the list's own when painting,
// the pooled canvas's during the effect.
void XListBox::DrawCell(ICanvas* canvas, ColData& cell, long row, long col, const XRect& cr, const XRect* paint) {
    auto cut = [&](XRect r) {
        if (paint) r.IntersectRect(*paint);
        return r;
    };
    const XRect visible = cut(cr);
    for (tagDrawBmpInfo& b : cell.bmps) {
        // A picture that has not loaded is requested and left out of this frame; a later paint
        // draws it.
        if (!b.pic.pic) {
            b.pic.NeedRequest(true, false);
            continue;
        }
        // The full picture at its natural size, before any cutting. Its corner is kept as the
        // reference for the source offset below.
        const XRect dest(cr.left + b.x, cr.top + b.y, cr.left + b.x + b.pic.pic->GetWidth(),
                         cr.top + b.y + b.pic.pic->GetHeight());
        XRect part = dest;
        if (!part.IntersectRect(cr)) continue;
        part = cut(part);
        if (part.IsRectEmpty()) continue;
        // The picture is cropped, not squeezed: the source offset is what was cut off on the left
        // and top. With the cell at 100 and x -10, dest starts at 90, part at 100, and drawing
        // starts 10 pixels into the picture.
        b.pic.pic->Draw(canvas, part.left, part.top, part.Width(), part.Height(), part.left - dest.left,
                        part.top - dest.top, &b.cxt);
    }
    const XRect empty;
    for (tagDrawModelInfo& m : cell.models) {
        m.model->SetDrawClip(paint ? &m_rect : &empty);
        m.model->OnDraw(canvas, XPoint(cr.left + m.pos.x, cr.top + m.pos.y), 4);
    }
    for (const tagDrawTextInfo& t : cell.texts) {
        boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont(t.fontName.c_str());
        // The window's font stands in for an unknown name. If that is missing too, width and
        // height count as 0.
        if (!font) font = GetFont();
        const int h = font ? int(font->GetHeight()) : 0;
        const int w = font ? int(font->GetLength(t.text.c_str())) : 0;
        // With x 100 and a text 40 wide, align 0 starts at 100, 1 at 80 and 2 at 60. Any other
        // value ignores x and starts at the cell's left edge.
        int xo = 0;
        if (t.align == 0) xo = t.x;
        else if (t.align == 1) xo = t.x - w / 2;
        else if (t.align == 2) xo = t.x - w;
        const XRect textRect(cr.left + xo, cr.top + t.y, cr.left + xo + w, cr.top + t.y + h);
        canvas->DrawClipText(font.get(), cr.left + xo, cr.top + t.y, t.text.c_str(), t.colour, cut(textRect), m_alpha);
    }
    // OnPaint has already placed the windows for an ordinary paint. For the effect they move to
    // their cell's place in the pooled canvas, and the next ordinary paint moves them back.
    if (!paint) {
        for (tagDrawWndInfo& w : cell.wnds)
            if (XWindow* live = w.Live()) live->MoveWindowTo(cr.left + w.dx, cr.top + w.dy);
    }
    for (tagDrawWndInfo& w : cell.wnds) {
        XWindow* live = w.Live();
        if (!live) continue;
        // The effect has no paint rectangle, so each window's own rectangle, just moved, serves as
        // its clip.
        XRect clip = paint ? *paint : live->GetWindowXRect();
        live->OnPaint(canvas, &clip);
    }
    if (row == GetCurSelRow() && col == GetCurSelCol() && m_drawSelect) {
        if (m_selectPic.pic) {
            m_selectPic.pic->Draw(canvas, visible.left, visible.top, visible.Width(), visible.Height(),
                                  visible.left - cr.left, visible.top - cr.top, nullptr);
        } else if (m_drawItemRect) {
            canvas->DrawBox(visible, WPixel(68, 120, 124), 4, 255);
        }
    }
    // Outlines the cell and the paint rectangle in two colours, so the clipping can be seen; the
    // effect has no paint rectangle and skips this.
    if (paint && m_drawItemRect) {
        DrawRect(canvas, cr, WPixel(255, 255, 0));
        DrawRect(canvas, *paint, WPixel(255, 0, 255));
    }
}

long XListBox::OnPaint(ICanvas* canvas, XRect* clip) {
    if (!IsVisible()) return 0;
    // A running effect has drawn the whole list itself, so nothing more may be painted over it in
    // this frame.
    if (OnEffect(canvas)) return 0;
    XRect paint = m_rect;
    // In the editor the list neither flies nor is cut by the clip or its parent; it paints its
    // full rectangle.
    if (!IsEditorMode()) {
        if (m_flySpeed != 0) FlyWnd();
        if (clip) {
            paint.IntersectRect(&m_rect, clip);
        } else if (m_parent) {
            XRect pr = m_parent->GetWindowXRect();
            paint.IntersectRect(&m_rect, &pr);
        } else {
            paint = m_rect;
        }
    }
    if (paint.IsRectEmpty()) return 0;
    RequestRes();
    OnEraseBkgnd(canvas, paint);
    OnDraw(canvas, paint);
    if (!m_selectPic.pic) m_selectPic.NeedRequest(true, false);

    const XPoint o = ContentOrigin();
    const int rp = GetFullLineHeight();
    const int cp = int(GetColWidth());
    // Tested after the background is drawn, so a list without a usable cell size still shows its
    // background.
    if (m_lineHeight <= 0 || m_colWidth <= 0) return 0;
    // Only the rows whose band can touch the paint rectangle are drawn; while any cell holds
    // a window, every row is walked so the windows follow the scroll position.
    const long rows = GetRowCount();
    long first = 0, last = rows - 1;
    // The division may round, so one spare row is taken on each side and the exact band test below
    // drops it. With the origin at 100, a pitch of 20 and paint from 150 to 190, first is 2 - 1 =
    // 1 and last is 4 + 1 = 5; rows 2 to 4 pass the test. A pitch of 0 or less cannot be divided
    // by and leaves all rows in.
    if (rp > 0) {
        first = std::max(0L, long((paint.top - o.y) / rp) - 1);
        last = std::min(rows - 1, long((paint.bottom - o.y) / rp) + 1);
    }
    const long from = m_hasCellWnds ? 0 : first, to = m_hasCellWnds ? rows - 1 : last;
    for (long r = from; r <= to; ++r) {
        const bool near = r >= first && r <= last;
        auto& cols = m_rows[size_t(r)].cols;
        // Taking the smaller count keeps c within both the row's cells and m_colFormats, which is
        // indexed below.
        const long n = std::min(long(cols.size()), GetColCount());
        for (long c = 0; c < n; ++c) {
            ColData& cell = cols[size_t(c)];
            const XRect cr(o.x + c * cp, o.y + r * rp, o.x + c * cp + m_colWidth, o.y + r * rp + m_lineHeight);
            // Done before the tests that skip a cell, so windows in rows out of view or in hidden
            // columns keep up with scrolling too.
            for (tagDrawWndInfo& w : cell.wnds)
                if (XWindow* live = w.Live()) live->MoveWindowTo(cr.left + w.dx, cr.top + w.dy);
            if (!near) continue;
            // Bands are measured by pitch, gap included, and edges count as touching; DrawCell
            // does the exact cutting.
            const bool rowBand = o.y + (r + 1) * rp >= paint.top && o.y + r * rp <= paint.bottom;
            const bool colBand = o.x + (c + 1) * cp >= paint.left && o.x + c * cp <= paint.right;
            if (!rowBand || !colBand || !m_colFormats[size_t(c)].visible) continue;
            DrawCell(canvas, cell, r, c, cr, &paint);
        }
    }
    return 0;
}

// Stops a running effect first, which hands its slot back before a new one is asked for. When no
// slot is free the list stays without an effect and no end is reported.
void XListBox::StartEffect(const XPoint& start, float target, float speed) {
    StopEffect();
    const long slot = CEffectCanvasMgr::GetInstance()->AllocCanUseCanvasIndex(2048, 2048);
    if (slot < 0) return;
    m_effect.slot = int32_t(slot);
    m_effect.target = target;
    m_effect.speed = speed;
    m_effect.start = start;
    m_effect.finished = false;
    m_effect.endPending = true;
}

// Ends the effect without telling scripts, even if its end is still pending. With no slot held it
// just resets the fields.
void XListBox::StopEffect() {
    if (m_effect.slot >= 0) CEffectCanvasMgr::GetInstance()->SetCanvasCanOtherUse(m_effect.slot, true);
    m_effect.slot = -1;
    m_effect.target = 0;
    m_effect.speed = 0;
    m_effect.start = XPoint();
    m_effect.finished = false;
    m_effect.endPending = false;
}

// Answers true when it has painted this frame itself, and false when OnPaint should go on as
// usual. The whole grid is drawn unscaled into the pooled canvas, then copied to the screen at the
// current scale, and the scale steps once per call.
bool XListBox::OnEffect(ICanvas* canvas) {
    if (m_effect.slot < 0) return false;
    if (!m_selectPic.pic) m_selectPic.NeedRequest(true, false);
    const int rp = GetFullLineHeight();
    const int cp = int(GetColWidth());
    const int W = int(GetColCount()) * cp;
    const int H = int(GetRowCount()) * rp;
    if (W <= 0 || H <= 0) {
        // Nothing to scale: the list paints as usual while the effect waits for content.
        return false;
    }
    // Centres the grid in the 2048 by 2048 canvas: a grid 600 wide starts at 1024 - 300 = 724.
    const int ox = 1024 - W / 2, oy = 1024 - H / 2;
    const XPoint origin = ContentOrigin();
    boost::shared_ptr<ICanvas> target = CEffectCanvasMgr::GetInstance()->GetCanvas(m_effect.slot, true);
    // Without a canvas the effect is given up, and this same frame is painted the ordinary way.
    if (!target) {
        StopEffect();
        return false;
    }
    // Must be true only while the target is being drawn. There is no return before it is cleared;
    // one added in between would leave it set for later painting.
    g_isScreenShot = true;
    target->BeginDraw(WPixel(0, 0, 0, 0));
    XRect none;
    RequestRes();
    OnEraseBkgnd(target.get(), none);
    OnDraw(target.get(), none);
    for (long r = 0; r < GetRowCount(); ++r) {
        auto& cols = m_rows[size_t(r)].cols;
        const long n = std::min(long(cols.size()), GetColCount());
        for (long c = 0; c < n; ++c) {
            const XRect cr(ox + c * cp, oy + r * rp, ox + c * cp + m_colWidth, oy + r * rp + m_lineHeight);
            // The effect draws the whole grid, not just the rows in view, so hidden columns and
            // empty cells are all it leaves out.
            if (cr.IsRectEmpty() || !m_colFormats[size_t(c)].visible) continue;
            DrawCell(target.get(), cols[size_t(c)], r, c, cr, nullptr);
        }
    }
    target->EndDraw();
    g_isScreenShot = false;

    XDrawCxt cxt;
    cxt.scaleX = cxt.scaleY = m_effect.scale;
    const XPoint centre = m_rect.GetCenterPoint();
    // The anchor is the point of the grid now under the list's centre, as a fraction of the grid,
    // so scaling keeps that point in place. With the centre at 300, the origin at 100 and W 400,
    // it is 0.5.
    cxt.anchorX = float(centre.x - origin.x) / float(W);
    // Y is counted from the bottom: a centre 50 below the origin in a grid 200 high gives 1 - 0.25
    // = 0.75.
    cxt.anchorY = 1.0f - float(centre.y - origin.y) / float(H);
    // Keeps the enlarged picture within the list's own rectangle.
    cxt.clip = m_rect;
    if (boost::shared_ptr<IBitmap> image = target->GetBitmap())
        canvas->Draw(image.get(), origin.x, origin.y, W, H, ox, oy, &cxt);
    // The scale steps towards its target whatever the speed's sign, never past it.
    const float band = std::fabs(m_effect.speed);
    if (!m_effect.finished) {
        // The step follows the copy, so this frame showed the old scale. From 0 to a target of 1
        // at speed 0.3, the frames show 0, 0.3 and 0.6; the next step reaches 0.9, which is within
        // 0.3 of the target and so becomes 1.
        const float gap = m_effect.target - m_effect.scale;
        m_effect.scale = std::fabs(gap) <= band ? m_effect.target : m_effect.scale + (gap > 0 ? band : -band);
    }
    if (m_effect.target - band < m_effect.scale && m_effect.scale < m_effect.target + band) {
        m_effect.finished = true;
        m_effect.scale = m_effect.target;  // within a step: it lands on the target
        if (m_effect.endPending) {
            // Cleared before the call, so a handler that starts another effect keeps the pending
            // end of the new one.
            m_effect.endPending = false;
            ScriptCallbacks::ListBox_ScalEffectEnd(WndScript::FormObject(this), this, GetWindowName());
        }
    }
    return true;
}
