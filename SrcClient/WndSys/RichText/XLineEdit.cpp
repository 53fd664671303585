/*
 * Keeps one row of items in m_items, the caret being an item in that same row, and turns typing,
 * mouse and caret movements into changes to it. Positions in the row are sums of item widths; a
 * window x becomes such an offset by taking off m_rect.left and adding m_scroll. m_anchor is an
 * offset of this kind, while the selection counts items without the caret. OnCreated must run
 * Clear before the row has its first caret. After an edit or caret move, AdjustHScroll updates
 * m_scroll, and GetContent finally writes the row out as mark-up.
 */
#include "XLineEdit.h"

#include <algorithm>

#include "ICanvas.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "StringUtil.h"
#include "WndScript.h"
#include "IWndSystemServiceProvider.h"
#include "resource/ResourceMgr.h"

namespace {

bool IsCaret(XItem* item) { return item->GetType() == XItem::TYPE_CARET; }

}  // namespace

XLineEdit::XLineEdit()
    : m_caretPhase(false),
      m_scroll(0),
      m_anchor(0),
      m_inputLimit(80),
      m_itemLimit(1) {
    SetAcceptInput(true);
}

XLineEdit::~XLineEdit() { ReleaseAll(); }

void XLineEdit::SetWindowRect(const XRect& rect) { XWindow::SetWindowRect(rect); }

bool XLineEdit::OnCreated() {
    Clear();
    return true;
}

// The row owns its items and gives them up through Release. The caret goes too, so whoever goes on
// using the row must put one back, as Clear does.
void XLineEdit::ReleaseAll() {
    for (XItem* item : m_items) item->Release();
    m_items.clear();
}

void XLineEdit::Clear() {
    ClearSelection();
    m_scroll = 0;
    m_joiner.Reset();
    ReleaseAll();
    // On the empty row this finds no item to stop at and has PutCaretAt create a new caret. It has
    // to follow ReleaseAll, which would otherwise release that caret as well.
    SetCaretByOffSet(0);
}

int XLineEdit::CaretIndex() const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (IsCaret(m_items[i])) return int(i);
    return -1;
}

// Translates a selection number into a position in m_items. In the row a, caret, b the number 1
// gives index 2, because the caret is passed over without being counted.
size_t XLineEdit::RowIndexOf(int n) const {
    int seen = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (IsCaret(m_items[i])) continue;
        if (seen == n) return i;
        ++seen;
    }
    return m_items.size();
}

void XLineEdit::InsertBeforeCaret(XItem* item) {
    const int caret = CaretIndex();
    // The caret is the row's only caret item, so every item before it counts.
    const int at = caret < 0 ? int(m_items.size()) : caret;
    if (caret < 0)
        m_items.push_back(item);
    else
        m_items.insert(m_items.begin() + caret, item);
    // A live selection keeps the items it covered: an item put in front of it moves it
    // along, one put inside it widens it.
    if (IsValidSelection()) {
        // With first 2 and count 3, an item put in at 2 makes first 3, one at 4 makes count 4, and
        // one at 5 lies behind the selection and changes nothing.
        if (at <= m_selection.first)
            ++m_selection.first;
        else if (at < m_selection.first + m_selection.count)
            ++m_selection.count;
    }
}

// Moves the existing caret item, or creates one if the row has none, so there is still a single
// caret afterwards. An index past the end means the end.
void XLineEdit::PutCaretAt(size_t index) {
    const int caret = CaretIndex();
    XItem* item = nullptr;
    if (caret >= 0) {
        item = m_items[size_t(caret)];
        m_items.erase(m_items.begin() + caret);
        // The index was counted with the caret still in the row, and taking the caret out shifts
        // what follows. In caret, a, b an index of 2 becomes 1, which gives a, caret, b.
        if (index > size_t(caret)) --index;
    } else {
        item = new XItemCaret();
    }
    m_items.insert(m_items.begin() + long(std::min(index, m_items.size())), item);
}

// Measures the row in the units of m_inputLimit. A character costs the byte size of its copy
// content, so one of three UTF-8 bytes counts as 3; the caret costs nothing.
int XLineEdit::CalcContentLength() {
    int units = 0;
    for (XItem* item : m_items) {
        switch (item->GetType()) {
            case XItem::TYPE_CHAR:
                units += int(item->GetCopyContent().size());
                break;
            case XItem::TYPE_IMAGE:
                units += FACE_UNITS;
                break;
            case XItem::TYPE_TEXT:
                units += LINK_UNITS;
                break;
            default:
                break;
        }
    }
    return units;
}

