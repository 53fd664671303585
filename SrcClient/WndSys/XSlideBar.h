#pragma once
// A slider: a block picture dragged along the window's own (track) picture to pick a
// value in a range. The scripts set the range and the value and read it back.
#include "XWindow.h"
#include "resource/PicResource.h"

class XSlideBar : public XWindow {
public:
    XSlideBar() = default;
    ~XSlideBar() override;

    using XWindow::Create;
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    int GetWindowType() override { return 14; }
    int OnMouseDown(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseUp(unsigned long button, unsigned long flags, XPoint pt) override;
    int OnMouseMove(unsigned long button, unsigned long flags, XPoint pt) override;
    void OnMouseEnter() override {}
    void OnMouseExit() override {}
    void OnDraw(ICanvas* canvas, XRect& clip) override;
    long OnEraseBkgnd(ICanvas* canvas, XRect& clip) override;

    virtual void SetStyle(int style) { m_style = style; }
    virtual int GetStyle() { return m_style; }
    virtual void SetRange(int min, int max, bool redraw);
    virtual void GetRange(int& min, int& max) {
        min = m_min;
        max = m_max;
    }
    virtual void SetPos(int value);
    virtual int GetPos() { return m_value; }
    virtual void SetBlockBitmap(PicResourceEx block);

    int GetDragState() const { return m_dragState; }
    XRect GetBlockRect() const { return m_block; }
    bool IsLaidOut() const { return m_laidOut; }

private:
    // Sizes the bar to its pictures and centres the block, once both pictures know
    // their sizes; true when that has happened.
    bool LayOut();
    // The window's extent less the block's along the axis of the style; 0 or less
    // means the block cannot move.
    int Travel();

    PicResourceEx m_blockPic;
    int32_t m_dragState = 0;
    int32_t m_style = 0;
    int32_t m_min = 0;
    int32_t m_max = 100;
    int32_t m_value = 0;
    XRect m_block;
    bool m_laidOut = false;
};
