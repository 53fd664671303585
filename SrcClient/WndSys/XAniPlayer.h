#pragma once
// Plays any number of named magic effects for a control, each at an offset from the point
// the control draws at. It listens to its effects: an effect that ends is replaced by its
// follow-on effects at its offset and then dropped.
#include <list>
#include <string>

#include "Magic/IAnimationView.h"
#include "XGeometry.h"

class ICanvas;

struct tagAniMagicInfo {
    AnimationViewPtr effect;
    XPoint offset;
};

class XAniPlayer : public IEffectListener {
public:
    XAniPlayer() = default;
    XAniPlayer(const XAniPlayer&) = delete;
    XAniPlayer& operator=(const XAniPlayer&) = delete;

    void OnMagicPlayOver(AnimationViewPtr ended) override;
    void AddEndMagicObject(AnimationViewPtr next, AnimationViewPtr ended) override;
    virtual ~XAniPlayer();
    // False when the display manager makes no effect of that name; nothing is added then.
    virtual bool AddEffect(const std::string& name, long playCount, const XPoint& offset, float scale, int direction);
    // Stops and drops every effect made from `name`.
    virtual bool RemoveEffect(const std::string& name);
    virtual bool RemoveAllEffect();
    // Draws every effect at origin + its offset; a clip, when given, stays set on each effect.
    virtual void OnDraw(ICanvas* canvas, XPoint origin, const XRect* clip);

    const std::list<tagAniMagicInfo>& GetEntries() const { return m_entries; }

private:
    void Stop(const AnimationViewPtr& effect);

    std::list<tagAniMagicInfo> m_entries;
};
