/*
 * Holds text as UTF-8 bytes and lets the user type, select, scroll and draw it; caret, selection
 * and line ranges are all byte offsets into m_text. Editing changes the text and caret and then
 * calls UpdateDisplay, which measures the content, rebuilds m_lines, places the caret in pixels
 * and corrects the scroll. Pointer and vertical arrows go the other way: they set m_caretDisplay,
 * have GetLogicPosByDisplayPos turn it into an offset and pass that to SetCaretLogicPos. Drawing
 * only reads the lines, scroll and selection prepared this way, so any change to text or size must
 * be followed by a new layout.
 */
#include "XEdit.h"

#include <algorithm>

#include "ICanvas.h"
#include "IWndSystemServiceProvider.h"
#include "StringUtil.h"
#include "WndScript.h"
#include "XDesktop.h"
#include "XScrollBar.h"
#include "script/IResScript.h"

namespace {

// Also for a window narrower than its margins (high below low): then high.
int Clamp(int v, int low, int high) { return std::min(std::max(v, low), high); }

}  // namespace

// An anchor of -1 means that no selection has been started, and equal start and end mean that
// nothing is selected. The maximum length counts bytes, not characters.
XEdit::XEdit()
    : XWindow(),
      m_password(false),
      m_readOnly(false),
      m_digitOnly(false),
      m_caretPhase(false),
      m_drawSelection(true),
      m_multiLine(false),
      m_autoWrap(false),
      m_caretPos(0),
      m_maxLen(255),
      m_selStart(0),
      m_selEnd(0),
      m_selAnchor(-1),
      m_passwordChar('*'),
      m_margin(2),
      m_lineSpacing(2),
      m_contentWidth(0),
      m_contentHeight(0),
      m_editHBar(nullptr),
      m_editVBar(nullptr) {
    // Lets XDesktop::SetFocusWindow open the keyboard when this edit takes the focus.
    SetAcceptInput(true);
}

XEdit::~XEdit() {}

bool XEdit::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    SetMovable(false);
    return true;
}

bool XEdit::Create(XWindow* parent, int id) {
    if (!XWindow::Create(parent, id)) return false;
    SetMovable(false);
    return true;
}

void XEdit::ReadEditKeys(IResObject* obj, long defaultMargin) {
    long v = 0;
    obj->GetPropertyLong("multiline", v, 0);
    SetMultiLine(v != 0);
    obj->GetPropertyLong("autowrap", v, 0);
    SetAutoWrap(v != 0);
    obj->GetPropertyLong("password", v, 0);
    SetPassword(v != 0);
    obj->GetPropertyLong("readonly", v, 0);
    SetReadOnly(v != 0);
    obj->GetPropertyLong("digitonly", v, 0);
    SetDigitOnly(v != 0);
    // Without this key the limit becomes 1024, replacing the constructor's 255.
    obj->GetPropertyLong("maxlen", v, 1024);
    SetMaxLen(int(v));
    obj->GetPropertyLong("margin", v, defaultMargin);
    SetMargin(int(v));
    obj->GetPropertyLong("passwordchar", v, 42);
    SetPasswordChar(char(v & 0xFF));
}

bool XEdit::RefreshConfig(IResObject* obj) {
    if (!XWindow::RefreshConfig(obj)) return false;
    // The keys come before the caption, because the length limit and the digit rule are applied to
    // the text as it is set.
    ReadEditKeys(obj, 4);
    std::string caption = obj->GetPropertyString("caption", "");
    // A backslash followed by the letter n in the resource stands for a line break.
    StringUtil::Replace(caption, std::string("\\n"), std::string("\n"));
    SetWindowTextX(caption);
    const int fh = FontHeight();
    // An edit lower than one line of its font grows downwards; its top stays.
    if (GetHeight() < fh) m_rect.bottom = m_rect.top + fh;
    return true;
}

void XEdit::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    // The wrap width and both scroll limits depend on the size.
    UpdateDisplay();
}

void XEdit::SetAutoWrap(bool on) {
    m_autoWrap = on;
    // With an empty rectangle there is no width to wrap at yet; SetWindowRect lays the text out
    // later.
    if (!m_rect.IsRectEmpty()) UpdateDisplay();
}

// --- text

void XEdit::SetWindowTextX(const std::string& text) { SetWindowTextX(text.c_str()); }

