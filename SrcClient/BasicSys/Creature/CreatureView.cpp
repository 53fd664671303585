/*
 * Implements the behaviour of a creature on the map: its look, actions, facing, visibility and
 * attached animations. Create binds the action states and controllers to the view, RefreshConfig
 * turns the resource id into a look and a type, and the type's delays and key frames are then
 * copied into the states. Action changes go through SwitchAction, which ends the old state before
 * starting the new one. Part animations are loaded on demand from m_look, so code that changes a
 * part's id must also empty its slot. Leaving the viewport stops the running effects.
 */
#include "Creature/CreatureView.h"

#include <algorithm>
#include <cstring>

#include "Creature/CreatureServices.h"
#include "IClientGlobal.h"
#include "IDisplayMgr.h"
#include "IMapView.h"
#include "ITrace.h"
#include "Magic/AttachMagicObject.h"
#include "Magic/HeadAniObject.h"
#include "XWindow.h"
#include "anim/AniGroup.h"

// Both action pointers refer to the standing state from the start, so the accessors that
// dereference them work before Create.
CreatureView::CreatureView()
    : m_direction(CD_DOWN),
      m_type(nullptr),
      m_shadowScale(1.0f),
      m_palette{},
      m_selected(false),
      m_current(&m_states[CA_STAND_PEACE]),
      m_last(&m_states[CA_STAND_PEACE]),
      m_hiddenCount(0) {
    m_layerValue = 100;
    m_miniPic = MINI_PIC_DEFAULT;
    m_scale = 1.0f;
    AddOjectFlag(8);
    // The alpha controller gets its view here, so it is bound even before Create runs.
    m_alpha.SetCreatureView(this);
}

CreatureView::~CreatureView() {
    // Effects and head animations were created with a pointer to this view, so they are ended or
    // deleted while its members still exist.
    RemoveAllAttach();
    RemoveAllHeadAni();
    for (CreatureActionState& s : m_states) s.End();
    CreatureServices::KillAllTimer(this);
}

boost::shared_ptr<ICreatureView> CreatureView::GetSharedPtr() {
    return boost::static_pointer_cast<ICreatureView>(IMapItemView::GetSharedPtr());
}

boost::shared_ptr<CreatureView> CreatureView::GetCreatureViewSharedPtr() {
    return boost::static_pointer_cast<CreatureView>(IMapItemView::GetSharedPtr());
}

void CreatureView::DropParts() {
    for (auto& p : m_parts) p.reset();
}

bool CreatureView::Create(SCreateCreatureViewContext* context) {
    DropParts();
    // States, move and statue controllers are bound before the null test on the context, so they
    // know their view even when Create returns false.
    for (int a = 0; a < CA_COUNT; ++a) m_states[a].Create(this, static_cast<enCreatureAction>(a));
    m_current = m_last = &m_states[CA_STAND_PEACE];
    BoxBlock(CA_STAND_PEACE);
    m_move.Create(this);
    m_statue.Create(this);
    if (context == nullptr) return false;
    m_resId = context->GetResID();
    m_scriptObjId = context->scriptObjId;
    m_thingClass = static_cast<enThing_Class>(context->thingClass);
    // Must be filled before RefreshConfig, which copies m_originLook into m_look while no shape is
    // worn.
    if (IDisplayMgr* mgr = CreatureServices::DisplayMgr())
        if (CreatureViewConfig* found = mgr->GetCreaturveViewConfig(m_resId)) m_originLook = *found;
    m_shadow.path = kShadowPicture;
    m_shadow.NeedRequest(true, false);
    if (!RefreshConfig(nullptr)) return false;
    SetStandAction();
    // RefreshConfig returned true, so m_type is not null here.
    SetSpeed(static_cast<long>(m_type->runSpeed));
    // The alpha of 0 is added without smoothing and removed with it, so the creature starts at
    // that level and comes into view gradually.
    if (context->fadeIn != 0) {
        AddAlpha(0, false, 2.0f);
        RemoveAlpha(0, true);
    }
    return true;
}

