/*
 * Declares a bar that is a window and a timer sink at once, so one object holds the range, paints
 * the filled part and takes the ticks that walk the position. The inline setters just store their
 * value; none of them asks for a redraw here. The digits have two placement modes kept in one
 * flag: alignment flags turn automatic placement on, an explicit or relative offset turns it off,
 * and the setter called last decides.
 */
#pragma once
// A bar picture drawn in part over the window's picture for a 64-bit position between a
// minimum and a maximum, horizontally or vertically, optionally reversed, with the
// digits "pos/max" and a caption; the position can walk to a target on a timer.
#include <string>

#include "ITimeAxis.h"
#include "XAniPlayer.h"
#include "XWindow.h"
#include "resource/PicResource.h"

class XProgressBar : public XWindow, public ITimerSink {
public:
    enum { TIMER_FLASH = 0, TIMER_AUTO = 1 };
    // Horizontal and vertical choices use separate bits, so one of each can be combined: DA_CENTRE
    // | DA_MIDDLE is 0x2200.
    enum {
        DA_LEFT = 0x1000,
        DA_CENTRE = 0x2000,
        DA_RIGHT = 0x4000,
        DA_TOP = 0x100,
        DA_MIDDLE = 0x200,
        DA_BOTTOM = 0x400,
    };

    XProgressBar();
    explicit XProgressBar(XWindow* parent);
    ~XProgressBar() override;

    bool Create(XWindow* parent, IResObject* obj, int id) override;
    using XWindow::Create;
    long OnEraseBkgnd(ICanvas* canvas, XRect& clip) override;
    void OnTimer(unsigned long id) override;
    virtual bool LoadProperty(IResObject* obj);

    void SetRange(long long min, long long max);
    void SetPos(long long pos);
    long long GetPos() const { return m_pos; }
    long long GetMin() const { return m_min; }
    long long GetMax() const { return m_max; }
    void SetVertical(bool on) { m_vertical = on; }
    bool IsVertical() const { return m_vertical; }
    void SetIsReverseShow(bool on) { m_reverse = on; }
    void SetBarBitmap(const PicResourceEx& pic) { m_bar = pic; }
    const PicResourceEx& GetBarBitmap() const { return m_bar; }
    void SetDigitalShow(bool on) { m_digitsShown = on; }
    // Switches to alignment mode but leaves m_digitOffset as it was.
    void SetDigitalAlign(unsigned long flags) {
        m_digitAlign = uint32_t(flags);
        m_digitAuto = true;
    }
    // 0xFFFF reports that an explicit offset is in force; it is not a set of flags. Passing it
    // back to SetDigitalAlign would store it as flags and turn alignment on.
    unsigned long GetDigitalAlign() const { return m_digitAuto ? m_digitAlign : 0xFFFF; }
    void SetDigitalPos(int x, int y) { SetDigitalPos(XPoint(x, y)); }
    void SetDigitalPos(const XPoint& pt) {
        m_digitOffset = pt;
        m_digitAuto = false;
    }
    // The move starts from whatever the offset holds now, and even a move by 0, 0 leaves alignment
    // mode.
    void MoveDigitalPos(int dx, int dy) {
        m_digitOffset.x += dx;
        m_digitOffset.y += dy;
        m_digitAuto = false;
    }
    XPoint GetDigitalPos() const { return m_digitOffset; }
    void SetDigitalMaxLength(unsigned long n) { m_digitMaxLength = uint32_t(n); }
    unsigned long GetDigitalMaxLength() const { return m_digitMaxLength; }
    void SetDigitalColor(const WPixel& c) { m_digitColour = c; }
    WPixel GetDigitalColor() const { return m_digitColour; }
    void SetDigitalOutColor(const WPixel& c) { m_digitOutColour = c; }
    // The digits have no font of their own: this replaces the font of the window.
    void SetDigitalFont(boost::shared_ptr<ITTFont> font) { SetFont(font); }
    void SetDigitalFont(const char* name, int, bool, bool, bool, bool, int);
    const std::string& GetDigitalText() const { return m_digitText; }
    bool GetNeedMinValue() const { return m_needMin; }
    // The step and the target are 32-bit although positions are 64-bit, so a walk cannot be aimed
    // at a position outside the int range.
    bool StartAutoChangePos(long intervalMs, int step, int target);
    void StopAutoChangePos();
    bool SetFlashRun(bool on);
    // The share of the bar that is drawn, 0 to 1.
    float FillRatio() const;
    // The effect drawn at the leading edge of the filled part, moved by the tail offset.
    XAniPlayer& GetTailEffect() { return m_tail; }
    XPoint GetTailOffset() const { return m_tailOffset; }

private:
    void InitBar();
    void ValidatePos();
    void PlaceDigits(ITTFont* font);

    long long m_min, m_max, m_pos;
    PicResourceEx m_bar;
    XPoint m_flashOffset;
    XAniPlayer m_tail;
    XPoint m_tailOffset;
    bool m_digitsShown;
    bool m_digitAuto;
    uint32_t m_digitAlign;
    int32_t m_lastDigitLength;
    bool m_vertical;
    bool m_needMin;
    XPoint m_digitOffset;
    uint32_t m_digitMaxLength;
    WPixel m_digitColour;
    WPixel m_digitOutColour;
    std::string m_digitText;
    bool m_flashEnabled;
    int32_t m_flashFrame;
    PicResourceEx m_normalBar, m_flashA, m_flashB;
    int32_t m_autoStep;
    int32_t m_autoTarget;
    bool m_reverse;
};
