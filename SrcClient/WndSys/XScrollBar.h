/*
 * Mouse gestures move the position at once, and a release starts the timer whose ticks settle it;
 * both go through SetScrollPos, which lays out the rectangles again. Painting then reads those
 * rectangles and m_state. The sizes in the context feed layout and painting alike, so a change
 * made through GetContext needs a Refresh before the rectangles match it.
 */
#pragma once
// The scroll model of every scrolling window: a position over a range with a visible
// count and a page extent, and the layout of its two buttons and slide block. A bar
// never notifies its owner; owners read the position.
#include "ITimeAxis.h"
#include "XWindow.h"

class XScrollBar : public XWindow, public ITimerSink {
public:
    // A fixed underlying type: forms may name any number.
    enum STYLE : int32_t { STYLE_HORZ = 0, STYLE_VERT = 1 };

    // Sizes of the pieces cut from the strip. The button width is also the distance between
    // frames, and of the two tiles painting reads just the height, as tiles are drawn as wide as
    // the button.
    struct SXScrollBarContext {
        XSize button;
        XSize trackTile;
        XSize trackCap;
        XSize blockTile;
        XSize blockCap;
    };

    XScrollBar();
    explicit XScrollBar(XWindow* parent);
    ~XScrollBar() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    using XWindow::Create;
    bool IsTransparent(XPoint& pt) override;
    void SetWindowRect(const XRect& rect) override;
    void MoveWindow(int dx, int dy) override;
    int GetWindowType() override { return 13; }
    int OnKeyDown(unsigned long, unsigned long) override { return 0; }
    void OnKillFocus() override {}
    void OnMouseEnter() override {}
    // Draws nothing, so the erase step in OnPaint leaves what lies behind the bar.
    long OnEraseBkgnd(ICanvas*, XRect&) override { return 0; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseWheel(unsigned long button, unsigned long flags, short delta, XPoint pt) override;
    void OnMouseExit() override;
    long OnPaint(ICanvas* canvas, XRect* clip) override;
    using XWindow::OnPaint;
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    // One settling step: bounce back past the ends, fling, move to the target, snap.
    void OnTimer(unsigned long) override;

    // Sets where bouncing back comes to rest. With a page extent of 300, a maximum of 500 and an
    // end inset of 20, the far end is -200 and the rest position -220; at the near end the rest
    // position is the start inset itself.
    virtual void SetScrollOffset(long start, long end) {
        m_startInset = int32_t(start);
        m_endInset = int32_t(end);
    }
    // Line and page steps are not clamped and start no timer, so they can leave the position
    // outside the range until a timer runs.
    virtual void LineLeftUp() { SetScrollPos(m_pos - m_lineStep, true); }
    virtual void LineRightDown() { SetScrollPos(m_pos + m_lineStep, true); }
    virtual void PageLeftUp() { SetScrollPos(m_pos - PageStep(), true); }
    virtual void PageRightDown() { SetScrollPos(m_pos + PageStep(), true); }
    // A width other than 0 makes the timer snap the position to multiples of it; 0 turns snapping
    // off.
    virtual void SetItemWidth(long w) { m_itemWidth = int32_t(w); }
    // Only records the target. A running timer does the moving, so follow it with CreateTimer if
    // none is active.
    virtual void AutoScrollAjust(long target) { m_target = int32_t(target); }
    // While this is off, a release measures no new fling speed.
    virtual void SetIsAutoSpeed(bool on) { m_autoSpeed = on; }
    virtual void DrawLeftTopButton(ICanvas* canvas, int style, XRect& button, XRect& clip);
    virtual void DrawRightBottomButton(ICanvas* canvas, int style, XRect& button, XRect& clip);
    virtual void DrawTrackBar(ICanvas* canvas, XRect& clip);
    virtual void DrawSlideBlock(ICanvas* canvas, int style, XRect& block, XRect& clip);
    virtual void CheckPageScroll();

    void CreateTimer();

    // Does not lay out again; call Refresh afterwards. A number other than the two named styles is
    // kept, and Refresh then leaves the rectangles unchanged.
    void SetStyle(STYLE style) { m_style = style; }
    STYLE GetStyle() const { return m_style; }
    // Sets the block's share of the track, which shows at the next Refresh.
    void SetVisibleCount(int n) { m_visibleCount = n; }
    int GetVisibleCount() const { return m_visibleCount; }
    // Used by the settling timer to find the far end; the block's length comes from the visible
    // count instead.
    void SetPageHeight(int n) { m_pageExtent = n; }
    int GetPageHeight() const { return m_pageExtent; }
    void SetScrollRange(int min, int max, bool refresh);
    void SetScrollPos(int pos, bool refresh);
    int GetScrollPos() const { return m_pos; }
    int GetMinRange() const { return m_min; }
    int GetMaxRange() const { return m_max; }
    SXScrollBarContext& GetContext() { return m_context; }
    // The window is borrowed, not owned, and must outlive the attachment, because wheel events and
    // painting call it. Null detaches; the previous window is returned so that it can be put back.
    XWindow* Attach(XWindow* w) {
        XWindow* previous = m_attached;
        m_attached = w;
        return previous;
    }
    XWindow* GetAttached() const { return m_attached; }
    void Refresh();
    const XRect& GetBlockRect() const { return m_block; }
    const XRect& GetBeforeButtonRect() const { return m_before; }
    const XRect& GetAfterButtonRect() const { return m_after; }
    int GetState() const { return m_state; }
    int GetTarget() const { return m_target; }
    int GetItemWidth() const { return m_itemWidth; }
    long GetStartInset() const { return m_startInset; }
    long GetEndInset() const { return m_endInset; }
    float GetSpeed() const { return m_speed; }
    int GetDirection() const { return m_direction; }
    void SetState(int state) { m_state = state; }
    void SetPagePressPoint(XPoint pt) { m_pagePressPoint = pt; }

private:
    void InitBar();
    int PageStep() const;
    void StopSettling();
    // Draws one picture frame of the strip as caps and repeated middle tiles.
    void DrawBands(ICanvas* canvas, int frame, const XRect& r, int capW, int capH, int tileH);
    boost::shared_ptr<PicResource> StripPicture();

    STYLE m_style;
    int32_t m_min;
    int32_t m_max;
    int32_t m_pos;
    int32_t m_pageExtent;
    XRect m_block;
    XRect m_before;
    XRect m_after;
    // 1, 2 and 3 mark the first button, the block and the second button; 6 changes the frame of
    // all three; 4 and 5 are page runs towards the start and the end; 0 is idle.
    int32_t m_state;
    XWindow* m_attached;
    int32_t m_visibleCount;
    int32_t m_lineStep;
    XPoint m_pagePressPoint;
    SXScrollBarContext m_context;
    XPoint m_lastPoint;
    int32_t m_endInset;
    int32_t m_startInset;
    int32_t m_target;
    // Direction of the last gesture: 0 left, 1 right, 2 up, 3 down.
    int32_t m_direction;
    int32_t m_itemWidth;
    XPoint m_pressPoint;
    // 0 means that no press is being timed.
    uint32_t m_pressTick;
    // Fling speed in position units per millisecond, measured at release and worn down by the
    // timer.
    float m_speed;
    bool m_autoSpeed;
};