bool CreatureView::RefreshConfig(std::string* parts) {
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    CreatureViewConfig* found = mgr != nullptr ? mgr->GetCreaturveViewConfig(m_resId) : nullptr;
    if (found == nullptr) {
        // " Cannot get the creatureviewconfig, creature ID:%d", GBK-encoded.
        if (g_pTrace)
            g_pTrace->TraceErrorLn(" \xce\xde\xb7\xa8\xc8\xa1\xb5\xbd" "creatureviewconfig\xc5\xe4\xd6\xc3,\xc9\xfa\xce\xef" "ID:%d", m_resId);
        return false;
    }
    const CreatureViewConfig record = *found;
    const CreatureTypeConfig* type = mgr->GetCreatureTypeConfig(record.creatureType);
    if (type == nullptr) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn(" \xce\xde\xb7\xa8\xc8\xa1\xb5\xbd" "creaturetypeconfig\xc5\xe4\xd6\xc3,\xc9\xfa\xce\xef"
                                   "ID:%d, creatureType:%d", m_resId, record.creatureType);
        return false;
    }
    // With a shape, the table record is the look and non-empty entries of parts replace its part
    // ids. Without one, m_originLook is used and the record serves just to find the type; this is
    // how RestoreShape brings the saved look back.
    if (IsShapeChanged()) {
        m_look = record;
        if (parts != nullptr)
            for (int p = 0; p < CP_COUNT; ++p)
                if (!parts[p].empty()) m_look.parts[p].resId = parts[p];
    } else {
        m_look = m_originLook;
    }
    m_type = type;
    UpdateCreatureTypeProperty();
    // Cached boxes belong to the previous look and anchor and would be stale.
    ClearLocalBoundingBox();
    return true;
}

void CreatureView::UpdateCreatureTypeProperty() {
    if (m_type == nullptr) return;
    m_anchor = m_type->anchor;
    for (int a = 0; a < CA_COUNT; ++a) {
        m_states[a].SetDelay(m_type->actionDelayLevel[a]);
        long frames[CreatureActionState::kKeyFrameCount];
        // The table is indexed by key frame first and action second, so this gathers one action's
        // column into a row for its state.
        for (int j = 0; j < CreatureActionState::kKeyFrameCount; ++j) frames[j] = m_type->keyFrames[j][a];
        m_states[a].SetkeyFrame(frames, CreatureActionState::kKeyFrameCount);
    }
    m_move.SetSpeed(static_cast<long>(m_type->runSpeed));
}

boost::shared_ptr<AniGroup> CreatureView::RequestRes(enCreaturePart part) {
    if (part < 0 || part >= CP_COUNT) return boost::shared_ptr<AniGroup>();
    // A failed load leaves the slot empty, so the next call tries again.
    if (!m_parts[part])
        if (IDisplayMgr* mgr = CreatureServices::DisplayMgr()) m_parts[part] = mgr->RequestAniGroup(m_look.parts[part].resId);
    return m_parts[part];
}

boost::shared_ptr<IResource> CreatureView::RequestRes() {
    for (int p = 0; p < CP_COUNT; ++p) RequestRes(static_cast<enCreaturePart>(p));
    // The loaded groups stay in m_parts and the result is an empty pointer in any case, so callers
    // must not read it as a failure.
    static const boost::shared_ptr<IResource> kNone;
    return kNone;
}

boost::shared_ptr<AniGroup> CreatureView::GetAniGroupResource(enCreaturePart part) {
    if (part < 0 || part >= CP_COUNT) return boost::shared_ptr<AniGroup>();
    // Does not load anything: an empty result can mean that the part has not been requested yet.
    return m_parts[part];
}

bool CreatureView::IsActionEnable(enCreatureAction action) {
    // False as well while the body is not loaded, whatever the action.
    return m_parts[CP_BODY] && m_parts[CP_BODY]->HaveAction(action);
}

int CreatureView::GetCreatureHeight() {
    if (m_type == nullptr) return 0;
    return static_cast<int>(IsDeaded() ? m_type->halfHeightOffset : m_type->heightOffset);
}

int CreatureView::GetCreatureHalfHeight() const { return m_type != nullptr ? static_cast<int>(m_type->halfHeightOffset) : 0; }

// --- actions

bool CreatureView::SetCurrentAction(enCreatureAction action, enActionLoopMode mode, float factor) {
    if (action < 0 || action >= CA_COUNT) return false;
    SwitchAction(action, factor);
    // Set after the switch, because only then does m_current point to the new action's state.
    m_current->SetLoopMode(mode);
    return true;
}

