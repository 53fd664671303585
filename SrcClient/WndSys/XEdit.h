#pragma once
// The text edit: UTF-8 text on one line or many (with or without wrap), password and
// digits-only modes, a caret and a selection kept as byte offsets into the text, and a
// caret that blinks on the timer axis while the edit has the focus. Typed text comes one
// UTF-16 unit at a time through OnChar. There is no clipboard: copy and paste change
// nothing, cut deletes the selection.
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "Utf16Joiner.h"
#include "XWindow.h"

class XEdit : public XWindow, public ITimerSink {
public:
    // One displayed line: its text (masked for a password edit) and the byte offsets
    // where it begins and where the line break or wrap that ends it stands.
    struct XRenderLine {
        std::string text;
        int begin = 0;
        int end = 0;
        // Both ends included: a position at a wrap point belongs to the earlier line.
        bool IsInRange(int pos) const { return begin <= pos && pos <= end; }
    };
    enum { TIMER_BLINK = 1001, BLINK_INTERVAL = 500 };

    XEdit();
    ~XEdit() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool Create(XWindow* parent, int id) override;
    bool RefreshConfig(IResObject* obj) override;
    void SetWindowRect(const XRect& rect) override;
    void SetWindowTextX(const char* text) override;
    int GetWindowType() override { return 8; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) override;
    int OnKeyDown(unsigned long key, unsigned long flags) override;
    int OnChar(unsigned long code) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnDraw(ICanvas* canvas, XRect& rect) override;

    virtual void SetWindowTextX(const std::string& text);
    void OnTimer(unsigned long id) override;
    // A printable code unit (32 and above).
    virtual void OnOtherChar(unsigned long code);
    // Byte length of the character that starts (ends) at pos; 0 outside the text.
    virtual int GetCharBytes(int pos);
    virtual int GetPrevCharBytes(int pos);

    // Settings; none lays the text out again, nor cuts it to a new maximum length.
    void SetPassword(bool on) { m_password = on; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    void SetDigitOnly(bool on) { m_digitOnly = on; }
    void SetDrawBeam(bool on) { m_caretPhase = on; }
    void SetMultiLine(bool on) { m_multiLine = on; }
    void SetMaxLen(int bytes) { m_maxLen = bytes; }
    void SetMargin(int margin) { m_margin = margin; }
    void SetPasswordChar(char c) { m_passwordChar = c; }
    void SetDrawSelection(bool on) { m_drawSelection = on; }
    // Lays the text out again when the window has a size.
    void SetAutoWrap(bool on);
    bool IsPassword() const { return m_password; }
    bool IsReadOnly() const { return m_readOnly; }
    bool IsDigitOnly() const { return m_digitOnly; }
    bool IsMultiLine() const { return m_multiLine; }
    bool IsAutoWrap() const { return m_autoWrap; }
    bool IsDrawBeam() const { return m_caretPhase; }
    bool IsDrawSelection() const { return m_drawSelection; }
    int GetMaxLen() const { return m_maxLen; }
    int GetMargin() const { return m_margin; }
    char GetPasswordChar() const { return m_passwordChar; }
    int GetLineSpacing() const { return m_lineSpacing; }
    // Font height plus line spacing.
    int GetLinePitch();

    // Scroll bars are not owned; a bar given is refreshed.
    void SetHScrollBar(XScrollBar* bar);
    void SetVScrollBar(XScrollBar* bar);
    XScrollBar* GetEditHScrollBar() const { return m_editHBar; }
    XScrollBar* GetEditVScrollBar() const { return m_editVBar; }
    // The scroll offset's x (y) becomes the value pointed to.
    void OnHScrollPosChanged(const long* pos);
    void OnVScrollPosChanged(const long* pos);
    XPoint GetScrollOffset() const { return m_scroll; }

    // Size of the laid-out text.
    int GetContentAreaWidth() const { return m_contentWidth; }
    int GetContentAreaHeight() const { return m_contentHeight; }
    void SetContentAreaWidth(int w);
    void SetContentAreaHeight(int h);

    // Caret and selection, in bytes.
    void SetCaretLogicPos(int pos);
    int GetCaretLogicPos() const { return m_caretPos; }
    XPoint GetCaretDisplayPos() const { return m_caretDisplay; }
    void SetCaretDisplayPos(XPoint pt) { m_caretDisplay = pt; }
    // Turns the caret display position into a caret position (a hit test).
    int GetLogicPosByDisplayPos();
    bool IsValidSelection() const;
    void SetSelection(int a, int b);
    void ClearSelection();
    int GetSelStart() const { return m_selStart; }
    int GetSelEnd() const { return m_selEnd; }
    int GetSelAnchor() const { return m_selAnchor; }

    // Text helpers.
    std::string StringUpToCaret();
    std::string StringFromCaret();
    std::string GetDisplayString(const std::string& s) const;
    int GetDisplayStringWidth(const std::string& s);
    int GetLastSpaceBefore(int pos);
    int GetNextWordStartPosAfter(int pos);
    const std::vector<XRenderLine>& GetRenderLines() const { return m_lines; }

    // Editing steps that input runs; also callable.
    void DoDelete();
    void OnLeftArrow(unsigned long flags);
    void OnRightArrow(unsigned long flags);
    void OnUpArrow(unsigned long flags);
    void OnDownArrow(unsigned long flags);
    // Rebuilds the content size, the render lines, the caret place and the scroll.
    void UpdateDisplay();

protected:
    // The edit's own description keys, "multiline" to "passwordchar".
    void ReadEditKeys(IResObject* obj, long defaultMargin);
    void doSelAll();
    void doCopy() {}
    void doPaste() {}
    void doCut();
    void doBackSpace();
    void DoCtrLf();
    void DeleteSelectedText();
    // Shows the caret at once, without waiting for the blink.
    void ReDrawBeam();
    void DrawBeam();
    void CalcCaretDisplayPos();
    void AdjustHScroll();
    void AdjustVScroll();
    XRect GetContentArea() const;

private:
    void CalcValidSize_NoMultiLine();
    void CalcValidSize_MultiLine_AutoWrap();
    void CalcValidSize_MultiLine_NoAutoWrap();
    void DealwithWindowText();
    void SplitLine(const std::string& display, int begin, int end);
    // Offsets in [begin, end) before which a wrapped line closes.
    std::vector<int> WrapPoints(const std::string& text, int begin, int end, int width);
    int FontHeight();
    int TextWidth(const std::string& s);
    // Moves a position inside a character to that character's end.
    int SnapToCharEnd(int pos);
    // The caret as an offset that is inside the text.
    size_t CaretOffset() const;
    void SelectTo(int pos);
    void ArrowSelect(unsigned long flags, int from);

    bool m_password;
    bool m_readOnly;
    bool m_digitOnly;
    bool m_caretPhase;
    bool m_drawSelection;
    bool m_multiLine;
    bool m_autoWrap;
    int32_t m_caretPos;
    XPoint m_caretDisplay;
    int32_t m_maxLen;
    int32_t m_selStart;
    int32_t m_selEnd;
    int32_t m_selAnchor;
    XPoint m_scroll;
    char m_passwordChar;
    int32_t m_margin;
    int32_t m_lineSpacing;
    int32_t m_contentWidth;
    int32_t m_contentHeight;
    XScrollBar* m_editHBar;
    XScrollBar* m_editVBar;
    std::vector<XRenderLine> m_lines;
    Utf16Joiner m_joiner;
};
