/*
 * Runs one table-driven effect on the map, from creation to its follow-up effects. Create takes
 * the settings from the table row and attaches particles, Start puts the object on a tile, and
 * OnEnterViewport starts the frame timer. Drawing loads the animation through RequestRes, which
 * moves the phase from idle to begin; until then timer ticks change nothing. OnTimer steps frames
 * through begin, loop and end, then OnMagicEnd launches the followers, leaves the map and tells
 * the listener. Effects without an animation path end through OnParticleStop instead. The falling
 * variant adds a second timer that moves the tile offset and forces the end phase on landing.
 */
#include "Magic/MagicObject.h"

#include <cstdio>
#include <cstring>

#include "Creature/CreatureActionState.h"
#include "Creature/CreatureView.h"
#include "Display/DisplayConfig.h"
#include "IBitmap.h"
#include "ICanvas.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "ITTFont.h"
#include "ITrace.h"
#include "ScriptMark.h"
#include "Xutil.h"
#include "Sound/ISoundEngine.h"
#include "particle/AniParticle.h"
#include "resource/ResourceMgr.h"

namespace {

// Both helpers give null while the client global or the service is absent, so callers have to test
// the result before using it.
IDisplayMgr* Display() { return gp ? gp->GetDisplayMgr() : nullptr; }
IMapView* Map() { return gp ? gp->GetMapView() : nullptr; }

}  // namespace

MagicObject::MagicObject()
    : m_config(nullptr),
      m_started(false),
      m_loopStart(0),
      m_loopEnd(0),
      m_direction(-1),
      m_phase(MS_IDLE),
      m_loopsLeft(0),
      m_hasOwner(false),
      m_playing(false),
      m_listener(nullptr) {
    m_objectFlag = 4;
    // The destructor must unregister with the same cast. The class has several bases, so the
    // address of the IAnimationView part can differ from a plain this.
    RegisterMark(static_cast<IAnimationView*>(this), "IAnimationView");
}

MagicObject::~MagicObject() {
    UnregisterMark(static_cast<IAnimationView*>(this));
    m_started = false;
    if (m_sound) {
        m_sound->Stop();
        m_sound.reset();
    }
    // Particles are held by shared pointer and may outlive this object, so their back pointer is
    // cleared before it dangles.
    for (ParticleInfo& p : m_particles)
        if (p.particle) p.particle->setMgr(nullptr);
    // The time axis is given a raw pointer to this sink; a timer left running would call into a
    // destroyed object.
    if (g_pTimeAxis) g_pTimeAxis->KillAllTimer(this);
}

boost::shared_ptr<MagicObject> MagicObject::GetMagicSharedPtr() {
    return boost::dynamic_pointer_cast<MagicObject>(GetSharedPtr());
}

// --- creation and configuration

bool MagicObject::Create(const std::string& id, long loops) {
    IDisplayMgr* display = Display();
    const MagicObjectConfig* row = display ? display->GetMagicConfig(id) : nullptr;
    if (!row) return false;
    m_magicId = row->id;
    // Virtual call: for falling magic it also resets the fall. It writes m_loopsLeft, so the loops
    // override below has to come after it.
    RefreshConfig(row);
    m_particles.clear();
    for (const SParticleFile& file : row->particles) AddAttachParticle(file.fileName, file.offset);
    if (loops != 0) m_loopsLeft = int32_t(loops);
    return true;
}

bool MagicObject::Create(SMapItemViewCreateContext* context) {
    if (!context) return false;
    m_scriptObjId = context->scriptObjId;
    m_thingClass = enThing_Class(context->thingClass);
    // Map items loop without end, because OnTimer does not count a negative m_loopsLeft down.
    return Create(context->GetResID(), -1);
}

// Looks the row up again by the stored id and reapplies it. This also puts back the table's play
// count and scale, so values set through SetPlayNum or SetScal are lost. Attached particles stay
// as they are.
bool MagicObject::RefreshConfig() {
    IDisplayMgr* display = Display();
    const MagicObjectConfig* row = display ? display->GetMagicConfig(m_magicId) : nullptr;
    if (!row) return false;
    return RefreshConfig(row);
}