// Adds the widths of the items in front of the caret, without regard to m_scroll. A row without a
// caret gives 0, the same as a caret at the start.
int XLineEdit::CaculateCurrentCaretOffset() {
    int x = 0;
    for (XItem* item : m_items) {
        if (IsCaret(item)) return x;
        x += item->GetWidth();
    }
    return 0;
}

int XLineEdit::CaculateDisplayLength() {
    int x = 0;
    for (XItem* item : m_items) x += item->GetWidth();
    return x;
}

// Takes x in window coordinates and puts the caret in front of the first item whose right edge
// lies beyond it. With left 100, no scroll and items 10 wide, x 115 passes the edge 110 and stops
// at 120, so the caret goes before the second item.
void XLineEdit::SetCaretByOffSet(int x) {
    int edge = m_rect.left - m_scroll;
    for (size_t i = 0; i < m_items.size(); ++i) {
        edge += m_items[i]->GetWidth();
        if (edge > x) {
            // The point lies on the caret itself, which is already in the right place.
            if (IsCaret(m_items[i])) return;
            PutCaretAt(i);
            return;
        }
    }
    PutCaretAt(m_items.size());
}

// Both offsets count from the start of the row, in either order. With items 10 wide, 15 and 35
// select items 1 and 2: item 1 is the first whose right edge reaches 15, and item 3 ends the run
// because its edge reaches 35. Equal offsets leave the old selection as it was.
void XLineEdit::BuildSelectionByOffsets(int a, int b) {
    if (a == b) return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    int edge = 0, n = 0;
    bool started = false;
    XSelection sel;
    for (XItem* item : m_items) {
        if (IsCaret(item)) continue;
        edge += item->GetWidth();
        if (!started) {
            if (edge >= lo) {
                started = true;
                sel.first = n;
                sel.count = 1;
                // Both offsets fall in one item, such as 12 and 18 in an item ending at 20, so
                // just that item is selected.
                if (edge >= hi) break;
            }
        } else {
            if (edge >= hi) break;
            ++sel.count;
        }
        ++n;
    }
    if (started) m_selection = sel;
}

void XLineEdit::DeleteSelection() {
    int left = m_selection.count;
    size_t i = RowIndexOf(m_selection.first);
    while (left > 0 && i < m_items.size()) {
        // The caret may stand inside the selected run. It is stepped over and not counted, so it
        // survives the deletion.
        if (IsCaret(m_items[i])) {
            ++i;
            continue;
        }
        m_items[i]->Release();
        // The index stays where it is, since erasing moves the next item into this place.
        m_items.erase(m_items.begin() + long(i));
        --left;
    }
    ClearSelection();
}

// Until PutCaretAt creates a new caret, InsertBeforeCaret appends at the end and the arrow methods
// do nothing.
void XLineEdit::DeleteCaret() {
    const int caret = CaretIndex();
    if (caret < 0) return;
    m_items[size_t(caret)]->Release();
    m_items.erase(m_items.begin() + caret);
}

void XLineEdit::ParseTextContent() {
    for (XItem* item : m_items) {
        if (item->GetType() != XItem::TYPE_CHAR) continue;
        XItemChar* ch = static_cast<XItemChar*>(item);
        // Neither may start mark-up on the receiver: '#' opens a tag, a back-quote a
        // language key. Each shows as a look-alike that is plain text everywhere.
        if (ch->GetText() == "#") ch->SetText("*");
        if (ch->GetText() == "`") ch->SetText(kBackQuoteLookAlike);
    }
    // Replacing a character can change its width, so the scroll is worked out after the
    // replacements.
    AdjustHScroll();
}

// Changes m_scroll only when the caret lies outside the visible width.
void XLineEdit::AdjustHScroll() {
    const int c = CaculateCurrentCaretOffset();
    const int width = GetWidth();
    // The caret is past the right edge, so scrolling goes forward item by item. With items 10
    // wide, scroll 0, width 50 and the caret at 70, sum starts at 10, grows to 20 and stops there,
    // as 70 - 20 fits in 50; the scroll becomes 20.
    if (c - m_scroll > width) {
        int sum = 0;
        size_t i = 0;
        for (; i < m_items.size(); ++i) {
            sum += m_items[i]->GetWidth();
            if (sum > m_scroll) break;
        }
        if (i >= m_items.size()) return;
        size_t k = i + 1;
        while (k < m_items.size() && c - sum > width) sum += m_items[k++]->GetWidth();
        if (k < m_items.size()) m_scroll = sum;
    } else if (c - m_scroll < 0) {
        int sum = 0;
        for (XItem* item : m_items) {
            if (IsCaret(item)) continue;
            sum += item->GetWidth();
            if (sum >= m_scroll) {
                // Going left, one call takes back the width of one item: with scroll 30 and items
                // 10 wide, the third item reaches 30 and the scroll becomes 20.
                m_scroll = std::max(0, m_scroll - item->GetWidth());
                return;
            }
        }
    }
}

