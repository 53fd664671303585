#pragma once
// The single-line chat input: a row of rich-text items (one per typed character, faces
// and links the scripts add, and one caret), drawn left to right and scrolled so that
// the caret stays in view. GetContent writes the row as chat mark-up.
#include <string>
#include <vector>

#include "ITimeAxis.h"
#include "Utf16Joiner.h"
#include "XItem.h"
#include "XWindow.h"

class XLineEdit : public XWindow, public ITimerSink {
public:
    enum { CARET_TIMER = 1001 };
    enum { FACE_UNITS = 2, LINK_UNITS = 8 };
    // What a typed back-quote becomes: U+02CB, the modifier letter grave accent.
    static constexpr const char* kBackQuoteLookAlike = "\xCB\x8B";

    // The selected run: the first selected item, counted among the items that are not
    // the caret, and how many are selected. Moving or replacing the caret leaves it.
    struct XSelection {
        int first = 0;
        int count = 0;
    };

    XLineEdit();
    ~XLineEdit() override;

    void SetWindowRect(const XRect& rect) override;
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnKeyDown(unsigned long key, unsigned long flags) override;
    int OnChar(unsigned long code) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    bool OnCreated() override;
    void OnDraw(ICanvas* canvas, XRect& update) override;
    void OnTimer(unsigned long id) override;

    void Clear();
    // Appends a link; false when the row already holds more links than the item limit,
    // or when the text is empty once written.
    bool AddItem(const std::string& text, const std::string& userData, WPixel colour);
    // Inserts a face before the caret; false when its 2 units do not fit.
    bool AddFaceItem(const std::string& copyText, const std::string& picturePath, int frameCount, float scale);
    const std::string& GetContent();
    void SetInputLimitMax(int n) { m_inputLimit = n; }
    void SetItemLimitMax(int n) { m_itemLimit = n; }
    int GetInputLimitMax() const { return m_inputLimit; }
    int GetItemLimitMax() const { return m_itemLimit; }

    int CalcContentLength();
    int CaculateCurrentCaretOffset();
    int CaculateDisplayLength();
    bool HasContent() const { return m_items.size() > 1; }
    void SetCaretByOffSet(int x);
    void BuildSelectionByOffsets(int a, int b);
    void DeleteSelection();
    void DeleteCaret();
    void ParseTextContent();
    void AdjustHScroll();
    void RemoveLastItem();
    // Backspace and delete both remove the item before the caret (or the selection).
    void OnBackSpaceKeyDown() { RemoveLastItem(); }
    void OnDelKeyDown() { RemoveLastItem(); }
    // Drops the caret from the row.
    void ItemsToString() { DeleteCaret(); }
    // Typed characters are taken as they are.
    void FilterChar() {}

    // Caret movements offered to callers; flags bit 0 extends the selection.
    void OnLeftArrow(unsigned long flags);
    void OnRightArrow(unsigned long flags);
    void OnHomeArrow();
    void OnEndArrow();

    bool IsValidSelection() const { return m_selection.count != 0; }
    void ClearSelection() { m_selection.count = 0; }
    const XSelection& GetSelection() const { return m_selection; }
    const std::vector<XItem*>& GetItems() const { return m_items; }
    int GetScrollOffset() const { return m_scroll; }
    bool GetCaretPhase() const { return m_caretPhase; }

    // What a value becomes inside the quotes of a written tag: every "^^" dropped, so it
    // can neither end its quotes nor start new ones.
    static std::string QuoteTagValue(const std::string& value);

private:
    // Index of the first caret item, or -1.
    int CaretIndex() const;
    // Row index of the non-caret item number n, or the row's size.
    size_t RowIndexOf(int n) const;
    void InsertBeforeCaret(XItem* item);
    void PutCaretAt(size_t index);
    void ReleaseAll();
    void doSelAll();
    void RaiseFocusEvent(const char* name);

    std::vector<XItem*> m_items;
    bool m_caretPhase;
    int32_t m_scroll;
    int32_t m_anchor;
    XSelection m_selection;
    int32_t m_inputLimit;
    int32_t m_itemLimit;
    std::string m_content;
    Utf16Joiner m_joiner;
};