bool MagicObject::RefreshConfig(const MagicObjectConfig* row) {
    if (!row) return false;
    // The row is borrowed, not copied, so it has to stay valid for as long as this object uses it.
    m_config = row;
    m_anchor = row->picOffset;
    m_ani.interval = int32_t(row->frameInterval);
    m_layerValue = uint32_t(row->layer);
    m_loopsLeft = int32_t(row->playCount);
    m_drawCxt.scaleX = m_drawCxt.scaleY = row->scale;
    // Draw mode 3 overrides the layer given in the row, so this must follow the assignment above.
    if (row->drawMode == 3) m_layerValue = 110;
    return true;
}

bool MagicObject::IsDirMagicObject() const { return m_config && m_config->directional; }
bool MagicObject::IsNeedRotationMagicObject() const { return m_config && m_config->rotated; }

void MagicObject::SetMgr(boost::shared_ptr<CreatureView> owner) {
    if (owner) {
        boost::shared_ptr<CreatureView> own = owner->GetCreatureViewSharedPtr();
        m_owner = own ? own : owner;
    } else {
        m_owner.reset();
    }
    // Remembers that an owner was given even after the weak pointer has expired; CanStart reads it
    // to skip the owner lookup for effects that have none.
    m_hasOwner = bool(owner);
}

// --- frames and drawing state

void MagicObject::PlayAni(bool play) {
    // Starting and stopping go through the viewport handler, so PlayAni(false) kills the frame
    // timer and also drops the loaded animation.
    OnEnterViewport(play);
    m_playing = play;
}

bool MagicObject::SetCurrentFrame(long n) {
    // Valid frames are 0 to frameCount - 1. With a frame count of 0 this refuses any frame.
    if (n < 0 || n >= m_ani.frameCount) return false;
    m_ani.curFrame = int32_t(n);
    return true;
}

void MagicObject::NextFrame() {
    if (++m_ani.curFrame >= m_ani.frameCount) m_ani.curFrame = 0;
}

bool MagicObject::SetDirection(long d) {
    if (!IsDirMagicObject()) return false;
    m_direction = int32_t(d);
    // Frames are counted per direction, so the count and the loop end follow the new direction. If
    // nothing is loaded yet, RequestRes does this later from m_direction.
    if (m_group) {
        m_ani.frameCount = m_group->GetTotalFrames(0, d);
        m_loopEnd = m_ani.frameCount - 1;
    }
    return true;
}

void MagicObject::SetScal(float s) {
    if (s < 0) return;
    m_drawCxt.scaleX = m_drawCxt.scaleY = s;
}

// Replaces the whole context, including the scale, clip and rotation set through the other
// setters; null restores the defaults.
void MagicObject::SetDrawCxt(const XDrawCxt* cxt) {
    if (cxt)
        m_drawCxt = *cxt;
    else
        m_drawCxt.Reset();
}

bool MagicObject::SetSelected(bool on) {
    // With neither an animation nor a particle there is nothing to highlight, so the selection is
    // refused.
    if (!m_group && m_particles.empty()) return false;
    if (on)
        AddFlag(kSelectedBits);
    else
        RemoveFlag(kSelectedBits);
    return true;
}

boost::shared_ptr<IBitmap> MagicObject::GetBitmap() {
    // The animation is absent before the first RequestRes and again after leaving the viewport.
    if (!m_group) return {};
    if (IsDirMagicObject()) return m_group->GetBitmap(0, m_direction, m_ani.curFrame);
    return m_group->GetBitmap(m_ani.curFrame);
}

// The box comes from the current frame, so it can change as the animation runs. A frame of 40 x 80
// at offset (-20, -60) gives (-20, -60, 20, 20).
XRect MagicObject::GetLocalBoundingBox() {
    if (m_group) {
        int x = 0, y = 0, w = 0, h = 0;
        if (IsDirMagicObject()) {
            m_group->GetOffset(0, m_direction, m_ani.curFrame, x, y);
            w = m_group->GetWidth(0L, long(m_direction), m_ani.curFrame);
            h = m_group->GetHeight(0L, long(m_direction), m_ani.curFrame);
        } else {
            m_group->GetOffset(m_ani.curFrame, x, y);
            w = m_group->GetWidth(m_ani.curFrame);
            h = m_group->GetHeight(m_ani.curFrame);
        }
        return XRect(x, y, x + w, y + h);
    }
    // Particles have no frame size to ask for, so a fixed box of 100 x 100 around the anchor
    // stands in for it.
    if (!m_particles.empty()) return XRect(-50, -50, 50, 50);
    return XRect();
}

// --- particles