void CreatureView::SwitchAction(enCreatureAction action, float factor) {
    if (m_current != nullptr) {
        // Switching to the action already running acts as a restart, and m_last then equals
        // m_current.
        m_current->End();
        m_last = m_current;
    }
    m_current = &m_states[action];
    // The block must exist before the action is drawn, as the draw passes look boxes up without
    // allocating.
    BoxBlock(action);
    m_current->Start(factor);
}

void CreatureView::RestartCurrentAction() {
    // Unlike SwitchAction this leaves m_last alone, and it starts at factor 1.0 whatever factor
    // the action had before.
    m_current->End();
    m_current->Start(1.0f);
}

void CreatureView::PauseAction(enCreatureAction action, bool pause, enActionPauseOption option, long frame) {
    if (action < 0 || action >= CA_COUNT) {
        if (g_pTrace) g_pTrace->TraceErrorLn("invalid mark. Function: CreatureView::PauseAction %s error", long(action));
        return;
    }
    // Acts on the state of the given action, which need not be the current one.
    m_states[action].Pause(pause, option, frame);
}

// --- direction, location, look

void CreatureView::SetDirection(enCreatureDir dir) {
    if (dir < 0 || dir > 7 || IsInStatueStatus()) return;
    int d = dir;
    int steps = 0;
    // Turns on to the next enabled direction: asked for 6 with only 0 to 3 enabled, it tries 7 and
    // stops at 0 after two steps. Seven steps reach all eight directions, so the loop ends even
    // when none is enabled.
    while (m_type != nullptr && !m_type->IsDirEnable(d) && steps < 7) {
        d = (d + 1) % 8;
        ++steps;
    }
    m_direction = static_cast<enCreatureDir>(d);
    // A facing that was replaced by another restarts the action; one taken as asked lets it play
    // on.
    if (steps > 0) RestartCurrentAction();
}

XPoint CreatureView::GetScreenPrecisePosition() const {
    XPoint screen;
    if (IMapView* map = CreatureServices::MapView()) map->TileToScreen(m_tile, screen);
    // With the tile at (320, 160), a tile offset of (12, -6) and a draw offset of (0, -3), the
    // result is (332, 151).
    return XPoint(screen.x + m_tileOffset.x + m_drawOffset.x, screen.y + m_tileOffset.y + m_drawOffset.y);
}

bool CreatureView::ChangeLocation(const XPoint& tile) {
    if (tile != m_tile)
        if (IMapView* map = CreatureServices::MapView()) map->MoveItem(tile, GetSharedPtr());
    // Cleared even when the tile is unchanged, so a creature caught between tiles snaps onto its
    // tile.
    m_tileOffset = XPoint(0, 0);
    m_drawOffset = XPoint(0, 0);
    return Stand();
}

bool CreatureView::ChangeModule(enCreaturePart part, const std::string& resId) {
    if (part < 0 || part >= CP_COUNT) return false;
    if (IsShapeChanged()) {
        // While a shape is worn, the change goes into the saved look and appears after
        // RestoreShape.
        if (m_originLook.parts[part].resId != resId) m_originLook.parts[part].resId = resId;
        return true;
    }
    if (resId == m_look.parts[part].resId) return true;
    ClearLocalBoundingBox();
    // RequestRes returns a filled slot as it is, so the old group must be dropped, and the new id
    // stored, before the call.
    m_parts[part].reset();
    m_look.parts[part].resId = resId;
    RequestRes(part);
    // Only the editor restarts the action after a part change; otherwise the new part joins the
    // action already playing.
    if (CreatureServices::IsEditorMode()) {
        if (IsMoving())
            SetCurrentAction(CA_RUN_PEACE, ALM_LOOP_EVENTS, 1.0f);
        else
            SetStandAction();
        RestartCurrentAction();
    }
    return true;
}

bool CreatureView::ChangeShape(const std::string& resId, std::string* parts) {
    // Shapes do not nest: a second one would overwrite the saved look with the first shape, so
    // RestoreShape has to come between them.
    if (resId.empty() || IsShapeChanged()) return false;
    m_originLook = m_look;
    // Set before RefreshConfig, which asks IsShapeChanged to decide where the look comes from.
    m_shapeResId = resId;
    m_resId = resId;
    DropParts();
    RefreshConfig(parts);
    RestartCurrentAction();
    return true;
}

