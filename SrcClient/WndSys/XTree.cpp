// Tree nodes, the render list of visible nodes, selection, scrolling and drawing.
#include "XTree.h"

#include <algorithm>
#include <functional>

#include "ICanvas.h"
#include "LanguageMsg.h"
#include "WndSystem.h"
#include "XScrollBar.h"
#include "script/IResScript.h"

// Goes through the assignment so that the parent links of the copied children are repaired here
// too.
TreeNodeItemData::TreeNodeItemData(const TreeNodeItemData& o) { *this = o; }

// Copies the whole subtree. The copied children still point to the source as their parent, so they
// are pointed at this node; deeper levels are repaired by the same code as the list copies its
// elements. The node's own parent is taken over unchanged, and AddItem sets it before storing a
// node.
TreeNodeItemData& TreeNodeItemData::operator=(const TreeNodeItemData& o) {
    if (this == &o) return *this;
    text = o.text;
    colour = o.colour;
    selColour = o.selColour;
    depth = o.depth;
    expanded = o.expanded;
    selectable = o.selectable;
    expandable = o.expandable;
    data = o.data;
    icon = o.icon;
    parent = o.parent;
    children = o.children;
    for (TreeNodeItemData& c : children) c.parent = this;
    return *this;
}

XTree::XTree() : XWindow() { InitTree(); }

XTree::XTree(XWindow* parent) : XWindow(parent) { InitTree(); }

XTree::~XTree() {
    m_expandIcon.Reset();
    m_shrinkIcon.Reset();
    m_render.clear();
}

void XTree::InitTree() {
    m_cur = nullptr;
    m_barOffX = 0;
    m_itemHeight = 24;
    m_firstRow = 0;
    m_vScroll = MakeScrollBar(XScrollBar::STYLE_VERT);
    // Hidden until there are more rows than fit. UpdateRenderNodeList also takes the hidden state
    // as the sign to start again from position 0.
    m_vScroll->SetVisible(false);
}

bool XTree::Create(XWindow* parent, IResObject* obj, int id) {
    if (!XWindow::Create(parent, obj, id)) return false;
    if (!obj) return true;
    // The first sub-object describes the scroll bar that replaces the default one from InitTree.
    // SetScrollBar leaves m_vScroll null if the window made is not a scroll bar, hence the second
    // test before attaching.
    if (obj->GetSubObjectCount() > 0) {
        XWindowPtr bar = WndSystem::GetInstance()->CreateXWindow(this, obj->GetSubObjectByIndex(0, false), "",
                                                                 nullptr, false);
        if (bar) {
            SetScrollBar(bar.get());
            if (m_vScroll) m_vScroll->Attach(this);
        }
    }
    m_expandIcon.path = obj->GetPropertyString("expand_icon", "");
    m_expandIcon.NeedRequest(true, false);
    m_shrinkIcon.path = obj->GetPropertyString("shrink_icon", "");
    m_shrinkIcon.NeedRequest(true, false);
    return true;
}

void XTree::SetScrollBar(XWindow* bar) {
    if (m_vScroll && m_vScroll != bar) RemoveWindow(m_vScroll);
    m_vScroll = dynamic_cast<XScrollBar*>(bar);
}

// A height of 0 means the font's height, which is then kept. Without a font it stays 0, and
// callers treat that as no rows.
int XTree::GetItemHeight() {
    if (m_itemHeight == 0) {
        boost::shared_ptr<ITTFont> font = GetFont();
        if (font) m_itemHeight = int32_t(font->GetHeight());
    }
    return m_itemHeight;
}

// Counts whole rows only: a height of 100 with rows of 24 gives 4, and the remaining 4 pixels stay
// without a row.
int XTree::GetMaxDisplayCount() {
    const int h = GetItemHeight();
    return h > 0 ? m_rect.Height() / h : 0;
}

void XTree::SetItemHeight(int h) {
    m_itemHeight = h;
    if (!m_vScroll) return;
    const int d = GetMaxDisplayCount(), n = int(m_render.size());
    m_vScroll->SetVisibleCount(d);
    // The last position is the one that shows the final full page: 10 rows with 4 visible give a
    // range of 0 to 6.
    m_vScroll->SetScrollRange(0, n == d ? 0 : n - d, false);
}

bool XTree::SetTopIndex(int index) {
    if (m_vScroll) m_vScroll->SetScrollPos(index, true);
    return true;
}