bool MagicObject::AddAttachParticle(const std::string& file, XPoint offset) {
    boost::shared_ptr<AniParticle> particle = ResourceMgr::GetInstance()->RequestParticle(file);
    if (!particle) return false;
    // Makes this object the particle's manager; the destructor clears the link again.
    particle->setMgr(this);
    ParticleInfo info;
    info.particle = particle;
    info.offset = offset;
    m_particles.push_back(info);
    return true;
}

void MagicObject::OnParticleStop(int id) {
    for (ParticleInfo& p : m_particles)
        if (p.particle && p.particle->GetParticleId() == id) p.stopped = true;
    // While another particle still runs, or the magic has an animation path, the stop is just
    // recorded.
    if (CheckRelease()) OnMagicEnd();
}

// Tells whether the particles alone may end the magic. With an animation path the frame timer
// decides instead, so the answer is false even when all particles have stopped.
bool MagicObject::CheckRelease() {
    if (m_config && !m_config->aniPath.empty()) return false;
    for (const ParticleInfo& p : m_particles)
        if (!p.stopped) return false;
    return true;
}

bool MagicObject::IsEmptyEffect() const { return m_config && m_config->aniPath.empty() && m_particles.empty(); }

// --- placing and running

bool MagicObject::CanStart() {
    if (m_started) return false;
    if (!m_hasOwner) return true;
    boost::shared_ptr<CreatureView> owner = m_owner.lock();
    if (!owner) return true;
    CreatureActionState* state = owner->GetCurrentActionState();
    return state && state->GetCurFrame() >= m_config->startFrame;
}

void MagicObject::PlaySound() {
    // A held sound means it was already played, so Start and OnEnterViewport can both call this
    // without doubling it. If the engine gave no sound, the next call tries again.
    if (m_sound || !m_config || m_config->soundKey.empty() || !gp) return;
    ISoundEngine* sound = gp->GetSoundEngine();
    if (sound) m_sound = sound->PlayXSound(m_config->soundKey, m_tile);
}

bool MagicObject::Start(const XPoint& world) {
    if (!CanStart()) return false;
    IMapView* map = Map();
    if (!map) return false;
    if (IsEmptyEffect()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("magic %s has neither animation nor particles", m_magicId);
        return false;
    }
    XPoint tile, origin;
    map->WorldToTile(world, tile);
    map->TileToWorld(tile, origin);
    const XPoint base = m_config ? m_config->tileOffset : XPoint();
    // The map places items by whole tile, so the remainder inside the tile goes into the offset.
    // With the tile origin at (960, 480), world (970, 492) and a configured offset of (0, -8), the
    // result is (10, 4).
    SetTileOffset(XPoint(base.x + world.x - origin.x, base.y + world.y - origin.y));
    if (!map->AddItem(tile, GetSharedPtr())) return false;
    PlaySound();
    // Without an animation there is no frame for ShakeCheck to wait for, so the screen shakes
    // immediately.
    if (m_config && m_config->aniPath.empty()) map->ShakeScreen(m_config->shakeId);
    // Set after the map has accepted the item, so a failed start can be repeated.
    m_started = true;
    return true;
}

bool MagicObject::OnEnterViewport(bool enter) {
    if (!g_pTimeAxis) return true;
    if (enter) {
        if (IsEmptyEffect()) {
            if (g_pTrace) g_pTrace->TraceErrorLn("magic %s has neither animation nor particles", m_magicId);
            return true;
        }
        // A zero interval in the table means the default of 200; a negative one leaves the frames
        // standing because no timer is set.
        if (m_ani.interval == 0) m_ani.interval = 200;
        if (m_ani.interval > 0) {
            // Entering can happen repeatedly, so the old timer is removed before a new one is set
            // under the same id.
            g_pTimeAxis->KillTimer(kFrameTimer, this);
            g_pTimeAxis->SetTimer(kFrameTimer, this, unsigned(m_ani.interval), "magic_play_anim", false);
        }
        if (m_config) PlaySound();
        IMapView* map = Map();
        if (map && m_config && m_config->aniPath.empty()) map->ShakeScreen(m_config->shakeId);
    } else {
        g_pTimeAxis->KillTimer(kFrameTimer, this);
        // Frees the animation while it is out of view; a later draw loads it again through
        // RequestRes.
        m_group.reset();
    }
    return true;
}

