/*
 * Holds the tiles of one map, the items on them and a coarse layer of terrain grids, each covering
 * 1024 x 512 world pixels. Create sizes the tile matrix first and then the grids, which initialise
 * their own tiles through the container. AddItem and RemoveItem keep the tile, its occupancy, the
 * grid and the item list in step. MoveViewCenter uses the grids to tell the viewport sink which
 * items come into or leave view. The remaining methods search for free tiles, test lines, take
 * snapshots and close gaps in the occupancy.
 */
#include "Map/MapContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Crypt/DistanceService.h"
#include "Crypt/Random.h"
#include "IMapView.h"
#include "ITrace.h"
#include "Map/OccupantTileDiamond.h"

int32_t MapLimits::s_maxWidth = 65536;
int32_t MapLimits::s_maxHeight = 65536;

MapTile MapContainer::s_emptyTile;
TileBlockFilterVisitor MapContainer::m_tileBFV;
TileTerrainBlockFilterVisitor MapContainer::m_tileTBFV;
TileFlyFilterVisitor MapContainer::m_tileFFV;
TileDiffuseFilterVisitor MapContainer::m_tileDFV;
// Indexed by enTestBlock in TestLine. The null at index 0 means no test, so such a line is always
// free.
TileVisitor* const MapContainer::m_lineVisitors[4] = {nullptr, &m_tileFFV, &m_tileDFV, &m_tileTBFV};

namespace {
// Rounds up, so a partly covered last cell still counts: 1024 / 1024 gives 1 and 1025 / 1024 gives
// 2. Zero and negative values give 0.
int CeilDiv(int v, int d) { return v > 0 ? (v + d - 1) / d : 0; }
}  // namespace

// ---- CRadial

void CRadial::Init(const XPoint& from, const XPoint& to) {
    m_x = from.x;
    m_y = from.y;
    const int dx = to.x - from.x, dy = to.y - from.y;
    m_sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    m_sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    m_adx = std::abs(dx);
    m_ady = std::abs(dy);
    if (m_adx < m_ady) {
        m_error = 2 * m_adx - m_ady;
        m_inc1 = 2 * m_adx;
        m_inc2 = 2 * m_adx - 2 * m_ady;
    } else {
        m_error = 2 * m_ady - m_adx;
        m_inc1 = 2 * m_ady;
        m_inc2 = 2 * m_ady - 2 * m_adx;
    }
    m_count = 0;
}

// Advances one tile and returns it; the start tile itself is not returned. The line (0, 0) to (5,
// 2) yields (1, 0), (2, 1), (3, 1), (4, 2), (5, 2). There is no stop at the end, so the caller has
// to compare with its target.
void CRadial::Move(XPoint& out) {
    if (m_adx == 0) {
        m_y += m_sy;
    } else if (m_ady == 0) {
        m_x += m_sx;
    } else if (m_adx < m_ady) {
        m_y += m_sy;
        if (m_error < 0) {
            m_error += m_inc1;
        } else {
            m_error += m_inc2;
            m_x += m_sx;
        }
    } else {
        m_x += m_sx;
        if (m_error < 0) {
            m_error += m_inc1;
        } else {
            m_error += m_inc2;
            m_y += m_sy;
        }
    }
    ++m_count;
    out.x = m_x;
    out.y = m_y;
}

void CRadial::Move(unsigned long& x, unsigned long& y) {
    XPoint p;
    Move(p);
    // Widening through long first keeps the sign, so a negative coordinate comes back intact when
    // cast to long again.
    x = (unsigned long)(long)p.x;
    y = (unsigned long)(long)p.y;
}

// ---- TerrainGrid

bool TerrainGrid::Create(MapContainer* map, long column, long row) {
    m_map = map;
    m_column = column;
    m_row = row;
    // A full grid is 512 / 32 = 16 rows by 1024 / 32 = 32 steps. Grids at the right and bottom
    // edge take what is left: for width 1500, column 1 has 476 / 32 = 14 steps.
    const int rows = std::min(16, int((map->GetMapHeight() - 512 * row) / 32));
    const int steps = std::min(32, int((map->GetMapWidth() - 1024 * column) / 32));
    map->InitWorldRectangleTile(XPoint(int(1024 * column), int(512 * row)), rows, steps);
    return true;
}

bool TerrainGrid::AddMapitemView(boost::shared_ptr<IMapItemView> item) {
    m_items.push_back(item);
    return true;
}

