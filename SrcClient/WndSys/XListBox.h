/*
 * Holds the grid as rows of cells; each cell keeps separate lists of pictures, models, texts and
 * windows, which the AddItem methods append to and painting walks. Painting and window placement
 * work out a cell's position from ContentOrigin plus its row and column times a pitch, the cell
 * size plus a gap, so no cell stores its own rectangle. StartEffect takes a canvas slot; while it
 * is held and the grid has a size, OnEffect paints in place of the ordinary OnPaint, until
 * StopEffect gives the slot back. Clicks go out to a receiver the list points to but does not own.
 */
#pragma once
// A grid of rows and columns on a fixed row and column pitch. Cells hold texts,
// pictures, windows and creature models; a release selects a cell in one of three
// modes; the list scrolls through its bars' positions and can be drawn through an
// off-screen canvas at a changing scale.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "ICreaturePreview.h"
#include "UIEvent.h"
#include "XWindow.h"
#include "resource/PicResource.h"

// A text placed from the cell's top left corner. Its width is measured at each draw, so align
// follows whichever font is found then.
struct tagDrawTextInfo {
    WPixel colour;
    std::string text;
    // x and y have no default, unlike fontName and align, so a caller must set both before adding
    // the text.
    int32_t x;
    int32_t y;
    // Looked up by name at each draw; when that finds no font, the window's own font is used.
    std::string fontName = "system";
    int32_t align = 1;  // 0 starts at x, 1 centred on x, 2 ends at x
};

// A picture placed from the cell's top left corner; DrawCell cuts off whatever reaches past the
// cell.
struct tagDrawBmpInfo {
    PicResourceEx pic;
    int32_t x = 0;
    int32_t y = 0;
    XDrawCxt cxt;
};

// A window placed from the cell's top left corner. The entry does not own it: erasing the entry
// leaves the window itself alone.
struct tagDrawWndInfo {
    XWindow* wnd = nullptr;
    int32_t dx = 0;
    int32_t dy = 0;
    // Set by the list box: a window owned elsewhere may end before its cell does.
    XWindowWeak ref;
    // False when no shared pointer held the window as it was added. Live then hands out the bare
    // pointer unchecked, so such a window must outlive its entry.
    bool tracked = false;

    // The window while it lives; null once a tracked window has ended.
    XWindow* Live() const { return tracked && ref.expired() ? nullptr : wnd; }
};

// A model found by its name, which is unique within a cell; pos counts from the cell's top left
// corner.
struct tagDrawModelInfo {
    std::string name;
    boost::shared_ptr<ICreaturePreview> model;
    XPoint pos;
};

struct tagListBoxEffectContext {
    // Canvas slot in use; a negative value means that no effect runs.
    int32_t slot = -1;
    float target = 0;
    float speed = 0;
    XPoint start;
    // Scale of the next frame. StartEffect and StopEffect leave it alone, so a new effect sets out
    // from where the last one stood.
    float scale = 0;
    // The scale has reached its target. The list still draws through the canvas at that scale
    // until StopEffect.
    bool finished = false;
    // Set by StartEffect and cleared as the end is reported, so scripts hear of one end per
    // effect.
    bool endPending = false;
};

enum enSelectItemMode { SIM_CLICK = 0, SIM_CENTRE = 1, SIM_SWIPE = 2 };

class XListBox;

// Every handler has an empty body, so a receiver overrides only those it needs.
class IListBoxListener {
public:
    virtual void OnDBClick(XListBox*, unsigned long, unsigned long, XPoint&, int, int, unsigned long) {}
    virtual void OnClickDown(XListBox*, unsigned long, unsigned long, XPoint&, int, int, unsigned long) {}
    virtual void OnClickUp(XListBox*, unsigned long, unsigned long, XPoint&, int, int, unsigned long) {}
    virtual void OnMouseMove(XListBox*, unsigned long, unsigned long, XPoint&, int, int, unsigned long, XRect&) {}

protected:
    // Protected and not virtual: a receiver cannot be deleted through this interface, so its owner
    // has to end it.
    ~IListBoxListener() {}
};

