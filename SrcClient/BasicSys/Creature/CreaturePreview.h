#pragma once
// The creature model of a window: the four parts of one look drawn in the creature
// type's frame order, one action stepped on its own timer, effects under and over the
// model, and the end of a non-looping action reported to the owning window.
#include <list>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Creature/CreatureActionState.h"
#include "Display/DisplayConfig.h"
#include "ICreaturePreview.h"
#include "ITimeAxis.h"
#include "Magic/IAnimationView.h"

class AniGroup;
class MagicObject;

class CreaturePreview : public ICreaturePreview, public ITimerSink, public IEffectListener {
public:
    static constexpr unsigned long kFrameTimer = 1;

    CreaturePreview();
    ~CreaturePreview() override;

    // --- ICreaturePreview
    bool ChangeModule(enCreaturePart part, const std::string& resId) override;
    void OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) override;
    void SetCurrentAction(enCreatureAction action, bool looping) override;
    bool ChangePartColor(enCreaturePart part, WPixel& colour) override;
    void ChangePalette(enPaletteType kind) override;
    void SetDirection(enCreatureDir dir) override { m_direction = dir; }
    enCreatureDir GetDirection() override { return m_direction; }
    void PauseAnimation(bool pause, enActionPauseOption option, long frame) override;
    void AddEffect(const std::string& id, long loops, float scale, int dir) override;
    void RemoveEffect(const std::string& id) override;
    void RemoveAllEffect() override { m_effects.clear(); }
    void SetRenderPos(const XPoint& pos) override { m_renderPos = pos; }
    XPoint GetRenderPos() override { return m_renderPos; }
    void SetModelScal(float scale) override { m_scale = scale; }
    void SetDrawClip(const XRect* clip) override { m_clip = clip ? *clip : XRect(); }
    void SetNameMark(const std::string& name) override { m_nameMark = name; }
    void SetWndMgr(XWindow* window) override { m_window = window; }

    // --- timer and effect listener
    void OnTimer(unsigned long id) override;
    void OnMagicPlayOver(boost::shared_ptr<IAnimationView> magic) override;
    void AddEndMagicObject(boost::shared_ptr<IAnimationView> next, boost::shared_ptr<IAnimationView> ended) override;

    // Look, type, anchor and parts of the creature; false when the tables lack either.
    bool Create(const std::string& resId);
    boost::shared_ptr<AniGroup> RequestRes(enCreaturePart part);
    boost::shared_ptr<MagicObject> FindEffect(const std::string& id);
    // Puts the effect into its end phase and stops drawing it; false when it is not ours.
    bool DestoryEffect(boost::shared_ptr<MagicObject> magic);
    void OnDrawGrdAttachObj(ICanvas* canvas, const XPoint& point, unsigned long flags);
    void OnDrawPreViewObject(ICanvas* canvas, const XPoint& point, unsigned long flags);
    void OnDrawAfterViewObject(ICanvas* canvas, const XPoint& point, unsigned long flags);
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long flags);

    const CreatureViewConfig& GetLook() const { return m_look; }
    const SAniContext& GetAniContext() const { return m_ani; }
    int GetDelay() const { return m_delay; }
    bool IsPaused() const { return m_paused; }
    bool IsLooping() const { return m_looping; }
    enPaletteType GetPalette() const { return m_palette; }
    XPoint GetAnchor() const { return m_anchor; }
    const std::list<boost::shared_ptr<MagicObject>>& GetEffects() const { return m_effects; }

private:
    void DrawEffects(ICanvas* canvas, const XPoint& point, unsigned long flags, long drawMode);
    void ReportCycleEnd();

    boost::shared_ptr<AniGroup> m_parts[CP_COUNT];
    CreatureViewConfig m_look;
    const CreatureTypeConfig* m_type;
    enPaletteType m_palette;
    SAniContext m_ani;
    int32_t m_delay;
    enCreatureDir m_direction;
    XPoint m_anchor;
    bool m_paused;
    XPoint m_renderPos;
    float m_scale;
    XRect m_clip;
    bool m_looping;
    std::list<boost::shared_ptr<MagicObject>> m_effects;
    std::string m_nameMark;
    XWindow* m_window;
};
