/*
 * Runs one creature action from Start to End on a single repeating timer. Each tick first lets
 * CheckLoad swap in the wanted action once its frames are loaded, then, unless paused, advances
 * the frame and wraps it as the loop mode says. The wanted action (m_action) and the shown one
 * (m_ani.action) can differ, because Start falls back to standing when the wanted one is not
 * enabled. Create must come before Start, and the view must outlive this object, as the destructor
 * still calls it.
 */
#include "Creature/CreatureActionState.h"

#include <string>

#include "Creature/CreatureServices.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayConfig.h"
#include "ScriptCallbacks.h"
#include "Sound/ISoundEngine.h"
#include "anim/AniGroup.h"

CreatureActionState::CreatureActionState()
    : m_view(nullptr),
      m_delay(60),
      m_factor(1.0f),
      m_paused(false),
      m_loopMode(ALM_LOOP_EVENTS),
      m_action(CA_NONE),
      m_realPlay(false),
      m_interval(0) {
    for (long& k : m_keyFrames) k = -1;
}

CreatureActionState::~CreatureActionState() {
    if (m_view != nullptr) End();
    // The timer is registered with this object as its sink, so none may remain once it is
    // destroyed.
    CreatureServices::KillAllTimer(this);
}

bool CreatureActionState::Create(CreatureView* view, enCreatureAction action) {
    m_view = view;
    m_action = action;
    return true;
}

void CreatureActionState::SetFrameTimer(float factor, const char* name) {
    CreatureServices::KillTimer(kTimerId, this);
    m_interval = 0;
    if (m_delay <= 0 || factor <= 0.0f) return;
    // The factor stretches the delay: 60 ms at 0.5 gives 30 ms, so a smaller factor plays faster.
    // m_interval is set only when the timer really started.
    const unsigned long interval = static_cast<unsigned long>(static_cast<float>(m_delay) * factor);
    if (CreatureServices::ResetTimer(kTimerId, this, interval, name)) m_interval = interval;
}

void CreatureActionState::Start(float factor) {
    m_ani.action = m_action;
    m_ani.curFrame = 0;
    m_ani.frameCount = 0;
    m_realPlay = false;
    m_paused = false;
    // Only the shown action changes; m_action keeps the wanted one for CheckLoad to return to.
    if (!IsActionEnable(m_action)) m_ani.action = CA_STAND_PEACE;
    m_factor = factor;
    if (m_view != nullptr) {
        if (const CreatureTypeConfig* type = m_view->GetCreatuerTypeConfig())
            if (m_ani.action >= 0 && m_ani.action < kCreatureActionCount) m_delay = type->actionDelayLevel[m_ani.action];
        // Without a body resource the frame count stays 0, which makes CheckLoad try again on
        // every tick.
        if (boost::shared_ptr<AniGroup> body = m_view->GetAniGroupResource(CP_BODY)) {
            m_ani.frameCount = body->GetTotalFrames(m_ani.action, m_view->GetDirection());
            m_ani.curFrame = 0;
        }
    }
    SetFrameTimer(factor, "virtual void CreatureActionState::Start(float)play_anim");
}

void CreatureActionState::SetCurAniPlaySpeed(float factor) {
    m_factor = factor;
    SetFrameTimer(factor, "void CreatureActionState::SetCurAniPlaySpeed(float)play_anim");
}

void CreatureActionState::End() {
    if (m_view != nullptr) m_view->StopAllAttackAttach();
    // A looping sound would go on without end; a one-shot sound is left to finish.
    if (m_sound && m_sound->IsLoop()) m_sound->Stop();
    CreatureServices::KillTimer(kTimerId, this);
    m_interval = 0;
}

void CreatureActionState::Pause(bool pause, enActionPauseOption option, long value) {
    m_paused = pause;
    // The option and value are kept because CheckLoad applies the pause again after a late load.
    m_pause.option = option;
    m_pause.value = static_cast<int32_t>(value);
    if (pause) DoPause();
}

void CreatureActionState::DoPause() {
    if (!m_paused || m_ani.frameCount == 0) return;
    switch (m_pause.option) {
        case APO_FIRST: m_ani.curFrame = 0; break;
        case APO_LAST: m_ani.curFrame = m_ani.frameCount - 1; break;
        // Frames count from 0, so a value of 12 in a 10-frame action holds frame 9.
        case APO_FRAME: m_ani.curFrame = m_pause.value < m_ani.frameCount ? m_pause.value : m_ani.frameCount - 1; break;
        default: break;
    }
}

void CreatureActionState::SetkeyFrame(long* frames, long count) {
    if (frames == nullptr) return;
    // Entries past the tenth are ignored, and slots past count keep their earlier values.
    for (long k = 0; k < count && k < kKeyFrameCount; ++k) m_keyFrames[k] = frames[k];
}

void CreatureActionState::SetCurFrame(long n) {
    m_ani.curFrame = static_cast<int32_t>(n < m_ani.frameCount ? n : m_ani.frameCount - 1);
}

bool CreatureActionState::IsActionEnable(enCreatureAction action) {
    return m_view != nullptr && m_view->IsActionEnable(action);
}

void CreatureActionState::UpdateSound() {
    if (m_sound && m_view != nullptr && m_sound->IsPlaying()) m_sound->SetPosition(m_view->GetTile());
}

void CreatureActionState::CheckLoad() {
    if (m_ani.action == m_action && m_ani.frameCount != 0) return;
    if (m_view == nullptr) return;
    boost::shared_ptr<AniGroup> body = m_view->GetAniGroupResource(CP_BODY);
    if (!body) return;
    if (body->IsAnimationLoaded(m_action, m_view->GetDirection())) {
        m_ani.action = m_action;
        m_ani.frameCount = body->GetTotalFrames(m_action, m_view->GetDirection());
        // The frame number belonged to the action shown before, so the new one starts from its
        // beginning.
        m_ani.curFrame = 0;
    }
    DoPause();
}

bool CreatureActionState::IncAndCheckFrameOverflow() {
    ++m_ani.curFrame;
    // While the frames are still loading there is no cycle to report.
    if (m_ani.frameCount > 0 && !CreatureServices::IsEditorMode() && m_loopMode != ALM_LOOP) {
        const IMapItemView* item = m_view;
        for (int k = 0; k < kKeyFrameCount; ++k)
            if (m_keyFrames[k] == m_ani.curFrame) {
                // Scripts receive the slot number counted from 1, not the frame; one slot at most
                // is reported per tick.
                ScriptCallbacks::OnObjKeyFrame(item, m_action, k + 1);
                break;
            }
        // With 8 frames, the step from 7 to 8 ends the cycle. Testing for equality keeps later
        // ticks from reporting it again when the loop mode does not wrap the frame.
        if (m_ani.curFrame == m_ani.frameCount) {
            m_realPlay = true;
            ScriptCallbacks::OnObjAniEnd(item, m_action);
        }
    }
    return m_ani.curFrame >= m_ani.frameCount;
}

void CreatureActionState::OnTimer(unsigned long id) {
    if (id != kTimerId) return;
    // Runs before the pause test, so a paused action can still finish loading and take its held
    // frame.
    CheckLoad();
    if (m_paused) return;
    if (!IncAndCheckFrameOverflow()) return;
    if (m_loopMode == ALM_LOOP) {
        m_ani.curFrame = 0;
    } else if (m_loopMode == ALM_LOOP_EVENTS) {
        m_ani.curFrame = 0;
        if (CreatureServices::IsEditorMode() && m_view != nullptr) m_view->SetStandAction();
    }
}