void CreatureView::RestoreShape() {
    if (!IsShapeChanged()) return;
    // Cleared first, so that RefreshConfig sees no shape and takes the saved look.
    m_shapeResId.clear();
    DropParts();
    m_resId = m_originLook.resId;
    m_look = m_originLook;
    RefreshConfig(nullptr);
    RestartCurrentAction();
}

bool CreatureView::ChangePartColor(enCreaturePart part, WPixel& colour, bool onShape) {
    if (part < 0 || part >= CP_COUNT) return false;
    // With a shape worn and onShape false, the colour is kept for the look that returns later; in
    // the other cases it goes to the look now drawn.
    CreatureViewConfig& target = (IsShapeChanged() && !onShape) ? m_originLook : m_look;
    target.parts[part].pal[0] = colour.red;
    target.parts[part].pal[1] = colour.green;
    target.parts[part].pal[2] = colour.blue;
    return true;
}

bool CreatureView::GetPartColorChange(enCreaturePart part, WPixel& colour) {
    if (part < 0 || part >= CP_COUNT) return false;
    colour.red = static_cast<uint8_t>(m_look.parts[part].pal[0]);
    colour.green = static_cast<uint8_t>(m_look.parts[part].pal[1]);
    colour.blue = static_cast<uint8_t>(m_look.parts[part].pal[2]);
    return true;
}

void CreatureView::SetScal(float scale) {
    if (scale == m_scale) return;
    m_scale = scale;
    // The cached boxes were made for the old scale.
    ClearLocalBoundingBox();
}

// --- visibility, selection, palette

void CreatureView::SetVisible(bool show) {
    // Showing undoes one hide request; it never hides a creature that was not hidden.
    if (show) {
        if (m_hiddenCount > 0) --m_hiddenCount;
    } else {
        // Hide requests add up: after two of them, two calls that show are needed.
        ++m_hiddenCount;
    }
}

bool CreatureView::IsVisible() {
    if (m_hiddenCount != 0 || m_alpha.IsFadedOut()) return false;
    return IMapItemView::IsVisible();
}

bool CreatureView::SetSelected(bool selected) {
    m_selected = selected;
    if (selected) {
        ChangePalette(PT_SELECTED);
    } else {
        // Setting 1 and then restoring ends at 0 however often the creature was selected: a count
        // of 3 becomes 1, then 0.
        m_palette[PT_SELECTED] = 1;
        RestorePalette(PT_SELECTED);
    }
    return true;
}

void CreatureView::ChangePalette(enPaletteType kind) {
    if (kind >= 0 && kind < PT_COUNT) ++m_palette[kind];
}

void CreatureView::RestorePalette(enPaletteType kind) {
    if (kind >= 0 && kind < PT_COUNT && m_palette[kind] > 0) --m_palette[kind];
}

int CreatureView::GetPaletteCount(enPaletteType kind) const { return (kind >= 0 && kind < PT_COUNT) ? m_palette[kind] : 0; }

// --- head window

void CreatureView::SetHeadWnd(boost::shared_ptr<XWindow> window) {
    m_headWnd = window;
    if (!window) return;
    window->MoveWindowTo(0, 0);
    window->SetWndTraits(XWT_HEADWND, true);
}

void CreatureView::SetHeadWndAlpha(int alpha) {
    if (m_headWnd) m_headWnd->SetAlpha(alpha);
}

// --- head animations

void CreatureView::AddHeadAni(HeadAniInfo* info) {
    if (info == nullptr) return;
    HeadAniObject* ani = new HeadAniObject(this);
    if (!ani->Create(info)) {
        // Not yet in a list, so nothing else would free it.
        delete ani;
        return;
    }
    m_headAnis.push_back(ani);
    // Tested before the push: the timer is armed only for an empty queue, since arming it on each
    // add would keep putting off the animations already waiting.
    if (m_headAniQueue.empty()) CreatureServices::ResetTimer(kHeadAniTimer, this, kHeadAniIntervalMs, "play head ani");
    m_headAniQueue.push_back(ani);
}

void CreatureView::AddFlowText() {
    HeadAniInfo info;
    AddHeadAni(&info);
}

void CreatureView::RemoveAllHeadAni() {
    // m_headAnis owns the objects; the queue holds some of the same pointers and is cleared
    // without deleting.
    for (HeadAniObject* ani : m_headAnis) delete ani;
    m_headAnis.clear();
    m_headAniQueue.clear();
    CreatureServices::KillTimer(kHeadAniTimer, this);
}

