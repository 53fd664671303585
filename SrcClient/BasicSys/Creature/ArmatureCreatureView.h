#pragma once
// A creature whose body is an engine armature instead of part animations: it faces left
// or right only, plays movements by name, and tells the scripts when a movement's loop
// has completed. Everything else is the creature view's.
#include <string>

#include "Creature/CreatureView.h"
#include "Engine/Armature.h"
#include "EngineObjectPtr.h"

class ArmatureCreatureView : public CreatureView, public engine::SignalReceiver {
public:
    static constexpr float kArmatureScale = 0.1f;

    ArmatureCreatureView() = default;
    ~ArmatureCreatureView() override;

    // The creature view's set-up, then the armature named after the body's resource id
    // (up to its first '_'); true even when no armature could be made.
    bool Create(SCreateCreatureViewContext* context) override;
    using CreatureView::Create;
    void OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    // No head window or overlay over an armature.
    void OnDrawTopmostObject(ICanvas*, const XPoint&, unsigned long) override {}
    // 0 to 3 face right (the art mirrored) and are stored as 2; others but 8 and -1 as 6.
    void SetDirection(enCreatureDir dir) override;
    // Hands the four numbers to the engine unchanged; false without an armature.
    bool PlayAction(const std::string& movement, long durationTo, long durationTween, long loop,
                    long tweenEasing) override;

    // The armature's movement signal.
    void AnimationEvent(engine::Armature* armature, engine::MovementEventType kind, const char* movement);
    engine::Armature* GetArmature() const { return m_armature.Get(); }

private:
    EngineObjectPtr<engine::Armature> m_armature;
};
