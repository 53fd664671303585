#pragma once
// One action of a creature: steps its frames on the timer axis, tells the drawing which
// action and frame to show, reports key frames and cycle ends to the scripts, and holds
// the frame while paused.
#include <boost/shared_ptr.hpp>

#include "Creature/ICreatureView.h"
#include "ITimeAxis.h"

class CreatureView;
class ISoundObject;

// What the view draws: frame count, current frame and the action whose frames are shown.
struct SAniContext {
    int32_t frameCount;
    int32_t curFrame;
    int32_t action;
    SAniContext() { Clear(); }
    void Clear() {
        frameCount = 0;
        curFrame = 0;
        action = 0;
    }
};

class CreatureActionState : public ITimerSink {
public:
    struct SPauseContext {
        int32_t option = APO_KEEP;
        int32_t value = 0;
    };

    static constexpr unsigned long kTimerId = 0;
    static constexpr int kKeyFrameCount = 10;

    CreatureActionState();
    ~CreatureActionState() override;
    CreatureActionState(const CreatureActionState&) = delete;
    CreatureActionState& operator=(const CreatureActionState&) = delete;

    void OnTimer(unsigned long id) override;
    virtual void Start(float factor);
    virtual void End();
    virtual void Pause(bool pause, enActionPauseOption option, long value);
    virtual void SetkeyFrame(long* frames, long count);
    virtual void SetAttackSoundFrame(int) {}
    virtual void SetLoopMode(enActionLoopMode mode) { m_loopMode = mode; }

    bool Create(CreatureView* view, enCreatureAction action);
    void SetDelay(int delay) { m_delay = delay; }
    int GetDelay() const { return m_delay; }
    void SetCurAniPlaySpeed(float factor);
    int GetTotalFrameTime() const { return m_ani.frameCount * m_delay; }
    void SetCurFrame(long n);
    int GetCurFrame() const { return m_ani.curFrame; }
    bool IsLastFrame() const { return m_ani.curFrame >= m_ani.frameCount; }
    bool DecAndCheckFrameUnderflow() { return --m_ani.curFrame < 0; }
    bool IncAndCheckFrameOverflow();
    void CheckLoad();
    void DoPause();
    bool IsActionEnable(enCreatureAction action);
    void UpdateSound();

    bool IsPaused() const { return m_paused; }
    enCreatureAction GetCreatureAction() const { return m_action; }
    bool IsRealPlayAction() const { return m_realPlay; }
    SAniContext GetAniContext() const { return m_ani; }
    enActionLoopMode GetLoopMode() const { return m_loopMode; }
    float GetTimeFactor() const { return m_factor; }
    // The interval the frame timer runs at; 0 while none runs.
    unsigned long GetTimerInterval() const { return m_interval; }

private:
    void SetFrameTimer(float factor, const char* name);

    CreatureView* m_view;
    int32_t m_delay;
    float m_factor;
    bool m_paused;
    SPauseContext m_pause;
    enActionLoopMode m_loopMode;
    enCreatureAction m_action;
    bool m_realPlay;
    long m_keyFrames[kKeyFrameCount];
    SAniContext m_ani;
    boost::shared_ptr<ISoundObject> m_sound;
    unsigned long m_interval;
};
