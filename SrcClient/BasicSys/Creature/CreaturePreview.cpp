/*
 * Shows a creature model outside the map. Create copies a look record and loads its part
 * animations, SetCurrentAction chooses an action and arms the frame timer, and OnTimer steps
 * m_ani.curFrame, which OnDraw reads together with the direction to pick the frame of the parts.
 * The body part supplies the frame count, so it sets the length of a cycle. Effects live in
 * m_effects and are painted in four passes around the parts according to their draw mode. Create
 * has to find a type first, because the part loop in OnDraw is skipped while m_type is null.
 */
#include "Creature/CreaturePreview.h"

#include <algorithm>

#include "Creature/CreatureServices.h"
#include "IDisplayMgr.h"
#include "Magic/MagicObject.h"
#include "ScriptCallbacks.h"
#include "ScriptMark.h"
#include "XDrawCxt.h"
#include "XWindow.h"
#include "anim/AniGroup.h"

namespace {

// Where an effect of the preview is drawn, by its draw mode.
enum : long { kDrawBeforeParts = 0, kDrawAfterParts = 1, kDrawGround = 2, kDrawTopmost = 3 };

}  // namespace

CreaturePreview::CreaturePreview()
    : m_type(nullptr),
      m_palette(PT_NORMAL),
      m_delay(0),
      m_direction(CD_DOWN),
      m_paused(false),
      m_scale(1.0f),
      m_looping(false),
      m_window(nullptr) {
    // Starting from CA_NONE lets the first real action get past the same-action test in
    // SetCurrentAction and arm the timer.
    m_ani.action = CA_NONE;
}

CreaturePreview::~CreaturePreview() {
    // Effects may outlive the preview in deferred deletion; they must not call back.
    for (const boost::shared_ptr<MagicObject>& e : m_effects)
        if (e && e->GetListener() == this) e->SetListener(nullptr);
    // The listener loop has to come first, because this list is the preview's way to reach its
    // effects.
    RemoveAllEffect();
    // The timer axis holds this object as a sink, so its timers must go before the memory does.
    CreatureServices::KillAllTimer(this);
}

bool CreaturePreview::Create(const std::string& resId) {
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    CreatureViewConfig* look = mgr ? mgr->GetCreaturveViewConfig(resId) : nullptr;
    if (!look) return false;
    // A copy, so later part and colour changes stay in this preview and do not touch the display
    // manager's record.
    m_look = *look;
    m_type = mgr->GetCreatureTypeConfig(m_look.creatureType);
    if (!m_type) return false;
    m_anchor = m_type->anchor;
    for (int p = 0; p < CP_COUNT; ++p)
        if (m_look.parts[p].IsValid()) ChangeModule(static_cast<enCreaturePart>(p), m_look.parts[p].resId);
    return true;
}

bool CreaturePreview::ChangeModule(enCreaturePart part, const std::string& resId) {
    if (part < 0 || part >= CP_COUNT) return false;
    m_look.parts[part].resId = resId;
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    // The id is stored above even when there is no display manager; the slot then stays empty and
    // RequestRes tries again with that id at a later draw.
    m_parts[part] = mgr && !resId.empty() ? mgr->RequestAniGroup(resId) : boost::shared_ptr<AniGroup>();
    return true;
}

bool CreaturePreview::ChangePartColor(enCreaturePart part, WPixel& colour) {
    if (part < 0 || part >= CP_COUNT) return false;
    m_look.parts[part].pal[0] = colour.red;
    m_look.parts[part].pal[1] = colour.green;
    m_look.parts[part].pal[2] = colour.blue;
    return true;
}

void CreaturePreview::ChangePalette(enPaletteType kind) {
    if (kind <= 6) m_palette = kind;
}

void CreaturePreview::SetCurrentAction(enCreatureAction action, bool looping) {
    if (action < 0 || action >= CA_COUNT) return;
    // Stored before the same-action test, so a repeated call can turn a loop into a one-shot, or
    // back, without disturbing the timer.
    m_looping = looping;
    if (action == m_ani.action) return;
    m_ani.action = action;
    m_delay = m_type ? m_type->actionDelayLevel[action] : 0;
    // A delay of 0 sets no new timer, so without this kill the previous action's timer would go on
    // stepping the frames.
    CreatureServices::KillTimer(kFrameTimer, this);
    if (m_delay > 0)
        CreatureServices::ResetTimer(kFrameTimer, this, static_cast<unsigned long>(m_delay),
                                     "CreaturePreview::SetCurrentAction");
    if (m_parts[CP_BODY]) m_ani.frameCount = m_parts[CP_BODY]->GetTotalFrames(action, m_direction);
}