bool CreatureView::OnHeadAniDestroy(HeadAniObject* ani) {
    auto it = std::find(m_headAnis.begin(), m_headAnis.end(), ani);
    if (it == m_headAnis.end()) return false;
    m_headAnis.erase(it);
    // It may still be waiting for its start, and the timer must not reach a deleted object.
    m_headAniQueue.remove(ani);
    delete ani;
    return true;
}

// --- attached magic

boost::shared_ptr<AttachMagicObject> CreatureView::CreateAttachObject(const std::string& id, bool start, bool keep,
                                                                      bool attack, long loops, float scale, int dir) {
    IDisplayMgr* mgr = CreatureServices::DisplayMgr();
    boost::shared_ptr<AttachMagicObject> magic;
    if (mgr) magic = mgr->CreateAttachMagicObject(id, this, loops);
    if (!magic) return magic;
    // An effect can be in both lists, in one, or in neither; in the last case the caller's pointer
    // has to keep it.
    if (keep) m_attached.push_back(magic);
    if (attack) m_attackAttached.push_back(magic);
    if (start) magic->OnEnterViewport(true);
    magic->SetDirection(dir);
    magic->SetScal(scale);
    return magic;
}

bool CreatureView::AttachMagic(std::string id) { return bool(CreateAttachObject(id, true, true, false, 1, -1.0f, 0)); }

// Each effect leaves the lists itself when it ends.
void CreatureView::RemoveAllAttach() {
    for (const boost::shared_ptr<AttachMagicObject>& magic : m_attached) magic->SetMagicState(MS_END);
}

void CreatureView::StopAllAttackAttach() {
    for (const boost::shared_ptr<AttachMagicObject>& magic : m_attackAttached) {
        magic->SetMagicState(MS_END);
        // A total of 10 gives index 9; a total of 0 is left out, as it would give -1.
        if (magic->GetTotalFrame() > 0) magic->SetCurrentFrame(magic->GetTotalFrame() - 1);
    }
}

void CreatureView::OnAttachMagicObjectPlayOver(boost::shared_ptr<AttachMagicObject> magic) {
    // The by-value pointer keeps the effect alive while both lists let go of it.
    m_attackAttached.remove(magic);
    m_attached.remove(magic);
}

void CreatureView::SetMagicPlaySpeed(float factor) {
    for (const boost::shared_ptr<AttachMagicObject>& magic : m_attached) magic->SetMagicPlaySpeed(factor);
    for (const boost::shared_ptr<AttachMagicObject>& magic : m_attackAttached) magic->SetMagicPlaySpeed(factor);
}

// --- timers and viewport

void CreatureView::OnTimer(unsigned long id) {
    if (id != kHeadAniTimer) return;
    if (!m_headAniQueue.empty()) {
        HeadAniObject* next = m_headAniQueue.front();
        // Taken off the queue before it starts, so the queue no longer names it if starting leads
        // to its removal.
        m_headAniQueue.pop_front();
        next->BeginHeadAni();
    }
    // Tested after the pop, so the timer stops on the same tick that starts the last animation.
    if (m_headAniQueue.empty()) CreatureServices::KillTimer(kHeadAniTimer, this);
}

bool CreatureView::OnEnterViewport(bool enter) {
    if (enter) return true;
    m_move.StopMove();
    m_changeLoc.Stop();
    m_rotate.Stop();
    m_afterImages.Stop();
    m_statue.Stop();
    m_alpha.Stop();
    m_shake.Stop();
    RemoveAllAttach();
    // The attack list can hold effects that are not in m_attached, so both calls are needed.
    StopAllAttackAttach();
    RemoveAllHeadAni();
    return true;
}

bool CreatureView::HitTest(const XPoint& world) {
    if (!IsVisible()) {
        boost::shared_ptr<ICreatureView> hero = gp != nullptr ? gp->GetHero() : boost::shared_ptr<ICreatureView>();
        // An unseen creature cannot be hit, with the hero as the exception.
        if (GetItemData() != static_cast<void*>(hero.get())) return false;
    }
    if (!m_parts[CP_BODY]) return false;
    return AnchorRenderEntity<ICreatureView>::HitTest(world);
}
