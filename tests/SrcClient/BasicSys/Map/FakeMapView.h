/*
 * Stands in for a full map view in the map tests, so that items and containers which need an
 * IMapView can run without a window or a drawn map. Two members carry its state: coord, which the
 * point conversions go through, and map, which AddItem() hands its items to. A test fills them
 * before use, either by calling coord.Create() with a map size or by copying the coordinate of a
 * container that has already been created. Apart from these and WorldToScreen(), the overrides
 * ignore their arguments and answer with false, zero, null or an empty object where they return
 * something.
 */
#pragma once
// A map view that converts tile and world points with a map coordinate (the screen is the
// world) and places items on a map container; every other operation does nothing.
#include "IMapView.h"
#include "Map/MapContainer.h"

class FakeMapView : public IMapView {
public:
    // Held by value, so assigning a container's coordinate takes a copy. If the container is later
    // created with another size, this has to be assigned again or the conversions follow the old
    // geometry.
    MapCoordinate coord;
    // Not owned: the container must stay alive for as long as AddItem() may be called. Null is
    // allowed.
    MapContainer* map = nullptr;

    bool Serialize(basic_buffer&, bool) override { return false; }
    // The null test comes first, so a view without a container refuses the item instead of calling
    // through a null pointer; otherwise the container's own answer is passed on.
    bool AddItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) override { return map && map->AddItem(tile, item); }
    bool MoveItem(const XPoint&, boost::shared_ptr<IMapItemView>) override { return false; }
    bool RemoveItem(boost::shared_ptr<IMapItemView>) override { return false; }
    bool IsExistItem(boost::shared_ptr<IMapItemView>) override { return false; }
    bool SetThingTop(boost::shared_ptr<IMapItemView>) override { return false; }
    bool RemoveThingTop(boost::shared_ptr<IMapItemView>) override { return false; }
    boost::shared_ptr<IMapItemView> HitTest(const XPoint&, unsigned long) override { return {}; }
    long GetMapWidth() const override { return 0; }
    long GetMapHeight() const override { return 0; }
    long GetMapTileWidth() override { return 0; }
    long GetMapTileHeight() override { return 0; }
    long GetViewTopLeftX() override { return 0; }
    long GetViewTopLeftY() override { return 0; }
    XRect GetViewportRect() override { return {}; }
    bool ScrollViewport(long, long) override { return false; }
    bool ScrollToCenter(XPoint) override { return false; }
    XPoint GetCameraCenter() override { return {}; }
    void OnDraw(ICanvas*, const void*) override {}
    void DrawRectangleGrid(ICanvas*, int, int, WPixel, WPixel) override {}
    // The point goes to WorldToTile() unchanged, as there is no scrolling here. The answer is true
    // even for a point outside the map, so it says nothing about whether the tile is valid.
    bool ScreenToTile(const XPoint& screen, XPoint& tile, bool) override {
        coord.WorldToTile(screen, tile);
        return true;
    }
    void TileToScreen(const XPoint& tile, XPoint& screen) override { coord.TileToWorld(tile, screen); }
    void WorldToTile(const XPoint& world, XPoint& tile) override { coord.WorldToTile(world, tile); }
    void TileToWorld(const XPoint& tile, XPoint& world) override { coord.TileToWorld(tile, world); }
    XPoint WorldToScreen(const XPoint& world) override { return world; }
    XPoint ScreenToWorld(const XPoint&) override { return {}; }
    MapTile* GetTile(const XPoint&) override { return nullptr; }
    MapTile* GetTileByWorld(XPoint) override { return nullptr; }
    bool IsValidTile(const XPoint&) override { return false; }
    bool TestLine(const XPoint&, const XPoint&, enTestBlock, unsigned long) override { return false; }
    void Release() override {}
    void SetHeroMapView(boost::shared_ptr<IMapItemView>) override {}
    boost::shared_ptr<IMapItemView> GetHeroMapView() override { return {}; }
    void SetCloudWnd(boost::shared_ptr<XWindow>) override {}
    boost::shared_ptr<XWindow> GetCloudWnd() override { return {}; }
    bool SnapshotItemByWorldRect(const XRect&, int&, SNAP_ITEM_INFO*) override { return false; }
    const std::vector<XPoint>* FindPath(const XPoint&, const XPoint&, PathFinderStat&) override { return nullptr; }
    void SetMovePath(const std::vector<XPoint>*) override {}
    const std::vector<XPoint>* GetMovePath() override { return nullptr; }
    void ChangeWeather(SWeatherInfo) override {}
    bool ShakeScreen(long) override { return false; }
    bool SaveToBitmap(long) override { return false; }
    boost::shared_ptr<IBitmap> GetWorldBmp(long) override { return {}; }
    bool IsBlock(const XPoint&, std::string) override { return false; }
    bool IsBlock(const XPoint&, MapItem*) override { return false; }
    bool IsEmptyTile(const XPoint&) override { return false; }
    bool GetEmptyTile(XPoint&, const XPoint&, int, int) override { return false; }
    long DeleteUnusedMapObject() override { return 0; }
    void DrawTileLine(ICanvas*) override {}
    bool SaveMap(const std::string&, long, long, long, long) override { return false; }
    long FillOccHole() override { return 0; }
    bool MoveItemByWorld(boost::shared_ptr<IMapItemView>, const XPoint&) override { return false; }
    void RemoveOccupant(boost::shared_ptr<IMapItemView>) override {}
    void SetTerrainBlock(const XPoint&) override {}
    void ClearTerrainBlock(const XPoint&) override {}
    bool IsTerrainBlock(const XPoint&) override { return false; }
    void SetDrawTerrian(bool) override {}
};