void CreaturePreview::OnTimer(unsigned long) {
    if (m_paused) return;
    // Read again on each tick, since the direction or the body part may have changed since the
    // last one.
    if (m_parts[CP_BODY]) m_ani.frameCount = m_parts[CP_BODY]->GetTotalFrames(m_ani.action, m_direction);
    ++m_ani.curFrame;
    // With 8 frames, the tick at frame 7 makes 8, which is not below 8, so the frame wraps to 0
    // and a non-looping action reports its end. The timer is not stopped here.
    if (m_ani.curFrame < m_ani.frameCount) return;
    m_ani.curFrame = 0;
    if (!m_looping && m_window) ReportCycleEnd();
}

void CreaturePreview::ReportCycleEnd() {
    // The window may be gone while this preview waits for its deferred deletion.
    XWindow* window = LookupMarkAs<XWindow>(MakeMark(m_window), "XWindow");
    if (!window) {
        // OnTimer tests m_window before reporting, so clearing it ends the look-ups for a window
        // that is gone.
        m_window = nullptr;
        return;
    }
    window->OnPythonEvent("OnFormModelAniEnd", ScriptCallbacks::OnFormModelAniEndArgs(m_nameMark.c_str(), m_ani.action));
}

void CreaturePreview::PauseAnimation(bool pause, enActionPauseOption option, long frame) {
    // The flag and the frame choice are independent: an option moves the frame when resuming as
    // well as when pausing.
    m_paused = pause;
    switch (option) {
        case APO_FIRST: m_ani.curFrame = 0; break;
        case APO_LAST: m_ani.curFrame = m_ani.frameCount - 1; break;
        // Limited at the top: with 10 frames, a request for 12 gives 9 and a request for 4 gives
        // 4.
        case APO_FRAME: m_ani.curFrame = frame < m_ani.frameCount ? int32_t(frame) : m_ani.frameCount - 1; break;
        default: break;
    }
}

boost::shared_ptr<AniGroup> CreaturePreview::RequestRes(enCreaturePart part) {
    if (part < 0 || part >= CP_COUNT) return boost::shared_ptr<AniGroup>();
    if (m_parts[part]) return m_parts[part];
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    if (mgr) m_parts[part] = mgr->RequestAniGroup(m_look.parts[part].resId);
    // Reached only when the body was loaded just now, since a loaded part returned earlier; the
    // new frame count then starts from frame 0.
    if (m_parts[part] && part == CP_BODY) {
        m_ani.frameCount = m_parts[part]->GetTotalFrames(m_ani.action, m_direction);
        m_ani.curFrame = 0;
    }
    return m_parts[part];
}

void CreaturePreview::OnDraw(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    if (!canvas) return;
    const boost::shared_ptr<AniGroup>& body = m_parts[CP_BODY];
    // A body that lacks the action suppresses the whole draw, effects included. A missing body
    // does not, so effects can show without a model.
    if (body && !body->HaveAction(m_ani.action)) return;
    // A type anchor of (0, 0) counts as unset. The body's default is stored, so later actions keep
    // using the first non-zero anchor found.
    if (m_anchor.x == 0 && m_anchor.y == 0 && body) m_anchor = body->GetDefaultAnchor(m_ani.action);
    // For a point of (200, 300) and an anchor of (40, 90) the parts are drawn at (160, 210).
    // Effects receive the unshifted point.
    const XPoint p(point.x - m_anchor.x, point.y - m_anchor.y);
    OnDrawGrdAttachObj(canvas, point, flags);
    OnDrawPreViewObject(canvas, point, flags);
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    if (mgr && m_type) {
        const FrameDrawOrder& order = mgr->GetFrameSort(m_type->id, m_ani.action, m_direction,
                                                        static_cast<unsigned char>(m_ani.curFrame));
        for (int k = 0; k < 4; ++k) {
            const int part = order.order[k];
            // Entries outside the part range are passed over, so a row can name fewer than four
            // parts.
            if (part < 0 || part >= CP_COUNT) continue;
            boost::shared_ptr<AniGroup> group = RequestRes(static_cast<enCreaturePart>(part));
            if (!group) continue;
            XDrawCxt cxt;
            cxt.scaleX = cxt.scaleY = m_scale;
            // A part without colour values is drawn untinted, as on the map.
            const CreaturePartConfig& look = m_look.parts[part];
            if (look.HavePalSetting()) cxt.color = WPixel(int(look.pal[0]), int(look.pal[1]), int(look.pal[2]));
            cxt.clip = m_clip;
            group->Draw(canvas, p.x, p.y, m_ani.action, m_direction, m_ani.curFrame, &cxt, false);
        }
    }
    OnDrawAfterViewObject(canvas, point, flags);
    OnDrawTopmostObject(canvas, point, flags);
}