// Returns true even if the item was not in the list; that case is only traced.
bool TerrainGrid::RemoveItemView(boost::shared_ptr<IMapItemView> item) {
    if (!m_items.remove_first(item) && g_pTrace) g_pTrace->TraceErrorLn("RemoveItemView fail to find item");
    return true;
}

void TerrainGrid::OnAppear() {
    IMapViewportSink* sink = m_map ? m_map->GetViewportSink() : nullptr;
    if (!sink) return;
    const auto items = m_items.items();  // the sink may change the list
    for (const auto& item : items) sink->OnMapItemEnterViewport(item);
}

void TerrainGrid::OnDisappear() {
    IMapViewportSink* sink = m_map ? m_map->GetViewportSink() : nullptr;
    if (!sink) return;
    // Copied for the same reason as in OnAppear: a sink that removes items must not disturb the
    // loop.
    const auto items = m_items.items();
    for (const auto& item : items) sink->OnMapItemLeaveViewport(item);
}

// ---- MapContainer: life

MapContainer::MapContainer()
    : m_matrixWidth(0), m_matrixHeight(0), m_tiles(nullptr), m_width(0), m_height(0), m_view(nullptr),
      m_gridColumns(0), m_gridRows(0), m_viewCentreGrid(-1, -1), m_deleteItems(true), m_listener(nullptr),
      m_viewportSink(nullptr) {}

MapContainer::~MapContainer() { Release(); }

// Any earlier map is released first, so a refused size leaves the container empty instead of
// keeping the old map.
bool MapContainer::Create(IMapView* view, int width, int height) {
    Release();
    if (width <= 0 || height <= 0 || width > MapLimits::s_maxWidth || height > MapLimits::s_maxHeight) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("MapContainer::Create() : map size %d x %d out of range (at most %d x %d)",
                                   width, height, MapLimits::s_maxWidth, MapLimits::s_maxHeight);
        return false;
    }
    m_view = view;
    m_width = width;
    m_height = height;
    m_coord.Create(width, height);
    // Multiplied in 64 bits, since the matrix dimensions could overflow an int product.
    const int64_t count = int64_t(m_coord.GetMatrixWidth()) * int64_t(m_coord.GetMatrixHeight());
    try {
        m_tilesOwner.reset(new MapTile[size_t(count)]);
    } catch (const std::bad_alloc&) {
        if (g_pTrace) g_pTrace->TraceErrorLn("MapContainer::Create() : no memory for %d tiles", count);
        return false;
    }
    // The tiles and matrix size have to be in place before the grids are made, because
    // TerrainGrid::Create initialises its tiles through this container.
    m_tiles = m_tilesOwner.get();
    m_matrixWidth = m_coord.GetMatrixWidth();
    m_matrixHeight = m_coord.GetMatrixHeight();
    // A map of 3000 x 1000 gets 3 columns and 2 rows. The slots start as null, so Release can run
    // after a failure halfway.
    m_gridColumns = CeilDiv(width, 1024);
    m_gridRows = CeilDiv(height, 512);
    m_grids.assign(size_t(m_gridColumns) * m_gridRows, nullptr);
    for (int v = 0; v < m_gridRows; ++v) {
        for (int u = 0; u < m_gridColumns; ++u) {
            TerrainGrid* grid = new TerrainGrid();
            if (!grid->Create(this, u, v)) {
                delete grid;
                if (g_pTrace) g_pTrace->TraceErrorLn("fail to create terrain grid！");
                return false;
            }
            // Stored row by row: with 3 columns, grid (2, 1) has index 2 + 3 * 1 = 5.
            m_grids[size_t(u) + size_t(m_gridColumns) * v] = grid;
        }
    }
    return true;
}

// Can be called repeatedly and on a container that was not created. The viewport sink gets no
// leave notices from here.
void MapContainer::Release() {
    m_items.clear();
    for (TerrainGrid* g : m_grids)
        if (g) g->Release();
    m_grids.clear();
    m_tilesOwner.reset();
    m_tiles = nullptr;
    m_matrixWidth = 0;
    m_matrixHeight = 0;
    m_gridColumns = m_gridRows = 0;
    m_viewArea = XRect();
    // An impossible grid, so that the first MoveViewCenter on a new map is not skipped as
    // unchanged.
    m_viewCentreGrid = XPoint(-1, -1);
}

