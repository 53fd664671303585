#pragma once
// Geometry of the diamond tile matrix: a tile is 64 x 32 pixels; one step in x moves its
// centre by (+32, +16), one step in y by (+32, -16); tile (0, O) is centred on (0, 0).
#include <cstdint>

#include "XGeometry.h"

class MapCoordinate {
public:
    // Region of each pixel of a 64 x 32 cell: 2 is the centred diamond, 0, 1, 3 and 4 the
    // corners that belong to the diamonds on the cell's upper-left, upper-right,
    // lower-left and lower-right corners.
    static const uint8_t* const m_TilePoint;  // 64 x 32 entries, [py * 64 + px]

    MapCoordinate() : m_origin(0), m_matrixWidth(0), m_matrixHeight(0) {}

    bool Create(int width, int height);
    void TileToWorld(const XPoint& tile, XPoint& world) const {
        world.x = 32 * (tile.x + tile.y - m_origin);
        world.y = 16 * (tile.x - tile.y + m_origin);
    }
    void WorldToTile(const XPoint& world, XPoint& tile) const;
    // Origin tile in left/top, column count in right, row count in bottom.
    XRect PixelRectToAreaTileRect(XRect world) const;

    int GetOrigin() const { return m_origin; }
    int GetMatrixWidth() const { return m_matrixWidth; }
    int GetMatrixHeight() const { return m_matrixHeight; }
    const XRect& GetMapRect() const { return m_mapRect; }

private:
    int32_t m_origin;
    XRect m_mapRect;
    int32_t m_matrixWidth;
    int32_t m_matrixHeight;
};

inline XPoint WorldToGrid(const XPoint& world) { return XPoint(world.x >> 10, world.y >> 9); }