void CreaturePreview::DrawEffects(ICanvas* canvas, const XPoint& point, unsigned long flags, long drawMode) {
    // A copy: an effect may end and leave the list while it draws.
    const std::list<boost::shared_ptr<MagicObject>> effects = m_effects;
    for (const boost::shared_ptr<MagicObject>& e : effects) {
        const MagicObjectConfig* row = e ? e->GetMagicConfig() : nullptr;
        if (row && row->drawMode == drawMode) e->OnDraw(canvas, point, flags);
    }
}

void CreaturePreview::OnDrawGrdAttachObj(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    DrawEffects(canvas, point, flags, kDrawGround);
}
void CreaturePreview::OnDrawPreViewObject(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    DrawEffects(canvas, point, flags, kDrawBeforeParts);
}
void CreaturePreview::OnDrawAfterViewObject(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    DrawEffects(canvas, point, flags, kDrawAfterParts);
}
void CreaturePreview::OnDrawTopmostObject(ICanvas* canvas, const XPoint& point, unsigned long flags) {
    DrawEffects(canvas, point, flags, kDrawTopmost);
}

void CreaturePreview::AddEffect(const std::string& id, long loops, float scale, int dir) {
    if (id.empty()) return;
    // One effect per id: adding an id again ends the old effect and starts anew.
    if (boost::shared_ptr<MagicObject> old = FindEffect(id)) DestoryEffect(old);
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    boost::shared_ptr<MagicObject> magic =
        boost::dynamic_pointer_cast<MagicObject>(mgr ? mgr->CreateMagicObject(id, loops) : boost::shared_ptr<IAnimationView>());
    if (!magic) return;
    magic->SetDirection(dir);
    magic->SetListener(this);
    // Listed, with its listener set, before it starts, so an end reported during the start can
    // still be matched.
    m_effects.push_back(magic);
    magic->OnEnterViewport(true);
    magic->SetDrawClip(m_clip);
    magic->SetScal(scale);
}

void CreaturePreview::RemoveEffect(const std::string& id) {
    if (id.empty()) return;
    // FindEffect gives an empty pointer for an unknown id; AddEffect lists no empty pointers, so
    // nothing is found and nothing happens.
    DestoryEffect(FindEffect(id));
}

boost::shared_ptr<MagicObject> CreaturePreview::FindEffect(const std::string& id) {
    for (const boost::shared_ptr<MagicObject>& e : m_effects) {
        const MagicObjectConfig* row = e ? e->GetMagicConfig() : nullptr;
        if (row && row->id == id) return e;
    }
    return boost::shared_ptr<MagicObject>();
}

// Taking the pointer by value keeps the effect alive until the return, even if the list held the
// last other reference.
bool CreaturePreview::DestoryEffect(boost::shared_ptr<MagicObject> magic) {
    auto it = std::find(m_effects.begin(), m_effects.end(), magic);
    if (it == m_effects.end()) return false;
    if (magic) magic->SetMagicState(MS_END);
    m_effects.erase(it);
    return true;
}

void CreaturePreview::OnMagicPlayOver(boost::shared_ptr<IAnimationView> magic) {
    auto it = std::find_if(m_effects.begin(), m_effects.end(), [&](const boost::shared_ptr<MagicObject>& e) {
        // Both sides are brought to the IAnimationView base first, because the address of a base
        // part can differ from that of the full object.
        return static_cast<const void*>(static_cast<IAnimationView*>(e.get())) == static_cast<const void*>(magic.get());
    });
    if (it != m_effects.end()) m_effects.erase(it);
}

void CreaturePreview::AddEndMagicObject(boost::shared_ptr<IAnimationView> next, boost::shared_ptr<IAnimationView>) {
    if (!next) return;
    // The follow-up object serves as a template: its id and play count are taken and AddEffect
    // builds a new effect from them.
    AddEffect(next->GetResID(), next->GetPlayNum(), 1.0f, 0);
}
