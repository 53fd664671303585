// List box geometry, rows, selection and the pointer gestures.
#include "XListBox.h"

#include <algorithm>

#include "ScriptCallbacks.h"
#include "WndScript.h"
#include "WndSystem.h"
#include "XDesktop.h"
#include "XScrollBar.h"
#include "script/IResScript.h"

XListBox::XListBox() : XWindow() { Init(); }

XListBox::XListBox(XWindow* parent) : XWindow(parent) { Init(); }

XListBox::~XListBox() { StopEffect(); }

// Gives both constructors the same start: no rows, one column, no selection (-1, -1) and click
// mode.
void XListBox::Init() {
    m_rows.clear();
    m_lineHeight = 19;
    m_colWidth = 50;
    m_margin = 2;
    m_listener = nullptr;
    m_curRow = -1;
    m_curCol = -1;
    m_selectPic.Reset();
    m_colFormats.assign(1, ColFormat());
    m_sepLine = false;
    ResetPress();
    m_rowGap = 0;
    m_colGap = 0;
    m_drawItemRect = false;
    m_drawSelect = true;
    m_mode = SIM_CLICK;
    m_effect = tagListBoxEffectContext();
    SetCallMouseUp(true);
    // Follows the sizes and gaps set above, since the bars take their item widths from them.
    if (m_hScroll) m_hScroll->SetItemWidth(long(GetColWidth()));
    if (m_vScroll) m_vScroll->SetItemWidth(GetFullLineHeight());
    // Must come after the effect context is replaced, or the scale would be lost.
    m_effect.scale = m_drawCxt.scaleX;
}

bool XListBox::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    if (obj && obj->GetSubObjectCount() > 0) {
        // The first sub-object of the resource becomes the vertical bar. m_vScroll is tested again
        // afterwards because SetScrollBar leaves it null when the window made is not an
        // XScrollBar.
        XWindowPtr bar = WndSystem::GetInstance()->CreateXWindow(this, obj->GetSubObjectByIndex(0, false), "",
                                                                 nullptr, false);
        if (bar) {
            SetScrollBar(bar.get());
            if (m_vScroll) m_vScroll->Attach(this);
        }
    }
    if (obj) {
        std::string img = obj->GetPropertyString("downimg", "");
        if (!img.empty()) {
            m_selectPic.path = img;
            m_selectPic.NeedRequest(true, false);
        }
        long margin = 2;
        obj->GetPropertyLong("margin", margin, 2);
        m_margin = int32_t(margin);
    }
    return true;
}

void XListBox::SetScrollBar(XWindow* bar) {
    // Removes the old bar from the list before it is replaced; passing the same bar again must not
    // remove it. Passing null leaves the list without a vertical bar.
    if (m_vScroll && m_vScroll != bar) RemoveWindow(m_vScroll);
    m_vScroll = dynamic_cast<XScrollBar*>(bar);
}

void XListBox::SetLineHeight(int h) {
    m_lineHeight = h;
    if (!m_vScroll) return;
    XRect r = m_rect;
    // Places the bar as a strip at the right edge, as wide as its button: for a list from 100 to
    // 300 and a button 16 wide it covers 284 to 300.
    r.left = m_rect.right - m_vScroll->GetContext().button.width;
    m_vScroll->SetWindowRect(r);
    m_vScroll->SetPageHeight(m_rect.Height());
}

void XListBox::SetColWight(int w) {
    m_colWidth = w;
    if (!m_hScroll) return;
    XRect r = m_rect;
    // The same along the bottom edge, using the height of the button.
    r.top = m_rect.bottom - m_hScroll->GetContext().button.height;
    m_hScroll->SetWindowRect(r);
    m_hScroll->SetPageHeight(m_rect.Width());
}

int XListBox::GetLineHeight() {
    // A height of 0 means "take it from the font". The result is stored, so a later font does not
    // change it unless the height is set to 0 again.
    if (m_lineHeight == 0) {
        boost::shared_ptr<ITTFont> font = GetFont();
        if (font) m_lineHeight = int32_t(font->GetHeight());
    }
    return m_lineHeight;
}

void XListBox::SetColCount(long n) {
    if (n < 0) return;
    // Changes the column formats alone. Rows already present keep their number of cells, which is
    // why GetCell checks the row's own size too.
    m_colFormats.resize(size_t(n));
}

