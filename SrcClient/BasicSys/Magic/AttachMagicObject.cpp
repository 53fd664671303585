/*
 * Binds a magic to a creature from creation to its end. The factory builds the object with its
 * owner, and Create then adds the owner's height and the row's offset to the place where it is
 * drawn. Later steps fetch the owner again through GetMgr and cope with its absence, so the
 * creature may go before its magic does.
 */
#include "Magic/AttachMagicObject.h"

#include "Creature/CreatureView.h"
#include "Display/DisplayConfig.h"
#include "ITimeAxis.h"
#include "memory/HeapMgr.h"

AttachMagicObject::AttachMagicObject(CreatureView* owner) : m_drawOrder(ADO_BEFORE_BODY) {
    if (owner) SetMgr(owner->GetCreatureViewSharedPtr());
    RemoveFlag(MIF_VISIBLE);  // the map view never treats it as its own item
}

AttachMagicObject::~AttachMagicObject() {}

boost::shared_ptr<AttachMagicObject> AttachMagicObject::GetSharedPtr() {
    return boost::static_pointer_cast<AttachMagicObject>(GetMagicSharedPtr());
}

// Full height wins if the row sets both height flags. With a start offset of 0, a creature height
// of 80 and a row offset of -10, y becomes 70.
bool AttachMagicObject::Create(const std::string& id, long loops) {
    if (!MagicObject::Create(id, loops)) return false;
    m_drawOrder = int32_t(m_config->drawMode);
    boost::shared_ptr<CreatureView> owner = GetMgr();
    XPoint offset = m_tileOffset;
    if (owner) {
        if (m_config->fullHeight)
            offset.y += owner->GetCreatureHeight();
        else if (m_config->halfHeight)
            offset.y += owner->GetCreatureHalfHeight();
    }
    offset.x += m_config->tileOffset.x;
    offset.y += m_config->tileOffset.y;
    SetTileOffset(offset);
    SetMgr(owner);
    return true;
}

// Only ADO_BY_DIRECTION needs the owner, and its result can change between calls as the creature
// turns; other values are returned as stored.
int AttachMagicObject::GetDrawOrder() {
    if (m_drawOrder != ADO_BY_DIRECTION) return m_drawOrder;
    boost::shared_ptr<CreatureView> owner = GetMgr();
    if (!owner) return ADO_BEFORE_BODY;
    const int dir = owner->GetDirection();
    return dir >= CD_RIGHT && dir <= CD_LEFT ? ADO_AFTER_BODY : ADO_BEFORE_BODY;
}

void AttachMagicObject::OnDraw(ICanvas* canvas, const XPoint& origin, unsigned long) {
    if (!canvas) return;
    boost::shared_ptr<CreatureView> owner = GetMgr();
    if (!owner) return;
    // A hidden owner hides its magic too, unless the row asks for drawWhileHidden; a missing row
    // counts as not asking.
    if (!owner->IsVisible() && !(m_config && m_config->drawWhileHidden)) return;
    RequestRes();
    DrawAt(canvas, XPoint(origin.x + m_tileOffset.x + m_drawOffset.x - m_anchor.x,
                          origin.y + m_tileOffset.y + m_drawOffset.y - m_anchor.y));
}

void AttachMagicObject::OnMagicEnd() {
    // Stopping the frame timer first keeps further animation ticks from reaching a magic that has
    // ended.
    if (g_pTimeAxis) g_pTimeAxis->KillTimer(kFrameTimer, this);
    boost::shared_ptr<CreatureView> owner = GetMgr();
    if (!owner) return;  // the creature is gone: nobody to hand anything to
    // This reference keeps the object alive until the method returns, even if the owner drops its
    // own in the play-over call.
    boost::shared_ptr<AttachMagicObject> self = GetSharedPtr();
    if (m_config)
        for (const std::string& id : m_config->endEffects)
            if (!id.empty()) owner->CreateAttachObject(id, true, true, false, 1, -1.0f, 0);
    if (self) owner->OnAttachMagicObjectPlayOver(self);
}

boost::shared_ptr<AttachMagicObject> MakeAttachMagicObject(const std::string& id, CreatureView* owner, long loops) {
    boost::shared_ptr<AttachMagicObject> object(new AttachMagicObject(owner));
    HeapMgr::GetInstance()->PushDeleteList(object);
    if (!object->Create(id, loops)) return {};
    object->SetClassID(MIC_MAGIC_OBJECT);
    return object;
}
