#pragma once
// A small top-level window showing one piece of mark-up in a rich-text control, sized
// to that text. Created hidden, disabled, topmost and not movable.
#include <string>

#include "XHtmlControl.h"
#include "XMainWnd.h"

class WndSystem;

class XToolTip : public XMainWnd, public IXPageModelController {
public:
    XToolTip();
    XToolTip(XMainWnd* parent, const std::string& name);
    ~XToolTip() override;

    using XMainWnd::Create;
    bool Create(WndSystem* system, XWindow* parent, IResObject* obj, int id);
    long OnPaint(ICanvas* canvas, XRect* clip) override;
    using XMainWnd::OnPaint;
    // Without a rich-text control nothing changes.
    virtual void SetText(const std::string& text, bool singleLine, long width);

    XHtmlControl* GetHtml() const { return m_html; }

private:
    XHtmlControl* m_html = nullptr;
};