class XListBox : public XWindow, public IUIEventObserver {
public:
    struct ColData {
        std::vector<tagDrawTextInfo> texts;
        std::vector<tagDrawBmpInfo> bmps;
        std::vector<tagDrawWndInfo> wnds;
        std::vector<tagDrawModelInfo> models;
        long userData = 0;
        bool chosen = false;
        // Assigning a fresh cell also resets userData and chosen, and drops the cell's share in
        // its models.
        void Clear() { *this = ColData(); }
        // Appends, as AddItemText does: earlier texts stay and are drawn too.
        void SetText(const tagDrawTextInfo& t) { texts.push_back(t); }
    };
    struct ListBoxItemData {
        // A default row has one cell. Cell and column counts may differ, so painting stops at the
        // smaller of the two.
        std::vector<ColData> cols = std::vector<ColData>(1);
    };
    struct ColFormat {
        // A hidden column is not drawn but keeps its place; the columns after it do not move up.
        bool visible = true;
    };

    XListBox();
    explicit XListBox(XWindow* parent);
    ~XListBox() override;

    // Declaring this overload hides the base class's others, which the using line below brings
    // back.
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    using XWindow::Create;
    int GetWindowType() override { return 10; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnSetFocus() override {}
    void OnKillFocus() override;
    void OnMouseEnter() override {}
    void OnMouseExit() override;
    long OnPaint(ICanvas* canvas, XRect* clip) override;
    using XWindow::OnPaint;

    virtual int RowItemFromPoint(XPoint pt) { return __GetSelectedRowIndex(pt); }
    virtual void SetLineHeight(int h);
    virtual void SetColWight(int w);
    virtual int GetLineHeight();
    virtual int SetTopIndex(int) { return 1; }
    virtual int GetTopIndex() { return 0; }
    virtual int AddRow();
    virtual bool RemoveRow(int row);
    virtual bool InsertRow(int row);
    virtual void RemoveAll();
    virtual void ClearItemContext(long row, long col);
    virtual void SetScrollOffset(const XRect& r);
    virtual void SetSelectMode(enSelectItemMode mode, bool snap);
    virtual void SetCurSel(int row, int col);
    virtual int GetCurSelRow() { return m_curRow; }
    virtual int GetCurSelCol() { return m_curCol; }
    virtual void SetScrollFocusTo(long row, long col, bool animate);
    void Trigger(const UIEvent&) override {}
    virtual void StartEffect(const XPoint& start, float target, float speed);
    virtual bool OnEffect(ICanvas* canvas);
    virtual void StopEffect();

    void SetScrollBar(XWindow* bar);
    int GetFullLineHeight() const { return m_lineHeight + m_rowGap; }
    // The column pitch, gap included: width 50 and gap 10 give 60. It is unsigned, so cast it
    // before mixing it with positions that may be negative, as painting does.
    unsigned GetColWidth() const { return unsigned(m_colWidth + m_colGap); }
    // Stores the gaps only; both pitches are worked out from them at each use.
    void SetOffest(int rowGap, int colGap) {
        m_rowGap = rowGap;
        m_colGap = colGap;
    }
    void SetMargin(long m) { m_margin = int32_t(m); }
    long GetMargin() const { return m_margin; }
    void SetColCount(long n);
    long GetColCount() const { return long(m_colFormats.size()); }
    long GetRowCount() const { return long(m_rows.size()); }
    // Counts widths without gaps: three columns of 50 with a gap of 10 give 150, though their
    // pitch is 60.
    long GetTotalColWidth() const { return long(m_colWidth) * GetColCount(); }
    void SetColVisible(long col, bool on);
    bool GetColVisible(long col) const;
    int GetVisibleCount();
    long GetMaxWidth();
    void ExchangeRow(long a, long b);

    void SetItemUserData(long row, long col, long value);
    long GetItemUserData(long row, long col);
    void SetItemChoice(long row, long col, bool on);
    bool GetItemChoice(long row, long col);
    long FindRowIndexByUserData(unsigned long v);
    long FindColIndexByUserData(unsigned long v);
    const char* GetText(int row, int col);

    // Kept as a bare pointer, so the receiver must stay alive for as long as the list may report
    // to it.
    void SetItemEventRecevier(IListBoxListener* l) { m_listener = l; }
    void SetDrawSelect(bool on) { m_drawSelect = on; }
    void SetDrawItemRect(bool on) { m_drawItemRect = on; }
    void SetDrawSepLine(bool on) { m_sepLine = on; }
    enSelectItemMode GetSelectMode() const { return m_mode; }

    int __GetSelectedRowIndex(const XPoint& pt);
    int __GetSelectedColIndex(const XPoint& pt);
    void OnScrollPosChanged(unsigned long) {}

    // Cell contents; a cell that does not exist changes nothing and answers false.
    bool AddItemText(long row, long col, const tagDrawTextInfo& info);
    bool DeleteItemText(long row, long col, const std::string& text);
    bool DeleteItemAllText(long row, long col);
    bool AddItemBmp(long row, long col, const tagDrawBmpInfo& info);
    bool DeleteItemBmp(long row, long col, const std::string& path);
    bool AddItemWnd(long row, long col, const tagDrawWndInfo& info);
    bool DeleteItemWnd(long row, long col, const std::string& name);
    bool SetItemWndPos(long row, long col, const std::string& name, long dx, long dy);
    bool AddItemModel(long row, long col, const std::string& name, const std::string& resource, const XPoint& pos,
                      float scale);
    bool DeleteItemMode(long row, long col, const std::string& name);
    void SetItemModelAction(long row, long col, const std::string& name, enCreatureAction action, bool loop);
    void SetItemModelDir(long row, long col, const std::string& name, enCreatureDir dir);
    void SetItemModelPos(long row, long col, const std::string& name, const XPoint& pos);
    void AddItemModelEffect(long row, long col, const std::string& name, const std::string& effect, long count,
                            float scale, int dir);
    void RemoveItemModelEffect(long row, long col, const std::string& name, const std::string& effect);
    void RemoveItemModelAllEffect(long row, long col, const std::string& name);
    // The colour is a non-const reference, so a caller needs a named WPixel and cannot pass a
    // temporary.
    void ChangeItemModelPartColor(long row, long col, const std::string& name, enCreaturePart part, WPixel& c);
    void ChangeItemModelPartRes(long row, long col, const std::string& name, enCreaturePart part,
                                const std::string& res);

    // The cell, or null when it does not exist.
    ColData* GetCell(long row, long col);
    // Where the top left corner of row 0, column 0 lies, in the same coordinates as m_rect.
    XPoint ContentOrigin();
    const tagListBoxEffectContext& GetEffectContext() const { return m_effect; }
    XPoint GetPressPoint() const { return m_pressPoint; }
    static void DrawRect(ICanvas* canvas, const XRect& r, WPixel colour);

private:
    void Init();
    void SetRanges();
    ListBoxItemData MakeRow() const;
    tagDrawModelInfo* FindModel(long row, long col, const std::string& name);
    void ResetPress() { m_pressPoint = XPoint(-1000, -1000); }
    int EndWithBase(unsigned long button, unsigned long flags, XPoint pt);
    int Finish(unsigned long button, unsigned long flags, XPoint pt);
    void RaiseClickSelected();
    // A click that selected a cell, told to the receiver (the popup list acts on it).
    void ReportClickUp(unsigned long button, unsigned long flags, XPoint pt, int row, int col);
    // Draws one cell; `paint` is null while the effect draws into its canvas.
    void DrawCell(ICanvas* canvas, ColData& cell, long row, long col, const XRect& cellRect, const XRect* paint);

    std::vector<ListBoxItemData> m_rows;
    int32_t m_lineHeight;
    int32_t m_colWidth;
    int32_t m_margin;
    IListBoxListener* m_listener;
    int32_t m_curRow;
    int32_t m_curCol;
    // Drawn over the selected cell once loaded; painting asks for it again until then.
    PicResourceEx m_selectPic;
    // One entry per column: its size is the column count, whatever number of cells a row holds.
    std::vector<ColFormat> m_colFormats;
    bool m_sepLine;
    XPoint m_pressPoint;
    int32_t m_rowGap;
    int32_t m_colGap;
    bool m_drawItemRect;
    bool m_drawSelect;
    enSelectItemMode m_mode;
    tagListBoxEffectContext m_effect;
    bool m_hasCellWnds = false;  // some cell has held a window since the last RemoveAll
};
