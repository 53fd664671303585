#pragma once
// The view of the current map: owns the map model and the terrain layer (with the
// viewport), keeps the items near the camera and the raised ones, converts points,
// hit-tests and draws the world in its passes every frame.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Effect/ShakeController.h"
#include "Map/MapContainer.h"
#include "Map/MapFile.h"
#include "Map/PathFinder.h"
#include "MapView/ICloudWnd.h"
#include "IMapView.h"
#include "MapView/TerrainLayerRenderer.h"

class IDisplayMgr;

struct MapCreateStruct {
    long width = 0;
    long height = 0;
    std::string mapFile;
    std::string terrainDir;
    bool flag = false;
    long number = 10;
    XRect* viewport = nullptr;
};

class MapView final : public IMapView, public IMapViewportSink {
public:
    typedef std::vector<boost::shared_ptr<IMapItemView>> ItemList;
    typedef std::map<int32_t, std::vector<IMapItemView*>> LayerMap;

    MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // Reads the map file (its items made by the factory, the display manager unless
    // given) or makes an empty map, then places the terrain and the camera.
    bool Create(MapCreateStruct* cs, IDisplayMgr* factory = nullptr);

    bool Serialize(basic_buffer& buffer, bool obstacleExport) override;
    bool AddItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) override;
    bool MoveItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) override;
    bool RemoveItem(boost::shared_ptr<IMapItemView> item) override;
    bool IsExistItem(boost::shared_ptr<IMapItemView> item) override;
    bool SetThingTop(boost::shared_ptr<IMapItemView> item) override;
    bool RemoveThingTop(boost::shared_ptr<IMapItemView> item) override;
    boost::shared_ptr<IMapItemView> HitTest(const XPoint& screen, unsigned long mask) override;
    long GetMapWidth() const override { return m_map.GetMapWidth(); }
    long GetMapHeight() const override { return m_map.GetMapHeight(); }
    long GetMapTileWidth() override { return m_map.GetMapCoordinate().GetMatrixWidth(); }
    long GetMapTileHeight() override { return m_map.GetMapCoordinate().GetMatrixHeight(); }
    long GetViewTopLeftX() override { return m_terrain.GetViewTopX(); }
    long GetViewTopLeftY() override { return m_terrain.GetViewTopY(); }
    XRect GetViewportRect() override { return m_terrain.GetViewportRect(); }
    bool ScrollViewport(long dx, long dy) override;
    bool ScrollToCenter(XPoint screen) override;
    XPoint GetCameraCenter() override { return m_terrain.GetViewportRect().GetCenterPoint(); }
    void OnDraw(ICanvas* canvas, const void* data) override;
    void DrawRectangleGrid(ICanvas* canvas, int cellW, int cellH, WPixel line, WPixel text) override;
    bool ScreenToTile(const XPoint& screen, XPoint& tile, bool scaled) override;
    void TileToScreen(const XPoint& tile, XPoint& screen) override { m_terrain.TileToScreen(tile, screen); }
    void WorldToTile(const XPoint& world, XPoint& tile) override;
    void TileToWorld(const XPoint& tile, XPoint& world) override;
    XPoint WorldToScreen(const XPoint& world) override;
    XPoint ScreenToWorld(const XPoint& screen) override;
    MapTile* GetTile(const XPoint& tile) override { return m_map.GetTile(tile); }
    MapTile* GetTileByWorld(XPoint world) override;
    bool IsValidTile(const XPoint& tile) override;
    bool TestLine(const XPoint& from, const XPoint& to, enTestBlock kind, unsigned long param) override {
        return m_map.TestLine(from, to, kind, param);
    }
    void Release() override;
    void SetHeroMapView(boost::shared_ptr<IMapItemView> hero) override { m_hero = hero; }
    boost::shared_ptr<IMapItemView> GetHeroMapView() override { return m_hero; }
    void SetCloudWnd(boost::shared_ptr<XWindow> wnd) override;
    boost::shared_ptr<XWindow> GetCloudWnd() override { return m_cloudWnd; }
    bool SnapshotItemByWorldRect(const XRect& world, int& count, SNAP_ITEM_INFO* out) override;
    const std::vector<XPoint>* FindPath(const XPoint& from, const XPoint& to, PathFinderStat& stat) override {
        return m_pathFinder.FindPath(from, to, stat);
    }
    void SetMovePath(const std::vector<XPoint>* path) override;
    const std::vector<XPoint>* GetMovePath() override { return &m_movePath; }
    void ChangeWeather(SWeatherInfo) override {}
    bool ShakeScreen(long id) override;
    // True when the whole-map picture could be made; RenderWorldBitmap answers it.
    bool SaveToBitmap(long scale) override { return bool(RenderWorldBitmap(scale)); }
    boost::shared_ptr<IBitmap> GetWorldBmp(long scale) override;
    bool IsBlock(const XPoint&, std::string) override { return false; }
    bool IsBlock(const XPoint& tile, MapItem* item) override;
    bool IsEmptyTile(const XPoint& tile) override { return m_map.IsEmptyTile(tile); }
    bool GetEmptyTile(XPoint& out, const XPoint& centre, int minRadius, int maxRadius) override {
        return m_map.GetEmptyTile(out, centre, minRadius, maxRadius, nullptr);
    }
    long DeleteUnusedMapObject() override;
    void DrawTileLine(ICanvas* canvas) override { m_terrain.DrawTileLine(canvas); }
    bool SaveMap(const std::string& name, long c0, long r0, long c1, long r1) override;
    long FillOccHole() override { return m_map.FillOccHole(); }
    bool MoveItemByWorld(boost::shared_ptr<IMapItemView> item, const XPoint& world) override;
    void RemoveOccupant(boost::shared_ptr<IMapItemView> item) override { m_map.RemoveOccupant(item); }
    void SetTerrainBlock(const XPoint& tile) override { m_map.SetTerrainBlock(tile); }
    void ClearTerrainBlock(const XPoint& tile) override { m_map.ClearTerrainBlock(tile); }
    bool IsTerrainBlock(const XPoint& tile) override { return m_map.IsTerrainBlock(tile); }
    void SetDrawTerrian(bool on) override { m_drawTerrain = on; }

    virtual bool NotifyViewportSizeChanged(long w, long h, const XPoint* centre);
    virtual void DrawOccupant(const XPoint& tile, MapTile* mapTile, ICanvas* canvas);
    void OnMapItemEnterViewport(boost::shared_ptr<IMapItemView> item) override;
    void OnMapItemLeaveViewport(boost::shared_ptr<IMapItemView> item) override;
    virtual void OnMapItemTopViewport(boost::shared_ptr<IMapItemView> item);
    virtual void RemoveItemTopViewport(boost::shared_ptr<IMapItemView> item);
    virtual void RebackItemToMapViewObjList(boost::shared_ptr<IMapItemView> item);

    bool IsInViewport(boost::shared_ptr<IMapItemView> item);
    void UpdateRenderObjectList();
    void DrawDebugInfo(ICanvas* canvas);
    void DrawMiniMapView(ICanvas*, const void*) {}
    void DrawRect(ICanvas* canvas, XRect& rect, WPixel colour);
    void CheckHasLightingEffect(ICanvas* canvas);
    // The text after the last '/' or '\\' of the path, cut to fit `size` bytes with its end;
    // empty without a separator or when the only one is the first character.
    static void ExtractDirNameFromPath(const char* path, char* out, size_t size);
    // The whole map drawn cell by cell and shrunk by scale; empty when a canvas cannot be made.
    boost::shared_ptr<IBitmap> RenderWorldBitmap(long scale);
    // Where SaveMap writes a cut: the writable folder's "Data/Map/"; empty for a name
    // other than letters, digits, '_' and '-'.
    std::string MapCutPath(const std::string& name, long c0, long r0) const;

    // The cloud window's drawing side; SetCloudWnd sets it for a window.
    void SetCloudWindow(boost::shared_ptr<ICloudWnd> cloud);

    MapContainer& GetMapContainer() { return m_map; }
    TerrainLayerRenderer& GetTerrainRenderer() { return m_terrain; }
    ShakeController& GetShakeController() { return m_shake; }
    const ItemList& GetObjectList() const { return m_objects.items(); }
    const ItemList& GetTopList() const { return m_top; }
    const LayerMap& GetBodyLayers() const { return m_bodyLayers; }
    const LayerMap& GetTopLayers() const { return m_topLayers; }
    const std::string& GetMapName() const { return m_mapName; }
    bool GetDrawTerrain() const { return m_drawTerrain; }

private:
    ~MapView();
    bool MoveViewCenterToViewport();

    MapContainer m_map;
    TerrainLayerRenderer m_terrain;
    ShakeController m_shake;
    PlacedItemList<IMapItemView, MapItem::LK_VIEW> m_objects;
    ItemList m_top;
    LayerMap m_bodyLayers;
    LayerMap m_topLayers;
    boost::shared_ptr<IMapItemView> m_hero;
    std::string m_mapName;
    MapFileObject m_mapFile;
    PathFinder<MapContainer> m_pathFinder;
    boost::shared_ptr<IBitmap> m_worldBmp;
    std::vector<XPoint> m_movePath;
    boost::shared_ptr<XWindow> m_cloudWnd;
    boost::shared_ptr<ICloudWnd> m_cloud;
    bool m_drawTerrain = true;
    bool m_lighting = true;
};