void XLineEdit::doSelAll() {
    ClearSelection();
    m_selection.first = 0;
    // One is taken off for the caret, which the selection does not count. A row holding just the
    // caret gets count 0, which is no selection.
    m_selection.count = m_items.empty() ? 0 : int(m_items.size()) - 1;
}

void XLineEdit::RemoveLastItem() {
    if (IsValidSelection()) {
        DeleteSelection();
        // Lines the end of the row up with the right edge of the window: a length of 120 in a
        // width of 100 scrolls by 20, and a shorter row goes back to 0.
        m_scroll = std::max(0, CaculateDisplayLength() - GetWidth());
        return;
    }
    const int caret = CaretIndex();
    if (caret <= 0) return;
    m_items[size_t(caret - 1)]->Release();
    m_items.erase(m_items.begin() + (caret - 1));
    ParseTextContent();
    const int length = CaculateDisplayLength();
    // When the row has shrunk to about where the scroll begins, hardly anything would be visible.
    // With scroll 40 and length 41 the scroll returns to 0.
    if (m_scroll + 2 >= length) m_scroll = std::max(0, m_scroll - length);
}

// Takes one 16-bit unit per call. Code 1 selects everything, 8 deletes backwards, and the other
// codes below 32 are ignored. Each of these resets the joiner, so a unit fed before it is not
// joined to one that comes after.
int XLineEdit::OnChar(unsigned long code) {
    if (code == 1) {
        m_joiner.Reset();
        doSelAll();
        return 0;
    }
    if (code == 8) {
        m_joiner.Reset();
        OnBackSpaceKeyDown();
        return 0;
    }
    if (code < 32) {
        m_joiner.Reset();
        return 0;
    }
    const std::string utf8 = m_joiner.Feed(uint32_t(code & 0xFFFF));
    // Feed runs before the limit is tested, so the joiner sees each unit even when the row is
    // full. An empty result means there is no character to insert.
    if (utf8.empty() || CalcContentLength() >= m_inputLimit) return 0;
    XItemChar* ch = new XItemChar();
    ch->SetText(utf8.c_str());
    ch->SetFont(GetFont().get());
    // What is typed replaces the selection, so the deletion must come before the insertion.
    if (IsValidSelection()) DeleteSelection();
    ClearSelection();
    InsertBeforeCaret(ch);
    ParseTextContent();
    // The anchor follows the caret, so a selection extended next by an arrow movement starts here.
    m_anchor = CaculateCurrentCaretOffset();
    return 0;
}

// Skips carets in pairs and keeps a single one: "a^^b" becomes "ab" and "a^^^b" becomes "a^b".
std::string XLineEdit::QuoteTagValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    // A NUL would end the whole text on the receiver: the value ends there.
    const size_t end = std::min(value.size(), value.find('\0'));
    for (size_t i = 0; i < end; ++i) {
        if (value[i] == '^' && i + 1 < end && value[i + 1] == '^') {
            ++i;
            continue;
        }
        out += value[i];
    }
    return out;
}