void XEdit::SetWindowTextX(const char* text) {
    // Null text or a limit below one leaves the present text as it is.
    if (!text || m_maxLen < 1) return;
    std::string value(text);
    if (value.size() > size_t(m_maxLen)) {
        // Cut before the character that the maximum falls into; bytes that are not UTF-8
        // count one each, so a text in another encoding is cut, not emptied.
        const size_t max = size_t(m_maxLen);
        auto trail = [&](size_t i) { return (uint8_t(value[i]) & 0xC0) == 0x80; };
        // Index max exists because the text is longer than max. With a limit of 4 and "abc" plus a
        // two-byte character, byte 4 is a trailing byte, so lead steps back to 3; 3 + 2 exceeds 4
        // and the text is cut to "abc".
        size_t lead = max;
        while (lead > 0 && max - lead < 3 && trail(lead)) --lead;
        const uint8_t b = uint8_t(value[lead]);
        const size_t bytes = b >= 0xF8 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        value.resize(!trail(lead) && lead + bytes > max ? lead : max);
    }
    // One character that is no digit rejects the whole text and keeps the old one. An empty text
    // passes, so a digit edit can be cleared.
    if (m_digitOnly && !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    // The old offsets mean nothing in the new text, so they go before it is replaced.
    ClearSelection();
    m_caretPos = 0;
    XWindow::SetWindowTextX(value.c_str());
    SetCaretLogicPos(int(m_text.size()));
    // The caret was just placed with the lines of the old text; the new layout puts it on the
    // right line.
    UpdateDisplay();
}

int XEdit::GetCharBytes(int pos) {
    // Zero outside the text, which callers that step through it must treat as the end.
    if (pos < 0 || size_t(pos) >= m_text.size()) return 0;
    return int(StringUtil::Utf8StringCharByteCount(m_text, size_t(pos)));
}

int XEdit::GetPrevCharBytes(int pos) {
    if (pos < 1) return 0;
    return int(StringUtil::Utf8StringPreviousCharByteCount(m_text, size_t(pos)));
}

std::string XEdit::StringUpToCaret() {
    // Joined with StringFromCaret this gives the whole text for any caret value, also a negative
    // one or one past the end.
    if (m_caretPos <= 0) return std::string();
    return m_text.substr(0, std::min(size_t(m_caretPos), m_text.size()));
}

std::string XEdit::StringFromCaret() {
    if (m_caretPos < 0) return m_text;
    if (size_t(m_caretPos) >= m_text.size()) return std::string();
    return m_text.substr(size_t(m_caretPos));
}

std::string XEdit::GetDisplayString(const std::string& s) const {
    // The mask has one character per byte, so offsets into it match those into m_text; a two-byte
    // character shows as two mask characters.
    return m_password ? std::string(s.size(), m_passwordChar) : s;
}

int XEdit::GetDisplayStringWidth(const std::string& s) { return TextWidth(GetDisplayString(s)); }

int XEdit::GetLastSpaceBefore(int pos) {
    // Gives the start of the word before pos: spaces next to pos are skipped, then the last
    // remaining space is sought. "ab cd " with pos 6 gives 3, and a single word gives 0.
    std::string before = m_text.substr(0, size_t(std::clamp(pos, 0, int(m_text.size()))));
    while (!before.empty() && before.back() == ' ') before.pop_back();
    const size_t at = before.rfind(' ');
    return at == std::string::npos ? 0 : int(at + 1);
}

int XEdit::GetNextWordStartPosAfter(int pos) {
    const int len = int(m_text.size());
    // Passes any spaces, one word and the spaces behind it: "ab cd ef" from 0 gives 3, and the
    // last word gives the text's length.
    int p = std::clamp(pos, 0, len);
    while (p < len && m_text[size_t(p)] == ' ') ++p;
    if (p >= len) return len;
    while (p < len && m_text[size_t(p)] != ' ') ++p;
    while (p < len && m_text[size_t(p)] == ' ') ++p;
    return p;
}

// --- selection and caret

bool XEdit::IsValidSelection() const {
    // An empty selection is not valid, and neither is one that reaches past the text. Code that
    // cuts by these offsets relies on this test.
    return 0 <= m_selStart && m_selStart < m_selEnd && size_t(m_selEnd) <= m_text.size();
}

void XEdit::SetSelection(int a, int b) {
    // The ends may come in either order, so a drag to the left of the anchor works. No range is
    // checked here; an anchor of -1 gives a start that IsValidSelection refuses.
    m_selStart = std::min(a, b);
    m_selEnd = std::max(a, b);
}

void XEdit::ClearSelection() {
    m_selStart = 0;
    m_selEnd = 0;
    m_selAnchor = -1;
}

void XEdit::SetCaretLogicPos(int pos) {
    // Always on a character boundary of the text, so typing never splits a character.
    m_caretPos = SnapToCharEnd(std::max(pos, 0));
    // The pixel position comes first, since the caret drawing and both scroll corrections read it.
    // It is found in m_lines, so those must match the text.
    CalcCaretDisplayPos();
    ReDrawBeam();
    AdjustHScroll();
    AdjustVScroll();
}

int XEdit::SnapToCharEnd(int pos) {
    // A password edit hit-tests its mask, one character per byte.
    int p = 0;
    const int len = int(m_text.size());
    // Walks whole characters from the start and stops at the first boundary at or after pos: in
    // "a" plus a two-byte character, 2 becomes 3.
    while (p < pos && p < len) {
        const int n = GetCharBytes(p);
        // A length of zero would keep the loop from advancing.
        if (n == 0) return std::min(pos, len);
        p += n;
    }
    return std::min(std::max(p, pos), len);
}

// Insertion past the end of a string throws, so the caret is limited to the text first.
size_t XEdit::CaretOffset() const { return std::min(size_t(std::max(int(m_caretPos), 0)), m_text.size()); }

// --- character input

int XEdit::OnChar(unsigned long code) {
    if (!IsVisible() || !IsEnabled()) return XWindow::OnChar(code);
    // A control code ends a half-finished surrogate pair, so a later low half is not joined to an
    // old high one.
    if (code < 32) m_joiner.Reset();
    // Codes below 32 are what Ctrl with a letter produces: 1 for A, 3 for C, 22 for V and 24 for
    // X. Tab is swallowed, and a line break counts only in a multi-line edit.
    switch (code) {
        case 1:
            doSelAll();
            return 0;
        case 3:
            doCopy();
            return 0;
        case 8:
            doBackSpace();
            return 0;
        case 9:
            return 0;
        case 10:
        case 13:
            if (m_multiLine) DoCtrLf();
            return 0;
        case 22:
            doPaste();
            return 0;
        case 24:
            doCut();
            return 0;
        default:
            if (code < 32) return XWindow::OnChar(code);
            OnOtherChar(code);
            return 0;
    }
}

void XEdit::OnOtherChar(unsigned long code) {
    if (m_readOnly) return;
    if (m_digitOnly && !(code >= '0' && code <= '9')) return;
    // A high surrogate waits for its low half; nothing changes until the pair is whole.
    const std::string bytes = m_joiner.Feed(uint32_t(std::min<unsigned long>(code, 0xFFFFFFFFul)));
    if (bytes.empty()) return;
    const bool deleted = IsValidSelection();
    // The selection goes before the length test so that typing over it works in a full edit: with
    // a limit of 5 and 5 bytes, one of them selected, 4 + 1 fits.
    if (deleted) DeleteSelectedText();
    if (m_text.size() + bytes.size() > size_t(std::max(m_maxLen, 0))) {
        // The character does not fit, but the selection is already gone, so the lines must still
        // be rebuilt.
        if (deleted) UpdateDisplay();
        return;
    }
    const size_t at = CaretOffset();
    m_text.insert(at, bytes);
    m_caretPos = int(at + bytes.size());
    UpdateDisplay();
}

void XEdit::DoCtrLf() {
    if (m_readOnly || m_digitOnly) return;
    // Signed 64-bit values keep a limit of 0 at -1 instead of wrapping to a huge number. The test
    // comes before the deletion, so a refused line break leaves the selection in place.
    if (int64_t(m_text.size()) >= int64_t(m_maxLen) - 1) return;
    if (IsValidSelection()) DeleteSelectedText();
    const size_t at = CaretOffset();
    m_text.insert(at, 1, '\n');
    SetCaretLogicPos(int(at) + 1);
    UpdateDisplay();
}

void XEdit::doBackSpace() {
    if (m_readOnly) return;
    if (IsValidSelection()) {
        DeleteSelectedText();
    } else if (m_caretPos > 0) {
        // A whole character goes at once: behind a two-byte character at offset 3, two bytes are
        // erased and the caret moves to 1.
        const int n = GetPrevCharBytes(m_caretPos);
        m_text.erase(size_t(m_caretPos - n), size_t(n));
        m_caretPos -= n;
    }
    ReDrawBeam();
    UpdateDisplay();
}

void XEdit::doCut() {
    if (m_password || m_readOnly || !IsValidSelection()) return;
    m_text.erase(size_t(m_selStart), size_t(m_selEnd - m_selStart));
    m_caretPos = m_selStart;
    ClearSelection();
    UpdateDisplay();
}

void XEdit::doSelAll() {
    const int len = int(m_text.size());
    SetCaretLogicPos(len);
    // With the anchor at 0, a following arrow that extends the selection keeps the start of the
    // text as its fixed end.
    m_selAnchor = 0;
    SetSelection(0, len);
}

// Callers must have checked IsValidSelection, as an end past the text would throw, and must call
// UpdateDisplay afterwards. The caret takes the start before ClearSelection sets it to zero.
void XEdit::DeleteSelectedText() {
    m_text = m_text.substr(0, size_t(m_selStart)) + m_text.substr(size_t(m_selEnd));
    m_caretPos = m_selStart;
    ClearSelection();
}

void XEdit::DoDelete() {
    if (m_readOnly) return;
    if (IsValidSelection()) {
        DeleteSelectedText();
    } else if (m_caretPos >= 0 && size_t(m_caretPos) < m_text.size()) {
        // The caret stays where it is, and the following text moves up to it.
        m_text.erase(size_t(m_caretPos), size_t(GetCharBytes(m_caretPos)));
    }
    UpdateDisplay();
}

// --- layout

int XEdit::FontHeight() {
    boost::shared_ptr<ITTFont> font = GetFont();
    return font ? int(font->GetHeight()) : 0;
}

int XEdit::TextWidth(const std::string& s) {
    boost::shared_ptr<ITTFont> font = GetFont();
    return font && !s.empty() ? int(font->GetLength(s.c_str())) : 0;
}

int XEdit::GetLinePitch() {
    const int pitch = FontHeight() + m_lineSpacing;
    // At least 1, because the pitch is a divisor when pixels are turned into lines, even without a
    // font.
    return pitch > 0 ? pitch : 1;
}

XRect XEdit::GetContentArea() const {
    return XRect(m_rect.left + m_margin, m_rect.top + m_margin, m_rect.right - m_margin, m_rect.bottom - m_margin);
}

void XEdit::UpdateDisplay() {
    // The order matters: SplitLine wraps at the width measured here, the caret is looked up in the
    // new lines, and the scroll needs both the caret and the content size.
    if (!m_multiLine)
        CalcValidSize_NoMultiLine();
    else if (m_autoWrap)
        CalcValidSize_MultiLine_AutoWrap();
    else
        CalcValidSize_MultiLine_NoAutoWrap();
    DealwithWindowText();
    CalcCaretDisplayPos();
    AdjustHScroll();
    AdjustVScroll();
}

void XEdit::CalcValidSize_NoMultiLine() {
    // The extra pixel leaves room for the caret behind the last character.
    m_contentWidth = TextWidth(GetDisplayString(m_text)) + 1;
    m_contentHeight = FontHeight();
}

// Returns the offsets at which a new line starts, breaking between characters and not at words.
// With characters 10 wide and a width of 30, "abcde" gives 3: "abcd" measures 40, so "d" opens the
// next line. The iterator advances on every pass, so the loop ends even when a single character is
// too wide.
std::vector<int> XEdit::WrapPoints(const std::string& text, int begin, int end, int width) {
    std::vector<int> points;
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return points;
    int lineStart = begin;
    std::string::const_iterator it = text.begin() + begin;
    const std::string::const_iterator stop = text.begin() + end;
    uint32_t code = 0;
    while (it < stop) {
        const int at = int(it - text.begin());
        if (!StringUtil::Utf8StringNextChar(it, stop, code)) break;
        const int next = int(it - text.begin());
        const long w = font->GetTextWidth(text.c_str() + lineStart, long(next - lineStart));
        if (w > width) {
            points.push_back(at);
            lineStart = at;
        }
    }
    return points;
}

void XEdit::CalcValidSize_MultiLine_AutoWrap() {
    int width = GetWidth() - 2 * m_margin;
    if (m_editVBar) width -= m_editVBar->GetContext().button.width;
    // SplitLine wraps at this value too, so it must be set before the lines are built.
    m_contentWidth = width;
    int lines = 1;
    int start = 0;
    const int len = int(m_text.size());
    // Runs to len inclusive so that the last paragraph is counted; "ab" followed by a line break
    // counts as two lines.
    for (int i = 0; i <= len; ++i) {
        if (i == len || m_text[size_t(i)] == '\n') {
            lines += int(WrapPoints(m_text, start, i, width).size());
            if (i < len) ++lines;
            start = i + 1;
        }
    }
    m_contentHeight = lines * GetLinePitch();
}

void XEdit::CalcValidSize_MultiLine_NoAutoWrap() {
    // Measured on the displayed text; a mask replaces line breaks too, so a password is one line.
    const std::string display = GetDisplayString(m_text);
    int widest = 0, breaks = 0;
    size_t start = 0;
    for (size_t i = 0; i <= display.size(); ++i) {
        if (i == display.size() || display[i] == '\n') {
            widest = std::max(widest, TextWidth(display.substr(start, i - start)));
            if (i < display.size()) ++breaks;
            start = i + 1;
        }
    }
    m_contentWidth = widest;
    m_contentHeight = (breaks + 1) * GetLinePitch();
}

void XEdit::DealwithWindowText() {
    m_lines.clear();
    const std::string display = GetDisplayString(m_text);
    int start = 0;
    for (int i = 0; i < int(display.size()); ++i) {
        if (display[size_t(i)] == '\n') {
            SplitLine(display, start, i);
            start = i + 1;
        }
    }
    // Nothing is added for the empty place behind a final line break, nor for an empty text;
    // CalcCaretDisplayPos puts the caret there by itself.
    if (start < int(display.size())) SplitLine(display, start, int(display.size()));
}

void XEdit::SplitLine(const std::string& display, int begin, int end) {
    int lineStart = begin;
    if (m_autoWrap) {
        for (int at : WrapPoints(display, begin, end, m_contentWidth)) {
            m_lines.push_back(XRenderLine{display.substr(size_t(lineStart), size_t(at - lineStart)), lineStart, at});
            lineStart = at;
        }
    }
    // The rest is added even when empty, so a blank line between two breaks still takes up a row.
    // The offsets count from the start of the whole text.
    m_lines.push_back(XRenderLine{display.substr(size_t(lineStart), size_t(end - lineStart)), lineStart, end});
}

void XEdit::CalcCaretDisplayPos() {
    // The result is in content pixels, without margin or scroll.
    const int pitch = GetLinePitch();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const XRenderLine& line = m_lines[i];
        if (!line.IsInRange(m_caretPos)) continue;
        m_caretDisplay.x = TextWidth(line.text.substr(0, size_t(m_caretPos - line.begin)));
        m_caretDisplay.y = int(i) * pitch;
        return;
    }
    // No line takes the caret, as behind a final line break: "ab" and a break with the caret at 3
    // has one line, so the caret goes one pitch down at the left.
    m_caretDisplay.x = 0;
    m_caretDisplay.y = int(m_lines.size()) * pitch;
}