void MapContainer::InitWorldRectangleTile(const XPoint& world, int rows, int steps) {
    XPoint start;
    m_coord.WorldToTile(world, start);
    WalkZigZag(start, rows, steps, [this](const XPoint& t) {
        // The zigzag walk can step outside the matrix near the map edge, so such tiles are
        // skipped.
        if (IsTileInMap(t)) _GetTile(t)->Create();
    });
}

// ---- items

bool MapContainer::AddItem(const XPoint& tile, boost::shared_ptr<MapItem> item) {
    boost::shared_ptr<IMapItemView> view = boost::dynamic_pointer_cast<IMapItemView>(item);
    if (!view) return false;
    MapTile* t = GetTile(tile);
    // GetTile results are checked with IsValid, GetTilePtr results for null; the two must not be
    // mixed up.
    if (!t->IsValid()) {
        if (g_pTrace) g_pTrace->TraceErrorLn(" tile is invalid (%d,%d)", tile.x, tile.y);
        return false;
    }
    t->AddMapItem(item);
    // An item with a shape marks all the tiles it covers, any other just its own. RemoveItem makes
    // the same choice to undo it, so the shape must not change in between.
    if (view->GetOccupantInfo())
        AddMultiOccupantValue(tile, view);
    else
        t->Set_Occupant_Item(view->GetOccupantValue());
    if (m_view) view->NotifyTileChanged(tile, m_view);
    // A tile whose world position lies in no grid leaves the item on the tile, but outside the
    // grid and the item list.
    if (TerrainGrid* grid = GetTerrainGridByTile(tile)) {
        grid->AddMapitemView(view);
        m_items.push_back(item);
    }
    return true;
}

bool MapContainer::RemoveItem(boost::shared_ptr<MapItem> item) {
    if (!item) return false;
    const XPoint tile = item->GetTile();
    // Tile (0, 0) is taken as not being on the map, so there is nothing to remove and the call
    // succeeds.
    if (tile == XPoint(0, 0)) return true;
    boost::shared_ptr<IMapItemView> view = boost::dynamic_pointer_cast<IMapItemView>(item);
    MapTile* t = GetTile(tile);
    if (!t->IsValid()) {
        if (g_pTrace)
            g_pTrace->TraceErrorLn("remove item:fail to find item (%d,%d),clsid %d, resid %d", tile.x, tile.y,
                                   int(item->GetClassID()), view ? view->GetResID() : std::string());
        return false;
    }
    // A missing item is traced, but the occupancy, grid and list are still cleaned up below.
    if (!t->RemoveMapItem(item) && g_pTrace) g_pTrace->TraceErrorLn("fail to remove item from tile!");
    if (view && view->GetOccupantInfo())
        RemoveMultiOccupantValue(tile, view);
    else
        t->RemoveItemOccupant(item->GetOccupantValue());
    if (TerrainGrid* grid = GetTerrainGridByTile(tile))
        if (view) grid->RemoveItemView(view);
    m_items.remove_all(item);
    return true;
}

bool MapContainer::IsExistItem(boost::shared_ptr<MapItem> item) {
    if (!item) return false;
    MapTile* t = GetTilePtr(item->GetTile());
    return t && t->FindItem(item);
}

// Calls visit for each nonzero cell of a shape. Cells are stored row by row, and the header
// position is the shape's corner relative to the item. For a 3 x 3 shape with corner (-1, -1) on
// an item at (10, 20), cell 5 is row 1, column 2 and so tile (11, 20).
template <class F>
void MapContainer::ForEachCoveredTile(XPoint tile, const OccupantTileDiamond& shape, F&& visit) {
    const OccupantInfoHeader& h = shape.GetHeader();
    const auto& cells = shape.GetOccupantTileList();
    for (int i = 0; i < h.height; ++i)
        for (int j = 0; j < h.width; ++j) {
            const size_t n = size_t(i) * h.width + j;
            // A cell list shorter than width * height is accepted; the cells not present count as
            // uncovered.
            if (n < cells.size() && cells[n] != 0) visit(XPoint(tile.x + h.x + j, tile.y + h.y + i), cells[n]);
        }
}

void MapContainer::AddMultiOccupantValue(XPoint tile, boost::shared_ptr<IMapItemView> item) {
    const OccupantTileDiamond* shape = item ? item->GetOccupantInfo() : nullptr;
    if (!shape) return;
    ForEachCoveredTile(tile, *shape, [this](const XPoint& p, uint16_t cell) {
        // Parts of the shape that reach over the map edge have no tile and are ignored.
        if (MapTile* t = GetTilePtr(p)) t->SetItemOccupantValue(cell);
    });
}