void XListBox::SetColVisible(long col, bool on) {
    if (col >= 0 && col < GetColCount()) m_colFormats[size_t(col)].visible = on;
}

bool XListBox::GetColVisible(long col) const {
    return col >= 0 && col < GetColCount() && m_colFormats[size_t(col)].visible;
}

int XListBox::GetVisibleCount() {
    const int pitch = GetFullLineHeight();
    // Counts whole rows: a height of 100 with a pitch of 21 gives 4. The test avoids dividing by a
    // pitch of 0.
    return pitch > 0 ? m_rect.Height() / pitch : 0;
}

long XListBox::GetMaxWidth() {
    if (GetColCount() > 1) return GetTotalColWidth();
    const unsigned long bar = (m_vScroll && m_vScroll->IsVisible()) ? unsigned(m_vScroll->GetWidth()) : 0;
    unsigned long widest = m_rows.empty() ? 0 : bar;
    // Texts are not measured. With a bar 16 wide, a picture 120 wide and a margin of 2, the result
    // is 120 + 16 + 4 = 140.
    if (m_selectPic.pic) widest = std::max(widest, unsigned(m_selectPic.pic->GetWidth()) + bar + 2 * unsigned(m_margin));
    return long(widest);
}

XListBox::ListBoxItemData XListBox::MakeRow() const {
    ListBoxItemData row;
    row.cols.assign(m_colFormats.size(), ColData());
    return row;
}

void XListBox::SetRanges() {
    // The last row has no gap after it, so one gap is taken off: 3 rows with a pitch of 21, of
    // which 2 are gap, give 63 - 2 = 61.
    if (m_vScroll) m_vScroll->SetScrollRange(0, GetFullLineHeight() * int(GetRowCount()) - m_rowGap, false);
    if (m_hScroll) m_hScroll->SetScrollRange(0, int(GetColWidth()) * int(GetColCount()) - m_colGap, false);
}

int XListBox::AddRow() {
    m_rows.push_back(MakeRow());
    SetRanges();
    return int(m_rows.size()) - 1;
}

bool XListBox::InsertRow(int row) {
    // The new row goes before an existing one, so an index equal to the row count is refused, and
    // so is any index in an empty list. AddRow does the appending.
    if (row < 0 || row >= GetRowCount()) return false;
    m_rows.insert(m_rows.begin() + row, MakeRow());
    SetRanges();
    return true;
}

bool XListBox::RemoveRow(int row) {
    if (row < 0 || row >= GetRowCount()) return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

void XListBox::ExchangeRow(long a, long b) {
    if (a < 0 || b < 0 || a >= GetRowCount() || b >= GetRowCount()) return;
    std::swap(m_rows[size_t(a)], m_rows[size_t(b)]);
}

void XListBox::RemoveAll() {
    // The windows are collected first because detaching them changes m_children, which must not
    // happen while it is being walked. Children of type 13 stay attached.
    std::vector<XWindow*> gone;
    for (auto& c : m_children)
        if (c->GetWindowType() != 13) gone.push_back(c.get());
    for (XWindow* w : gone) {
        // Keeps the window alive until it is fully detached, even if the list held the last
        // reference.
        XWindowPtr holder = w->GetSharedPtr();
        // Stops a window that lives on elsewhere from sending its events to this list.
        if (w->GetEventToWindow() == this) w->SetEventToWindow(nullptr);
        DetachWindow(w);  // clears its parent, as removing one child does
    }
    for (auto& row : m_rows)
        for (auto& cell : row.cols) cell.Clear();
    m_rows.clear();
    m_hasCellWnds = false;
    for (XScrollBar* bar : {m_hScroll, m_vScroll}) {
        if (!bar) continue;
        bar->SetScrollRange(0, 0, false);
        bar->SetScrollPos(0, true);
    }
}

// Gives null for a cell that does not exist, and the item methods below rely on that to ignore bad
// indices. The pointer refers into the row vectors, so do not keep it while rows are added or
// removed.
XListBox::ColData* XListBox::GetCell(long row, long col) {
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColCount()) return nullptr;
    auto& cols = m_rows[size_t(row)].cols;
    // A row made with one column still has one cell after SetColCount(3), so column 2 of that row
    // gives null.
    return size_t(col) < cols.size() ? &cols[size_t(col)] : nullptr;
}