int XEdit::GetLogicPosByDisplayPos() {
    if (m_lines.empty()) {
        m_caretDisplay = XPoint(0, 0);
        return 0;
    }
    const int pitch = GetLinePitch();
    // A point below the text goes to the last line, and m_caretDisplay is corrected with it: pitch
    // 16, three lines and y 100 give index 6, which becomes 2 with y 32.
    int index = m_caretDisplay.y / pitch;
    if (index >= int(m_lines.size())) {
        index = int(m_lines.size()) - 1;
        m_caretDisplay.y = index * pitch;
    }
    if (index < 0) index = 0;
    const XRenderLine& line = m_lines[size_t(index)];
    if (line.text.empty()) return line.begin;
    // Points left or right of the line count as its edges. With characters 10 wide, x 14 is past
    // the first one and within the second, so the offset is 2.
    const int x = std::clamp(m_caretDisplay.x, 0, TextWidth(line.text));
    boost::shared_ptr<ITTFont> font = GetFont();
    if (!font) return line.end;
    std::string::const_iterator it = line.text.begin();
    uint32_t code = 0;
    while (StringUtil::Utf8StringNextChar(it, line.text.end(), code)) {
        const int after = int(it - line.text.begin());
        // The caret lands after the character under the point, even at the line's left.
        if (font->GetTextWidth(line.text.c_str(), long(after)) >= x) return SnapToCharEnd(line.begin + after);
    }
    return line.end;
}

