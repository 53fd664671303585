#pragma once
// Containers of items: a line (items left to right), a separator line, a column (items
// stacked top to bottom) and a link group (items that act as one link).
#include <string>
#include <vector>

#include "XItem.h"

class XLine;
class IResObject;
class XWindow;
class IXPageModelController;

class IItemContainer {
public:
    virtual bool AddItem(XItem* item, void* data) = 0;

protected:
    ~IItemContainer() {}
};

class ILineContainer {
public:
    virtual void AddLine(XLine* line) = 0;

protected:
    ~ILineContainer() {}
};

class XLine : public XItem, public IItemContainer {
public:
    XLine();
    XLine(enHorzAlign align, ILineContainer* container);
    ~XLine() override;

    bool AddItem(XItem* item, void* data) override;
    virtual bool IsValid() { return true; }

    bool CanSplit() override { return false; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    std::string GetCopyContent() override;

    enHorzAlign GetAlign() const { return m_align; }
    void SetAlign(enHorzAlign a) { m_align = a; }
    void SetHeight(int h) { m_height = h; }
    int GetItemCount() const { return int(m_items.size()); }
    XItem* GetItem(int index) const {
        return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
    }
    // Takes the last item out without releasing it.
    XItem* PopItem();
    void SetLineSpace(int s) { m_lineSpace = s; }
    int GetLineSpace() const { return m_lineSpace; }
    void SetLineContainer(ILineContainer* c) { m_lineContainer = c; }
    ILineContainer* GetLineContainer() const { return m_lineContainer; }
    bool IsEmpty() const { return m_items.empty(); }
    void Clear();

protected:
    std::vector<XItem*> m_items;
    enHorzAlign m_align;
    int32_t m_lineSpace;
    ILineContainer* m_lineContainer;
};

// A line that shows one picture stretched across the clip; its items are not drawn.
class XSepLine : public XLine {
public:
    XSepLine() {}
    ~XSepLine() override;
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    void SetSepImage(const std::string& path);

private:
    PicResourceEx m_pic;
};

class XColumn : public XItem, public IItemContainer {
public:
    XColumn();
    ~XColumn() override;
    virtual bool IsValid() { return true; }
    bool AddItem(XItem* item, void* data) override;

    bool CanSplit() override { return false; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;

    void SetLineSpace(long s) { m_lineSpace = int32_t(s); }
    int GetLineSpace() const { return m_lineSpace; }
    void SetWidth(int w) { m_width = w; }
    void SetHeight(int h) { m_height = h; }
    bool IsEmpty() const { return m_items.empty(); }
    int GetItemCount() const { return int(m_items.size()); }
    void Clear();

private:
    std::vector<XItem*> m_items;
    int32_t m_lineSpace;
};

// A link group: several items shown and clicked as one link.
class XItemEx : public XItem {
public:
    XItemEx();
    ~XItemEx() override;
    virtual bool IsValid() { return m_line.IsValid(); }

    bool CanSplit() override { return false; }
    int GetWidth() override { return m_line.GetWidth(); }
    int GetHeight() override { return m_line.GetHeight(); }
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    std::string GetCopyContent() override { return m_line.GetCopyContent(); }

    void AddItem(XItem* item) { m_line.AddItem(item, nullptr); }
    void SetListener(IXPageModelController* l) { m_listener = l; }
    IXPageModelController* GetListener() const { return m_listener; }
    XLine& GetLine() { return m_line; }

protected:
    XLine m_line;
    IXPageModelController* m_listener;
};

// A link group that, when chosen, fills a rich-text control elsewhere with its mark-up.
class XTextLinkItem : public XItemEx {
public:
    XTextLinkItem(const std::string& text, long windowId, long innerId, int linkId)
        : m_text(text), m_windowId(int32_t(windowId)), m_innerId(int32_t(innerId)), m_linkId(linkId) {}

    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    void SetLinkChoosen(int id) override;
    int GetLinkid() const { return m_linkId; }

private:
    std::string m_text;
    int32_t m_windowId;
    int32_t m_innerId;
    int32_t m_linkId;
};

// An edit window placed as an item. The multi-line edit class is not part of this
// folder: the item works with any window handed to it (SetEdit) and leaves the edit's
// own settings (length limit, digits only) to that class.
class XItemInput : public XItem {
public:
    XItemInput();
    ~XItemInput() override;
    virtual bool IsValid() { return true; }

    bool CanSplit() override { return false; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void OnDraw(ICanvas* canvas, int x, int y, XRect& clip, int alpha) override;
    void Emit() override;

    // Adds the held edit to the parent; without one, makes a text edit there from the
    // description.
    bool Create(XWindow* parent, IResObject* description, const std::string& name);
    void SetEdit(XWindow* edit) { m_edit = edit; }
    XWindow* GetEdit() const { return m_edit; }
    const char* GetText() const;
    const std::string& GetName() const { return m_name; }
    void SetTxt(const char* text);
    void SetForeColor(WPixel c);
    void SetBackColor(WPixel c);
    void SetMaxLen(int bytes);
    void SetDigitOnly(bool on);
    void SetWidth(int w) { m_width = w; }
    void SetHeight(int h) { m_height = h; }
    void SetStrFilter(bool on) { m_strFilter = on; }
    void OnChanged(unsigned long) {}

private:
    XWindow* m_edit;
    std::string m_name;
    bool m_strFilter;
};