boost::shared_ptr<IResource> MagicObject::RequestRes() {
    if (m_magicId.empty()) return {};
    // After the end phase the animation is not loaded again, so a finished effect does not restart
    // by being drawn.
    if (m_group || m_phase == MS_END) return m_group;
    IDisplayMgr* display = Display();
    if (display) m_group = display->RequestEffect(m_magicId, false);
    if (m_group) {
        m_ani.frameCount = IsDirMagicObject() ? m_group->GetTotalFrames(0, m_direction) : m_group->GetTotalFrames();
        m_loopStart = 0;
        // The loop covers the whole animation: 8 frames give loop frames 0 to 7 and no separate
        // tail.
        m_loopEnd = m_ani.frameCount - 1;
        // A reload after leaving the viewport starts again at frame 0, but m_loopsLeft keeps the
        // passes already used up.
        SetMagicState(MS_BEGIN);
    }
    return m_group;
}

// The factor scales the interval, not the speed: at interval 100, factor 0.5 ticks every 50 and
// factor 2 every 200. The stored interval is unchanged, so the next OnEnterViewport(true) returns
// to it.
void MagicObject::SetMagicPlaySpeed(float factor) {
    if (!g_pTimeAxis) return;
    g_pTimeAxis->KillTimer(kFrameTimer, this);
    // Written as a negated comparison so that NaN is refused as well as zero and negative factors.
    // The timer is already killed here, so such a factor stops the animation.
    if (m_ani.interval < 1 || !(factor > 0)) return;
    g_pTimeAxis->SetTimer(kFrameTimer, this, unsigned(float(m_ani.interval) * factor), "magic_play_anim", false);
}

void MagicObject::SetMagicState(enMagicState s) {
    if (s == m_phase) return;
    switch (s) {
        case MS_BEGIN:
            m_ani.curFrame = 0;
            break;
        case MS_LOOP:
            m_ani.curFrame = m_loopStart;
            break;
        case MS_END:
            // Jumps to the first frame behind the loop. If the loop runs to the last frame, the
            // current frame stays and OnTimer plays on from there.
            if (m_loopEnd < m_ani.frameCount - 1) m_ani.curFrame = m_loopEnd + 1;
            break;
        default:
            // Idle is a starting state; an object cannot be put back into it here.
            return;
    }
    m_phase = s;
}

void MagicObject::ShakeCheck() {
    if (!m_config || m_config->shakeId <= 0) return;
    IMapView* map = Map();
    if (!map) return;
    const long f = m_config->shakeFrame;
    // Called before the frame advances, so the shake comes on the tick that leaves shakeFrame, and
    // again on each loop pass. A shake frame outside the loop range does not fire.
    if (f >= m_loopStart && f <= m_loopEnd && f == m_ani.curFrame) map->ShakeScreen(m_config->shakeId);
}

void MagicObject::OnTimer(unsigned long id) {
    if (id != kFrameTimer) return;
    switch (m_phase) {
        case MS_BEGIN:
            ShakeCheck();
            // The phase is set directly because SetMagicState would put the frame back to
            // m_loopStart.
            if (++m_ani.curFrame >= m_loopStart) m_phase = MS_LOOP;
            break;
        case MS_LOOP:
            ShakeCheck();
            // The counter holds the passes to play: with 2 left, the first wrap leaves 1 and
            // restarts, the second leaves 0 and ends. A count of 0 therefore still plays one pass,
            // as 1 does.
            if (++m_ani.curFrame > m_loopEnd) {
                if (m_loopsLeft < 0) {
                    m_ani.curFrame = m_loopStart;
                } else if (m_loopsLeft > 0) {
                    --m_loopsLeft;
                    m_ani.curFrame = m_loopStart;
                }
                if (m_loopsLeft == 0) {
                    m_phase = MS_END;
                    // Steps back onto the last loop frame, so that the increment in the end phase
                    // lands on the first frame behind the loop. With frames 0 to 7 it becomes 8
                    // and the magic ends on the next tick.
                    m_ani.curFrame = m_loopEnd;
                }
            }
            break;
        case MS_END:
            if (IsDirMagicObject()) {
                OnMagicEnd();
            } else if (++m_ani.curFrame >= m_ani.frameCount) {
                OnMagicEnd();
            }
            break;
        default:
            break;
    }
}