// --- scrolling

void XEdit::AdjustHScroll() {
    // The view moves just far enough to show the caret. Width 100 and margin 2 leave w at 96; a
    // caret at 150 with no scroll gives 150 + 4 - 100 = 54, which puts it on the right edge.
    const int w = GetWidth() - 2 * m_margin;
    if (m_caretDisplay.x < m_scroll.x)
        m_scroll.x = m_caretDisplay.x;
    else if (m_caretDisplay.x > m_scroll.x + w)
        m_scroll.x = m_caretDisplay.x + 2 * m_margin - GetWidth();
    if (w >= m_contentWidth) m_scroll.x = 0;
    if (!m_editHBar) return;
    if (m_multiLine && !m_autoWrap) {
        if (m_contentWidth > w) {
            m_editHBar->SetVisible(true);
            m_editHBar->SetScrollRange(0, m_contentWidth - w, false);
            m_editHBar->SetVisibleCount(w);
            m_editHBar->SetScrollPos(m_scroll.x, true);
            m_editHBar->Refresh();
        }
        return;
    }
    // Single-line and wrapped edits have no use for the horizontal bar, so it is reset and hidden.
    m_editHBar->SetVisible(false);
    m_editHBar->SetScrollRange(0, 0, false);
    m_editHBar->SetVisibleCount(0);
    m_editHBar->SetScrollPos(0, true);
    m_editHBar->Refresh();
}