void XListBox::ClearItemContext(long row, long col) {
    if (ColData* c = GetCell(row, col)) c->Clear();
}

void XListBox::SetItemUserData(long row, long col, long value) {
    if (ColData* c = GetCell(row, col)) c->userData = value;
}

long XListBox::GetItemUserData(long row, long col) {
    ColData* c = GetCell(row, col);
    // An answer of 0 means either a stored 0 or no such cell.
    return c ? c->userData : 0;
}

void XListBox::SetItemChoice(long row, long col, bool on) {
    if (ColData* c = GetCell(row, col)) c->chosen = on;
}

bool XListBox::GetItemChoice(long row, long col) {
    ColData* c = GetCell(row, col);
    return c && c->chosen;
}

long XListBox::FindRowIndexByUserData(unsigned long v) {
    for (long r = 0; r < GetRowCount(); ++r)
        for (long c = 0; c < GetColCount(); ++c)
            if (ColData* cell = GetCell(r, c))
                if ((unsigned long)cell->userData == v) return r;
    return -1;
}

long XListBox::FindColIndexByUserData(unsigned long v) {
    // Searches row by row, so the first match need not have the lowest column: with the value at
    // (0, 2) and (1, 0) the answer is 2.
    for (long r = 0; r < GetRowCount(); ++r)
        for (long c = 0; c < GetColCount(); ++c)
            if (ColData* cell = GetCell(r, c))
                if ((unsigned long)cell->userData == v) return c;
    return -1;
}

const char* XListBox::GetText(int row, int col) {
    ColData* c = GetCell(row, col);
    // The text stays owned by the cell, so the pointer is good only until that text changes or
    // goes.
    return (c && !c->texts.empty()) ? c->texts.front().text.c_str() : nullptr;
}

void XListBox::SetCurSel(int row, int col) {
    // -1 is accepted for either index and means nothing selected. Any other index out of range
    // leaves the old selection in place.
    if (row < -1 || row >= GetRowCount() || col < -1 || col >= GetColCount()) return;
    m_curRow = row;
    m_curCol = col;
}

void XListBox::SetSelectMode(enSelectItemMode mode, bool snap) {
    m_mode = mode;
    for (XScrollBar* bar : {m_hScroll, m_vScroll}) {
        if (!bar) continue;
        const long pitch = bar == m_hScroll ? long(GetColWidth()) : GetFullLineHeight();
        // Click mode sets both the item width and the auto speed, with a width of 0 when snap is
        // off. Swipe mode just turns the auto speed off, and other modes leave the bars alone.
        if (mode == SIM_CLICK) {
            bar->SetItemWidth(snap ? pitch : 0);
            bar->SetIsAutoSpeed(snap);
        } else if (mode == SIM_SWIPE) {
            bar->SetIsAutoSpeed(false);
        }
    }
}

void XListBox::SetScrollOffset(const XRect& r) {
    // The rectangle serves as four numbers here: left and right go to the horizontal bar, top and
    // bottom to the vertical one.
    if (m_hScroll) m_hScroll->SetScrollOffset(r.left, r.right);
    if (m_vScroll) m_vScroll->SetScrollOffset(r.top, r.bottom);
}

XPoint XListBox::ContentOrigin() {
    // The scroll position is added because it goes negative as the content moves up or left: a top
    // of 100 and a position of -40 put the first row at 60.
    return XPoint(m_rect.left + (m_hScroll ? m_hScroll->GetScrollPos() : 0),
                  m_rect.top + (m_vScroll ? m_vScroll->GetScrollPos() : 0));
}

int XListBox::__GetSelectedRowIndex(const XPoint& pt) {
    const int vpos = m_vScroll ? m_vScroll->GetScrollPos() : 0;
    const int pitch = GetFullLineHeight();
    // The test comes before the division because that rounds towards zero, so a point just above
    // the first row would otherwise count as row 0.
    if (pitch <= 0 || pt.y < m_rect.top + vpos) return -1;
    // With a top of 100, a position of -40 and a pitch of 20, a point at y = 110 gives 50 / 20 =
    // row 2. A point in the gap below a row belongs to that row.
    const int d = (pt.y - m_rect.top - vpos) / pitch;
    return d >= GetRowCount() ? -1 : d;
}