void MapContainer::RemoveMultiOccupantValue(XPoint tile, boost::shared_ptr<IMapItemView> item) {
    const OccupantTileDiamond* shape = item ? item->GetOccupantInfo() : nullptr;
    if (!shape) return;
    ForEachCoveredTile(tile, *shape, [this](const XPoint& p, uint16_t cell) {
        if (MapTile* t = GetTilePtr(p)) {
            t->ClearItemOccupantValue(cell);
            // Runs after the bits are cleared, so the tile updates from the reduced occupancy.
            t->OnUpdateItems();
        }
    });
}

// Clears the occupancy but leaves the item on the map. It is taken off its tile while the bits are
// removed and then put back, without its occupant value being set again.
void MapContainer::RemoveOccupant(boost::shared_ptr<IMapItemView> item) {
    if (!item) return;
    const XPoint tile = item->GetTile();
    MapTile* t = GetTile(tile);
    if (!t->IsValid()) {
        if (g_pTrace) g_pTrace->TraceErrorLn("RemoveOccupant remove item:fail to find item (%d,%d)", tile.x, tile.y);
        return;
    }
    boost::shared_ptr<MapItem> base = item;
    t->RemoveMapItem(base);
    if (item->GetOccupantInfo())
        RemoveMultiOccupantValue(tile, item);
    else
        t->RemoveItemOccupant(item->GetOccupantValue());
    t->AddMapItem(base);
}

// ---- queries

bool MapContainer::IsBlock(XPoint tile, IMapItemView* item) {
    if (item && item->GetOccupantInfo()) return IsBlock(tile, *item->GetOccupantInfo());
    return IsBlock(tile);
}

bool MapContainer::IsBlock(const XPoint& tile, const OccupantTileDiamond& shape) {
    bool blocked = false;
    // The walk visits the whole shape; after the first blocked tile the remaining tests are
    // skipped.
    ForEachCoveredTile(tile, shape, [&](const XPoint& p, uint16_t) { blocked = blocked || IsBlock(p); });
    return blocked;
}

bool MapContainer::IsEmptyTile(const XPoint& tile) {
    MapTile* t = GetTilePtr(tile);
    // A place outside the map is not empty, so nothing is put there by mistake.
    return t && !t->IsBlock();
}

void MapContainer::SetTerrainBlock(const XPoint& tile) {
    if (MapTile* t = GetTilePtr(tile)) t->Set_Block_Terrain(TF_TERRAIN_BLOCK);
}

void MapContainer::ClearTerrainBlock(const XPoint& tile) {
    if (MapTile* t = GetTilePtr(tile)) t->Clear_Block_Terrain();
}

bool MapContainer::IsTerrainBlock(const XPoint& tile) {
    MapTile* t = GetTile(tile);
    // Tiles that are not valid count as blocked terrain.
    return !t->IsValid() || t->IsBlock_Terrain();
}

MapTile* MapContainer::GetEmptyTile(const XPoint& centre, int maxRadius, TileVisitor* filter) {
    XPoint out;
    // The search begins at radius 1, so the centre tile itself is not a candidate.
    return GetEmptyTile(out, centre, 1, maxRadius, filter) ? GetTilePtr(out) : nullptr;
}

// Searches square rings outwards from minRadius to maxRadius and returns the first tile that the
// filter does not reject; Visit returning true means blocked. Nearer rings win. On failure out is
// left on the last tile tried, so it must not be used then.
bool MapContainer::GetEmptyTile(XPoint& out, const XPoint& centre, int minRadius, int maxRadius, TileVisitor* filter) {
    if (!filter) filter = &m_tileBFV;
    if (maxRadius < minRadius) return false;
    if (minRadius == 0) {
        out = centre;
        if (!filter->Visit(GetTile(centre), this, 0)) return true;
    }
    static const XPoint kDirs[4] = {XPoint(0, 1), XPoint(1, 0), XPoint(0, -1), XPoint(-1, 0)};
    for (int r = minRadius; r <= maxRadius; ++r) {
        int s = int(RandomService::GetRandomNumber(0, 3));
        // Paired with kDirs: from corner s the walk goes along kDirs[s] to corner s + 1, so both
        // tables must keep this order. The random start avoids favouring one side.
        static const XPoint kCorners[4] = {XPoint(-1, -1), XPoint(-1, 1), XPoint(1, 1), XPoint(1, -1)};
        out = XPoint(centre.x + kCorners[s].x * r, centre.y + kCorners[s].y * r);
        for (int side = 0; side < 4; ++side) {
            // A side has 2r steps and ends on the next corner, so a ring covers 8r tiles without
            // repeats: 8 at radius 1, 16 at radius 2.
            for (int k = 0; k < 2 * r; ++k) {
                out.Offset(kDirs[s]);
                if (!filter->Visit(GetTile(out), this, 0)) return true;
            }
            s = (s + 1) % 4;
        }
    }
    return false;
}

