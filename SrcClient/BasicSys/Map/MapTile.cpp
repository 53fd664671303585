#include "Map/MapTile.h"

#include <algorithm>

#include "MapItem/MapItem.h"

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

MapTile::PathNodeInfo& MapTile::Node() {
    if (!m_node) m_node.reset(new PathNodeInfo());
    return *m_node;
}

void MapTile::SetOpen(MapTile* previous, long g, long h, unsigned long searchId) {
    PathNodeInfo& n = Node();
    n.previous = previous;
    n.steps = previous ? uint16_t(previous->GetPrevNodeCount() + 1) : 0;
    n.state = 1;
    n.searchId = uint32_t(searchId);
    n.g = uint16_t(g);
    n.h = uint16_t(h);
}

void MapTile::SetClosed(unsigned long searchId) {
    PathNodeInfo& n = Node();
    n.state = 2;
    n.searchId = uint32_t(searchId);
}

bool MapTile::UpdateNode(MapTile* parent, const XPoint&) {
    if (!m_node || !parent) return false;
    const long g = parent->GetG() + 1;
    if (g >= m_node->g) return false;
    m_node->previous = parent;
    m_node->steps = uint16_t(parent->GetPrevNodeCount() + 1);
    m_node->g = uint16_t(g);
    return true;
}

void MapTile::SetTileCord(const XPoint& tile) { Node().tile = tile; }
