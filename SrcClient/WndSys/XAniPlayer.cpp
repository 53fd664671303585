/*
 * Keeps a list of running effects for a control and draws them relative to one origin. AddEffect
 * creates an effect through the display manager and registers the player as its listener; the
 * effect then calls back when it ends. For a chained effect, AddEndMagicObject has to come before
 * OnMagicPlayOver, because it copies the offset from the entry that the latter erases. Removal
 * goes through Stop, which cuts the link back to the player.
 */
#include "XAniPlayer.h"

#include "IDisplayMgr.h"
#include "IWndSystemServiceProvider.h"

// Effects are shared and can outlive the player, so each has to lose its listener pointer before
// the player is gone.
XAniPlayer::~XAniPlayer() { RemoveAllEffect(); }

// Names need not be unique: adding one twice plays two effects, and RemoveEffect drops both.
bool XAniPlayer::AddEffect(const std::string& name, long playCount, const XPoint& offset, float scale,
                           int direction) {
    IDisplayMgr* display = g_pwsProvider ? g_pwsProvider->GetDisplayMgr() : nullptr;
    AnimationViewPtr effect = display ? display->CreateEffectObject(name, playCount) : AnimationViewPtr();
    if (!effect) return false;
    tagAniMagicInfo entry;
    entry.effect = effect;
    entry.offset = offset;
    effect->SetDirection(direction);
    effect->SetListener(this);
    effect->OnEnterViewport(true);
    effect->SetScal(scale);
    m_entries.push_back(entry);
    return true;
}

// A stopped effect may live on elsewhere; it must not report to a player that let it go.
void XAniPlayer::Stop(const AnimationViewPtr& effect) {
    if (!effect) return;
    effect->OnEnterViewport(false);
    // The listener is cleared only if it is still this player; another one may have taken the
    // effect over.
    if (effect->GetListener() == this) effect->SetListener(nullptr);
}

bool XAniPlayer::RemoveEffect(const std::string& name) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->effect && it->effect->GetResID() == name) {
            Stop(it->effect);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

// Safe to repeat on an empty list, as the destructor may do.
bool XAniPlayer::RemoveAllEffect() {
    for (tagAniMagicInfo& entry : m_entries) Stop(entry.effect);
    m_entries.clear();
    return true;
}

void XAniPlayer::OnDraw(ICanvas* canvas, XPoint origin, const XRect* clip) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Step first: drawing may take the current entry out of the list.
        const tagAniMagicInfo entry = *it++;
        if (!entry.effect) continue;
        if (clip) entry.effect->SetDrawClip(*clip);
        entry.effect->OnDraw(canvas, XPoint(origin.x + entry.offset.x, origin.y + entry.offset.y), 4);
    }
}

// If the ended effect is not in the list, the new one gets a default offset. The entry is stored
// before the effect is started.
void XAniPlayer::AddEndMagicObject(AnimationViewPtr next, AnimationViewPtr ended) {
    if (!next) return;
    tagAniMagicInfo entry;
    entry.effect = next;
    for (const tagAniMagicInfo& e : m_entries)
        if (e.effect == ended) {
            entry.offset = e.offset;
            break;
        }
    m_entries.push_back(entry);
    next->SetListener(this);
    next->OnEnterViewport(true);
}

void XAniPlayer::OnMagicPlayOver(AnimationViewPtr ended) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->effect == ended) {
            m_entries.erase(it);
            return;
        }
}