void XEdit::AdjustVScroll() {
    const int h = GetHeight() - 2 * m_margin;
    const int pitch = GetLinePitch();
    if (m_caretDisplay.y < m_scroll.y)
        m_scroll.y = m_caretDisplay.y;
    else if (m_caretDisplay.y > m_scroll.y + h - pitch)
        m_scroll.y = (m_caretDisplay.y + 2 * m_margin + pitch - GetHeight()) / pitch * pitch;
    // Text that fits entirely is shown from its top.
    if (h >= m_contentHeight) m_scroll.y = 0;
    if (!m_editVBar || !m_multiLine) return;
    if (m_contentHeight > h) {
        m_editVBar->SetVisible(true);
        // The range is the part that does not fit: 200 of content in a view of 50 scrolls from 0
        // to 150.
        m_editVBar->SetScrollRange(0, m_contentHeight - h, false);
        m_editVBar->SetVisibleCount(h);
        m_editVBar->SetScrollPos(m_scroll.y, true);
    } else {
        m_editVBar->SetVisible(false);
        m_editVBar->SetScrollRange(0, 0, false);
        m_editVBar->SetVisibleCount(0);
        m_editVBar->SetScrollPos(0, true);
    }
    m_editVBar->Refresh();
}

void XEdit::SetHScrollBar(XScrollBar* bar) {
    // Null detaches the bar, and the layout then leaves it out.
    m_editHBar = bar;
    if (bar) bar->Refresh();
}

