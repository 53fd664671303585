#pragma once
// The touch controller: pointer presses, moves and releases on the map reach the scripts
// as "OnMouseDownObject", "OnMouseMoveObject" and "OnClickObject" with the item under
// the finger; while trails are on, a press starts a swipe trail and moves feed it.
#include <boost/shared_ptr.hpp>

#include "TTick.h"
#include "XDesktop.h"
#include "XGeometry.h"

class ICreatureView;
enum enCreatureDir : int;

class IController {
public:
    virtual ~IController() {}
    // flags is not read; packed holds x in its low 16 bits and y in its high 16 bits.
    virtual int OnLButtonUp(unsigned long, unsigned long) { return -1; }
    virtual int OnLButtonDown(unsigned long, unsigned long) { return -1; }
    virtual int OnRButtonDown(unsigned long, unsigned long) { return -1; }
    virtual int OnRButtonUp(unsigned long, unsigned long) { return -1; }
    virtual int OnMouseMove(unsigned long, unsigned long) { return -1; }
    virtual int OnKeyDown(unsigned long, unsigned long) { return -1; }
    virtual int OnKeyUp(unsigned long, unsigned long) { return -1; }
    virtual void Release() { delete this; }
    virtual void Enter() {}
    virtual void Leave() {}
    virtual void Reset() {}
    virtual void SetControlObject(boost::shared_ptr<ICreatureView>) {}
    virtual boost::shared_ptr<ICreatureView> GetControlObject() { return {}; }
    virtual void MoveTo(unsigned short, const XPoint&, long, bool, bool) {}
    virtual void StopMove(enCreatureDir, bool) {}
    virtual void CleanCommand() {}
    virtual void Move(enCreatureDir) {}
};

// Packs a view position as the controller's input operations take it.
inline unsigned long PackPoint(const XPoint& p) {
    return (static_cast<unsigned long>(p.x) & 0xFFFFul) | ((static_cast<unsigned long>(p.y) & 0xFFFFul) << 16);
}

class ControllerMode3 : public IController {
public:
    struct stDrawUI {
        int value = 10000;
        TTick created = XGetTickCount();
        XPoint point;
        WindowVisibleState visible;
        bool flag = false;
    };

    // The flag picture of the trails the controller starts.
    static const char kBladeTexture[];
    // A release this far from its press on both axes, or nearer, is a click.
    static const int kClickSlop = 15;
    // Items a press or release hit-tests for (flag bits 3 to 10).
    static const unsigned long kHitMask = 2040;

    int OnLButtonUp(unsigned long flags, unsigned long packed) override;
    int OnLButtonDown(unsigned long flags, unsigned long packed) override;
    int OnRButtonDown(unsigned long flags, unsigned long packed) override;
    int OnRButtonUp(unsigned long flags, unsigned long packed) override;
    int OnMouseMove(unsigned long flags, unsigned long packed) override;
    int OnKeyDown(unsigned long, unsigned long) override { return 0; }
    int OnKeyUp(unsigned long, unsigned long) override { return 0; }
    void Enter() override { Reset(); }
    void Leave() override { CleanCommand(); }
    void Reset() override { SetControlObject(boost::shared_ptr<ICreatureView>()); }
    void SetControlObject(boost::shared_ptr<ICreatureView> view) override;
    boost::shared_ptr<ICreatureView> GetControlObject() override;
    void StopMove(enCreatureDir, bool) override { CleanCommand(); }

    void SetStartBlade(bool on) { m_startBlade = on; }
    bool GetStartBlade() const { return m_startBlade; }
    void SetAutoCallPyMouseMsg(bool on) { m_autoCallPyMouseMsg = on; }
    bool GetAutoCallPyMouseMsg() const { return m_autoCallPyMouseMsg; }
    void SetBladeStroke(long stroke) { m_bladeStroke = stroke; }
    long GetBladeStroke() const { return m_bladeStroke; }
    void SetBladeColor(WPixel colour) { m_bladeColor = colour; }
    WPixel GetBladeColor() const { return m_bladeColor; }
    XPoint GetPressPoint() const { return m_pressPoint; }
    long GetControlObjectId() const { return m_controlId; }

private:
    // The tile under a view position; false without a map view or off the map.
    static bool TileAt(const XPoint& pos, XPoint& tile);
    static const void* ItemAt(const XPoint& pos);
    void FeedBlade(const XPoint& pos);

    long m_controlId = 0;
    long m_controlClass = 0;
    XPoint m_pressPoint;
    bool m_autoCallPyMouseMsg = true;
    bool m_startBlade = false;
    WPixel m_bladeColor = WPixel(255, 255, 255, 255);
    long m_bladeStroke = 8;
    stDrawUI m_drawUI;
};