void MagicObject::OnMagicEnd() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kFrameTimer, this);
    // Holds this object alive to the end of the method, since removing it from the map may release
    // the last other reference.
    boost::shared_ptr<MagicObject> self = GetMagicSharedPtr();
    IDisplayMgr* display = Display();
    IMapView* map = Map();
    boost::shared_ptr<CreatureView> owner = m_owner.lock();
    if (m_config && display) {
        for (const std::string& id : m_config->endEffects) {
            if (id.empty()) continue;
            boost::shared_ptr<IAnimationView> follower = display->CreateMagicObject(id, 0);
            if (!follower) {
                if (g_pTrace) g_pTrace->TraceErrorLn("fail to create magic %s", id.c_str());
                continue;
            }
            boost::shared_ptr<MagicObject> magic = boost::dynamic_pointer_cast<MagicObject>(follower);
            // The owner has to be set before Start, because CanStart checks the owner's action
            // frame.
            if (owner && magic) magic->SetMgr(owner);
            if (map) follower->Start(GetPreciseWorld());
            // The listener receives the follower even if its Start was refused, together with the
            // magic it follows.
            if (m_listener) m_listener->AddEndMagicObject(follower, self);
        }
    }
    // Removal comes after the loop, which still needs this object's world position for the
    // followers.
    if (map && self) map->RemoveItem(self);
    if (m_listener) m_listener->OnMagicPlayOver(self);
}

void MagicObject::DrawAt(ICanvas* canvas, const XPoint& p) {
    if (m_group) {
        if (IsDirMagicObject())
            m_group->Draw(canvas, p.x, p.y, 0, m_direction, m_ani.curFrame, &m_drawCxt, true);
        else
            m_group->DrawByFrame(canvas, p.x, p.y, m_ani.curFrame, &m_drawCxt);
    }
    // Particles are drawn after the animation and so appear on top of it.
    for (ParticleInfo& info : m_particles)
        if (info.particle) info.particle->Draw(canvas, p.x + info.offset.x, p.y + info.offset.y);
}

void MagicObject::OnDraw(ICanvas* canvas, const XPoint& origin, unsigned long) {
    if (!canvas || !IsVisible()) return;
    // Loading comes before the owner's visibility test, so a magic on a hidden owner still gets
    // its frames, runs through its phases and ends.
    RequestRes();
    boost::shared_ptr<CreatureView> owner = m_owner.lock();
    if (owner && !owner->IsVisible() && !(m_config && m_config->drawWhileHidden)) return;
    // Anchors are subtracted and offsets added. Origin (400, 300), anchor (30, 50) and tile offset
    // (10, 4), with the rest zero, draw at (380, 254).
    const XPoint p(origin.x - m_anchor.x - m_anchorOffset.x + m_tileOffset.x + m_drawOffset.x,
                   origin.y - m_anchor.y - m_anchorOffset.y + m_tileOffset.y + m_drawOffset.y);
    DrawAt(canvas, p);
}

void MagicObject::OnDrawTopmostObject(ICanvas* canvas, const XPoint& origin, unsigned long sort) {
    AnchorRenderEntity<IAnimationView>::OnDrawTopmostObject(canvas, origin, sort);
    if (!canvas || !gp) return;
    XPoint tile;
    if (IMapView* map = Map()) map->ScreenToTile(origin, tile, false);
    if (GetFlag() & MIF_DEBUG_LABEL) {
        char text[512];
        if (m_config) {
            std::string path = m_config->aniPath;
            // A particle-only magic has no animation path, so the label shows the file of its
            // first particle.
            if (path.empty() && !m_particles.empty() && m_particles[0].particle)
                path = m_particles[0].particle->GetFileName();
            std::snprintf(text, sizeof text, "%s,(%d,%d),CID=%d,RID=%s,SORT=%d", path.c_str(), tile.x, tile.y,
                          int(GetClassID()), m_magicId.c_str(), int(sort));
        } else {
            std::snprintf(text, sizeof text, "(%d,%d),CID=%d,RID=%s,SORT=%d", tile.x, tile.y, int(GetClassID()),
                          m_magicId.c_str(), int(sort));
        }
        if (ITTFont* font = gp->GetTTFont()) {
            const int w = font->GetLength(text);
            const int h = font->GetHeight();
            const int left = origin.x - m_anchor.x - m_anchorOffset.x - 1;
            // The box leaves a one pixel margin round the text and ends just above the anchor
            // line: with that line at y 100 and a font height of 12 it spans 86 to 99.
            const int top = origin.y - m_anchor.y - m_anchorOffset.y - h - 2;
            canvas->DrawBox(XRect(left, top, left + w + 2, top + h + 1), WPixel(255, 0, 255), 4, 255);
            canvas->DrawString(font, left + 1, top + 1, text, WPixel(0, 0, 255), 255);
        }
    }
    IDisplayMgr* display = Display();
    if ((GetFlag() & MIF_SHOW_NAME) && !(display && display->IsDrawFlagSet(0x40000))) {
        if (ITTFont* font = gp->GetTTFontWithOutline()) {
            const int w = font->GetLength(m_name.c_str());
            canvas->DrawString(font, origin.x - w / 2, origin.y - m_anchor.y - m_anchorOffset.y - 10, m_name.c_str(),
                               m_nameColor, 255);
        }
    }
}