void XEdit::SetVScrollBar(XScrollBar* bar) {
    m_editVBar = bar;
    if (bar) bar->Refresh();
}

void XEdit::OnHScrollPosChanged(const long* pos) {
    // The view moves without the caret, so the next caret move or layout may scroll back to it.
    if (pos) m_scroll.x = int(*pos);
}

void XEdit::OnVScrollPosChanged(const long* pos) {
    if (pos) m_scroll.y = int(*pos);
}

void XEdit::SetContentAreaWidth(int w) {
    // Only widens, and only until the next layout measures again; a wrapped edit keeps the width
    // its lines were broken at.
    if ((!m_multiLine || !m_autoWrap) && w > m_contentWidth) m_contentWidth = w;
}

void XEdit::SetContentAreaHeight(int h) {
    if (m_multiLine && h > m_contentHeight) m_contentHeight = h;
}

// --- pointer

int XEdit::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (button == 1) {
        if (m_rect.PtInRect(pt)) {
            // The point is pulled into the content area, then margin and scroll turn it into
            // content pixels: 10 from the left edge with margin 2 and scroll 30 gives 38.
            const int x = Clamp(pt.x - m_rect.left, m_margin, GetWidth() - m_margin);
            const int y = Clamp(pt.y - m_rect.top, m_margin, GetHeight() - m_margin);
            m_caretDisplay = XPoint(x - m_margin + m_scroll.x, y - m_margin + m_scroll.y);
            const int pos = GetLogicPosByDisplayPos();
            SetCaretLogicPos(pos);
            ClearSelection();
            // Set after ClearSelection, which resets the anchor; a drag that follows selects from
            // here.
            m_selAnchor = pos;
        }
        ReDrawBeam();
        XDesktop* desktop = XDesktop::PeekInstance();
        // An edit that already has the focus gets no new focus change, so a tap has to reopen a
        // closed keyboard here.
        if (desktop && desktop->GetAutoKeyboard() && desktop->GetFocusWindow() == this) desktop->SetIMEEnable(true);
    }
    return XWindow::OnMouseDown(button, flags, pt);
}

void XEdit::SelectTo(int pos) {
    SetSelection(m_selAnchor, pos);
    SetCaretLogicPos(pos);
}