int XTree::GetTopIndex() { return m_vScroll ? m_vScroll->GetScrollPos() : 0; }

// The bar's position may lie past the end after rows have gone: position 6 with 3 rows left gives
// 2. An empty list gives 0.
int XTree::FirstRow() {
    const int n = int(m_render.size());
    return std::max(0, std::min(GetTopIndex(), n - 1));
}

// The argument is the address of an int holding the position, passed as a number, so that int must
// be alive during the call. The copy in m_firstRow is used later when the scroll range is rebuilt.
void XTree::OnScrollPosChanged(unsigned long indexAddress) {
    if (!indexAddress) return;
    m_firstRow = *reinterpret_cast<const int*>(indexAddress);
    SetTopIndex(m_firstRow);
}

// The base call comes first because the visible count is worked out from m_rect. With a right edge
// of 200, a button width of 16 and an offset of 4, the bar spans 180 to 200.
void XTree::SetWindowRect(const XRect& rect) {
    XWindow::SetWindowRect(rect);
    if (!m_vScroll) return;
    XRect r(rect.right - m_vScroll->GetContext().button.width - m_barOffX, rect.top, rect.right, rect.bottom);
    m_vScroll->SetWindowRect(r);
    m_vScroll->SetVisibleCount(GetMaxDisplayCount());
    m_vScroll->Refresh();
}

void XTree::SetScrollBarOffX(int x) {
    m_barOffX = x;
    SetWindowRect(m_rect);
}

// Compares addresses and never reads through node, so a pointer to a deleted node can be tested.
// The node given as under is not itself counted.
bool XTree::Contains(const TreeNodeItemData& under, const TreeNodeItemData* node) const {
    for (const TreeNodeItemData& c : under.children)
        if (&c == node || Contains(c, node)) return true;
    return false;
}

// A handle is the node's address. It is looked for in the whole tree before use, so a handle of a
// removed node gives null instead of a bad access; the price is a walk of the tree on each call.
TreeNodeItemData* XTree::GetTreeNodeItemData(unsigned long handle) {
    if (handle == kRoot) return &m_root;
    const TreeNodeItemData* node = reinterpret_cast<const TreeNodeItemData*>(uintptr_t(handle));
    return (node && Contains(m_root, node)) ? const_cast<TreeNodeItemData*>(node) : nullptr;
}

unsigned long XTree::AddItem(unsigned long parent, const std::string& text, unsigned long data, bool expandable,
                             WPixel selColour, const PicResourceEx& icon) {
    TreeNodeItemData* p = GetTreeNodeItemData(parent);
    if (!p) return kRoot;
    TreeNodeItemData node;
    // A leading backquote marks a message key: "`abc" is stored as the message found for "abc".
    node.text = (!text.empty() && text[0] == '`') ? LanguageMsg::GetInstance()->GetMsg(text.substr(1)) : text;
    node.depth = uint8_t(p->depth + 1);
    node.colour = m_foreColor;
    node.selColour = selColour;
    node.expandable = expandable;
    node.data = uint32_t(data);
    node.icon = icon;
    node.parent = p;
    // The children are in a std::list, so adding one does not move the others, and existing
    // handles, m_render entries and parent links stay valid. The handle must come from the stored
    // copy, not from the local node.
    p->children.push_back(node);
    UpdateRenderNodeList();
    return HandleOf(&p->children.back());
}

bool XTree::RemoveItem(unsigned long handle) {
    TreeNodeItemData* node = GetTreeNodeItemData(handle);
    if (!node || node == &m_root) return false;
    // A selection inside the removed subtree goes with it.
    if (m_cur && (m_cur == node || Contains(*node, m_cur))) m_cur = nullptr;
    std::list<TreeNodeItemData>& siblings = node->parent->children;
    // Matches by address, so a sibling with equal contents stays. The list of visible nodes is
    // rebuilt straight after because it may still point into the removed subtree.
    siblings.remove_if([node](const TreeNodeItemData& c) { return &c == node; });
    UpdateRenderNodeList();
    return true;
}

// The render list still points to the freed nodes until the closing rebuild, so that call must
// stay.
void XTree::RemoveAll() {
    m_cur = nullptr;
    m_firstRow = 0;
    m_root.children.clear();
    if (m_vScroll) {
        m_vScroll->SetScrollRange(0, 0, false);
        m_vScroll->SetScrollPos(0, true);
        m_vScroll->SetVisible(false);
    }
    UpdateRenderNodeList();
}

