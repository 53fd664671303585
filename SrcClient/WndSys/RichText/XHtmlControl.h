#pragma once
// The rich-text window: lines of items filled from mark-up, wrapped at its width,
// aligned, scrolled through a vertical bar, with pointer routing to the items.
#include <functional>
#include <vector>

#include "TTick.h"
#include "XLine.h"
#include "XWindow.h"

class IViewBoxItem;
class IMsgBoxCallback;
class XItemVBListCtrl;
class XItemViewBox;

// What a rich-text page reports its link clicks to.
class IXPageModelController {
public:
    virtual bool OnItemClicked(XItemEx*) { return false; }
    virtual void OnItemSelected(XItemVBListCtrl*, long) {}
    virtual void OnNeedChoice(XItemVBListCtrl*) {}
    virtual void OnNPCSay(unsigned long) {}
    virtual void OnAutoTalk(long, long) {}
    virtual void OnItemGoodsAdded(XItemViewBox*, boost::shared_ptr<IViewBoxItem>) {}
    virtual bool OnItemPetAdded(XItemViewBox*, long) { return true; }
    virtual void OnNeedGiveGoods() {}
    virtual void OnNeedGivePet(IMsgBoxCallback*) {}

protected:
    ~IXPageModelController() {}
};

class XHtmlControl : public XWindow, public ILineContainer {
public:
    XHtmlControl();
    explicit XHtmlControl(XWindow* parent);
    ~XHtmlControl() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override { return XWindow::Create(parent, obj, id); }
    using XWindow::Create;
    bool RefreshConfig(IResObject* obj) override;
    void SetWindowRect(const XRect& rect) override;
    int GetWindowType() override { return 19; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) override;
    int OnKeyDown(unsigned long key, unsigned long flags) override;
    void OnKillFocus() override;
    void OnMouseEnter() override {}
    void OnMouseExit() override;
    void OnDraw(ICanvas* canvas, XRect& rect) override;

    virtual void DeleteLines(int n);
    virtual void Clear();
    virtual XLine* AddNewLine(enHorzAlign align, int lineSpace);
    void AddLine(XLine* line) override;
    // False when the item is not placed; a refused item is released here.
    virtual bool AddItem(XItem* item, bool newLine, enHorzAlign align, int lineSpace);
    virtual void BringToTopLine(int n);

    int GetLineCount() const { return int(m_lines.size()); }
    XLine* GetLine(int index) const {
        return index >= 0 && index < int(m_lines.size()) ? m_lines[size_t(index)] : nullptr;
    }
    int GetSplitItemCount() const { return int(m_splitItems.size()); }
    XItem* GetSplitItem(int index) const {
        return index >= 0 && index < int(m_splitItems.size()) ? m_splitItems[size_t(index)] : nullptr;
    }
    void CalcContentSize();
    void AutoSize();
    int GetContentWidth() const { return m_contentWidth; }
    int GetContentHeight() const { return m_contentHeight; }
    int GetAlignOffset(XLine* line) const;
    int GetItemByOffset(int lineIndex, int x) const;
    void SetLinkChoosen(int id);
    int GetHoverLine() const { return m_hoverLine; }
    int GetHoverItem() const { return m_hoverItem; }

    void SetMargin(int m) { SetMargin(long(m), long(m)); }
    void SetMargin(long x, long y) {
        m_margin.width = int(x);
        m_margin.height = int(y);
    }
    void SetMarginX(int x) { m_margin.width = x; }
    void SetMarginY(int y) { m_margin.height = y; }
    XSize GetMargin() const { return m_margin; }
    void SetAutoWrap(bool on) { m_autoWrap = on; }
    bool GetAutoWrap() const { return m_autoWrap; }
    void SetAutoScroll(bool on) { m_autoScroll = on; }
    bool GetAutoScroll() const { return m_autoScroll; }
    void SetClickThrough(bool on) { m_clickThrough = on; }
    void SetVScrollBar(XScrollBar* bar);
    void SetHScrollBar(XScrollBar*) {}
    void SetOffset(int x, int y) {
        m_offsetX = x;
        m_offsetY = y;
    }
    int GetOffsetY() const { return m_offsetY; }

    void StartStepRenderMode(int speed);
    bool IsStepRenderMode() const { return m_stepMode; }
    bool IsStepRenderVisible(XPoint pt);

private:
    void Init();
    void AdjustVScroll();
    int OnItemChanged(int line, int item);
    XItem* ItemAt(int line, int item) const;
    // Calls fn on every other piece of the split item at (line, item): back, then forward.
    void ForOtherPieces(int line, int item, const std::function<void(XItem*)>& fn) const;
    XItem* WholeOf(XItem* piece) const { return GetSplitItem(piece->GetParent()); }
    void RemoveLastLine();
    // Items taken out while a pointer event is routed to them stay alive until it returns:
    // a link's script may rewrite the text under the item that raised it.
    struct Routing;
    void Drop(XItem* item);
    int Revealed() const;
    int InnerHeight() { return GetHeight() - 2 * m_margin.height; }

    std::vector<XItem*> m_splitItems;
    std::vector<XLine*> m_lines;
    std::vector<XItem*> m_parked;
    int m_routing = 0;
    uint32_t m_removals = 0;  // counts every removal, so a router sees a rewrite
    int32_t m_hoverLine;
    int32_t m_hoverItem;
    bool m_autoWrap;
    int32_t m_contentWidth;
    int32_t m_contentHeight;
    int32_t m_offsetX;
    int32_t m_offsetY;
    TTick m_stepStart;
    bool m_stepMode;
    int32_t m_stepSpeed;
    XSize m_margin;
    bool m_clickThrough;
    bool m_autoScroll;
};
