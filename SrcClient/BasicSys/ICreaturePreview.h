#pragma once
// A creature model drawn inside a window: body parts, an action, a direction, attached
// effects and a scale; it reports the end of a non-looping action to its window.
#include <string>

#include "Creature/ICreatureView.h"
#include "XGeometry.h"
#include "memory/XHeapObject.h"

class ICanvas;
class XWindow;

class ICreaturePreview : public XHeapObject {
public:
    ~ICreaturePreview() override {}
    // False for a part outside 0 to 3.
    virtual bool ChangeModule(enCreaturePart part, const std::string& resource) = 0;
    virtual void OnDraw(ICanvas* canvas, const XPoint& pos, unsigned long flags) = 0;
    virtual void SetCurrentAction(enCreatureAction action, bool loop) = 0;
    // False for a part outside 0 to 3.
    virtual bool ChangePartColor(enCreaturePart part, WPixel& colour) = 0;
    virtual void ChangePalette(enPaletteType kind) = 0;
    virtual void SetDirection(enCreatureDir dir) = 0;
    virtual enCreatureDir GetDirection() = 0;
    virtual void PauseAnimation(bool pause, enActionPauseOption option, long frame) = 0;
    virtual void AddEffect(const std::string& effect, long playCount, float scale, int direction) = 0;
    virtual void RemoveEffect(const std::string& effect) = 0;
    virtual void RemoveAllEffect() = 0;
    virtual void SetRenderPos(const XPoint& pt) = 0;
    virtual XPoint GetRenderPos() = 0;
    virtual void SetModelScal(float scale) = 0;
    virtual void SetDrawClip(const XRect* clip) = 0;
    virtual void SetNameMark(const std::string& name) = 0;
    virtual void SetWndMgr(XWindow* window) = 0;
};
