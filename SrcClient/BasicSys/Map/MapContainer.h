#pragma once
// One loaded map in memory: the tile matrix, the 1024 x 512 terrain grids with their item
// views, and the view area of grids around the view centre.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "DataStream.h"
#include "Map/MapCoordinate.h"
#include "Map/MapTile.h"
#include "Map/TileVisitor.h"
#include "MapItem/MapItem.h"

class IMapView;
class IDisplayMgr;
class MapContainer;
class OccupantTileDiamond;

struct SNAP_ITEM {
    int32_t x;
    int32_t y;
    MapItem* item;
};

struct SNAP_TILE {
    XPoint tile;
    MapTile* mapTile;
};

// Told of each item made while a map file loads.
class IMapContainerListener {
public:
    virtual void OnLoadMapItem(enMapItemClassID id, const XPoint& tile, const std::string& resId) = 0;

protected:
    ~IMapContainerListener() = default;
};

// Receives the item views of grids entering and leaving the view area (the map view).
class IMapViewportSink {
public:
    virtual void OnMapItemEnterViewport(boost::shared_ptr<IMapItemView> item) = 0;
    virtual void OnMapItemLeaveViewport(boost::shared_ptr<IMapItemView> item) = 0;

protected:
    ~IMapViewportSink() = default;
};

class TerrainGrid {
public:
    TerrainGrid() : m_map(nullptr), m_column(0), m_row(0) {}

    bool Create(MapContainer* map, long column, long row);
    bool AddMapitemView(boost::shared_ptr<IMapItemView> item);
    bool RemoveItemView(boost::shared_ptr<IMapItemView> item);
    void OnAppear();
    void OnDisappear();
    void Release() { delete this; }
    const std::vector<boost::shared_ptr<IMapItemView>>& GetItemViews() const { return m_items.items(); }

private:
    MapContainer* m_map;
    long m_column;
    long m_row;
    PlacedItemList<IMapItemView, MapItem::LK_GRID> m_items;
};

// Limits on map sizes, for maps made empty and maps read from files.
struct MapLimits {
    static int32_t s_maxWidth;   // pixels
    static int32_t s_maxHeight;  // pixels
};

class MapContainer {
public:
    typedef CRadial LineStepper;
    static MapTile s_emptyTile;
    static TileBlockFilterVisitor m_tileBFV;
    static TileTerrainBlockFilterVisitor m_tileTBFV;
    static TileFlyFilterVisitor m_tileFFV;
    static TileDiffuseFilterVisitor m_tileDFV;
    static TileVisitor* const m_lineVisitors[4];

    MapContainer();
    virtual ~MapContainer();
    MapContainer(const MapContainer&) = delete;
    MapContainer& operator=(const MapContainer&) = delete;

    virtual bool AddItem(const XPoint& tile, boost::shared_ptr<MapItem> item);
    virtual bool RemoveItem(boost::shared_ptr<MapItem> item);
    virtual bool IsExistItem(boost::shared_ptr<MapItem> item);
    virtual MapTile* GetEmptyTile(const XPoint& centre, int maxRadius, TileVisitor* filter);
    virtual bool IsEmptyTile(const XPoint& tile);
    virtual void SetTerrainBlock(const XPoint& tile);
    virtual void ClearTerrainBlock(const XPoint& tile);
    virtual bool IsTerrainBlock(const XPoint& tile);

    bool Create(IMapView* view, int width, int height);
    // Reads a map file from the buffer (positioned at its header); items are made by the
    // factory. `source` names the file in traces.
    bool Create(IMapView* view, basic_buffer& buffer, IMapContainerListener* listener,
                IDisplayMgr* factory = nullptr, const std::string& source = std::string());
    void Release();
    bool IsValid() const { return m_tiles != nullptr; }

    // Writes the map file, or the one-byte-per-tile obstacle export.
    bool SaveMap(basic_buffer& buffer, bool obstacleExport);

    int GetMapWidth() const { return m_width; }
    int GetMapHeight() const { return m_height; }
    const MapCoordinate& GetMapCoordinate() const { return m_coord; }
    const std::vector<boost::shared_ptr<MapItem>>& GetMapItemList() const { return m_items.items(); }
    int GetGridColumns() const { return m_gridColumns; }
    int GetGridRows() const { return m_gridRows; }
    IMapView* GetMapView() const { return m_view; }
    void SetViewportSink(IMapViewportSink* sink) { m_viewportSink = sink; }
    IMapViewportSink* GetViewportSink() const { return m_viewportSink; }

    MapTile* GetTile(const XPoint& tile) { return GetTile(tile.x, tile.y); }
    MapTile* GetTile(int x, int y) {
        MapTile* t = GetTilePtr(x, y);
        return t ? t : &s_emptyTile;
    }
    MapTile* GetTilePtr(const XPoint& tile) { return GetTilePtr(tile.x, tile.y); }
    MapTile* GetTilePtr(int x, int y) {
        if (!IsTileInMap(x, y)) return nullptr;
        MapTile* t = &m_tiles[size_t(m_matrixWidth) * y + x];
        return t->IsValid() ? t : nullptr;
    }
    MapTile* _GetTile(const XPoint& tile) { return &m_tiles[size_t(m_matrixWidth) * tile.y + tile.x]; }
    bool IsTileInMap(int x, int y) const {
        return m_tiles && x >= 0 && x < m_matrixWidth && y >= 0 && y < m_matrixHeight;
    }
    bool IsTileInMap(const XPoint& tile) const { return IsTileInMap(tile.x, tile.y); }
    int GetMatrixWidth() const { return m_matrixWidth; }
    int GetMatrixHeight() const { return m_matrixHeight; }
    bool IsValidTile(int x, int y) { return GetTilePtr(x, y) != nullptr; }
    bool IsValidTile(const XPoint& tile) { return IsValidTile(tile.x, tile.y); }
    bool IsBlock(XPoint tile) {
        MapTile* t = GetTile(tile);
        return !t->IsValid() || t->IsBlock();
    }
    bool IsBlock(XPoint tile, IMapItemView* item);
    bool IsBlock(const XPoint& tile, const OccupantTileDiamond& shape);

