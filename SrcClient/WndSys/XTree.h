#pragma once
// A tree list: nodes with a text, colours, an icon and a data word under an invisible
// root, shown one row per visible node and indented per level, with a vertical bar while
// the rows do not fit. Scripts hold nodes as handles (addresses; -1 is the root); every
// handle from outside is checked against the live nodes.
#include <list>
#include <string>
#include <vector>

#include "XWindow.h"
#include "resource/PicResource.h"

struct TreeNodeItemData {
    std::string text;
    WPixel colour = WPixel(255, 255, 255);
    WPixel selColour = WPixel(255, 255, 255);
    uint8_t depth = 0;
    bool expanded = false;
    bool selectable = true;
    bool expandable = false;
    uint32_t data = 0;
    PicResourceEx icon;
    TreeNodeItemData* parent = nullptr;
    std::list<TreeNodeItemData> children;

    TreeNodeItemData() = default;
    TreeNodeItemData(const TreeNodeItemData& o);
    TreeNodeItemData& operator=(const TreeNodeItemData& o);
};

class XTree : public XWindow {
public:
    static constexpr unsigned long kRoot = ~0ul;

    XTree();
    explicit XTree(XWindow* parent);
    ~XTree() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    using XWindow::Create;
    bool IsTransparent(XPoint&) override { return false; }
    void SetWindowRect(const XRect& rect) override;
    int GetWindowType() override { return 10; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) override;
    int OnKeyDown(unsigned long, unsigned long) override { return 0; }
    // The window's picture is the selection bar, drawn behind the selected row only.
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }
    void OnSetFocus() override {}
    void OnKillFocus() override {}
    void OnDraw(ICanvas* canvas, XRect& clip) override;

    virtual int GetCount() { return int(m_render.size()); }
    virtual TreeNodeItemData* ItemFromPoint(XPoint pt);
    virtual void SetItemHeight(int h);
    virtual int GetItemHeight();
    virtual bool SetTopIndex(int index);
    virtual int GetTopIndex();
    virtual unsigned long AddItem(unsigned long parent, const std::string& text, unsigned long data, bool expandable,
                                  WPixel selColour, const PicResourceEx& icon);
    virtual bool RemoveItem(unsigned long node);
    virtual void RemoveAll();
    virtual unsigned long FindItem(unsigned long parent, const std::string& text);
    virtual unsigned long FindItem(unsigned long parent, unsigned long data);
    virtual unsigned long GetChildItemCount(unsigned long parent);
    virtual unsigned long GetChildByIndex(unsigned long parent, unsigned long index);
    virtual unsigned long GetNextChildNode(unsigned long node);
    virtual std::string GetText(unsigned long node);
    virtual void SetItemData(unsigned long node, unsigned long data);
    virtual unsigned long GetItemData(unsigned long node);
    virtual void SetCurSel(TreeNodeItemData* node);
    virtual TreeNodeItemData* GetCurSel() { return m_cur; }
    virtual void SetScrollBar(XWindow* bar);

    void SetScrollBarOffX(int x);
    void ExpandNode(TreeNodeItemData* node, bool expand, bool recursive);
    void ExpandAll();
    void UpdateRenderNodeList();
    void FillRenderNodeList(TreeNodeItemData& node);
    int GetMaxDisplayCount();
    int GetVisibleItemCount() { return int(m_render.size()); }
    // The live node of a handle; null for an unknown handle, the root for -1.
    TreeNodeItemData* GetTreeNodeItemData(unsigned long handle);
    void OnScrollPosChanged(unsigned long indexAddress);
    const std::vector<TreeNodeItemData*>& GetRenderList() const { return m_render; }
    XScrollBar* GetBar() const { return m_vScroll; }
    static unsigned long HandleOf(const TreeNodeItemData* n) { return (unsigned long)(uintptr_t)n; }

private:
    void InitTree();
    bool Contains(const TreeNodeItemData& under, const TreeNodeItemData* node) const;
    TreeNodeItemData* Find(TreeNodeItemData& under, const std::function<bool(TreeNodeItemData&)>& match);
    // The first row drawn: the bar's position, kept inside the render list.
    int FirstRow();

    TreeNodeItemData* m_cur;
    int32_t m_barOffX;
    int32_t m_itemHeight;
    TreeNodeItemData m_root;
    std::vector<TreeNodeItemData*> m_render;
    int32_t m_firstRow;
    PicResourceEx m_expandIcon;
    PicResourceEx m_shrinkIcon;
};
