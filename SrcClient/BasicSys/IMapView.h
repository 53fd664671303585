/*
 * Callers work with a map through this abstract interface in tile, world and screen coordinates,
 * and convert between them with the methods declared here. Items travel as shared pointers, while
 * tiles, canvases and paths are handed over as raw pointers. The flying magics, for instance, turn
 * path tiles into world points with TileToWorld, move themselves with MoveItemByWorld on each step
 * and leave through RemoveItem.
 */
#pragma once
// What map items, controllers and the scripts see of a map view. No virtual destructor:
// a view is released through Release().
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "DataStream.h"
#include "MapItem/MapItemTypes.h"
#include "XGeometry.h"

// Names are enough here because the interface uses these types only through pointers, references
// or shared pointers; a caller that looks inside one needs its full definition.
class ICanvas;
class IBitmap;
class IMapItemView;
class MapItem;
class MapTile;
class XWindow;
struct SNAP_ITEM;
struct PathFinderStat;
typedef SNAP_ITEM SNAP_ITEM_INFO;

// Weather requests are accepted and ignored.
struct SWeatherInfo {};

// Every method is pure, so a concrete view has to implement them all before it can be created.
class IMapView {
public:
    virtual bool Serialize(basic_buffer& buffer, bool obstacleExport) = 0;
    virtual bool AddItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) = 0;
    virtual bool MoveItem(const XPoint& tile, boost::shared_ptr<IMapItemView> item) = 0;
    virtual bool RemoveItem(boost::shared_ptr<IMapItemView> item) = 0;
    virtual bool IsExistItem(boost::shared_ptr<IMapItemView> item) = 0;
    virtual bool SetThingTop(boost::shared_ptr<IMapItemView> item) = 0;
    virtual bool RemoveThingTop(boost::shared_ptr<IMapItemView> item) = 0;
    virtual boost::shared_ptr<IMapItemView> HitTest(const XPoint& screen, unsigned long mask) = 0;
    // The width and height getters are the only const methods, so code holding a const view can
    // call nothing else.
    virtual long GetMapWidth() const = 0;
    virtual long GetMapHeight() const = 0;
    virtual long GetMapTileWidth() = 0;
    virtual long GetMapTileHeight() = 0;
    virtual long GetViewTopLeftX() = 0;
    virtual long GetViewTopLeftY() = 0;
    virtual XRect GetViewportRect() = 0;
    virtual bool ScrollViewport(long dx, long dy) = 0;
    virtual bool ScrollToCenter(XPoint screen) = 0;
    virtual XPoint GetCameraCenter() = 0;
    virtual void OnDraw(ICanvas* canvas, const void* context) = 0;
    virtual void DrawRectangleGrid(ICanvas* canvas, int, int, WPixel, WPixel) = 0;
    virtual bool ScreenToTile(const XPoint& screen, XPoint& tile, bool) = 0;
    virtual void TileToScreen(const XPoint& tile, XPoint& screen) = 0;
    virtual void WorldToTile(const XPoint& world, XPoint& tile) = 0;
    // Writes its result into the second argument, unlike WorldToScreen and ScreenToWorld, which
    // return theirs.
    virtual void TileToWorld(const XPoint& tile, XPoint& world) = 0;
    virtual XPoint WorldToScreen(const XPoint& world) = 0;
    virtual XPoint ScreenToWorld(const XPoint& screen) = 0;
    virtual MapTile* GetTile(const XPoint& tile) = 0;
    virtual MapTile* GetTileByWorld(XPoint world) = 0;
    virtual bool IsValidTile(const XPoint& tile) = 0;
    virtual bool TestLine(const XPoint& from, const XPoint& to, enTestBlock kind, unsigned long param) = 0;
    virtual void Release() = 0;
    virtual void SetHeroMapView(boost::shared_ptr<IMapItemView> hero) = 0;
    virtual boost::shared_ptr<IMapItemView> GetHeroMapView() = 0;
    virtual void SetCloudWnd(boost::shared_ptr<XWindow> wnd) = 0;
    virtual boost::shared_ptr<XWindow> GetCloudWnd() = 0;
    virtual bool SnapshotItemByWorldRect(const XRect& world, int& count, SNAP_ITEM_INFO* out) = 0;
    // The result is a pointer to a const vector, the same type SetMovePath takes, so a found path
    // can be passed on directly but not edited through it.
    virtual const std::vector<XPoint>* FindPath(const XPoint& from, const XPoint& to, PathFinderStat& stat) = 0;
    virtual void SetMovePath(const std::vector<XPoint>* path) = 0;
    virtual const std::vector<XPoint>* GetMovePath() = 0;
    virtual void ChangeWeather(SWeatherInfo info) = 0;
    virtual bool ShakeScreen(long id) = 0;
    virtual bool SaveToBitmap(long scale) = 0;
    virtual boost::shared_ptr<IBitmap> GetWorldBmp(long scale) = 0;
    virtual bool IsBlock(const XPoint& tile, std::string resId) = 0;
    // A literal nullptr as second argument picks this overload, since a pointer conversion ranks
    // above building a std::string.
    virtual bool IsBlock(const XPoint& tile, MapItem* item) = 0;
    virtual bool IsEmptyTile(const XPoint& tile) = 0;
    virtual bool GetEmptyTile(XPoint& out, const XPoint& centre, int minRadius, int maxRadius) = 0;
    virtual long DeleteUnusedMapObject() = 0;
    virtual void DrawTileLine(ICanvas* canvas) = 0;
    virtual bool SaveMap(const std::string& name, long, long, long, long) = 0;
    virtual long FillOccHole() = 0;
    // Takes world coordinates where MoveItem takes a tile, so an item can stand between tile
    // centres, as a projectile does in flight.
    virtual bool MoveItemByWorld(boost::shared_ptr<IMapItemView> item, const XPoint& world) = 0;
    virtual void RemoveOccupant(boost::shared_ptr<IMapItemView> item) = 0;
    virtual void SetTerrainBlock(const XPoint& tile) = 0;
    virtual void ClearTerrainBlock(const XPoint& tile) = 0;
    virtual bool IsTerrainBlock(const XPoint& tile) = 0;
    virtual void SetDrawTerrian(bool draw) = 0;
};