int XListBox::__GetSelectedColIndex(const XPoint& pt) {
    const int hpos = m_hScroll ? m_hScroll->GetScrollPos() : 0;
    const unsigned pitch = GetColWidth();
    if (pitch == 0 || pt.x < m_rect.left + hpos) return -1;
    // The pitch is unsigned, so the difference must not be negative here; the test above makes
    // sure of that.
    const unsigned d = unsigned(pt.x - m_rect.left - hpos) / pitch;
    return long(d) >= GetColCount() ? -1 : int(d);
}

void XListBox::SetScrollFocusTo(long row, long col, bool animate) {
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColCount()) return;
    const int x = int(col * long(GetColWidth()) + long(GetColWidth() / 2) - m_rect.Width() / 2);
    // Brings the middle of the cell to the middle of the list. Row 5 with a pitch of 20 in a list
    // 100 high gives 100 + 10 - 50 = 60, and the bar is sent to -60.
    const int y = int(row * GetFullLineHeight() + GetFullLineHeight() / 2 - m_rect.Height() / 2);
    for (XScrollBar* bar : {m_hScroll, m_vScroll}) {
        if (!bar) continue;
        const int target = bar == m_hScroll ? -x : -y;
        if (animate) {
            bar->AutoScrollAjust(target);
        } else {
            bar->SetScrollPos(target, true);
            bar->CreateTimer();
        }
    }
}

int XListBox::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    m_pressPoint = pt;
    // A press off the cells goes to the bars and is then forgotten, so its release cannot count as
    // a click on a cell.
    if (__GetSelectedRowIndex(pt) < 0 || __GetSelectedColIndex(pt) < 0) {
        if (m_hScroll) m_hScroll->OnMouseDown(button, flags, pt);
        if (m_vScroll) m_vScroll->OnMouseDown(button, flags, pt);
        ResetPress();
        return 0;
    }
    PlayOwnSound();
    return XWindow::OnMouseDown(button, flags, pt);
}

int XListBox::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    // An x of -1000 means no press is held, so plain hovering is not reported.
    if (m_pressPoint.x == -1000) return 0;
    const int row = __GetSelectedRowIndex(pt), col = __GetSelectedColIndex(pt);
    if (row < 0 || col < 0) {
        // Leaving the cells cancels the press; coming back does not restore it.
        ResetPress();
        return 0;
    }
    if (m_listener) {
        // With a top of 100, a top index of 5 and a pitch of 20, row 7 is reported as 140 to 160.
        const int top = m_rect.top + (row - GetTopIndex()) * GetFullLineHeight();
        XRect rowRect(m_rect.left + 1, top, m_rect.right - 1, top + GetFullLineHeight());
        m_listener->OnMouseMove(this, button, flags, pt, row, col, (unsigned long)GetItemUserData(row, col), rowRect);
    }
    return XWindow::OnMouseMove(button, flags, pt);
}

int XListBox::EndWithBase(unsigned long button, unsigned long flags, XPoint pt) {
    // Forgets the press before the base sees the release and always answers 0, whereas Finish
    // passes on the base's answer and forgets the press afterwards.
    ResetPress();
    XWindow::OnMouseUp(button, flags, pt);
    return 0;
}

int XListBox::Finish(unsigned long button, unsigned long flags, XPoint pt) {
    const int answer = XWindow::OnMouseUp(button, flags, pt);
    ResetPress();
    return answer;
}

void XListBox::ReportClickUp(unsigned long button, unsigned long flags, XPoint pt, int row, int col) {
    // In swipe mode a release can end off the cells with an index of -1, which must not reach the
    // listener.
    if (m_listener && row >= 0 && col >= 0)
        m_listener->OnClickUp(this, button, flags, pt, row, col, (unsigned long)GetItemUserData(row, col));
}

void XListBox::RaiseClickSelected() {
    ScriptCallbacks::ListBox_OnClickSelectItem(WndScript::FormObject(this), this, GetWindowName());
}

