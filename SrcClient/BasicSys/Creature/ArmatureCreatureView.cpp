/*
 * Shows a creature through one engine armature that the view positions and draws itself. Create
 * finds or registers the armature data, builds the armature and connects its movement events;
 * after that OnDraw, SetDirection and PlayAction work on it. Finished loops come back through
 * AnimationEvent to the scripts. The view also lives without an armature, so each use tests the
 * pointer first.
 */
#include "Creature/ArmatureCreatureView.h"

#include "Creature/CreatureServices.h"
#include "ICanvas.h"
#include "IDisplayMgr.h"
#include "IRenderSystem.h"
#include "ITrace.h"
#include "ScriptCallbacks.h"
#include "StringUtil.h"

ArmatureCreatureView::~ArmatureCreatureView() {
    // The connected callback captures this, so it has to be cut before the view is gone, while the
    // pointer is still set.
    if (m_armature) m_armature->getAnimation()->disconnect(this);
    m_armature.Reset();
}

bool ArmatureCreatureView::Create(SCreateCreatureViewContext* context) {
    // The base goes first because the body's resource id is read from the view's configuration
    // afterwards.
    if (!CreatureView::Create(context)) return false;
    const std::string body = GetCreatureViewConfig()->parts[CP_BODY].resId;
    // "wolf_02" gives "wolf"; without an underscore find answers npos and the whole id is the
    // name.
    const std::string name = body.substr(0, body.find('_'));
    if (!name.empty()) {
        engine::ArmatureDataManager* store = engine::ArmatureDataManager::getInstance();
        // Files are added only for a name the store does not know. The part is looked up by the
        // full id, not the shortened name.
        if (!store->getArmatureData(name)) {
            IDisplayMgr* mgr = CreatureServices::DisplayMgr();
            if (SCreaturePartParam* part = mgr ? mgr->GetCreaturePartConfig(body) : nullptr) {
                std::string path = part->path;
                StringUtil::RemoveFileExtension(path);
                store->addArmatureFileInfo(path + ".png", path + ".plist", path + ".json");
            }
        }
        m_armature.Reset(engine::Armature::create(name));
        if (!m_armature && g_pTrace) g_pTrace->TraceLn("armature %s not registered, creature %s", name, GetResID());
    }
    SetScal(kArmatureScale);
    if (m_armature) {
        m_armature->setScale(kArmatureScale);
        m_armature->onEnter();
        m_armature->onEnterTransitionDidFinish();
        m_armature->getAnimation()->connectMovementEvent(
            this, [this](engine::Armature* a, engine::MovementEventType kind, const char* movement) {
                AnimationEvent(a, kind, movement);
            });
    }
    return true;
}

void ArmatureCreatureView::OnDraw(ICanvas*, const XPoint& point, unsigned long) {
    if (!m_armature) return;
    const int x = point.x + m_anchor.x + m_tileOffset.x + m_drawOffset.x;
    const int y = point.y + m_anchor.y + m_tileOffset.y + m_drawOffset.y;
    ICanvas* screen = GetRenderSystem() ? GetRenderSystem()->GetCanvas() : nullptr;
    const int height = screen ? screen->GetHeight() : 0;
    // The engine counts y upwards from the bottom edge.
    m_armature->setPosition(engine::Vec2(float(x), float(height - y)));
    m_armature->visit();
}

void ArmatureCreatureView::SetDirection(enCreatureDir dir) {
    if (dir == CD_NONE || int(dir) == -1) return;
    const bool faceRight = dir >= CD_UP && dir <= CD_DOWN_RIGHT;
    StoreDirection(faceRight ? CD_RIGHT : CD_LEFT);
    // A negative x scale mirrors the art, which faces left as drawn; the y scale stays as it is.
    if (m_armature) m_armature->setScaleX(faceRight ? -GetScale() : GetScale());
}

bool ArmatureCreatureView::PlayAction(const std::string& movement, long durationTo, long durationTween, long loop,
                                      long tweenEasing) {
    if (!m_armature) return false;
    m_armature->getAnimation()->play(movement, int(durationTo), int(durationTween), int(loop), int(tweenEasing));
    return true;
}

void ArmatureCreatureView::AnimationEvent(engine::Armature*, engine::MovementEventType kind, const char* movement) {
    if (kind != engine::LOOP_COMPLETE) return;
    ScriptCallbacks::OnActionComplete(static_cast<const IMapItemView*>(this), movement ? movement : "");
}
