/*
 * Drives the view of one map: it builds the map container and the terrain from a map file or from
 * a bare size, then keeps items, camera and point conversion in step. Adding and moving go to the
 * container first, and the item's place afterwards decides whether it enters or leaves m_objects,
 * which hit tests walk; raised items sit in m_top instead. The terrain holds the viewport, so a
 * scroll or resize changes it first and then moves the container's view centre to match. Create
 * has to come before the other calls, and Release ends the object.
 */
#include "MapView/MapView.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "Display/DisplayMgr.h"
#include "FileSystem/IoServer.h"
#include "ITrace.h"
#include "Magic/IAnimationView.h"
#include "MapItem/MapItem.h"
#include "MapView/MapDrawSettings.h"
#include "StaticObject/StaticObject.h"
#include "XWindow.h"
#include "StringUtil.h"

namespace {

// Erases the first match only; an item that is not listed leaves the list as it was.
void RemoveFirst(MapView::ItemList& list, const boost::shared_ptr<IMapItemView>& item) {
    MapView::ItemList::iterator it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

bool Contains(const MapView::ItemList& list, const boost::shared_ptr<IMapItemView>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

MapView::MapView() {}

MapView::~MapView() {}

bool MapView::Create(MapCreateStruct* cs, IDisplayMgr* factory) {
    if (!cs) return false;
    // Integer division rounds down to whole steps of 64 and 32, so 1000 x 1000 becomes 960 x 992.
    // The result is written back into the caller's struct.
    cs->width = cs->width / 64 * 64;
    cs->height = cs->height / 32 * 32;
    cs->flag = false;
    if (!cs->mapFile.empty())
        m_mapName = StringUtil::ExtractFileBaseName(cs->mapFile);
    else if (!cs->terrainDir.empty())
        m_mapName = StringUtil::ExtractFileBaseName(cs->terrainDir);

    // The sink is set before the map is created, so the container already knows this view while
    // items are being read.
    m_map.SetViewportSink(this);
    if (!cs->mapFile.empty()) {
        if (!m_mapFile.Create(GetIOServer(), cs->mapFile)) {
            if (g_pTrace) g_pTrace->TraceLn("ERROR: 加载Map文档 failed!");
            return false;
        }
        basic_buffer buffer = m_mapFile.GetBuffer();
        if (!factory) factory = DisplayMgr::GetInstance();
        if (!m_map.Create(this, buffer, nullptr, factory, cs->mapFile)) {
            if (g_pTrace) g_pTrace->TraceLn("ERROR: Create, Serialize failed!");
            return false;
        }
    } else if (!m_map.Create(this, int(cs->width), int(cs->height))) {
        return false;
    }

    // Names made by MapCutPath carry their grid position. A base name of town_east_3_5 splits into
    // four parts, giving grid 3,5 and the terrain folder Data/Terrain/town/. With any other number
    // of parts the grid stays 0,0 and the caller's terrainDir is used.
    long gridX = 0, gridY = 0;
    if (!cs->mapFile.empty()) {
        const std::string base = StringUtil::ExtractFileBaseName(cs->mapFile);
        if (base.find('_') != std::string::npos) {
            const std::vector<std::string> parts = StringUtil::split(base, "_", 0);
            if (parts.size() == 4) {
                gridX = StringUtil::ToInt(parts[2]);
                gridY = StringUtil::ToInt(parts[3]);
                cs->terrainDir = "Data/Terrain/" + parts[0] + "/";
            }
        }
    }
    if (!m_terrain.Create(this, cs->terrainDir, cs->viewport, gridX, gridY)) return false;
    // The viewport belongs to the terrain, so the container can be centred only once the terrain
    // has been created.
    m_map.MoveViewCenter(m_terrain.GetViewportRect().GetCenterPoint());
    m_pathFinder.Create(&m_map);
    if (!cs->mapFile.empty() && g_pTrace) g_pTrace->TraceLn("Load Map %s OK.", cs->mapFile);
    return true;
}

// Deletes the object itself, so it must have been made with new and no pointer to it may be used
// afterwards. The sink is cleared before the container is released, which keeps that teardown from
// calling back into a view that is going away.
void MapView::Release() {
    m_terrain.Release();
    m_map.SetViewportSink(nullptr);
    m_map.Release();
    delete this;
}

bool MapView::Serialize(basic_buffer& buffer, bool obstacleExport) { return m_map.SaveMap(buffer, obstacleExport); }

// A default XPoint stands for "off the map": such an add succeeds without touching the container
// or the lists.
bool MapView::AddItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) {
    if (!item) return false;
    if (tile == XPoint()) return true;
    if (!m_map.AddItem(tile, item)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to add item! %d %d", long(tile.x), long(tile.y));
        return false;
    }
    // Tested only after the container has accepted the item, so a refused item never reaches
    // m_objects.
    if (m_map.IsInClientViewAreaByWorld(item->GetWorld())) OnMapItemEnterViewport(item);
    return true;
}

// Moves by taking the item out of the container and adding it at the new tile. A move to the tile
// it already has succeeds at once, and a move to the default XPoint only takes it off the map.
bool MapView::MoveItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) {
    if (!item) return false;
    const XPoint old = item->GetTile();
    if (old == tile) return true;
    // Sampled before the item is moved, because the comparison with isIn below needs its old world
    // position.
    const bool wasIn = m_map.IsInClientViewAreaByWorld(item->GetWorld());
    if (!m_map.RemoveItem(item)) return false;
    if (tile != XPoint() && !m_map.AddItem(tile, item)) {
        if (g_pTrace) g_pTrace->TraceErrorLn("fail to move item!");
        // The new tile was refused, so the item goes back to its old one. Returning here skips the
        // enter and leave step, and the lists stay as they were.
        m_map.AddItem(old, item);
        return false;
    }
    // Off the map, the item no longer claims its old tile.
    if (tile == XPoint()) item->NotifyTileChanged(XPoint(), this);
    // Only a crossing of the view area is reported: an item that stays inside or stays outside
    // triggers neither call.
    const bool isIn = tile != XPoint() && m_map.IsInClientViewAreaByWorld(item->GetWorld());
    if (wasIn && !isIn)
        OnMapItemLeaveViewport(item);
    else if (isIn && !wasIn)
        OnMapItemEnterViewport(item);
    return true;
}

// Takes the item out of both drawing lists before the container, then clears its tile. The
// by-value pointer keeps the item alive until the last notification, even if the lists held the
// other references. A refusal by the container is traced, and the result is still true.
bool MapView::RemoveItem(boost::shared_ptr<IMapItemView> item) {
    if (!item || item->GetTile() == XPoint()) return false;
    OnMapItemLeaveViewport(item);
    RemoveItemTopViewport(item);
    if (!m_map.RemoveItem(item) && g_pTrace) g_pTrace->TraceErrorLn("fail to remove item!");
    item->NotifyTileChanged(XPoint(), this);
    return true;
}

bool MapView::IsExistItem(boost::shared_ptr<IMapItemView> item) { return item && m_map.IsExistItem(item); }

// Raising moves the item from m_objects to m_top, and RemoveThingTop moves it back. Both refuse an
// item that has no tile.
bool MapView::SetThingTop(boost::shared_ptr<IMapItemView> item) {
    if (!item || item->GetTile() == XPoint()) return false;
    OnMapItemTopViewport(item);
    return true;
}

bool MapView::RemoveThingTop(boost::shared_ptr<IMapItemView> item) {
    if (!item || item->GetTile() == XPoint()) return false;
    RemoveItemTopViewport(item);
    RebackItemToMapViewObjList(item);
    return true;
}

void MapView::OnMapItemEnterViewport(boost::shared_ptr<IMapItemView> item) {
    if (!item) return;
    item->OnEnterViewport(true);
    if (!Contains(m_objects, item)) m_objects.push_back(item);
}

void MapView::OnMapItemLeaveViewport(boost::shared_ptr<IMapItemView> item) {
    if (!item) return;
    item->OnEnterViewport(false);
    RemoveFirst(m_objects, item);
}

void MapView::OnMapItemTopViewport(boost::shared_ptr<IMapItemView> item) {
    if (!item) return;
    RemoveFirst(m_objects, item);
    // Raised once: a second raise would keep the item listed (and held) after its removal.
    if (!Contains(m_top, item)) m_top.push_back(item);
}

// Takes out every match, and does nothing for an item that was not raised.
void MapView::RemoveItemTopViewport(boost::shared_ptr<IMapItemView> item) {
    if (item) m_top.erase(std::remove(m_top.begin(), m_top.end(), item), m_top.end());
}

void MapView::RebackItemToMapViewObjList(boost::shared_ptr<IMapItemView> item) {
    if (item && !Contains(m_objects, item)) m_objects.push_back(item);
}

// Returns the first item in m_objects order that accepts the point, or an empty pointer when the
// point lies on no map tile. Raised items are not in that list, and the hero is skipped, so a
// click on the hero reaches what is around it.
boost::shared_ptr<IMapItemView> MapView::HitTest(const XPoint& screen, unsigned long mask) {
    XPoint tile;
    ScreenToTile(screen, tile, false);
    if (!m_map.GetTilePtr(tile)) return boost::shared_ptr<IMapItemView>();
    const MapDrawSettings s = GetMapDrawSettings();
    const XPoint world = ScreenToWorld(screen);
    for (const boost::shared_ptr<IMapItemView>& item : m_objects) {
        const unsigned long flag = item->GetObjectFlag();
        if (!(flag & mask)) continue;
        // The exclude mask wins over the hide mask. With hideMask 0x6 and excludeMask 0x4, an item
        // flagged 0x2 is skipped while one flagged 0x4 is still tested.
        if ((flag & s.hideMask) && !(flag & s.excludeMask)) continue;
        if (item->GetFlag() & MIF_NO_HITTEST) continue;
        if (item == m_hero) continue;
        if (item->HitTest(world)) return item;
    }
    return boost::shared_ptr<IMapItemView>();
}

bool MapView::MoveViewCenterToViewport() {
    const XRect r = m_terrain.GetViewportRect();
    return m_map.MoveViewCenter(XPoint((r.left + r.right) >> 1, (r.top + r.bottom) >> 1));
}

// The terrain moves first and the container is then centred on the viewport it reports, not on the
// requested distance, so both agree if the terrain moves less than asked.
bool MapView::ScrollViewport(long dx, long dy) {
    if (dx == 0 && dy == 0) return false;
    m_terrain.ScrollViewport(int(dx), int(dy));
    m_map.MoveViewCenter(m_terrain.GetViewportRect().GetCenterPoint());
    return true;
}

// Turns a screen point into a distance from the middle of the viewport. At 1024 x 768 the middle
// is 512,384, so the point 600,300 scrolls by 88,-84; the middle itself returns false.
bool MapView::ScrollToCenter(XPoint screen) {
    const long w = m_terrain.GetViewportWidth(), h = m_terrain.GetViewportHeight();
    if (screen.x == w / 2 && screen.y == h / 2) return false;
    return ScrollViewport(screen.x - w / 2, screen.y - h / 2);
}

bool MapView::NotifyViewportSizeChanged(long w, long h, const XPoint* centre) {
    if (!m_terrain.NotifyViewportSizeChanged(w, h, centre)) return false;
    return MoveViewCenterToViewport();
}

// The result is true for any point, so it does not say that the tile exists. HitTest checks that
// separately with GetTilePtr.
bool MapView::ScreenToTile(const XPoint& screen, XPoint& tile, bool scaled) {
    m_terrain.ScreenToTile(screen, tile, scaled);
    return true;
}

void MapView::WorldToTile(const XPoint& world, XPoint& tile) { m_map.GetMapCoordinate().WorldToTile(world, tile); }

void MapView::TileToWorld(const XPoint& tile, XPoint& world) { m_map.GetMapCoordinate().TileToWorld(tile, world); }

XPoint MapView::WorldToScreen(const XPoint& world) {
    XPoint screen;
    m_terrain.WorldToScreen(world, screen);
    return screen;
}

XPoint MapView::ScreenToWorld(const XPoint& screen) {
    XPoint world;
    m_terrain.ScreenToWorld(screen, world);
    return world;
}

MapTile* MapView::GetTileByWorld(XPoint world) {
    XPoint tile;
    WorldToTile(world, tile);
    return GetTile(tile);
}

bool MapView::IsValidTile(const XPoint& tile) { return GetTile(tile)->IsValid(); }

bool MapView::SnapshotItemByWorldRect(const XRect& world, int& count, SNAP_ITEM_INFO* out) {
    return m_map.SnapshotItemByWorldRect(world, count, out);
}

// Copies the path, so the caller may drop its own afterwards. Null empties the stored path, and
// GetMovePath still returns a valid pointer, to an empty vector.
void MapView::SetMovePath(const std::vector<XPoint>* path) {
    if (path)
        m_movePath = *path;
    else
        m_movePath.clear();
}

// False when the id has no configuration or the controller does not start the shake.
bool MapView::ShakeScreen(long id) {
    const ScreenShakeConfig* config = DisplayMgr::GetInstance()->GetShakeInfo(id);
    return config && m_shake.Start(*config);
}

// The cast gives null for a null item and for one that is not a view, and the container is then
// asked with null.
bool MapView::IsBlock(const XPoint& tile, MapItem* item) {
    return m_map.IsBlock(tile, dynamic_cast<IMapItemView*>(item));
}

long MapView::DeleteUnusedMapObject() {
    // Static views whose picture is not held, animation views whose group is not held.
    ItemList unused;
    // Candidates are collected first and removed afterwards, because RemoveItem changes the
    // container whose items are being walked here.
    for (const boost::shared_ptr<MapItem>& entry : m_map.GetMapItemList()) {
        if (!entry) continue;
        if (boost::shared_ptr<IStaticView> view = boost::dynamic_pointer_cast<IStaticView>(entry)) {
            if (!view->GetResourceObject()) unused.push_back(view);
        } else if (boost::shared_ptr<IAnimationView> ani = boost::dynamic_pointer_cast<IAnimationView>(entry)) {
            if (!ani->GetResourceObject()) unused.push_back(ani);
        }
    }
    for (const boost::shared_ptr<IMapItemView>& item : unused) RemoveItem(item);
    return long(unused.size());
}

// Splits a world point into a tile and an offset within it. If the tile's world point is 640,320,
// the target 650,325 gives an offset of 10,5.
bool MapView::MoveItemByWorld(boost::shared_ptr<IMapItemView> item, const XPoint& world) {
    if (!item) return false;
    XPoint tile, origin;
    WorldToTile(world, tile);
    TileToWorld(tile, origin);
    // For a target within the same tile MoveItem returns early, and the offset set next is what
    // makes the small step visible.
    MoveItem(tile, item);
    item->SetTileOffset(XPoint(world.x - origin.x, world.y - origin.y));
    return true;
}

namespace {

// A window loaded from a form as the cloud layers behind the terrain.
class WindowCloud final : public ICloudWnd {
public:
    // Shares ownership of the window, so it lives at least as long as this adapter.
    explicit WindowCloud(boost::shared_ptr<XWindow> wnd) : m_wnd(wnd) {}
    void MoveWindowTo(long x, long y) override { m_wnd->MoveWindowTo(x, y); }
    void SetVisible(bool visible) override { m_wnd->SetVisible(visible); }
    void RenderMultilayerScrollWnd(ICanvas* canvas, long x, long y) override {
        m_wnd->RenderMultilayerScrollWnd(canvas, x, y);
    }

private:
    boost::shared_ptr<XWindow> m_wnd;
};

}  // namespace

// Keeps the window for GetCloudWnd and an adapter for drawing. A null window leaves both empty,
// and OnDraw then skips the clouds.
void MapView::SetCloudWnd(boost::shared_ptr<XWindow> wnd) {
    m_cloudWnd = wnd;
    SetCloudWindow(wnd ? boost::shared_ptr<ICloudWnd>(boost::make_shared<WindowCloud>(wnd))
                       : boost::shared_ptr<ICloudWnd>());
}

void MapView::SetCloudWindow(boost::shared_ptr<ICloudWnd> cloud) {
    m_cloud = cloud;
    if (m_cloud) {
        // The window stays at the origin; OnDraw passes the negated view position when rendering,
        // and that does the scrolling.
        m_cloud->MoveWindowTo(0, 0);
        m_cloud->SetVisible(true);
    }
}