int XEdit::OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) {
    if (IsCapture()) {
        // Relative to the content area as seen on screen; the scroll is added only where a text
        // position is needed.
        const XPoint p(pt.x - (m_rect.left + m_margin), pt.y - (m_rect.top + m_margin));
        const int w = GetWidth() - 2 * m_margin;
        const int h = GetHeight() - 2 * m_margin;
        const int len = int(m_text.size());
        if (p.x > 0 && p.x < w && p.y > 0 && p.y < h) {
            m_caretDisplay = XPoint(p.x + m_scroll.x, p.y + m_scroll.y);
            SelectTo(GetLogicPosByDisplayPos());
        } else if (!m_multiLine) {
            // Distance sets the speed: up to 4 pixels left of the area each move steps one
            // character, further out it jumps to the start. The right side mirrors this, with w to
            // w + 4 as the slow band.
            if (p.x < -4) {
                SetSelection(0, m_selAnchor);
                SetCaretLogicPos(0);
            } else if (p.x <= 0) {
                if (m_caretPos > 0) {
                    const int n = GetPrevCharBytes(m_caretPos);
                    SetSelection(m_caretPos - n, m_selAnchor);
                    SetCaretLogicPos(m_caretPos - n);
                }
            } else if (p.x >= w + 5) {
                SelectTo(len);
            } else if (p.x >= w) {
                if (m_caretPos < len) SelectTo(m_caretPos + GetCharBytes(m_caretPos));
            } else {
                // Above or below a single line only x counts, so y is taken as the first row.
                m_caretDisplay = XPoint(p.x + m_scroll.x, 0);
                SelectTo(GetLogicPosByDisplayPos());
            }
        } else {
            if (!m_autoWrap) {
                m_caretDisplay = XPoint(p.x + m_scroll.x, p.y + m_scroll.y);
                if (p.x < -4)
                    m_caretDisplay.x = 0;
                else if (p.x <= 0)
                    m_caretDisplay.x -= GetWidth() / 4;
                else if (p.x >= w + 5)
                    m_caretDisplay.x = m_contentWidth;
                else if (p.x >= w)
                    m_caretDisplay.x = std::min(m_caretDisplay.x + GetWidth() / 4, int(m_contentWidth));
                SelectTo(GetLogicPosByDisplayPos());
            }
            // Computed anew, because the horizontal step may have changed the scroll.
            m_caretDisplay = XPoint(p.x + m_scroll.x, p.y + m_scroll.y);
            if (p.y < -4)
                m_caretDisplay.y = 0;
            else if (p.y <= 0)
                m_caretDisplay.y += m_lineSpacing - FontHeight();
            else if (p.y >= h + 5)
                m_caretDisplay.y = m_contentHeight;
            else if (p.y >= h)
                m_caretDisplay.y += GetLinePitch();
            SelectTo(GetLogicPosByDisplayPos());
        }
    }
    return XWindow::OnMouseMove(button, flags, pt);
}

int XEdit::OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) {
    return XWindow::OnMouseWheel(button, flags, delta, pt);
}

void XEdit::OnMouseEnter() {
    if (IsEnabled()) XWindow::OnMouseEnter();
}

void XEdit::OnMouseExit() { XWindow::OnMouseExit(); }

int XEdit::OnKeyDown(unsigned long, unsigned long) { return 0; }

// --- arrows

void XEdit::ArrowSelect(unsigned long flags, int from) {
    // Callers move m_caretPos first and pass the old value as from. Bit 1 extends: from 3 to 4 the
    // anchor becomes 3 and the selection 3 to 4, and the next step right makes it 3 to 5. Without
    // the bit the selection is dropped.
    if (flags & 1) {
        if (m_selAnchor < 0) m_selAnchor = from;
        SetSelection(m_selAnchor, m_caretPos);
    } else {
        ClearSelection();
    }
    SetCaretLogicPos(m_caretPos);
}

void XEdit::OnLeftArrow(unsigned long flags) {
    const int from = m_caretPos;
    if (m_caretPos > 0) m_caretPos -= GetPrevCharBytes(m_caretPos);
    ArrowSelect(flags, from);
}

void XEdit::OnRightArrow(unsigned long flags) {
    const int from = m_caretPos;
    if (size_t(m_caretPos) < m_text.size()) m_caretPos += GetCharBytes(m_caretPos);
    ArrowSelect(flags, from);
}

void XEdit::OnUpArrow(unsigned long flags) {
    const int pitch = GetLinePitch();
    // On the first row nothing changes, not even the selection.
    if (m_caretDisplay.y < pitch) return;
    const int from = m_caretPos;
    m_caretDisplay.y -= pitch;
    m_caretPos = GetLogicPosByDisplayPos();
    ArrowSelect(flags, from);
}