int XListBox::OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) {
    // A release with these flags outside the list is dropped whole: the selection, the bars and
    // the listener do not learn of it.
    if (flags == (unsigned long)-1 && !m_rect.PtInRect(pt)) {
        ResetPress();
        return 0;
    }
    const int r = __GetSelectedRowIndex(pt), c = __GetSelectedColIndex(pt);
    const bool onCell = r >= 0 && c >= 0;
    auto toBars = [&] {
        if (m_hScroll) m_hScroll->OnMouseUp(button, flags, pt);
        if (m_vScroll) m_vScroll->OnMouseUp(button, flags, pt);
        ResetPress();
        return 0;
    };
    // Swipe mode goes on without a cell under the pointer, because there the direction of the drag
    // decides.
    if (!onCell && m_mode != SIM_SWIPE) return toBars();
    const bool click = m_pressPoint.x != -1000 && IsClick(m_pressPoint, pt);
    if (m_mode == SIM_CLICK) {
        // In click mode a drag belongs to the bars and leaves the selection alone.
        if (!click) return toBars();
        SetCurSel(r, c);
        ReportClickUp(button, flags, pt, r, c);
        return Finish(button, flags, pt);
    }
    if (click) {
        // Applies to clicks only; a drag goes on with any button, which lets OnMouseExit end a
        // swipe with button 0.
        if (button != 1) {
            ResetPress();
            return 0;
        }
        // The first click on a cell selects and centres it below; a click on the cell already
        // selected is what reaches the script.
        if (r == m_curRow && c == m_curCol) {
            RaiseClickSelected();
            return EndWithBase(button, flags, pt);
        }
    }
    // Centre mode takes the cell under any release, drag or click, while swipe mode does so for a
    // click alone.
    if (m_mode == SIM_CENTRE || (m_mode == SIM_SWIPE && click)) {
        SetCurSel(r, c);
        SetScrollFocusTo(r, c, true);
        if (click) ReportClickUp(button, flags, pt, r, c);
        return Finish(button, flags, pt);
    }
    if (m_mode == SIM_SWIPE) {
        if (m_hScroll) {
            if (m_pressPoint.x == -1000) return EndWithBase(button, flags, pt);
            const int dx = pt.x - m_pressPoint.x;
            // A swipe moves one column however long it is: pressed at 200 and released at 150
            // gives -50, so column 1 becomes 2. At the last column the gesture ends with the
            // selection unchanged, before the vertical part is reached.
            if (dx < 0) {
                if (m_curCol + 1 > GetColCount() - 1) return EndWithBase(button, flags, pt);
                SetCurSel(m_curRow, m_curCol + 1);
            } else {
                if (m_curCol - 1 < 0) return EndWithBase(button, flags, pt);
                SetCurSel(m_curRow, m_curCol - 1);
            }
            SetScrollFocusTo(m_curRow, m_curCol, true);
        }
        if (m_vScroll) {
            if (m_pressPoint.y == -1000) return EndWithBase(button, flags, pt);
            const int dy = pt.y - m_pressPoint.y;
            // The same for rows: dragging up selects the next row, dragging down the previous one.
            if (dy < 0) {
                if (m_curRow + 1 > GetRowCount() - 1) return EndWithBase(button, flags, pt);
                SetCurSel(m_curRow + 1, m_curCol);
            } else {
                if (m_curRow - 1 < 0) return EndWithBase(button, flags, pt);
                SetCurSel(m_curRow - 1, m_curCol);
            }
            SetScrollFocusTo(m_curRow, m_curCol, true);
        }
    }
    return Finish(button, flags, pt);
}

void XListBox::OnMouseExit() {
    XDesktop* desktop = XDesktop::PeekInstance();
    const XPoint at = desktop ? desktop->GetMouseXY() : XPoint();
    // The pointer may still be within the rectangle when this is called, and then the gesture goes
    // on.
    if (m_rect.PtInRect(at)) return;
    if (m_vScroll) m_vScroll->OnMouseExit();
    if (m_hScroll) m_hScroll->OnMouseExit();
    // Leaving the list ends a swipe as if the button had been released here. The press is then
    // forgotten, so the real release cannot step a second time.
    if (m_mode == SIM_SWIPE) OnMouseUp(0, 0, at);
    ResetPress();
}

void XListBox::OnKillFocus() {
    if (m_vScroll) m_vScroll->OnKillFocus();
    if (m_hScroll) m_hScroll->OnKillFocus();
}
