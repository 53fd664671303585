/*
 * Declares effects that are at once map items, timer sinks and particle listeners, so the map, the
 * time axis and the particles all drive the same object. A caller creates one by table id, may set
 * an owner, a direction and a listener, and then calls Start. From there the phase, current frame
 * and remaining loops are shared state that timer ticks and drawing both change. The subclasses
 * reuse this machinery and change just the fall or the object flag.
 */
#pragma once
// Effects from the magic table: a plain magic object that plays its begin, loop and end
// phases with particles, a sound, a screen shake and follow-up magics; the falling
// variant that drops onto its place; and the transport animation of a map object.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "ITimeAxis.h"
#include "Magic/IAnimationView.h"
#include "MapItem/AnchorRenderEntity.h"
#include "XDrawCxt.h"
#include "anim/AniGroup.h"
#include "particle/IAniParticleListener.h"

class CreatureView;
class ISoundObject;
struct MagicObjectConfig;

// Must be held by a shared pointer once it is on the map, because Start hands its shared pointer
// to the map and OnMagicEnd uses one to stay alive while it is removed.
class MagicObject : public AnchorRenderEntity<IAnimationView>, public ITimerSink, public IAniParticleListener {
public:
    // Timer ids share one number space per sink, so a subclass timer needs a different id.
    static constexpr unsigned long kFrameTimer = 0;
    static constexpr unsigned long kSelectedBits = 3100;

    MagicObject();
    ~MagicObject() override;

    // --- IAnimationView
    void PlayAni(bool play) override;
    // Reports the last PlayAni call. A direct OnEnterViewport call starts or stops the timer
    // without changing it.
    bool IsPlaying() override { return m_playing; }
    void SetNameColor(WPixel colour) override { m_nameColor = colour; }
    void SetName(const std::string& name) override { m_name = name; }
    // Negative loops without end, while 0 and 1 both play a single pass. Set it after Create or
    // RefreshConfig, which overwrite it.
    void SetPlayNum(long loops) override { m_loopsLeft = int32_t(loops); }
    long GetPlayNum() override { return m_loopsLeft; }
    // The listener is not owned. It must outlive this object or be replaced with null first, since
    // OnMagicEnd calls it.
    bool SetListener(IEffectListener* listener) override {
        m_listener = listener;
        return true;
    }
    IEffectListener* GetListener() override { return m_listener; }
    bool SetCurrentFrame(long frame) override;
    long GetCurrentFrame() override { return m_ani.curFrame; }
    long GetTotalFrame() override { return m_ani.frameCount; }
    void NextFrame() override;
    boost::shared_ptr<AniGroup> GetResourceObject() override { return m_group; }
    boost::shared_ptr<IBitmap> GetBitmap() override;
    bool AddAttachParticle(const std::string& file, XPoint offset) override;
    void RemoveAllParticle() override { m_particles.clear(); }
    // Hands out the live list, so changes by the caller take effect directly on drawing and on
    // CheckRelease.
    std::vector<ParticleInfo>& GetAttachedParticle() override { return m_particles; }
    bool Start(const XPoint& world) override;
    bool RefreshConfig(const MagicObjectConfig* row) override;
    void SetDrawClip(const XRect& clip) override { m_drawCxt.clip = clip; }
    void OnParticleStop(int id) override;
    bool SetDirection(long dir) override;
    void SetScal(float scale) override;

    // --- own operations
    void OnTimer(unsigned long id) override;
    virtual void SetMagicPlaySpeed(float factor);
    // Does nothing here; it is a hook for subclasses.
    virtual void SetAttachEffect(const std::string&, const XPoint&) {}
    virtual void SetMagicState(enMagicState state);
    virtual void SetDrawCxt(const XDrawCxt* cxt);
    virtual void OnMagicEnd();
    virtual bool CheckRelease();

    // --- IMapItemView
    enMapItemClassID GetClassID() const override { return MIC_MAGIC_OBJECT; }
    bool OnSerialize(bool save, basic_buffer& buffer) override;
    // Zero occupancy: an effect adds no occupant bits to its tile.
    unsigned long GetOccupantValue() override { return 0; }
    bool Create(SMapItemViewCreateContext* context) override;
    void OnDraw(ICanvas* canvas, const XPoint& origin, unsigned long sort) override;
    bool SetSelected(bool on) override;
    void OnDrawTopmostObject(ICanvas* canvas, const XPoint& origin, unsigned long sort) override;
    XRect GetLocalBoundingBox() override;
    std::string GetResID() override { return m_magicId; }
    bool OnEnterViewport(bool enter) override;
    bool RefreshConfig() override;
    boost::shared_ptr<IResource> RequestRes() override;

