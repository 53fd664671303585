/*
 * Maintains a tile's item list and re-derives its occupant bits from it; changing the list leaves
 * the flag word alone.
 */
#include "Map/MapTile.h"

#include <algorithm>

#include "MapItem/MapItem.h"

// An item still in the list gets its bits set again, so take it out first.
void MapTile::RemoveItemOccupant(unsigned long v) {
    if (v == 0) return;
    ClearItemOccupantValue(v);
    OnUpdateItems();
}

void MapTile::OnUpdateItems() {
    for (const auto& item : m_items.items()) m_flag |= uint32_t(item->GetOccupantValue()) & TF_OCCUPANT_MASK;
}

void MapTile::AddMapItem(boost::shared_ptr<MapItem> item) {
    if (!item || FindItem(item)) return;
    m_items.push_back(item);
}

bool MapTile::RemoveMapItem(boost::shared_ptr<MapItem> item) { return m_items.remove_first(item); }

bool MapTile::FindItem(boost::shared_ptr<MapItem> item) const { return m_items.contains(item); }
