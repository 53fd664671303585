#pragma once
// Copies of a creature's current frame left on the map: the fading after-image and the
// tinted, scaling, fading hurt flash. Both remove themselves when they have faded.
#include <boost/shared_ptr.hpp>

#include "Creature/CreatureActionState.h"
#include "StaticObject/StaticObject.h"

class CreatureView;

class StaticObjectShadow : public StaticObject {
public:
    static constexpr unsigned long kTimer = 1;
    static constexpr int kTickMs = 20;

    ~StaticObjectShadow() override;
    using StaticObject::Create;
    // Copies the creature's frame onto its tile, fading from `alpha` to nothing over
    // `duration` ms. A step that would round to 0 becomes 1, so the copy always goes.
    bool Create(CreatureView* creature, long duration, long alpha);
    void OnTimer(unsigned long id) override;
    void OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    XRect GetLocalBoundingBox() override { return m_box; }
    bool OnEnterViewport(bool) override { return true; }
    std::string GetResID() override { return std::string(); }
    enMapItemClassID GetClassID() const override { return MIC_AFTER_IMAGE; }

    int GetAlpha() const { return m_alpha; }
    int GetAlphaStep() const { return m_alphaStep; }

private:
    boost::shared_ptr<CreatureView> m_creature;
    SAniContext m_frame;
    int32_t m_alpha = 0;
    XRect m_box;
    int32_t m_alphaStep = 1;
};

class StaticObjectBlowUpHurt : public StaticObject {
public:
    static constexpr unsigned long kTimer = 1;
    static constexpr int kTickMs = 20;

    ~StaticObjectBlowUpHurt() override;
    using StaticObject::Create;
    // Refused (with a trace) for fewer than one step: the copy could never step out.
    bool Create(CreatureView* creature, WPixel colour, float startScale, float endScale, long steps, long interval,
                long alpha);
    void OnTimer(unsigned long id) override;
    void OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    XRect GetLocalBoundingBox() override { return m_box; }
    bool OnEnterViewport(bool) override { return true; }
    std::string GetResID() override { return std::string(); }
    enMapItemClassID GetClassID() const override { return MIC_HURT_FLASH; }

    int GetAlpha() const { return m_alpha; }
    float GetScale() const { return m_scale; }
    int GetStepsLeft() const { return m_stepsLeft; }

private:
    boost::shared_ptr<CreatureView> m_creature;
    SAniContext m_frame;
    int32_t m_alpha = 0;
    int32_t m_interval = 0;
    int32_t m_stepsLeft = 0;
    XRect m_box;
    int32_t m_alphaStep = 1;
    int32_t m_countdown = 0;
    WPixel m_colour;
    float m_scale = 0.0f;
    float m_endScale = 0.0f;
    float m_scaleStep = 0.0f;
};