bool XLineEdit::AddItem(const std::string& text, const std::string& userData, WPixel colour) {
    int links = 0;
    for (XItem* item : m_items)
        if (item->GetType() == XItem::TYPE_TEXT) ++links;
    if (links > m_itemLimit) return false;
    if (QuoteTagValue(text).empty()) {
        // Written empty, the tag's next field would be read as the link text.
        if (g_pTrace) g_pTrace->TraceErrorLn("XLineEdit::AddItem: %s: empty link text refused", GetWindowName());
        return false;
    }
    // This only reports the loss; the cut itself is made by QuoteTagValue when GetContent writes
    // the link.
    if (userData.find('\0') != std::string::npos && g_pTrace)
        g_pTrace->TraceErrorLn("XLineEdit::AddItem: %s: link user data cut at its NUL byte (offset %d)",
                               GetWindowName(), int(userData.find('\0')));
    XItemText* link = new XItemText();
    link->SetFont(GetFont());
    link->SetTextColor(colour);
    link->SetText(text.c_str());
    link->SetProperty("userdata", userData);
    // Stored as decimal "r,g,b", the form ReadTagColor takes apart when the written link is
    // parsed.
    link->SetProperty("color",
                      StringUtil::FormatString("%d,%d,%d", int(colour.red), int(colour.green), int(colour.blue)));
    link->SetProperty("underline", "1");
    // A link goes to the end of the row, not to the caret. Selection numbers count from the front,
    // so they stay valid.
    m_items.push_back(link);
    AdjustHScroll();
    return true;
}

bool XLineEdit::AddFaceItem(const std::string& copyText, const std::string& picturePath, int frameCount,
                            float scale) {
    // The whole face has to fit: with a limit of 80 it is accepted at length 78 and refused at 79.
    if (CalcContentLength() + FACE_UNITS > m_inputLimit) return false;
    PicResourceEx pic(picturePath);
    if (ResourceMgr* mgr = ResourceMgr::GetInstance()) pic.pic = mgr->RequestPic(picturePath, false);
    XItemImage* face = new XItemImage();
    face->SetBitmap(pic);
    face->SetFrameCount(frameCount);
    face->SetDelay(200);
    // GetContent writes this text in place of the face.
    face->SetCopyContent(copyText);
    XDrawCxt cxt;
    cxt.scaleX = scale;
    cxt.scaleY = scale;
    face->SetDrawCxt(cxt);
    InsertBeforeCaret(face);
    AdjustHScroll();
    return true;
}

// Rebuilds m_content on each call, so the returned reference shows the new text after the next
// one. A link comes out as #(link,^^shop^^,color=^^255,0,0^^,underline=1,userdata=^^id^^).
const std::string& XLineEdit::GetContent() {
    m_content.clear();
    for (XItem* item : m_items) {
        switch (item->GetType()) {
            case XItem::TYPE_CHAR:
            case XItem::TYPE_IMAGE:
                m_content += item->GetCopyContent();
                break;
            case XItem::TYPE_TEXT:
                // Values go inside ^^ quotes, so ",", ")" and "#(" in them stay text.
                m_content += "#(link,^^" + QuoteTagValue(static_cast<XItemText*>(item)->GetText()) +
                             "^^,color=^^" + QuoteTagValue(item->GetProperty("color")) +
                             "^^,underline=" + QuoteTagValue(item->GetProperty("underline")) + ",userdata=^^" +
                             QuoteTagValue(item->GetProperty("userdata")) + "^^)";
                break;
            default:
                break;
        }
    }
    return m_content;
}

int XLineEdit::OnMouseDown(unsigned long, unsigned long, XPoint pt) {
    if (!m_rect.PtInRect(pt)) return 0;
    ClearSelection();
    // Stored as a row offset so that it keeps its meaning when the row scrolls: left 100, scroll
    // 20 and a click at 130 give 50.
    m_anchor = pt.x + m_scroll - m_rect.left;
    SetCaretByOffSet(pt.x);
    SetFocus();
    return 0;
}

int XLineEdit::OnMouseMove(unsigned long, unsigned long, XPoint pt) {
    if (!IsCapture()) return 0;
    const int x = pt.x;
    if (x >= m_rect.left && x <= m_rect.right) {
        SetCaretByOffSet(x);
        BuildSelectionByOffsets(m_anchor, x - m_rect.left + m_scroll);
        return 0;
    }
    if (IsValidSelection()) {
        // With a selection, the pointer must be more than 5 pixels outside, on either side, before
        // the view jumps to that end of the row; nearer than that nothing changes.
        if (x < m_rect.left - 5) {
            m_scroll = 0;
            BuildSelectionByOffsets(m_anchor, 0);
            PutCaretAt(0);
        } else if (x >= m_rect.right + 6) {
            const int length = CaculateDisplayLength();
            m_scroll = std::max(0, length - GetWidth());
            BuildSelectionByOffsets(m_anchor, length);
            PutCaretAt(m_items.size());
        }
        return 0;
    }
    if (x < m_rect.left) {
        SetCaretByOffSet(x);
        // m_scroll is the row offset at the window's left edge, so the selection runs from there
        // to the anchor.
        BuildSelectionByOffsets(m_anchor, m_scroll);
    }
    return 0;
}

