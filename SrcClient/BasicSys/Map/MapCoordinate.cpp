/*
 * Converts between pixels and tiles of the diamond matrix, finding a tile by table lookup instead
 * of slope arithmetic. Create must run first, since it sets the origin and matrix size that the
 * conversions rely on. A pixel is located in its 64 x 32 cell, then its region picks one of five
 * tiles.
 */
#include "Map/MapCoordinate.h"

namespace {

struct RegionTable {
    uint8_t cells[64 * 32];
    constexpr RegionTable() : cells() {
        for (int py = 0; py < 32; ++py) {
            for (int px = 0; px < 64; ++px) {
                uint8_t r = 2;
                if (py < 16) {
                    if (px < 32 - 2 * py) r = 0;
                    else if (px >= 32 + 2 * py) r = 1;
                } else {
                    const int k = py - 16;
                    if (px < 2 * k) r = 3;
                    else if (px >= 64 - 2 * k) r = 4;
                }
                cells[py * 64 + px] = r;
            }
        }
    }
};

constexpr RegionTable kRegions;
const int kOffsetX[5] = {0, 1, 1, 1, 2};
const int kOffsetY[5] = {0, 1, 0, -1, 0};

int CeilDiv(int v, int d) { return v > 0 ? (v + d - 1) / d : v / d; }

}  // namespace

const uint8_t* const MapCoordinate::m_TilePoint = kRegions.cells;

bool MapCoordinate::Create(int width, int height) {
    const int rows = CeilDiv(height, 32), cols = CeilDiv(width, 64);
    m_origin = rows - 1;
    m_mapRect.SetRect(0, 0, width, height);
    m_matrixWidth = rows + cols;
    m_matrixHeight = m_matrixWidth - 1;
    return true;
}

// Shift and mask round down, so x = -1 gives cell -1, pixel 63. With origin 15, pixel (32, 16) is
// region 2 of cell (0, 0), hence tile (1, 15).
void MapCoordinate::WorldToTile(const XPoint& world, XPoint& tile) const {
    const int cx = world.x >> 6, cy = world.y >> 5;
    const int px = world.x & 63, py = world.y & 31;
    const int r = kRegions.cells[py * 64 + px];
    tile.x = cx + cy + kOffsetX[r];
    tile.y = cx - cy + m_origin + kOffsetY[r];
}

XRect MapCoordinate::PixelRectToAreaTileRect(XRect world) const {
    world.IntersectRect(m_mapRect);
    world.left = (world.left + 63) / 64 * 64;
    world.top = (world.top + 31) / 32 * 32;
    world.right &= ~63;
    world.bottom &= ~31;
    XPoint origin;
    WorldToTile(XPoint(world.left, world.top), origin);
    int columns = (world.right - world.left + 63) / 64;
    int rows = (world.bottom - world.top + 31) / 32;
    // A column step raises y and a row step lowers it, so both counts are cut to keep y inside the
    // matrix.
    if (origin.y + columns >= m_matrixHeight) columns = m_matrixHeight - origin.y - 1;
    if (origin.y < rows - 1) rows = origin.y + 1;
    return XRect(origin.x, origin.y, columns, rows);
}