    bool Create(const std::string& id, long loops);
    const MagicObjectConfig* GetMagicConfig() const { return m_config; }
    bool IsDirMagicObject() const;
    bool IsNeedRotationMagicObject() const;
    // The owner is held weakly: a creature holding its own effects is not kept alive by them.
    void SetMgr(boost::shared_ptr<CreatureView> owner);
    // Empty if no owner was set or if the owner has since been destroyed, so test it before use.
    boost::shared_ptr<CreatureView> GetMgr() const { return m_owner.lock(); }
    void SetRotation(float r) { m_drawCxt.rotation = r; }
    const XDrawCxt& GetDrawCxt() const { return m_drawCxt; }
    enMagicState GetMagicState() const { return m_phase; }
    long GetDirectionValue() const { return m_direction; }
    // The base interval, without any factor from SetMagicPlaySpeed.
    long GetFrameInterval() const { return m_ani.interval; }
    bool IsStarted() const { return m_started; }
    XPoint GetAnchor() const { return m_anchor; }
    boost::shared_ptr<MagicObject> GetMagicSharedPtr();

protected:
    bool CanStart();
    void ShakeCheck();
    // A magic with neither an animation nor particles would never end: traced and refused.
    bool IsEmptyEffect() const;
    void DrawAt(ICanvas* canvas, const XPoint& p);
    void PlaySound();

    // Row of the magic table, not owned; null until a RefreshConfig succeeds.
    const MagicObjectConfig* m_config;
    std::string m_magicId;
    // Loaded on demand by RequestRes and dropped on leaving the viewport, so it can be null in any
    // phase.
    boost::shared_ptr<AniGroup> m_group;
    SSimpleAniContext m_ani;
    std::vector<ParticleInfo> m_particles;
    // Also marks that the sound was played; PlaySound does nothing while it is set.
    boost::shared_ptr<ISoundObject> m_sound;
    bool m_started;
    // First and last loop frame, both inclusive; m_loopEnd is frameCount - 1 once the animation is
    // loaded.
    int32_t m_loopStart;
    int32_t m_loopEnd;
    // Stays -1 until SetDirection accepts a value, which it does for directional magic alone.
    int32_t m_direction;
    enMagicState m_phase;
    // Passes still to play; negative means endless.
    int32_t m_loopsLeft;
    boost::weak_ptr<CreatureView> m_owner;
    bool m_hasOwner;
    bool m_playing;
    std::string m_name;
    WPixel m_nameColor;
    XDrawCxt m_drawCxt;
    IEffectListener* m_listener;
};

// Drops from its start offset onto its anchor while its animation loops, then plays out.
class MagicObjectRain : public MagicObject {
public:
    // Differs from kFrameTimer because both timers run on the same sink and OnTimer tells them
    // apart by id.
    static constexpr unsigned long kFallTimer = 11;
    static constexpr int kFallStepMs = 5;

    // Kills the fall timer before the base destructor clears whatever timers remain.
    ~MagicObjectRain() override;
    bool Start(const XPoint& world) override;
    bool RefreshConfig(const MagicObjectConfig* row) override;
    using MagicObject::RefreshConfig;
    void OnTimer(unsigned long id) override;

    bool IsFalling() const { return m_falling; }
    int GetFallTime() const { return m_fallTime; }

private:
    bool m_falling = false;
    int32_t m_fallTime = 0;
    // Tile offset at the moment of Start; each fall step is computed from here, not from the
    // previous position.
    XPoint m_startOffset;
    // Distance covered per 1000 ms. The default is replaced by the row's value as soon as a
    // configuration is applied.
    int32_t m_fallSpeed = 600;
};

// The looping animation of a transport-kind map object.
class AniObjectTransport : public MagicObject {
public:
    AniObjectTransport();
    ~AniObjectTransport() override;
};

typedef boost::shared_ptr<MagicObject> MagicObjectPtr;
