/*
 * Holds the item's copy of its occupancy shape, ties the script mark to the view's lifetime and
 * gives the empty default answers of the typed view look-ups.
 */
#include "MapItem/MapItem.h"

#include <new>

#include "ScriptMark.h"

MapItem::MapItem()
    : m_itemData(nullptr), m_classId(MIC_NONE), m_miniPic(MINI_PIC_DEFAULT), m_visibleOnMinimap(true) {}

MapItem::~MapItem() {}

bool MapItem::SetOccupantInfo(const OccupantTileDiamond* shape) {
    // The old copy goes first, so a failed allocation leaves the item with no shape, not the
    // former one.
    m_occupant.reset();
    if (!shape) return true;
    OccupantTileDiamond* copy = nullptr;
    try {
        copy = new OccupantTileDiamond(*shape);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_occupant.reset(copy);
    return true;
}

// Scripts get the IMapItemView address as the item's mark.
IMapItemView::IMapItemView() : m_flag(MIF_VISIBLE), m_objectFlag(0), m_scriptObjId(0), m_thingClass(gotNone) {
    RegisterMark(static_cast<IMapItemView*>(this), "IMapItemView");
}

// The address must equal the one registered in the constructor, hence the same cast.
IMapItemView::~IMapItemView() { UnregisterMark(static_cast<IMapItemView*>(this)); }

boost::shared_ptr<ICreatureView> IMapItemView::LockCreatureView() { return boost::shared_ptr<ICreatureView>(); }

boost::shared_ptr<IArticleView> IMapItemView::LockArticleView() { return boost::shared_ptr<IArticleView>(); }

boost::shared_ptr<IMapItemView> IMapItemView::GetSharedPtr() {
    // Needs a shared pointer that already owns the view, so it can't be called from a constructor.
    return boost::static_pointer_cast<IMapItemView>(shared_from_this());
}
