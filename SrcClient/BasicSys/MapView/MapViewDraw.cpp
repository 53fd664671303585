/*
 * Draws one frame of the map. OnDraw lets the shake act, sorts the visible items of m_objects and
 * m_top into layers, and then walks those layers in several passes over the terrain. The layer
 * maps hold raw pointers and are refilled at the start of each frame, so they must not be relied
 * on once an item has left the lists.
 */
#include <algorithm>

#include "MapItem/MapItem.h"
#include "MapView/DrawOrder.h"
#include "MapView/MapDrawSettings.h"
#include "MapView/MapView.h"

bool MapView::IsInViewport(boost::shared_ptr<IMapItemView> item) {
    const XRect view = m_terrain.GetViewportRect();
    if (view.PtInRect(item->GetWorld())) return true;
    // IntersectRect writes its result into the rectangle, hence the copy.
    XRect box = view;
    return box.IntersectRect(item->GetWorldBoundingBox());
}

void MapView::UpdateRenderObjectList() {
    for (LayerMap::value_type& layer : m_bodyLayers) layer.second.clear();
    for (LayerMap::value_type& layer : m_topLayers) layer.second.clear();
    const MapDrawSettings s = GetMapDrawSettings();
    auto fill = [&](const ItemList& list, LayerMap& layers) {
        for (const boost::shared_ptr<IMapItemView>& item : list) {
            // Requested before the viewport test, so listed items just outside the view ask for
            // their resources too.
            item->RequestRes();
            if (!IsInViewport(item)) continue;
            const unsigned long flag = item->GetObjectFlag();
            if ((flag & s.hideMask) && !(flag & s.excludeMask) && item != m_hero) continue;
            layers[int32_t(item->GetLayerValue())].push_back(item.get());
        }
    };
    fill(m_objects.items(), m_bodyLayers);
    fill(m_top, m_topLayers);
    // The stable sort keeps list order for equal items. Raised layers are not sorted and keep the
    // order of raising.
    for (LayerMap::value_type& layer : m_bodyLayers)
        if (layer.second.size() > 1)
            std::stable_sort(layer.second.begin(), layer.second.end(), RenderObjectComparator());
}

void MapView::OnDraw(ICanvas* canvas, const void* data) {
    if (!m_map.IsValid()) return;
    m_shake.Shake(this);
    UpdateRenderObjectList();
    if (m_drawTerrain) {
        if (m_cloud) m_cloud->RenderMultilayerScrollWnd(canvas, -GetViewTopLeftX(), -GetViewTopLeftY());
        m_terrain.OnDraw(canvas);
    }
    // Read after the shake, which may have moved the view.
    const XPoint topLeft{int(GetViewTopLeftX()), int(GetViewTopLeftY())};
    auto walk = [&](LayerMap& layers, auto draw) {
        for (LayerMap::value_type& layer : layers)
            for (IMapItemView* item : layer.second) {
                const XPoint w = item->GetWorld();
                draw(item, XPoint(w.x - topLeft.x, w.y - topLeft.y));
            }
    };
    walk(m_bodyLayers, [&](IMapItemView* item, const XPoint& p) { item->OnDrawGrdAttachObj(canvas, p, 4); });
    walk(m_bodyLayers, [&](IMapItemView* item, const XPoint& p) { item->OnDraw(canvas, p, 4); });
    m_terrain.DrawWholeMask(canvas);
    walk(m_bodyLayers, [&](IMapItemView* item, const XPoint& p) { item->OnDrawTopmostObject(canvas, p, 4); });
    walk(m_topLayers, [&](IMapItemView* item, const XPoint& p) { item->OnDraw(canvas, p, 4); });
    DrawDebugInfo(canvas);
    DrawMiniMapView(canvas, data);
}
