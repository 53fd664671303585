/*
 * Declares the text windows and the state each keeps between draws. A label holds its flash
 * record, a marquee adds a step, an offset and a measured text size, and a link holds three
 * colours plus the one now shown. Setters store values without drawing; the windows pick them up
 * in their later draws or pointer events.
 */
#pragma once
// One-line text windows: a label (aligned, and able to flash), a marquee label whose
// text moves and wraps around, and a link text with not-visited, visited and roll-over
// colours.
#include <string>

#include "CWndEffect.h"
#include "XWindow.h"

class XLabel : public XWindow {
public:
    XLabel();
    ~XLabel() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool Create(XWindow* parent, int id) override;
    // CScrollLabelOL does not override this, so a marquee reports 9 as well.
    int GetWindowType() override { return 9; }
    void SetTextFlash(const std::string& flashText, const std::string& endText, long flashColor, long endColor,
                      long count, long period) override;
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    long OnEraseBkgnd(ICanvas* canvas, XRect& rect) override;

    void SetMargin(int margin) { m_margin = margin; }
    int GetMargin() const { return m_margin; }
    const tagWndTextFlash& GetTextFlash() const { return m_flash; }

protected:
    tagWndTextFlash m_flash;
    int32_t m_margin;
};

class CScrollLabelOL : public XLabel {
public:
    CScrollLabelOL() = default;
    ~CScrollLabelOL() override;

    using XLabel::Create;
    // Declaring this overload hides the inherited ones by name, so the using line brings back
    // Create by id, which leaves both steps as they are.
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    void SetWindowTextX(const char* text) override;
    void OnDraw(ICanvas* canvas, XRect& clip) override;

    // The step is added to the offset once per draw. A call of (-2, 0) moves the text two pixels
    // left each time; 0 stops an axis where it stands and does not bring the text back.
    void SetMoveMeasurement(int x, int y) {
        m_stepX = x;
        m_stepY = y;
    }
    int GetMoveMeaX() const { return m_stepX; }
    int GetMoveMeaY() const { return m_stepY; }
    // OnDraw steps after taking its position, so this is where the next draw will put the text,
    // not where the last one did.
    XPoint GetOffset() const { return XPoint(m_offsetX, m_offsetY); }

private:
    int32_t m_stepX = 0, m_stepY = 0;
    int32_t m_offsetX = 0, m_offsetY = 0;
    // Both stay 0 until SetWindowTextX has measured a text with a font set.
    int32_t m_textWidth = 0, m_textHeight = 0;
};

class XLinkText : public XWindow {
public:
    XLinkText();
    ~XLinkText() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool IsTransparent(XPoint&) override { return false; }
    int GetWindowType() override { return 17; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }

    // Stores the colour alone. m_current takes it up at the end of Create or when the pointer next
    // enters or leaves.
    void SetNotVisitedColor(int r, int g, int b) { m_notVisited = WPixel(r, g, b, 255); }
    void SetVisitedColor(int r, int g, int b) { m_visited = WPixel(r, g, b, 255); }
    void SetRollOverColor(int r, int g, int b) { m_rollOver = WPixel(r, g, b, 255); }
    // Null becomes an empty string, because a std::string must not be built from a null pointer.
    void SetURL(const char* url) { m_url = url ? url : ""; }
    const std::string& GetURL() const { return m_url; }
    bool IsVisited() const { return m_isVisited; }
    WPixel GetCurrentColor() const { return m_current; }

private:
    WPixel m_notVisited;
    WPixel m_visited;
    WPixel m_rollOver;
    // Set by a captured release and not cleared again, so a link stays visited for its lifetime.
    bool m_isVisited = false;
    WPixel m_current;
    std::string m_url;
};