// Tells whether the tiles between two points are free for the given kind of test. Neither end tile
// is tested: from (0, 0) to (5, 2) the filter sees (1, 0), (2, 1), (3, 1) and (4, 2). Neighbouring
// tiles pass without any test, and an unknown kind fails.
bool MapContainer::TestLine(const XPoint& from, const XPoint& to, enTestBlock kind, unsigned long param) {
    if (int(kind) < 0 || int(kind) > 3) return false;
    TileVisitor* filter = m_lineVisitors[kind];
    if (!filter || DistanceService::Distance(from, to) <= 1) return true;
    CRadial line(from, to);
    XPoint p;
    // The stepper reaches `to` after max(|dx|, |dy|) steps.
    for (;;) {
        line.Move(p);
        if (p == to) return true;
        if (filter->Visit(GetTile(p), this, param)) return false;
    }
}

// ---- snapshots

bool MapContainer::SnapshotRectItem(const XRect& tileRect, int& count, SNAP_ITEM* out) {
    if (!out || count <= 0) {
        if (g_pTrace) g_pTrace->TraceLn("Error : MapContainer::SnapshotRectItem() : invalid param!");
        return false;
    }
    XRect r = tileRect;
    // Clipping to the matrix is what allows the loop to use _GetTile without checking each tile.
    if (!r.IntersectRect(XRect(0, 0, m_matrixWidth, m_matrixHeight))) return false;
    const int capacity = count;
    int filled = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (const auto& item : _GetTile(XPoint(x, y))->GetItemList()) {
                if (filled >= capacity) {
                    if (g_pTrace)
                        g_pTrace->TraceLn("Error : MapContainer::SnapshotRectItem() : to %d items found,but %d XMAX",
                                          filled, capacity);
                    // A full buffer still succeeds with the entries that fit.
                    count = filled;
                    return true;
                }
                // A plain pointer that does not keep the item alive, so the snapshot is good only
                // while the items exist.
                out[filled++] = SNAP_ITEM{x, y, item.get()};
            }
    count = filled;
    return true;
}

template <class Fill>
int MapContainer::SnapshotWorldArea(const XRect& world, int capacity, const char* name, Fill&& fill) {
    const XRect area = m_coord.PixelRectToAreaTileRect(world);
    int filled = 0;
    bool full = false;
    // In this area rectangle, right and bottom serve as extents for the walk, not as coordinates.
    WalkZigZag(area.TopLeft(), area.bottom, 2 * area.right, [&](const XPoint& t) {
        // The walk has no early exit, so after an overflow the remaining tiles are passed over.
        if (!full) full = !fill(t, filled, capacity);
    });
    if (full && g_pTrace)
        g_pTrace->TraceLn(std::string("Error : MapContainer::") + name + "() : to %d items found,but %d XMAX", filled,
                          capacity);
    return filled;
}

bool MapContainer::SnapshotItemByWorldRect(const XRect& world, int& count, SNAP_ITEM* out) {
    if (!out || count <= 0) {
        if (g_pTrace) g_pTrace->TraceLn("Error : MapContainer::SnapshotItemByWorldRect() : invalid param!");
        return false;
    }
    count = SnapshotWorldArea(world, count, "SnapshotItemByWorldRect", [&](const XPoint& t, int& filled, int capacity) {
        for (const auto& item : GetTile(t)->GetItemList()) {
            if (filled >= capacity) return false;
            out[filled++] = SNAP_ITEM{t.x, t.y, item.get()};
        }
        return true;
    });
    // Unlike SnapshotRectItem, finding nothing returns false here.
    return count > 0;
}

bool MapContainer::SnapshotTileByWorldRect(const XRect& world, int& count, SNAP_TILE* out) {
    if (!out || count <= 0) {
        if (g_pTrace) g_pTrace->TraceLn("Error : MapContainer::SnapshotTileByWorldRect() : invalid param!");
        return false;
    }
    count = SnapshotWorldArea(world, count, "SnapshotTileByWorldRect", [&](const XPoint& t, int& filled, int capacity) {
        if (filled >= capacity) return false;
        out[filled++] = SNAP_TILE{t, GetTile(t)};
        return true;
    });
    return count > 0;
}