// Goes depth first: a node is tested before its children, and its whole subtree before its next
// sibling. The starting node is not tested.
TreeNodeItemData* XTree::Find(TreeNodeItemData& under, const std::function<bool(TreeNodeItemData&)>& match) {
    for (TreeNodeItemData& c : under.children) {
        if (match(c)) return &c;
        if (TreeNodeItemData* hit = Find(c, match)) return hit;
    }
    return nullptr;
}

// Compares with the stored text, so a node added by message key is found by its translated text.
// No match gives kRoot, which here means none.
unsigned long XTree::FindItem(unsigned long parent, const std::string& text) {
    TreeNodeItemData* p = GetTreeNodeItemData(parent);
    TreeNodeItemData* hit = p ? Find(*p, [&](TreeNodeItemData& n) { return n.text == text; }) : nullptr;
    return hit ? HandleOf(hit) : kRoot;
}

unsigned long XTree::FindItem(unsigned long parent, unsigned long data) {
    TreeNodeItemData* p = GetTreeNodeItemData(parent);
    TreeNodeItemData* hit = p ? Find(*p, [&](TreeNodeItemData& n) { return n.data == uint32_t(data); }) : nullptr;
    return hit ? HandleOf(hit) : kRoot;
}

// Counts direct children only, whether or not they are expanded; an unknown handle counts as
// having none.
unsigned long XTree::GetChildItemCount(unsigned long parent) {
    TreeNodeItemData* p = GetTreeNodeItemData(parent);
    return p ? (unsigned long)p->children.size() : 0;
}

unsigned long XTree::GetChildByIndex(unsigned long parent, unsigned long index) {
    TreeNodeItemData* p = GetTreeNodeItemData(parent);
    if (!p || index >= p->children.size()) return kRoot;
    auto it = p->children.begin();
    std::advance(it, long(index));
    return HandleOf(&*it);
}

// Gives kRoot after the last sibling, which ends a loop over the children. The root is refused
// first because it has no siblings.
unsigned long XTree::GetNextChildNode(unsigned long handle) {
    TreeNodeItemData* node = handle == kRoot ? nullptr : GetTreeNodeItemData(handle);
    if (!node) return kRoot;
    auto& siblings = node->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [node](const TreeNodeItemData& c) { return &c == node; });
    if (it == siblings.end() || ++it == siblings.end()) return kRoot;
    return HandleOf(&*it);
}

std::string XTree::GetText(unsigned long handle) {
    TreeNodeItemData* node = GetTreeNodeItemData(handle);
    return node ? node->text : std::string();
}

void XTree::SetItemData(unsigned long handle, unsigned long data) {
    if (TreeNodeItemData* node = GetTreeNodeItemData(handle)) node->data = uint32_t(data);
}

unsigned long XTree::GetItemData(unsigned long handle) {
    TreeNodeItemData* node = GetTreeNodeItemData(handle);
    return node ? node->data : 0;
}

void XTree::SetCurSel(TreeNodeItemData* node) {
    // Only a live node (or none) can be the selection.
    m_cur = (node && node != &m_root && Contains(m_root, node)) ? node : nullptr;
}

// Lists nodes in the order they appear on screen. A collapsed node is listed without its
// descendants: an expanded A with child A1, then B, gives A, A1, B.
void XTree::FillRenderNodeList(TreeNodeItemData& node) {
    for (TreeNodeItemData& c : node.children) {
        m_render.push_back(&c);
        if (c.expanded && !c.children.empty()) FillRenderNodeList(c);
    }
}

void XTree::UpdateRenderNodeList() {
    m_render.clear();
    FillRenderNodeList(m_root);
    if (!m_vScroll) return;
    const int n = int(m_render.size()), d = GetMaxDisplayCount();
    if (n > d) {
        // The upper end never falls below the remembered first row. With 10 rows, 4 visible and
        // first row 2 it is 6; with first row 8 it is 8.
        m_vScroll->SetScrollRange(0, std::max(m_firstRow, n - d), true);
        if (!m_vScroll->IsVisible()) {
            m_vScroll->SetScrollPos(0, true);
            m_vScroll->SetVisible(true);
        }
    } else if (m_vScroll->IsVisible()) {
        m_vScroll->SetScrollPos(0, true);
        m_vScroll->SetVisible(false);
    }
}