void XEdit::OnDownArrow(unsigned long flags) {
    const int pitch = GetLinePitch();
    // The last row is one pitch above the content's bottom: with 48 of content and pitch 16, y 32
    // stops here.
    if (m_caretDisplay.y >= m_contentHeight - pitch) return;
    const int from = m_caretPos;
    m_caretDisplay.y += pitch;
    m_caretPos = GetLogicPosByDisplayPos();
    ArrowSelect(flags, from);
}

// --- focus and caret

void XEdit::OnSetFocus() {
    if (ITimeAxis* axis = GetTimeAxis()) {
        // Restarting the timer gives the caret a full interval of visibility and leaves one blink
        // timer at most.
        axis->KillTimer(TIMER_BLINK, this);
        axis->SetTimer(TIMER_BLINK, this, BLINK_INTERVAL, "XEdit::OnSetFocus", false);
        m_caretPhase = true;
    } else {
        m_caretPhase = false;
    }
    if (g_pwsProvider) OnPythonEvent("ChatEditGetFocus", WndScript::MarkNameArgs(this, GetWindowName()));
}

void XEdit::OnKillFocus() {
    if (!g_pwsProvider) return;
    if (ITimeAxis* axis = GetTimeAxis()) axis->KillTimer(TIMER_BLINK, this);
    m_caretPhase = false;
    // Half a surrogate pair must not join with a character typed after the focus returns.
    m_joiner.Reset();
    OnPythonEvent("ChatEditLoseFocus", WndScript::MarkNameArgs(this, GetWindowName()));
}

void XEdit::OnTimer(unsigned long id) {
    if (id == TIMER_BLINK && IsFocus()) m_caretPhase = !m_caretPhase;
}

void XEdit::ReDrawBeam() {
    if (!GetTimeAxis()) return;
    // Any caret move shows it at once, so it does not vanish in the middle of typing.
    m_caretPhase = true;
    DrawBeam();
}

void XEdit::DrawBeam() {
    ICanvas* canvas = g_pwsProvider ? g_pwsProvider->GetCanvas() : nullptr;
    if (!canvas) return;
    const int x = m_rect.left + m_margin + m_caretDisplay.x - m_scroll.x;
    const int y = m_rect.top + m_margin + m_caretDisplay.y - m_scroll.y;
    XRect caret(x, y, x + 1, y + FontHeight() + m_lineSpacing);
    // This also trims the caret to the content area, so a half-scrolled row does not draw it over
    // the margin.
    if (!caret.IntersectRect(GetContentArea())) return;
    if (!IsFocus() || !m_caretPhase) return;
    canvas->DrawLine(XPoint(caret.left, caret.top), XPoint(caret.left, caret.bottom), GetForeColor(), 4, 255);
}

// --- drawing

void XEdit::OnDraw(ICanvas* canvas, XRect& rect) {
    if (!canvas) return;
    XRect clip;
    const XRect content = GetContentArea();
    if (!clip.IntersectRect(&content, &rect) && !IsEditorMode()) return;
    const bool drawSelection = m_drawSelection && IsValidSelection() && IsFocus();
    boost::shared_ptr<ITTFont> font = GetFont();
    const int pitch = GetLinePitch();
    const int left = m_rect.left + m_margin - m_scroll.x;
    int y = m_rect.top + m_margin - m_scroll.y;
    for (const XRenderLine& line : m_lines) {
        if (font) canvas->DrawClipText(font.get(), left, y, line.text.c_str(), GetForeColor(), clip, m_alpha);
        if (font && drawSelection) {
            // The part of the selection on this line: 3 to 10 on a line of 0 to 5 gives 3 to 5. A
            // line outside it gives b below a and is skipped.
            const int a = std::max(int(m_selStart), line.begin);
            const int b = std::min(int(m_selEnd), line.end);
            if (b >= a) {
                const std::string part = line.text.substr(size_t(a - line.begin), size_t(b - a));
                const int x = left + TextWidth(line.text.substr(0, size_t(a - line.begin)));
                XRect box(x, y, x + TextWidth(part), y + FontHeight() + m_lineSpacing);
                if (box.IntersectRect(clip)) {
                    // Selected text is drawn inverted: a box in the text colour covers the first
                    // drawing, and the part is drawn again in the background colour.
                    canvas->DrawBox(box, GetForeColor(), 4, 255);
                    canvas->DrawClipText(font.get(), x, y, part.c_str(), GetBackColor(), clip, m_alpha);
                }
            }
        }
        y += pitch;
    }
    // Last of the edit's own drawing, so that neither text nor selection covers the caret.
    DrawBeam();
    XWindow::OnDraw(canvas, rect);
}