// ---- view area

void MapContainer::CalculateViewArea(const XPoint& world, XRect& area) {
    const XPoint g = WorldToGrid(world);
    // Takes the centre grid and its neighbours, cut at the map edge, with right and bottom
    // exclusive. On a 3 x 2 grid map, centre (0, 0) gives (0, 0, 2, 2). A point far outside can
    // give an empty area, which MoveViewCenter handles.
    area.SetRect(std::max(0, g.x - 1), std::max(0, g.y - 1), std::min(m_gridColumns, g.x + 2),
                 std::min(m_gridRows, g.y + 2));
}

bool MapContainer::MoveViewCenter(const XPoint& world) {
    const XPoint g = WorldToGrid(world);
    // Moves inside one grid do not change the area, so the sink hears nothing.
    if (g == m_viewCentreGrid) return true;
    XRect area;
    CalculateViewArea(world, area);
    // Grids in the old area but not in the new one disappear first, then the new ones appear;
    // grids in both get no notice. Moving from grid (1, 1) to (2, 1) on a large map drops column 0
    // and adds column 3.
    if (!m_viewArea.IsRectEmpty()) {
        for (int v = m_viewArea.top; v < m_viewArea.bottom; ++v)
            for (int u = m_viewArea.left; u < m_viewArea.right; ++u)
                if (area.IsRectEmpty() || !area.PtInRect(XPoint(u, v)))
                    if (TerrainGrid* grid = GetTerrainGrid(u, v)) grid->OnDisappear();
    }
    if (!area.IsRectEmpty()) {
        for (int v = area.top; v < area.bottom; ++v)
            for (int u = area.left; u < area.right; ++u)
                if (m_viewArea.IsRectEmpty() || !m_viewArea.PtInRect(XPoint(u, v)))
                    if (TerrainGrid* grid = GetTerrainGrid(u, v)) grid->OnAppear();
    }
    // Updated last because both loops compare with the old area. Until then,
    // IsInClientViewAreaByWorld still answers a sink by the old area.
    m_viewArea = area;
    m_viewCentreGrid = g;
    return true;
}

TerrainGrid* MapContainer::GetTerrainGridByTile(const XPoint& tile) {
    XPoint w;
    m_coord.TileToWorld(tile, w);
    // The shifts divide by 1024 and 512, the grid size: world (2100, 600) lies in grid (2, 1).
    return GetTerrainGrid(w.x >> 10, w.y >> 9);
}

bool MapContainer::IsInClientViewAreaByWorld(const XPoint& world) {
    return m_viewArea.PtInRect(WorldToGrid(world));
}

// ---- holes and listing

int MapContainer::FillOccHole() {
    if (!m_tiles) return 0;
    static const XPoint kNeighbours[8] = {XPoint(1, 1),   XPoint(0, 1),  XPoint(-1, 1), XPoint(-1, -1),
                                          XPoint(0, -1),  XPoint(1, -1), XPoint(-1, 0), XPoint(1, 0)};
    XPoint start;
    m_coord.WorldToTile(XPoint(0, 0), start);
    int filled = 0;
    WalkZigZag(start, CeilDiv(m_height, 32), CeilDiv(m_width, 32), [&](const XPoint& p) {
        MapTile* t = GetTilePtr(p);
        if (!t || t->IsBlock()) return;
        for (const XPoint& d : kNeighbours) {
            MapTile* n = GetTilePtr(p.x + d.x, p.y + d.y);
            // A neighbour beyond the map edge counts as open, so tiles on the border are left
            // alone.
            if (!n || !n->IsBlock()) return;
        }
        // The new bits are added to the existing flags, which stay set.
        t->SetFlag(t->GetFlag() | 0x0070);
        ++filled;
    });
    return filled;
}

// Writes one line per visited tile with its position and flags in decimal, replacing an existing
// file. A tile with just the bits from FillOccHole shows 112. If the file cannot be opened,
// nothing happens.
void MapContainer::PrintOcc(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wt");
    if (!f) return;
    XPoint start;
    m_coord.WorldToTile(XPoint(0, 0), start);
    WalkZigZag(start, CeilDiv(m_height, 32), CeilDiv(m_width, 32), [&](const XPoint& p) {
        std::fprintf(f, "<%d,%d> %lu\n", p.x, p.y, GetTile(p)->GetFlag());
    });
    std::fclose(f);
}