// The flag is changed before the children are visited, and the rebuild comes last so that it sees
// their new state. Nodes that are not expandable are left alone.
void XTree::ExpandNode(TreeNodeItemData* node, bool expand, bool recursive) {
    if (!node || !node->expandable || node->expanded == expand) return;
    node->expanded = expand;
    if (recursive)
        for (TreeNodeItemData& c : node->children) ExpandNode(&c, expand, true);
    UpdateRenderNodeList();
}

void XTree::ExpandAll() {
    for (size_t i = 0; i < m_root.children.size(); ++i) {
        auto it = m_root.children.begin();
        std::advance(it, long(i));
        ExpandNode(&*it, true, true);
    }
}

TreeNodeItemData* XTree::ItemFromPoint(XPoint pt) {
    const int h = GetItemHeight();
    if (h <= 0) return nullptr;
    const int off = pt.y - m_rect.top;
    // Division rounds towards zero, so without this test a point just above the tree would hit the
    // top row. Below it, top row 3 and an offset of 50 with rows of 24 give row 5.
    if (off < 0) return nullptr;
    const int row = GetTopIndex() + off / h;
    if (row < 0 || row >= int(m_render.size())) return nullptr;
    return m_render[size_t(row)];
}

int XTree::OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) {
    if (button == 1 && m_rect.PtInRect(pt)) {
        // The bar is tested first so that a click on it does not also select the row beneath.
        if (m_vScroll && m_vScroll->IsVisible() && m_vScroll->GetWindowXRect().PtInRect(pt)) {
            m_vScroll->OnMouseDown(button, flags, pt);
            return 0;
        }
        if (TreeNodeItemData* node = ItemFromPoint(pt)) {
            // Expanding rebuilds the pointers in m_render but does not move the nodes, so node
            // stays valid for the lines after it. A click on a node that cannot be selected clears
            // the selection.
            if (node->expandable) ExpandNode(node, !node->expanded, false);
            m_cur = node->selectable ? node : nullptr;
            if (node->selectable) PlayOwnSound();
        }
    }
    return XWindow::OnMouseDown(button, flags, pt);
}

int XTree::OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) {
    if (!m_vScroll || !m_vScroll->IsVisible()) return XWindow::OnMouseWheel(button, flags, delta, pt);
    // Moves one line for each unit of delta: -3 scrolls three lines down.
    for (int i = 0; i < (delta < 0 ? -delta : delta); ++i) {
        if (delta < 0)
            m_vScroll->LineRightDown();
        else
            m_vScroll->LineLeftUp();
    }
    return 0;
}

void XTree::OnDraw(ICanvas* canvas, XRect& clip) {
    boost::shared_ptr<ITTFont> font = GetFont();
    const int f = font ? int(font->GetHeight()) : 0;
    const int ih = GetItemHeight();
    XRect textClip = clip;
    // The text stops at the left edge of a visible bar instead of running under it.
    if (m_vScroll && m_vScroll->IsVisible()) textClip.right -= m_vScroll->GetWidth();
    const int n = int(m_render.size());
    const int first = FirstRow();
    const int rows = GetMaxDisplayCount();
    for (int r = 0; r < rows && first + r < n; ++r) {
        TreeNodeItemData* node = m_render[size_t(first + r)];
        const int y = m_rect.top + ih * r;
        // Each level is indented by two font heights: with a height of 12, depth 1 starts at the
        // left edge and depth 3 at 48.
        int x = m_rect.left + (node->depth - 1) * 2 * f;
        // Expandable nodes show the shared icon for their state; their own icon is used just for
        // nodes that cannot expand.
        PicResourceEx* icon = node->expandable ? (node->expanded ? &m_shrinkIcon : &m_expandIcon) : &node->icon;
        WPixel colour = node->colour;
        if (node == m_cur) {
            colour = node->selColour;
            if (m_picture) m_picture->Draw(canvas, m_rect.left, y, m_rect.Width(), ih, 0, 0, nullptr);
        }
        // Until the icon is loaded the text takes its place; afterwards a 16 wide icon moves the
        // text 21 to the right.
        if (!icon->NeedRequest(true, false) && icon->pic && icon->pic->GetWidth() > 0) {
            icon->pic->Draw(canvas, x, y);
            x += icon->pic->GetWidth() + 5;
        }
        // The text is centred in the row: a font of 12 in a row of 24 starts 6 down.
        canvas->DrawClipText(font.get(), x, y + (ih - f) / 2, node->text.c_str(), colour, textClip, m_alpha);
    }
    XWindow::OnDraw(canvas, clip);
}