    bool GetEmptyTile(XPoint& out, const XPoint& centre, int minRadius, int maxRadius, TileVisitor* filter);
    bool GetEmptyTile(XPoint& out, XPoint centre, int maxRadius, TileVisitor* filter) {
        return GetEmptyTile(out, centre, 1, maxRadius, filter);
    }
    bool TestLine(const XPoint& from, const XPoint& to, enTestBlock kind, unsigned long param);

    void AddMultiOccupantValue(XPoint tile, boost::shared_ptr<IMapItemView> item);
    void RemoveMultiOccupantValue(XPoint tile, boost::shared_ptr<IMapItemView> item);
    void RemoveOccupant(boost::shared_ptr<IMapItemView> item);

    bool SnapshotRectItem(const XRect& tileRect, int& count, SNAP_ITEM* out);
    bool SnapshotItemByWorldRect(const XRect& world, int& count, SNAP_ITEM* out);
    bool SnapshotTileByWorldRect(const XRect& world, int& count, SNAP_TILE* out);

    bool MoveViewCenter(const XPoint& world);
    void CalculateViewArea(const XPoint& world, XRect& area);
    const XRect& GetViewArea() const { return m_viewArea; }
    TerrainGrid* GetTerrainGridByTile(const XPoint& tile);
    TerrainGrid* GetTerrainGrid(int column, int row) {
        if (column < 0 || column >= m_gridColumns || row < 0 || row >= m_gridRows) return nullptr;
        return m_grids[size_t(column) + size_t(m_gridColumns) * row];
    }
    bool IsInClientViewAreaByWorld(const XPoint& world);
    // Marks every tile of the zig-zag walk from the tile under `world` valid.
    void InitWorldRectangleTile(const XPoint& world, int rows, int steps);

    int FillOccHole();
    void PrintOcc(const std::string& path);
    void SetDeleteMapItem(bool on) { m_deleteItems = on; }

    // Visits `rows` rows of `steps` zig-zag steps from `start`.
    template <class F>
    static void WalkZigZag(XPoint start, int rows, int steps, F&& visit) {
        for (int i = 0; i < rows; ++i) {
            XPoint t(start.x + i, start.y - i);
            for (int j = 0; j < steps; ++j) {
                visit(t);
                if (j % 2 == 0) ++t.x;
                else ++t.y;
            }
        }
    }

    bool LoadGrid(basic_buffer& buffer, long column, long row, IDisplayMgr* factory, bool addFlags,
                  unsigned long version);
    bool LoadTileInfo(basic_buffer& buffer, MapTile* tile, XPoint& position, IDisplayMgr* factory,
                      bool addFlags, unsigned long version);
    bool SaveMapGrid(basic_buffer& buffer, XPoint startTile, int rows, int steps);
    bool SaveTileInfo(basic_buffer& buffer, MapTile* tile);

private:
    // Rows and steps of the grid's marking walk (cut at the map's edge).
    void GridWalkSize(int column, int row, int& rows, int& steps) const;
    static void GridWalkSize(int width, int height, int column, int row, int& rows, int& steps);
    // Tile records a map of this size holds: the in-map tiles of every grid's walk.
    static uint64_t CountTileRecords(int width, int height);
    bool SaveObstacles(basic_buffer& buffer);
    // Calls visit(tile, cell) for each non-zero cell of the shape placed at `tile`.
    template <class F>
    static void ForEachCoveredTile(XPoint tile, const OccupantTileDiamond& shape, F&& visit);
    // Walks a world rectangle's tile area; fill(tile, filled, capacity) answers false
    // when the output is full. Answers the number filled.
    template <class Fill>
    int SnapshotWorldArea(const XRect& world, int capacity, const char* name, Fill&& fill);
    void TraceTruncated(const basic_buffer& buffer, const char* record, const XPoint& tile) const;

    int32_t m_matrixWidth;
    int32_t m_matrixHeight;
    std::unique_ptr<MapTile[]> m_tilesOwner;
    MapTile* m_tiles;
    int32_t m_width;
    int32_t m_height;
    MapCoordinate m_coord;
    IMapView* m_view;
    std::vector<TerrainGrid*> m_grids;
    PlacedItemList<MapItem, MapItem::LK_MAP> m_items;
    int32_t m_gridColumns;
    int32_t m_gridRows;
    XRect m_viewArea;
    XPoint m_viewCentreGrid;
    bool m_deleteItems;
    IMapContainerListener* m_listener;
    IMapViewportSink* m_viewportSink;
    std::string m_source;
};