int XLineEdit::OnMouseUp(unsigned long, unsigned long, XPoint) {
    // Moving the pointer inside the window does not scroll, so the caret is brought into view once
    // the button is released.
    AdjustHScroll();
    return 0;
}

int XLineEdit::OnKeyDown(unsigned long, unsigned long) { return 0; }

void XLineEdit::OnLeftArrow(unsigned long flags) {
    const int caret = CaretIndex();
    if (caret <= 0) return;
    // Swapping neighbours moves the caret by one item and leaves the order of the others as it
    // was.
    std::swap(m_items[size_t(caret)], m_items[size_t(caret - 1)]);
    AdjustHScroll();
    const int offset = CaculateCurrentCaretOffset();
    if (flags & 1) {
        // The extra 1 keeps the item left of the caret out. With items 10 wide, anchor 30 and the
        // caret now at 20, the offsets 21 and 30 select item 2, whereas 20 would already be
        // reached by item 1.
        BuildSelectionByOffsets(m_anchor, offset + 1);
    } else {
        ClearSelection();
        m_anchor = offset;
    }
}

void XLineEdit::OnRightArrow(unsigned long flags) {
    const int caret = CaretIndex();
    if (caret < 0 || size_t(caret) + 1 >= m_items.size()) return;
    std::swap(m_items[size_t(caret)], m_items[size_t(caret + 1)]);
    AdjustHScroll();
    const int offset = CaculateCurrentCaretOffset();
    if (flags & 1) {
        BuildSelectionByOffsets(m_anchor, offset - 1);
    } else {
        ClearSelection();
        m_anchor = offset;
    }
}

void XLineEdit::OnHomeArrow() {
    ClearSelection();
    PutCaretAt(0);
    // Set directly, because AdjustHScroll goes left by just one item per call.
    m_scroll = 0;
    AdjustHScroll();
}

void XLineEdit::OnEndArrow() {
    ClearSelection();
    PutCaretAt(m_items.size());
    AdjustHScroll();
}

void XLineEdit::RaiseFocusEvent(const char* name) {
    if (!g_pwsProvider) return;
    // Any other name is reported as the loss of focus.
    if (std::string(name) == "ChatEditGetFocus")
        ScriptCallbacks::ChatEditGetFocus(WndScript::FormObject(this), this, GetWindowName());
    else
        ScriptCallbacks::ChatEditLoseFocus(WndScript::FormObject(this), this, GetWindowName());
}

void XLineEdit::OnSetFocus() {
    if (ITimeAxis* axis = GetTimeAxis()) {
        // The old timer is removed first, so gaining focus again does not leave two running.
        axis->KillTimer(CARET_TIMER, this);
        axis->SetTimer(CARET_TIMER, this, 500, "XLineEdit::OnSetFocus", false);
    }
    RaiseFocusEvent("ChatEditGetFocus");
}

void XLineEdit::OnKillFocus() {
    if (ITimeAxis* axis = GetTimeAxis()) axis->KillTimer(CARET_TIMER, this);
    // OnDraw shows the caret only in the true phase, so it stays hidden once the timer has
    // stopped.
    m_caretPhase = false;
    RaiseFocusEvent("ChatEditLoseFocus");
}

void XLineEdit::OnTimer(unsigned long) { m_caretPhase = !m_caretPhase; }

void XLineEdit::OnDraw(ICanvas* canvas, XRect& update) {
    int x = m_rect.left - m_scroll;
    int n = 0;  // non-caret items passed
    for (XItem* item : m_items) {
        const int w = item->GetWidth();
        if (IsCaret(item)) {
            if (m_caretPhase) item->OnDraw(canvas, x, m_rect.top, update, 255);
        } else {
            if (IsValidSelection() && n >= m_selection.first && n < m_selection.first + m_selection.count && canvas) {
                // The box is drawn before the item so that the item appears on top of it.
                XRect box(x, m_rect.top, x + w, m_rect.top + item->GetHeight());
                box.IntersectRect(update);
                if (!box.IsRectEmpty()) canvas->DrawBox(box, WPixel(100, 49, 75), 4, 255);
            }
            item->OnDraw(canvas, x, m_rect.top, update, 255);
            ++n;
        }
        // The caret's width counts in its hidden phase too; otherwise the items behind it would
        // shift with each blink.
        x += w;
    }
    XWindow::OnDraw(canvas, update);
}