// Saves or loads one fixed-size record holding the id and the anchor offset. Everything else comes
// from the table again when Create runs on load.
bool MagicObject::OnSerialize(bool save, basic_buffer& buffer) {
    const size_t n = sizeof(SStaticObjectCreateContext);
    if (save) {
        SStaticObjectCreateContext* record = buffer.cast<SStaticObjectCreateContext>();
        if (!record) return true;
        Xstrcpyn(record->ResID, m_magicId.c_str(), sizeof(record->ResID));
        record->anchorOffsetX = m_anchorOffset.x;
        record->anchorOffsetY = m_anchorOffset.y;
        return true;
    }
    if (buffer.avail_size() < n) return false;
    SStaticObjectCreateContext record;
    // Copied out instead of read in place, as the buffer position need not be aligned for the
    // structure.
    std::memcpy(&record, buffer.current(), n);
    buffer.skip(n);
    // Kept apart from m_anchor, which RefreshConfig overwrites from the table, so the saved offset
    // survives Create.
    m_anchorOffset = XPoint(record.anchorOffsetX, record.anchorOffsetY);
    return Create(record.GetResID(), -1);
}

// --- falling magic

MagicObjectRain::~MagicObjectRain() {
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kFallTimer, this);
}

// Reached through Create as well, so a new falling magic begins with zero fall time and the speed
// of its row instead of the default.
bool MagicObjectRain::RefreshConfig(const MagicObjectConfig* row) {
    if (!MagicObject::RefreshConfig(row)) return false;
    m_fallTime = 0;
    m_falling = true;
    m_fallSpeed = int32_t(row->fallSpeed);
    return true;
}

bool MagicObjectRain::Start(const XPoint& world) {
    if (!MagicObject::Start(world)) return false;
    // The base Start has just computed this offset from the table and the position inside the
    // tile; the fall is measured from it, so it is read afterwards.
    m_startOffset = m_tileOffset;
    if (g_pTimeAxis) {
        g_pTimeAxis->KillTimer(kFallTimer, this);
        g_pTimeAxis->SetTimer(kFallTimer, this, kFallStepMs, "rain", false);
    }
    return true;
}

void MagicObjectRain::OnTimer(unsigned long id) {
    if (id == kFrameTimer) {
        MagicObject::OnTimer(id);
        return;
    }
    if (id != kFallTimer || !m_falling) return;
    m_fallTime += kFallStepMs;
    // The distance is taken from the total time, not added up step by step, so rounding does not
    // build up. At speed 600, ten steps of 5 ms give 600 * 50 / 1000 = 30.
    const float distance = float(m_fallSpeed * m_fallTime) / 1000.0f;
    XPoint next = GetNextPoint(m_startOffset, XPoint(0, 0), distance);
    // Landing is recognised once the point has passed below the anchor line; a y of exactly 0
    // waits for another tick. The height is then set to 0 so the overshoot does not show.
    if (next.y > 0) {
        next.y = 0;
        m_falling = false;
        SetTileOffset(next);
        // Landed: nothing moves any more.
        if (g_pTimeAxis) g_pTimeAxis->KillTimer(kFallTimer, this);
        // Leaves the loop whatever the loop count. With 8 frames and a landing on frame 3, the
        // frame timer plays 4 to 7 and then ends the magic; a directional one ends on its next
        // frame tick.
        SetMagicState(MS_END);
        return;
    }
    SetTileOffset(next);
}

// --- transport animation

AniObjectTransport::AniObjectTransport() { m_objectFlag = 128; }
AniObjectTransport::~AniObjectTransport() {}
